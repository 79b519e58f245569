// The automation object's single measurement values: peaks, total power, distortion and noise
// figures, frequency limits, values at a frequency, markers, peak-hold summaries, and the
// readings of the Leq viewer, the delay finder and the alerts viewer. They only read (but
// SetMarker).
#include <cmath>

#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "app/WindowSlot.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TSpectraPlot.h"
#include "utilities/AlertChannelSettings.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TDelayFinder.h"
#include "utilities/TLeqEngine.h"

using namespace quorvia_kv;

namespace {

constexpr int32_t kPeakMost = 10;  // n counts the peaks 0 (the strongest) to 10
// Callers count markers from 1 while MarkerFreq is indexed from 0, so each access subtracts one:
// marker 8 is element 7.
constexpr int32_t kFirstMarker = 1;
constexpr int32_t kLastMarker = 8;

// Narrower than AxnIsTarget: methods that work on a channel's own window or records take 0 and 1
// only, so targets 2 and 3 are refused there.
bool IsChannel(int32_t channel) { return channel == 0 || channel == 1; }
bool IsPeak(int32_t n) { return n >= 0 && n <= kPeakMost; }
bool IsWeighting(int32_t weighting) { return weighting >= -1 && weighting <= 3; }

// The frame check, the argument checks, then the target's spectrum: `read` gives the value of
// the spectrum that exists.
template <class Read>
HRESULT ReadTarget(AnalyzerCommands* analyzer, int32_t target, bool argumentsValid, float* out, Read read) {
    // The order of the checks decides the code a client sees: a missing analyzer gives E_FAIL even
    // when the arguments are bad as well. On every refusal `*out` keeps the value it had.
    if (!analyzer) return E_FAIL;
    // `argumentsValid` was worked out by the caller before this call, so it can depend on the
    // arguments alone and not on the spectrum, which is looked up afterwards.
    if (!AxnIsTarget(target) || !argumentsValid || !out) return E_INVALIDARG;
    TSpectralData* spectrum = analyzer->TargetSpectrum(target);
    if (!spectrum) return E_FAIL;
    *out = read(*spectrum);
    return S_OK;
}

// As ReadTarget, for the readings of the peak hold, which are refused while the target's
// spectrum view holds no peaks (PeakHold Off).
template <class Read>
HRESULT ReadPeakHold(AnalyzerCommands* analyzer, int32_t target, bool argumentsValid, float* out, Read read) {
    if (!analyzer) return E_FAIL;
    if (!AxnIsTarget(target) || !argumentsValid || !out) return E_INVALIDARG;
    TSpectralData* spectrum = analyzer->TargetSpectrum(target);
    // The setting belongs to a channel, not to a target: targets 2 and 3 are judged by the left
    // channel's PeakHold, even though the value is then read from their own spectrum.
    if (!spectrum || analyzer->GetSpectrumPlotSettings(AxnTargetChannel(target)).PeakHold == 0) return E_FAIL;
    *out = read(*spectrum);
    return S_OK;
}

// The level of the n-th peak over bins a to b, by bands in octave mode.
float NthPeakLevel(const TSpectralData& s, unsigned a, unsigned b, unsigned n, bool byScale) {
    // This start value is what the caller gets, with S_OK, if a search leaves `level` unwritten.
    // The unwanted position result is declined with nullptr.
    float level = -999.0f;
    if (byScale && s.IsOctaveMode())
        s.FindNthPeakBand(a, b, nullptr, &level, n);
    else if (byScale)
        s.FindNthPeakBin(a, b, nullptr, &level, n);
    else
        s.FindNthPeak(a, b, nullptr, &level, n);
    return level;
}

// The narrowband bin of a frequency for the signal-to-noise range: 0 below 0, the last bin
// above the spectrum's top frequency, else the nearest bin.
unsigned SnrBin(const TSpectralData& s, float f) {
    // Without the test an empty spectrum would give 0 - 1, which wraps to a huge unsigned bin.
    const unsigned last = s.m_NumBins ? s.m_NumBins - 1 : 0;
    if (f < 0.0f) return 0;
    // The bin width is tested before it is used as a divisor. With no usable width, two
    // frequencies of 0 or more both land on the last bin, which GetSNRInRange then treats as too
    // narrow a range.
    if (f > s.m_Nyquist || s.m_BinWidth <= 0.0f) return last;
    // Adding 0.5 before the cut to a whole number rounds to the nearest bin. At a width of 2.5 Hz,
    // 1001 Hz gives 400.9 and so bin 400, while 1002 Hz gives 401.3 and so bin 401.
    const double bin = double(f) / s.m_BinWidth + 0.5;
    // The comparison is made in double, before the conversion, so a quotient too large for
    // unsigned is never converted.
    return bin >= last ? last : unsigned(bin);
}

}  // namespace

