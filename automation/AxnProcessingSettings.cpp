// The automation object's processing and scaling settings: FFT size, window, overlap, averaging,
// peak hold, decimation, the processing delay and each channel's scales, weightings and
// microphone compensation.
#include <algorithm>
#include <cmath>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FixedText.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TSpectraPlot.h"

using namespace quorvia_kv;

namespace {

// The ceiling SetAverageSize puts on AverageSpeed while AverageMode is 1; a larger size ends at
// this value.
constexpr int32_t kMeterAverageSpeedMost = 4;  // Forever

// Guards the calls that take a channel number. The combined spectrum is target 2 for
// TargetSpectrum but not a channel, so 2 is refused here and ResetTarget does its own range check.
bool IsChannel(int32_t channel) { return channel == 0 || channel == 1; }

// The chain built again for the new settings, and the status bar laid out and painted at once.
void Rebuild(AnalyzerCommands& analyzer) {
    analyzer.SetupProcessingChain();
    analyzer.RefreshStatusbar();
}

// The Stop command, the change, then the chain rebuilt (or, with `apply`, the settings applied).
template <class Change>
HRESULT StopChange(AnalyzerCommands& analyzer, bool apply, Change change) {
    // The stop comes before `change` runs, so a settings copy read inside `change` already holds
    // whatever the stop may have altered. Callers test their arguments and the no-change case
    // beforehand, because past this point the Stop command has been given and the result is S_OK.
    analyzer.OnStop();
    change();
    // The FFT size, window and decimation setters take the ApplySettings path; averaging mode,
    // averaging type and the scaling setters rebuild the chain instead.
    if (apply)
        analyzer.ApplySettings();
    else
        Rebuild(analyzer);
    return S_OK;
}

// The FFT settings changed by `change` between the Stop command and the settings applied (or,
// without `apply`, the chain rebuilt).
template <class Change>
HRESULT StopChangeFft(AnalyzerCommands& analyzer, bool apply, Change change) {
    return StopChange(analyzer, apply, [&] {
        // A whole copy is read, edited and stored back, so the fields that `change` leaves alone
        // keep their values.
        FftSettings fft = analyzer.GetFftSettings();
        change(fft);
        analyzer.SetFftSettings(fft);
    });
}

// The same for a channel's scaling, the chain rebuilt.
template <class Change>
HRESULT StopChangeScaling(AnalyzerCommands& analyzer, int channel, Change change) {
    return StopChange(analyzer, false, [&] {
        // The copy is taken inside the callback, after the stop. Editing it changes nothing in the
        // analyzer until SetScaling hands it back for the same channel.
        ScalingSettings scaling = analyzer.GetScaling(channel);
        change(scaling);
        analyzer.SetScaling(channel, scaling);
    });
}

// Does nothing when the channel has no view. With `redraw` the plot is drawn again before the view
// is invalidated; SetPeakHold and ClearPeakHold pass false and rely on the invalidation alone.
void RepaintSpectrumView(AnalyzerCommands& analyzer, int channel, bool redraw) {
    TSpectraPlot* view = analyzer.SpectrumView(channel);
    if (!view) return;
    if (redraw) view->RedrawPlot(0);
    view->Invalidate(true);
}

// Targets 0 and 1 clear their channel's spectrum; 2 and 3 the combined spectrum, and with
// `alsoLeft` the left one too. The channel's (or left) spectrum view is drawn again.
HRESULT ResetTarget(AnalyzerCommands* analyzer, int32_t target, bool averages) {
    if (!analyzer) return E_FAIL;
    if (target < 0 || target > 3) return E_INVALIDARG;
    // Targets 2 and 3 share one path: the combined spectrum is number 2 and it is shown through
    // channel 0's view. Target 3 thus gives channel 0 and spectrum 2, while target 1 gives 1 for
    // both.
    const int channel = target < 2 ? target : 0;
    TSpectralData* spectrum = analyzer->TargetSpectrum(target < 2 ? target : 2);
    // A missing spectrum is a failure here, unlike in SetPeakHold and ClearPeakHold, which return
    // S_OK without one.
    if (!spectrum) return E_FAIL;
    if (averages) {
        spectrum->ClearAverages();
        // A missing left spectrum is passed over without an error, since the requested target has
        // already been cleared.
        if (target >= 2)
            if (TSpectralData* left = analyzer->TargetSpectrum(0)) left->ClearAverages();
    } else {
        // This branch makes no matching call for the left spectrum, so targets 2 and 3 reset the
        // peak hold of the combined one alone.
        spectrum->ResetPeakHold();
    }
    RepaintSpectrumView(*analyzer, channel, true);
    return S_OK;
}

// Switches one channel's microphone compensation without the Stop command or a chain rebuild: the
// new scaling is stored, then handed straight to the channel's spectrum if there is one.
HRESULT SetMicCompensation(AnalyzerCommands* analyzer, int32_t channel, bool enable) {
    if (!analyzer) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    ScalingSettings scaling = analyzer->GetScaling(channel);
    // Any nonzero MicCompEnable counts as on, so a stored value other than 1 is left as it is when
    // compensation is asked for again.
    if ((scaling.MicCompEnable != 0) == enable) return S_OK;
    scaling.MicCompEnable = enable ? 1 : 0;
    analyzer->SetScaling(channel, scaling);
    // The scaling is read back from the analyzer instead of the local copy, so the spectrum gets
    // the record as the analyzer now holds it. SetScaling must therefore come first.
    if (TSpectralData* spectrum = analyzer->TargetSpectrum(channel))
        spectrum->ApplyScaling(analyzer->GetScaling(channel), enable);
    return S_OK;
}

HRESULT SetChannelPsd(AnalyzerCommands* analyzer, int32_t channel, bool on) {
    if (!analyzer) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    // Asking for the state already set returns before the Stop command, so a repeated call does
    // not interrupt a run.
    if ((analyzer->GetScaling(channel).SpectralDensityFlag != 0) == on) return S_OK;
    return StopChangeScaling(*analyzer, channel,
                             [on](ScalingSettings& scaling) { scaling.SpectralDensityFlag = on ? 1 : 0; });
}

HRESULT SetChannelWeighting(AnalyzerCommands* analyzer, int32_t channel, int32_t weighting, bool totalPower) {
    if (!analyzer) return E_FAIL;
    if (!IsChannel(channel) || weighting < 0 || weighting > 3) return E_INVALIDARG;
    // A pointer to member picks the field once, so the no-change test and the write below cannot
    // end up on different weightings.
    uint16_t ScalingSettings::*field =
        totalPower ? &ScalingSettings::TotalPowerWeighting : &ScalingSettings::StandardWeighting;
    if (analyzer->GetScaling(channel).*field == weighting) return S_OK;
    // The lambda captures by reference, which holds because StopChangeScaling calls it before
    // returning. The cast to uint16_t loses nothing after the 0 to 3 check.
    return StopChangeScaling(*analyzer, channel,
                             [&](ScalingSettings& scaling) { scaling.*field = uint16_t(weighting); });
}

}  // namespace

