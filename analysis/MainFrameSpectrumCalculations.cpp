// The spectrum view's calculations on a channel's spectrum: the inverse FFT back into the time
// series, the cepstrum shown in quefrency, the peak's half-power bandwidth and Q, and the 0 dBr
// reference that makes the level at one bin the channel's calibration.
#include <QDialog>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/CalibrationRatio.h"
#include "analysis/LevelConversions.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TOverlaySourceSelectDialog.h"
#include "plots/TSpectraPlot.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

// Each calculation takes one channel's spectrum from the chain and shows its result in a view or a
// message box. Those that change data call OnStop first; the bandwidth report just reads. The
// inverse FFT goes from the spectrum through its time signal into the sample block, the cepstrum
// replaces the spectrum's own averages, and the 0 dBr reference rewrites the calibration record
// before it shifts the spectrum to match. Without independent scaling, both channels use the
// scaling and display options of index 0.
constexpr const char* kNarrowbandOnly = "You must use narrowband frequency scaling for this feature.";
constexpr const char* kChangesCalibration = "This will change the current calibration.  Do you want to continue?";
// Windows that taper to zero have coefficients near 0 at their ends; dividing by those would blow
// rounding errors up into huge samples. Samples at or below this limit stay windowed.
constexpr float kSmallestWindowCoefficient = 1e-11f;

}  // namespace

void CMainFrame::InverseFftToTimeSeries(unsigned channel) {
    if (channel > 1) return;
    TSpectralData* spectrum = m_Chain.Spectrum(int(channel));
    TSmoothing* window = m_Chain.Window(int(channel));
    TSampleBlock* block = m_Chain.Block(int(channel));
    if (!spectrum || !window || !block) return;
    OnStop();
    spectrum->InverseFft();
    if (!spectrum->m_pTimeSignal) return;
    const uint32_t n = spectrum->m_FftSize;
    // Works on a copy, so that taking the window off leaves the spectrum's m_pTimeSignal as
    // InverseFft made it.
    std::vector<float> y(spectrum->m_pTimeSignal, spectrum->m_pTimeSignal + n);
    // The window taken off again wherever it is not too small to divide by.
    if (window->m_Type != kWindowUniform && window->m_pCoefficients)
        for (uint32_t i = 0; i < std::min<uint32_t>(n, window->m_Length); ++i)
            if (std::fabs(window->m_pCoefficients[i]) > kSmallestWindowCoefficient) y[i] /= window->m_pCoefficients[i];
    // The signal swings around 0, while the stored form is centred on ZeroLevel; the sum is
    // clipped to the sample format's range as it is encoded.
    const double zero = m_FftSettings.Format.ZeroLevel;
    // Stops at the shorter of FFT and block: with an FFT of 1024 and a block of 4096, samples 1024
    // to 4095 keep their old values.
    for (uint32_t i = 0; i < n && i < block->m_Count; ++i)
        if (uint8_t* p = block->GetSamplePointer(i)) EncodeSampleClipped(p, block->m_Format, zero + y[i]);
    ShowCalculatedBlocks(false);
}

namespace {

// The spectrum as shown (dB in a log scale) transformed once more into its cepstrum.
void TransformIntoCepstrum(TSpectralData& spectrum, TSmoothing& window) {
    const uint32_t n = spectrum.m_FftSize;
    const uint32_t bins = n / 2;
    // Eight bins are given up below, so there must be more than eight. With fewer, or without
    // averages, the work buffer goes into the transform as it stands.
    if (spectrum.m_pAvgComplex && spectrum.m_pAvgPower && bins > 8) {
        std::vector<float> v(bins);
        // The shown values must be copied out before the averages are cleared, because the
        // cepstrum is then averaged into the same object.
        for (uint32_t i = 0; i < bins; ++i) v[i] = spectrum.GetValue(i, false);
        spectrum.ClearAverages();
        spectrum.ResetPeakHold();
        std::fill(spectrum.m_pWork, spectrum.m_pWork + n, 0.0f);
        // Puts the values in the middle of the frame with zeros around them. For n = 1024 there
        // are 512 bins, k runs from 0 to 504, and v[0] to v[504] land at 260 to 764, centred on
        // 512. The last seven bins are left out.
        for (uint32_t k = 0; n / 4 + 4 + k <= n / 4 + bins - 4; ++k) spectrum.m_pWork[n / 4 + 4 + k] = v[k];
    }
    window.Apply(spectrum.m_pWork);
    spectrum.ComputeSpectrum();
    spectrum.Average(false);
    spectrum.UpdatePeakHold();
}

}  // namespace

void CMainFrame::ComputeCepstrum(unsigned channel) {
    if (channel > 1) return;
    TSpectralData* spectrum = m_Chain.Spectrum(int(channel));
    TSmoothing* window = m_Chain.Window(int(channel));
    if (!spectrum || !window || !spectrum->m_pWork) return;
    OnStop();
    TransformIntoCepstrum(*spectrum, *window);
    // Both channels in one view share its quefrency axis: the other pane's channel becomes its
    // cepstrum too, so that no pane shows a spectrum under it.
    TSpectraPlot* view = m_Views.m_pSpectraPlot[channel];
    TSpectralData* left = m_Chain.Spectrum(0);
    TSpectralData* right = m_Chain.Spectrum(1);
    TSpectraPlot* shared = m_Views.m_pSpectraPlot[0];
    // The pane counts as shared when it is bound to exactly these two spectra. This also proves
    // that Spectrum(other) is not null below.
    if (shared && left && right && shared->Binding().spectrum == left && shared->Binding().secondSpectrum == right) {
        view = shared;
        const int other = channel == 0 ? 1 : 0;
        TSmoothing* otherWindow = m_Chain.Window(other);
        if (otherWindow && m_Chain.Spectrum(other)->m_pWork) TransformIntoCepstrum(*m_Chain.Spectrum(other), *otherWindow);
    }
    // Without a view the spectrum has been turned into its cepstrum all the same.
    if (view) {
        view->SetQuefrencyMode(true);
        view->AutoScale();
    }
}