HRESULT TQuorviaAxnClass::SetMarker(int32_t channel, int32_t marker, float frequency) {
    if (!m_pAnalyzer) return E_FAIL;
    // AxnFinite has to be tested beside the sign: a NaN compares false with `frequency < 0` and
    // would otherwise be stored as a marker.
    if (!IsChannel(channel) || marker < kFirstMarker || marker > kLastMarker || !AxnFinite(frequency) || frequency < 0)
        return E_INVALIDARG;
    // The channel's whole record is copied, one entry changed and the record set again, so the
    // other markers and settings keep their values.
    MarkerSettings markers = m_pAnalyzer->GetMarkerSettings(channel);
    markers.MarkerFreq[marker - 1] = frequency;
    m_pAnalyzer->SetMarkerSettings(channel, markers);
    // The marker is stored whether or not a spectrum view is open; an open one is only redrawn to
    // show it.
    if (TSpectraPlot* view = m_pAnalyzer->SpectrumView(channel)) view->RedrawPlot(0.0f);
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetPeakFrequency(int32_t target, float* frequency) {
    return ReadTarget(m_pAnalyzer, target, true, frequency, [](TSpectralData& s) { return s.GetPeakFrequency(); });
}

HRESULT TQuorviaAxnClass::GetNthPeakFrequency(int32_t target, int32_t n, float* frequency) {
    // The search covers the spectrum's own frequency limits, given in Hz. The amplitude
    // counterpart covers the first to the last bin instead.
    return ReadTarget(m_pAnalyzer, target, IsPeak(n), frequency, [n](TSpectralData& s) {
        return s.GetNthPeakFrequency(s.GetLowerFrequencyLimit(), s.GetUpperFrequencyLimit(), unsigned(n), false);
    });
}

HRESULT TQuorviaAxnClass::GetNthPeakFrequencyInRange(int32_t target, int32_t n, float lowHz, float highHz,
                                                     float* frequency) {
    // Only finiteness is checked: the two ends are passed on in the order given, even when lowHz
    // is above highHz.
    return ReadTarget(m_pAnalyzer, target, IsPeak(n) && AxnFinite(lowHz, highHz), frequency,
                      [&](TSpectralData& s) { return s.GetNthPeakFrequency(lowHz, highHz, unsigned(n), false); });
}

HRESULT TQuorviaAxnClass::GetPeakAmplitude(int32_t target, float* amplitude) {
    // Passing true for `byScale` ranks whole bands in octave mode. GetNthPeakAmplitude passes
    // false and uses the plain search, so its peak 0 need not equal this value.
    return ReadTarget(m_pAnalyzer, target, true, amplitude,
                      [](TSpectralData& s) { return NthPeakLevel(s, s.GetFirstBin(), s.GetLastBin(), 0, true); });
}

HRESULT TQuorviaAxnClass::GetNthPeakAmplitude(int32_t target, int32_t n, float* amplitude) {
    return ReadTarget(m_pAnalyzer, target, IsPeak(n), amplitude, [n](TSpectralData& s) {
        return NthPeakLevel(s, s.GetFirstBin(), s.GetLastBin(), unsigned(n), false);
    });
}

HRESULT TQuorviaAxnClass::GetNthPeakAmplitudeInRange(int32_t target, int32_t n, float lowHz, float highHz,
                                                     float* amplitude) {
    return ReadTarget(m_pAnalyzer, target, IsPeak(n) && AxnFinite(lowHz, highHz), amplitude, [&](TSpectralData& s) {
        // NthPeakLevel works on bins, so both ends are converted first, and the range really
        // searched begins and ends on bins rather than on the exact frequencies.
        return NthPeakLevel(s, s.FrequencyToBin(lowHz), s.FrequencyToBin(highHz), unsigned(n), false);
    });
}

HRESULT TQuorviaAxnClass::GetTotalPower(int32_t target, int32_t weighting, float* power) {
    AnalyzerCommands* analyzer = m_pAnalyzer;
    // The lambda runs inside ReadTarget, after the null and target checks, so it can use
    // `analyzer` and the locals it holds by reference.
    return ReadTarget(analyzer, target, IsWeighting(weighting), power, [&](TSpectralData& s) {
        // The sum depends on the amplitude scale of the target's channel. Targets 2 and 3 have no
        // scaling of their own and use the left channel's.
        const uint16_t scale = uint16_t(analyzer->GetScaling(AxnTargetChannel(target)).AmpScaleType);
        return s.GetTotalPower(s.GetFirstBin(), s.GetLastBin(), scale, weighting, true);
    });
}

HRESULT TQuorviaAxnClass::GetTotalPowerInRange(int32_t target, int32_t weighting, float lowHz, float highHz,
                                               float* power) {
    AnalyzerCommands* analyzer = m_pAnalyzer;
    return ReadTarget(
        analyzer, target, IsWeighting(weighting) && AxnFinite(lowHz, highHz), power, [&](TSpectralData& s) {
            const uint16_t scale = uint16_t(analyzer->GetScaling(AxnTargetChannel(target)).AmpScaleType);
            // Same sum as GetTotalPower, with the bins of the two frequencies in place of the
            // first and last bin.
            return s.GetTotalPower(s.FrequencyToBin(lowHz), s.FrequencyToBin(highHz), scale, weighting, true);
        });
}

HRESULT TQuorviaAxnClass::GetTHD(int32_t target, float* percent) {
    return ReadTarget(m_pAnalyzer, target, true, percent, [](TSpectralData& s) { return s.GetThd(); });
}

HRESULT TQuorviaAxnClass::GetTHDInRange(int32_t target, float lowHz, float highHz, float* percent) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(lowHz, highHz), percent,
                      [&](TSpectralData& s) { return s.GetThdInRange(lowHz, highHz); });
}