// One size serves two settings, chosen by the current AverageMode. In mode 1 it goes to
// AverageSpeed, so 10 becomes 4 and 0 stays 0; otherwise it goes to AverageBlocks with at least
// one block, so 0 becomes 1 and 10 stays 10.
HRESULT TQuorviaAxnClass::SetAverageSize(int32_t size) {
    if (!m_pAnalyzer) return E_FAIL;
    // Negative sizes must go before the cast below, where -1 would turn into 65535.
    if (size < 0) return E_INVALIDARG;
    FftSettings fft = m_pAnalyzer->GetFftSettings();
    if (fft.AverageMode == 1)
        fft.AverageSpeed = uint16_t(std::min(size, kMeterAverageSpeedMost));
    else
        fft.AverageBlocks = std::max(size, 1);
    // Stored before the two calls that follow: they take no arguments, so the new size can reach
    // them just through the analyzer's own settings.
    m_pAnalyzer->SetFftSettings(fft);
    m_pAnalyzer->ApplyAveragingSettings();
    m_pAnalyzer->FillToolbarAveragingList();
    return S_OK;
}

// Covers channels 0 and 1 and skips one without a spectrum. The combined spectrum is not addressed
// and no view is repainted; ResetAverage with target 2 does both.
HRESULT TQuorviaAxnClass::ResetAllAverages() {
    if (!m_pAnalyzer) return E_FAIL;
    for (int channel = 0; channel < 2; ++channel) {
        if (TSpectralData* spectrum = m_pAnalyzer->TargetSpectrum(channel)) {
            spectrum->ClearAverages();
            spectrum->ResetPeakHold();
        }
    }
    return S_OK;
}