void CMainFrame::ShowPeakBandwidth(unsigned channel, float f1, float f2) {
    if (channel > 1) return;
    TSpectralData* spectrum = m_Chain.Spectrum(int(channel));
    if (!spectrum || !m_Chain.Window(int(channel))) return;
    const int d = m_FftSettings.IndependentScalingAndCalibration ? int(channel) : 0;
    if (m_Scaling[d].FreqScaleType == 2) {
        platform::ShowMessageBox(kNarrowbandOnly, platform::kProductTitle, platform::MessageBoxIcon::Information,
                                 platform::MessageBoxButtons::Ok);
        return;
    }
    // With peak hold on there are two curves to measure, so the user picks one; the dialog gets
    // the address of the member and so starts from the last choice.
    if (m_SpectrumOpts[d].PeakHold != 0) {
        TOverlaySourceSelectDialog dialog(m_pFrameWindow, &m_BandwidthSource);
        if (dialog.DoModal() != QDialog::Accepted) return;
    } else {
        // Reset so that an earlier choice of 1 does not select peak hold data while peak hold is
        // off.
        m_BandwidthSource = 0;
    }
    const bool peakHold = m_BandwidthSource == 1;
    const float f = spectrum->GetNthPeakFrequency(f1, f2, 0, peakHold);
    const float bw = spectrum->GetHalfPowerBandwidth(f1, f2, peakHold);
    // A peak at 1000 Hz with a bandwidth of 50 Hz gives Q = 20. A bandwidth of 0 gives Q = 0
    // instead of a division by zero.
    const float q = spectrum->m_pAvgPower && bw > 0.0f ? f / bw : 0.0f;
    char text[200];
    std::snprintf(text, sizeof text, "Peak Frequency = %6.3f Hz\rBandwidth (-3dB) = %6.3f Hz\rQuality Factor = %6.3f",
                  f, bw, q);
    platform::ShowMessageBox(text, "Quality Factor", platform::MessageBoxIcon::None, platform::MessageBoxButtons::Ok);
}

// With interactive false no question is asked, and the source is the one last stored in
// m_RelativeLevelSource.
void CMainFrame::SetRelativeLevelReference(unsigned channel, unsigned bin, bool interactive) {
    if (channel > 1) return;
    TSpectralData* spectrum = m_Chain.Spectrum(int(channel));
    if (!spectrum) return;
    OnStop();
    const bool independent = m_FftSettings.IndependentScalingAndCalibration != 0;
    const int d = independent ? int(channel) : 0;
    if (m_Calibration[d].IsEnabled && interactive &&
        platform::ShowMessageBox(kChangesCalibration, platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                 platform::MessageBoxButtons::YesNo) != platform::MessageBoxAnswer::Yes)
        return;
    if (interactive && m_SpectrumOpts[d].PeakHold != 0) {
        TOverlaySourceSelectDialog dialog(m_pFrameWindow, &m_RelativeLevelSource);
        if (dialog.DoModal() != QDialog::Accepted) return;
    } else if (interactive) {
        m_RelativeLevelSource = 0;
    }
    const float v = m_RelativeLevelSource == 1 ? spectrum->GetPeakHoldValue(bin) : spectrum->GetValue(bin, false);
    CalibrationSettings& record = m_Calibration[channel];
    float shift = 0.0f;
    // The level was read under the old calibration, so it must be converted while the record still
    // holds that; the fields are overwritten right after. The shift that comes back is kept for
    // the spectrum further down.
    const float pct = DisplayLevelToPctFullScale(record, m_Scaling[d].AmpScaleType, v, &shift);
    record.IsEnabled = 1;
    record.RefLevel = 1.0f;
    record.RefType = 1;
    record.RefUnits = 4;
    SetFixedText(record.LabelLinear, "Relative Level");
    SetFixedText(record.LabelLog, "dBr");
    record.PctFullScale = pct;
    record.ConversionType = 0;
    record.IntegrationType = 0;
    record.CalCreateMode = 0;
    record.CalVersion = 5100;
    if (!independent) {
        // Both channels share one reference: the other record takes the same unit and kind,
        // keeping its own level, ratio and name.
        CalibrationSettings& other = m_Calibration[channel == 0 ? 1 : 0];
        other.IsEnabled = record.IsEnabled;
        other.RefLevel = record.RefLevel;
        other.RefType = record.RefType;
        other.RefUnits = record.RefUnits;
        std::memcpy(other.LabelLinear, record.LabelLinear, sizeof other.LabelLinear);
        std::memcpy(other.LabelLog, record.LabelLog, sizeof other.LabelLog);
        other.LabelType = record.LabelType;
        other.ConversionType = record.ConversionType;
        other.IntegrationType = record.IntegrationType;
        other.CalCreateMode = record.CalCreateMode;
        other.CalVersion = record.CalVersion;
        // Both ratios are worked out again, since both records have changed.
        ComputeCalibrationRatio(m_Calibration[0], -1);
        ComputeCalibrationRatio(m_Calibration[1], -1);
    } else {
        ComputeCalibrationRatio(record, -1);
    }
    // Comes after the ratio, so that the spectrum gets the finished record together with the
    // shift. In shared mode too, just the chosen channel's spectrum is shifted.
    spectrum->AddLevelOffset(shift, &record);
    if (TSpectraPlot* view = m_Views.m_pSpectraPlot[d]) view->RefreshPlot();
    UpdateUtilityWindows();
}