HRESULT TQuorviaAxnClass::GetTHDN(int32_t target, float* percent) {
    return ReadTarget(m_pAnalyzer, target, true, percent, [](TSpectralData& s) { return s.GetThdN(); });
}

HRESULT TQuorviaAxnClass::GetTHDNInRange(int32_t target, float lowHz, float highHz, float* percent) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(lowHz, highHz), percent,
                      [&](TSpectralData& s) { return s.GetThdNInRange(lowHz, highHz); });
}

HRESULT TQuorviaAxnClass::GetIMD(int32_t target, float* percent) {
    return ReadTarget(m_pAnalyzer, target, true, percent, [](TSpectralData& s) { return s.GetImd(); });
}

HRESULT TQuorviaAxnClass::GetSNR(int32_t target, float* dB) {
    return ReadTarget(m_pAnalyzer, target, true, dB, [](TSpectralData& s) { return s.GetSnr(); });
}

HRESULT TQuorviaAxnClass::GetSNRInRange(int32_t target, float lowHz, float highHz, float* dB) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(lowHz, highHz), dB, [&](TSpectralData& s) {
        // GetSnrInRange takes bin numbers, unlike the THD and SINAD range calls, which are given
        // Hz. SnrBin also clamps, so a range reaching past the spectrum is cut to it.
        const unsigned low = SnrBin(s, lowHz);
        const unsigned high = SnrBin(s, highHz);
        // A range under two bins wide holds no noise beside the signal.
        if (int64_t(high) - int64_t(low) < 2) return 0.0f;
        // Reached only when `high` is at least two bins above `low`. The signed 64-bit difference
        // matters for a reversed range: bins 10 and 5 give -5 and return 0, where an unsigned
        // difference would wrap and pass. That 0 comes with S_OK, so a client cannot tell it from
        // a measured 0 dB.
        return s.GetSnrInRange(float(low), float(high));
    });
}

HRESULT TQuorviaAxnClass::GetSINAD(int32_t target, float* dB) {
    return ReadTarget(m_pAnalyzer, target, true, dB, [](TSpectralData& s) { return s.GetSinad(); });
}

HRESULT TQuorviaAxnClass::GetSINADInRange(int32_t target, float lowHz, float highHz, float* dB) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(lowHz, highHz), dB,
                      [&](TSpectralData& s) { return s.GetSinadInRange(lowHz, highHz); });
}

HRESULT TQuorviaAxnClass::GetMarker(int32_t target, int32_t marker, float* frequency) {
    // ReadTarget is not used because a marker's frequency is a setting: it can be read while the
    // target has no spectrum.
    if (!m_pAnalyzer) return E_FAIL;
    if (!AxnIsTarget(target) || marker < kFirstMarker || marker > kLastMarker || !frequency) return E_INVALIDARG;
    *frequency = m_pAnalyzer->GetMarkerSettings(AxnTargetChannel(target)).MarkerFreq[marker - 1];
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetMarkerAmplitude(int32_t target, int32_t marker, float* amplitude) {
    const AnalyzerCommands* analyzer = m_pAnalyzer;
    // ReadTarget refuses a false `isMarker` before it runs the lambda, so MarkerFreq is never
    // indexed outside markers 1 to 8.
    const bool isMarker = marker >= kFirstMarker && marker <= kLastMarker;
    return ReadTarget(m_pAnalyzer, target, isMarker, amplitude, [&](TSpectralData& s) {
        // The marker's frequency is looked up at the time of the call, so the result is what
        // GetAmplitudeAt gives for that same frequency.
        const float f = analyzer->GetMarkerSettings(AxnTargetChannel(target)).MarkerFreq[marker - 1];
        return s.GetValue(s.FrequencyToBin(f), true);
    });
}

HRESULT TQuorviaAxnClass::GetLowerFrequencyLimit(int32_t target, float* frequency) {
    return ReadTarget(m_pAnalyzer, target, true, frequency,
                      [](TSpectralData& s) { return s.GetLowerFrequencyLimit(); });
}

HRESULT TQuorviaAxnClass::GetUpperFrequencyLimit(int32_t target, float* frequency) {
    return ReadTarget(m_pAnalyzer, target, true, frequency,
                      [](TSpectralData& s) { return s.GetUpperFrequencyLimit(); });
}

HRESULT TQuorviaAxnClass::GetAmplitudeAt(int32_t target, float frequency, float* amplitude) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(frequency), amplitude,
                      [&](TSpectralData& s) { return s.GetValue(s.FrequencyToBin(frequency), true); });
}