// The mode is kept in two places, the channel's plot options and its spectrum. The options are
// stored even when there is no spectrum yet, and the call still succeeds.
HRESULT TQuorviaAxnClass::SetPeakHold(int32_t channel, int32_t mode) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || mode < 0 || mode > 4) return E_INVALIDARG;
    SpectrumPlotSettings options = m_pAnalyzer->GetSpectrumPlotSettings(channel);
    options.PeakHold = int16_t(mode);
    m_pAnalyzer->SetSpectrumPlotSettings(channel, options);
    if (TSpectralData* spectrum = m_pAnalyzer->TargetSpectrum(channel)) {
        // The mode is set before the reset, so the held peaks start afresh under the new mode.
        spectrum->SetPeakHoldMode(uint16_t(mode));
        spectrum->ResetPeakHold();
        RepaintSpectrumView(*m_pAnalyzer, channel, false);
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::ClearPeakHold(int32_t channel) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel)) return E_INVALIDARG;
    if (TSpectralData* spectrum = m_pAnalyzer->TargetSpectrum(channel)) {
        spectrum->ResetPeakHold();
        RepaintSpectrumView(*m_pAnalyzer, channel, false);
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetFFTOverlap(int32_t percent) {
    if (!m_pAnalyzer) return E_FAIL;
    FftSettings fft = m_pAnalyzer->GetFftSettings();
    fft.OverlapPercent = uint16_t(percent);
    m_pAnalyzer->SetFftSettings(fft);
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetMicCompensationFile(int32_t channel, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || !fileName) return E_INVALIDARG;
    // The verdict on the name is kept for the return value and does not end the call: a short name
    // whose file opens is still applied, although the caller gets E_INVALIDARG.
    const HRESULT named = AxnNameTooShort(fileName) ? E_INVALIDARG : S_OK;
    const std::optional<std::string> path = AxnFileName(*m_pAnalyzer, fileName, kMicCompFolder);
    // The file has to open before a setting is touched, so a refusal at this point leaves the
    // earlier file name and enable flag in place.
    if (!path || !AxnFileOpens(*path)) return E_INVALIDARG;
    ScalingSettings scaling = m_pAnalyzer->GetScaling(channel);
    SetFixedText(scaling.MicCompFilename, *path);
    // Naming a file also turns compensation on, so no call to EnableMicCompensation is needed
    // afterwards.
    scaling.MicCompEnable = 1;
    m_pAnalyzer->SetScaling(channel, scaling);
    if (TSpectralData* spectrum = m_pAnalyzer->TargetSpectrum(channel))
        spectrum->ApplyScaling(m_pAnalyzer->GetScaling(channel), true);
    return named;
}

HRESULT TQuorviaAxnClass::SetFFTSize(int32_t size) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsFftSize(size)) return E_INVALIDARG;
    // The current size is compared before StopChangeFft, which would otherwise stop the run and
    // apply all settings for nothing.
    if (m_pAnalyzer->GetFftSettings().FFTsize == size) return S_OK;
    return StopChangeFft(*m_pAnalyzer, true, [size](FftSettings& fft) { fft.FFTsize = size; });
}

HRESULT TQuorviaAxnClass::SetSmoothingWindow(int32_t window) {
    if (!m_pAnalyzer) return E_FAIL;
    if (window < 0 || window > 11) return E_INVALIDARG;
    if (m_pAnalyzer->GetFftSettings().SmoothingWindow == window) return S_OK;
    // Both window fields get the same number, so one call sets the window for the pair.
    return StopChangeFft(*m_pAnalyzer, true,
                         [window](FftSettings& fft) { fft.SmoothingWindow = fft.SmoothingWindowR = uint16_t(window); });
}

// The mode also decides which field later SetAverageSize calls write. A size of 10 set in mode 0
// sits in AverageBlocks; after a switch to mode 1, AverageSpeed still has its own earlier value.
HRESULT TQuorviaAxnClass::SetAverageMode(int32_t mode) {
    if (!m_pAnalyzer) return E_FAIL;
    if (mode != 0 && mode != 1) return E_INVALIDARG;
    if (m_pAnalyzer->GetFftSettings().AverageMode == mode) return S_OK;
    return StopChangeFft(*m_pAnalyzer, false, [mode](FftSettings& fft) { fft.AverageMode = uint16_t(mode); });
}

HRESULT TQuorviaAxnClass::SetAverageType(int32_t type) {
    if (!m_pAnalyzer) return E_FAIL;
    if (type < 0 || type > 2) return E_INVALIDARG;
    if (m_pAnalyzer->GetFftSettings().AverageType == type) return S_OK;
    return StopChangeFft(*m_pAnalyzer, false, [type](FftSettings& fft) { fft.AverageType = uint16_t(type); });
}

