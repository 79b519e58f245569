// The automation object's processing and scaling settings: FFT size, window, overlap, averaging,
// peak hold, decimation, the processing delay and each channel's scales, weightings and
// microphone compensation.
#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "plots/TSpectraPlot.h"

using namespace quorvia_kv;

namespace {

constexpr int32_t kMeterAverageSpeedMost = 4;  // Forever

bool IsChannel(int32_t channel) { return channel == 0 || channel == 1; }

// The chain built again for the new settings, and the status bar laid out and painted at once.
void Rebuild(CMainFrame& frame) {
    frame.SetupProcessingChain();
    if (frame.m_pStatusbar) frame.m_pStatusbar->Refresh(2);
}

// The Stop command, the change, then the chain rebuilt (or, with `apply`, the settings applied).
template <class Change>
HRESULT StopChange(CMainFrame& frame, bool apply, Change change) {
    frame.OnStop();
    change();
    if (apply)
        frame.ApplySettings();
    else
        Rebuild(frame);
    return S_OK;
}

void RepaintSpectrumView(CMainFrame& frame, int channel, bool redraw) {
    TSpectraPlot* view = frame.m_pSpectraPlot[channel];
    if (!view) return;
    if (redraw) view->RedrawPlot(0);
    view->Invalidate(true);
}

// Targets 0 and 1 clear their channel's spectrum; 2 and 3 the combined spectrum, and with
// `alsoLeft` the left one too. The channel's (or left) spectrum view is drawn again.
HRESULT ResetTarget(CMainFrame* frame, int32_t target, bool averages) {
    if (!frame) return E_FAIL;
    if (target < 0 || target > 3) return E_INVALIDARG;
    const int channel = target < 2 ? target : 0;
    TSpectralData* spectrum = target < 2 ? frame->m_Chain.Spectrum(target) : frame->m_Chain.Combined();
    if (!spectrum) return E_FAIL;
    if (averages) {
        spectrum->ClearAverages();
        if (target >= 2)
            if (TSpectralData* left = frame->m_Chain.Spectrum(0)) left->ClearAverages();
    } else {
        spectrum->ResetPeakHold();
    }
    RepaintSpectrumView(*frame, channel, true);
    return S_OK;
}

HRESULT SetMicCompensation(CMainFrame* frame, int32_t channel, bool enable) {
    if (!frame) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    ScalingSettings& scaling = frame->m_Scaling[channel];
    if ((scaling.MicCompEnable != 0) == enable) return S_OK;
    scaling.MicCompEnable = enable ? 1 : 0;
    if (TSpectralData* spectrum = frame->m_Chain.Spectrum(channel)) spectrum->ApplyScaling(scaling, enable);
    return S_OK;
}

HRESULT SetChannelPsd(CMainFrame* frame, int32_t channel, bool on) {
    if (!frame) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    uint8_t& flag = frame->m_Scaling[channel].SpectralDensityFlag;
    if ((flag != 0) == on) return S_OK;
    return StopChange(*frame, false, [&] { flag = on ? 1 : 0; });
}

HRESULT SetChannelWeighting(CMainFrame* frame, int32_t channel, int32_t weighting, bool totalPower) {
    if (!frame) return E_FAIL;
    if (!IsChannel(channel) || weighting < 0 || weighting > 3) return E_INVALIDARG;
    ScalingSettings& scaling = frame->m_Scaling[channel];
    uint16_t& field = totalPower ? scaling.TotalPowerWeighting : scaling.StandardWeighting;
    if (field == weighting) return S_OK;
    return StopChange(*frame, false, [&] { field = uint16_t(weighting); });
}

}  // namespace

HRESULT TQuorviaAxnClass::SetAverageSize(int32_t size) {
    if (!m_pFrame) return E_FAIL;
    if (size < 0) return E_INVALIDARG;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (fft.AverageMode == 1)
        fft.AverageSpeed = uint16_t(std::min(size, kMeterAverageSpeedMost));
    else
        fft.AverageBlocks = std::max(size, 1);
    m_pFrame->ApplyAveragingSettings();
    m_pFrame->FillToolbarAveragingList();
    return S_OK;
}