HRESULT TQuorviaAxnClass::GetPeakHoldAt(int32_t target, float frequency, float* amplitude) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(frequency), amplitude,
                      [&](TSpectralData& s) { return s.GetPeakHoldValue(s.FrequencyToBin(frequency)); });
}

HRESULT TQuorviaAxnClass::GetPhaseAt(int32_t target, float frequency, float* degrees) {
    return ReadTarget(m_pAnalyzer, target, AxnFinite(frequency), degrees,
                      [&](TSpectralData& s) { return s.GetPhase(int(s.FrequencyToBin(frequency))); });
}

HRESULT TQuorviaAxnClass::GetLeqValues(int32_t channel, float* leqT, float* leq, float* lsel, float* lpk, float* lmax,
                                       float* lmin, float* l10, float* l50, float* l90) {
    if (!m_pAnalyzer) return E_FAIL;
    // The order must match the engine's result numbers, since the copy below goes by index alone:
    // leqT takes result 0 and l90 result 8. A kResultCount under nine would not compile; a larger
    // one would leave null entries, and every call would be refused.
    float* outs[TLeqEngine::kResultCount] = {leqT, leq, lsel, lpk, lmax, lmin, l10, l50, l90};
    if (!IsChannel(channel)) return E_INVALIDARG;
    // All pointers are checked before any is written, so a client gets the whole set of values or
    // none.
    for (float* out : outs)
        if (!out) return E_INVALIDARG;
    const CLeqAnalysisView* viewer = m_pAnalyzer->LeqWindow();
    // The engines belong to the viewer window, so there are no readings while it is closed, and
    // the call fails.
    const TLeqEngine* engine = viewer ? viewer->GetEngine(channel) : nullptr;
    if (!engine) return E_FAIL;
    for (int i = 0; i < TLeqEngine::kResultCount; ++i) *outs[i] = engine->Result(i);
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetDelay(float* delay) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!delay) return E_INVALIDARG;
    const TDelayFinder* finder = m_pAnalyzer->DelayFinderWindow();
    // The delay exists only in the finder's window; with that closed the call fails and `*delay`
    // is left alone.
    if (!finder) return E_FAIL;
    *delay = finder->GetDelayInUnits();
    return S_OK;
}

HRESULT TQuorviaAxnClass::GetPeakHoldPeakFrequency(int32_t target, float* frequency) {
    return ReadPeakHold(m_pAnalyzer, target, true, frequency, [](TSpectralData& s) {
        return s.GetPeakHoldMaxFrequency(int(s.GetFirstBin()), int(s.GetLastBin()));
    });
}

HRESULT TQuorviaAxnClass::GetPeakHoldPeakAmplitude(int32_t target, float* amplitude) {
    return ReadPeakHold(m_pAnalyzer, target, true, amplitude,
                        [](TSpectralData& s) { return s.GetPeakHoldMax(int(s.GetFirstBin()), int(s.GetLastBin())); });
}

HRESULT TQuorviaAxnClass::GetPeakHoldTotalPower(int32_t target, int32_t weighting, float* power) {
    // Unlike GetTotalPower, this passes no amplitude scale, so the lambda needs only the
    // weighting.
    return ReadPeakHold(m_pAnalyzer, target, IsWeighting(weighting), power, [weighting](TSpectralData& s) {
        return s.GetPeakHoldTotalPower(s.GetFirstBin(), s.GetLastBin(), weighting);
    });
}

HRESULT TQuorviaAxnClass::GetAlarmState(int32_t channel, int32_t* active) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsChannel(channel) || !active) return E_INVALIDARG;
    // All three conditions must hold for a 1. An AlarmActive still set while Enable is 0, or while
    // the alerts window is closed, reads as 0. A closed window is thus an answer with S_OK here,
    // not a failure as in GetLeqValues and GetDelay.
    const AlertChannelSettings& alert = m_pAnalyzer->GetAlertSettings(channel);
    *active = m_pAnalyzer->SlotWindowExists(kSlotAlerts, 0) && alert.Enable && alert.AlarmActive ? 1 : 0;
    return S_OK;
}