HRESULT TQuorviaAxnClass::EnablePSD(int32_t channel) { return SetChannelPsd(m_pAnalyzer, channel, true); }

HRESULT TQuorviaAxnClass::DisablePSD(int32_t channel) { return SetChannelPsd(m_pAnalyzer, channel, false); }

HRESULT TQuorviaAxnClass::SetSpectrumWeighting(int32_t channel, int32_t weighting) {
    return SetChannelWeighting(m_pAnalyzer, channel, weighting, false);
}

HRESULT TQuorviaAxnClass::SetTotalPowerWeighting(int32_t channel, int32_t weighting) {
    return SetChannelWeighting(m_pAnalyzer, channel, weighting, true);
}

HRESULT TQuorviaAxnClass::ResetAverage(int32_t target) { return ResetTarget(m_pAnalyzer, target, true); }

HRESULT TQuorviaAxnClass::ResetPeakHold(int32_t target) { return ResetTarget(m_pAnalyzer, target, false); }

HRESULT TQuorviaAxnClass::SetAmplitudeScalingType(int32_t channel, int32_t type) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || type < 0 || type > 2) return E_INVALIDARG;
    if (m_pAnalyzer->GetScaling(channel).AmpScaleType == type) return S_OK;
    return StopChangeScaling(*m_pAnalyzer, channel,
                             [type](ScalingSettings& scaling) { scaling.AmpScaleType = uint16_t(type); });
}

HRESULT TQuorviaAxnClass::SetFrequencyScaling(int32_t channel, int32_t type, int32_t octave) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || type < 0 || type > 2) return E_INVALIDARG;
    static constexpr int32_t kOctaves[] = {1, 3, 6, 9, 12, 24, 48, 96};
    // The octave number counts for type 2 alone: type 2 with 7 is refused, while type 1 with 7 is
    // accepted and the 7 ignored.
    if (type == 2 && std::find(std::begin(kOctaves), std::end(kOctaves), octave) == std::end(kOctaves))
        return E_INVALIDARG;
    const ScalingSettings& current = m_pAnalyzer->GetScaling(channel);
    // For type 2 the octave number must match as well, so going from 3 to 12 is still a change.
    if (current.FreqScaleType == type && (type != 2 || current.OctaveNumber == octave)) return S_OK;
    return StopChangeScaling(*m_pAnalyzer, channel, [type, octave](ScalingSettings& scaling) {
        scaling.FreqScaleType = uint16_t(type);
        // The other types leave OctaveNumber alone, so the last octave choice is kept.
        if (type == 2) scaling.OctaveNumber = uint16_t(octave);
    });
}

HRESULT TQuorviaAxnClass::EnableMicCompensation(int32_t channel) {
    return SetMicCompensation(m_pAnalyzer, channel, true);
}

HRESULT TQuorviaAxnClass::DisableMicCompensation(int32_t channel) {
    return SetMicCompensation(m_pAnalyzer, channel, false);
}

HRESULT TQuorviaAxnClass::SetProcessingDelay(float milliseconds) {
    if (!m_pAnalyzer) return E_FAIL;
    // A NaN delay passes the limits and would be kept as the delay time.
    if (std::isnan(milliseconds)) return E_INVALIDARG;
    // The sign picks the channel and the magnitude is the time: -250 gives DelayChannel 0 with 250
    // ms, and 1500 is limited to 1000 and gives DelayChannel 1. Zero falls to channel 1.
    const float d = std::clamp(milliseconds, -1000.0f, 1000.0f);
    FftSettings fft = m_pAnalyzer->GetFftSettings();
    fft.DelayChannel = d >= 0 ? 1 : 0;
    fft.DelayTimeMsec = std::fabs(d);
    m_pAnalyzer->SetFftSettings(fft);
    // Comes after the new delay is stored, since it takes no argument and can learn of the delay
    // through the settings alone.
    m_pAnalyzer->UpdateDelaySamples();
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetDecimationRatio(int32_t ratio) {
    if (!m_pAnalyzer) return E_FAIL;
    if (ratio < 1 || ratio > kDecimationRatioMax) return E_INVALIDARG;
    if (m_pAnalyzer->GetFftSettings().DecimationRatio == ratio) return S_OK;
    return StopChangeFft(*m_pAnalyzer, true, [ratio](FftSettings& fft) { fft.DecimationRatio = uint16_t(ratio); });
}