HRESULT TQuorviaAxnClass::ResetAllAverages() {
    if (!m_pFrame) return E_FAIL;
    for (int channel = 0; channel < 2; ++channel) {
        if (TSpectralData* spectrum = m_pFrame->m_Chain.Spectrum(channel)) {
            spectrum->ClearAverages();
            spectrum->ResetPeakHold();
        }
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetPeakHold(int32_t channel, int32_t mode) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || mode < 0 || mode > 4) return E_INVALIDARG;
    m_pFrame->m_SpectrumOpts[channel].PeakHold = int16_t(mode);
    if (TSpectralData* spectrum = m_pFrame->m_Chain.Spectrum(channel)) {
        spectrum->SetPeakHoldMode(uint16_t(mode));
        spectrum->ResetPeakHold();
        RepaintSpectrumView(*m_pFrame, channel, false);
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::ClearPeakHold(int32_t channel) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    if (TSpectralData* spectrum = m_pFrame->m_Chain.Spectrum(channel)) {
        spectrum->ResetPeakHold();
        RepaintSpectrumView(*m_pFrame, channel, false);
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetFFTOverlap(int32_t percent) {
    if (!m_pFrame) return E_FAIL;
    m_pFrame->m_FftSettings.OverlapPercent = uint16_t(percent);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetMicCompensationFile(int32_t channel, const char* fileName) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || !fileName) return E_INVALIDARG;
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(*m_pFrame, fileName, kMicCompFolder);
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    ScalingSettings& scaling = m_pFrame->m_Scaling[channel];
    SetFixedText(scaling.MicCompFilename, *path);
    scaling.MicCompEnable = 1;
    if (TSpectralData* spectrum = m_pFrame->m_Chain.Spectrum(channel)) spectrum->ApplyScaling(scaling, true);
    return named;
}

HRESULT TQuorviaAxnClass::SetFFTSize(int32_t size) {
    if (!m_pFrame) return E_FAIL;
    if (!IsFftSize(size)) return E_INVALIDARG;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (fft.FFTsize == size) return S_OK;
    return StopChange(*m_pFrame, true, [&] { fft.FFTsize = size; });
}

HRESULT TQuorviaAxnClass::SetSmoothingWindow(int32_t window) {
    if (!m_pFrame) return E_FAIL;
    if (window < 0 || window > 11) return E_INVALIDARG;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (fft.SmoothingWindow == window) return S_OK;
    return StopChange(*m_pFrame, true, [&] { fft.SmoothingWindow = fft.SmoothingWindowR = uint16_t(window); });
}

HRESULT TQuorviaAxnClass::SetAverageMode(int32_t mode) {
    if (!m_pFrame) return E_FAIL;
    if (mode != 0 && mode != 1) return E_INVALIDARG;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (fft.AverageMode == mode) return S_OK;
    return StopChange(*m_pFrame, false, [&] { fft.AverageMode = uint16_t(mode); });
}

HRESULT TQuorviaAxnClass::SetAverageType(int32_t type) {
    if (!m_pFrame) return E_FAIL;
    if (type < 0 || type > 2) return E_INVALIDARG;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (fft.AverageType == type) return S_OK;
    return StopChange(*m_pFrame, false, [&] { fft.AverageType = uint16_t(type); });
}

HRESULT TQuorviaAxnClass::EnablePSD(int32_t channel) { return SetChannelPsd(m_pFrame, channel, true); }

HRESULT TQuorviaAxnClass::DisablePSD(int32_t channel) { return SetChannelPsd(m_pFrame, channel, false); }

HRESULT TQuorviaAxnClass::SetSpectrumWeighting(int32_t channel, int32_t weighting) {
    return SetChannelWeighting(m_pFrame, channel, weighting, false);
}

HRESULT TQuorviaAxnClass::SetTotalPowerWeighting(int32_t channel, int32_t weighting) {
    return SetChannelWeighting(m_pFrame, channel, weighting, true);
}

HRESULT TQuorviaAxnClass::ResetAverage(int32_t target) { return ResetTarget(m_pFrame, target, true); }

HRESULT TQuorviaAxnClass::ResetPeakHold(int32_t target) { return ResetTarget(m_pFrame, target, false); }

HRESULT TQuorviaAxnClass::SetAmplitudeScalingType(int32_t channel, int32_t type) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || type < 0 || type > 2) return E_INVALIDARG;
    ScalingSettings& scaling = m_pFrame->m_Scaling[channel];
    if (scaling.AmpScaleType == type) return S_OK;
    return StopChange(*m_pFrame, false, [&] { scaling.AmpScaleType = uint16_t(type); });
}

HRESULT TQuorviaAxnClass::SetFrequencyScaling(int32_t channel, int32_t type, int32_t octave) {
    if (!m_pFrame) return E_FAIL;
    if (!IsChannel(channel) || type < 0 || type > 2) return E_INVALIDARG;
    static constexpr int32_t kOctaves[] = {1, 3, 6, 9, 12, 24, 48, 96};
    if (type == 2 && std::find(std::begin(kOctaves), std::end(kOctaves), octave) == std::end(kOctaves))
        return E_INVALIDARG;
    ScalingSettings& scaling = m_pFrame->m_Scaling[channel];
    if (scaling.FreqScaleType == type && (type != 2 || scaling.OctaveNumber == octave)) return S_OK;
    return StopChange(*m_pFrame, false, [&] {
        scaling.FreqScaleType = uint16_t(type);
        if (type == 2) scaling.OctaveNumber = uint16_t(octave);
    });
}

HRESULT TQuorviaAxnClass::EnableMicCompensation(int32_t channel) { return SetMicCompensation(m_pFrame, channel, true); }

HRESULT TQuorviaAxnClass::DisableMicCompensation(int32_t channel) {
    return SetMicCompensation(m_pFrame, channel, false);
}

HRESULT TQuorviaAxnClass::SetProcessingDelay(float milliseconds) {
    if (!m_pFrame) return E_FAIL;
    FftSettings& fft = m_pFrame->m_FftSettings;
    // A NaN delay passes the limits and would be kept as the delay time.
    if (std::isnan(milliseconds)) return E_INVALIDARG;
    const float d = std::clamp(milliseconds, -1000.0f, 1000.0f);
    fft.DelayChannel = d >= 0 ? 1 : 0;
    fft.DelayTimeMsec = std::fabs(d);
    m_pFrame->UpdateDelaySamples();
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetDecimationRatio(int32_t ratio) {
    if (!m_pFrame) return E_FAIL;
    if (ratio < 1 || ratio > kDecimationRatioMax) return E_INVALIDARG;
    FftSettings& fft = m_pFrame->m_FftSettings;
    if (fft.DecimationRatio == ratio) return S_OK;
    return StopChange(*m_pFrame, true, [&] { fft.DecimationRatio = uint16_t(ratio); });
}
