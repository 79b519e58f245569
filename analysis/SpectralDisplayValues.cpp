// The conversion of a spectrum's stored powers and dB values into the numbers that plots,
// cursors, viewers and automation clients show, and the operations on displayed magnitudes.
#include <cmath>
#include <cstring>

#include "analysis/BinDisplayValues.h"
#include "analysis/LevelConversions.h"
#include "analysis/SpectralArrays.h"
#include "analysis/TSpectralData.h"
#include "platform/core/MessageBoxService.h"

// The dB added to a stored level to show it in the calibrated unit. Coherence, ratio and transfer
// results get 0 even when calibration is enabled, as does a unit not listed here.
float TSpectralData::GetUnitDbOffset() const {
    if (m_Cal.IsEnabled == 0 || m_bCoherenceResult || m_bRatioResult || m_bTransferResult) return 0.0f;
    switch (m_Cal.RefUnits) {
    case 2:
    case 8: return 93.9794f;
    case 10:
    case 11: return 120.0f;
    case 7: return 2.213966f;
    case 9: return 170.752f;
    case 12:
    case 17:
    case 18: return 120.0f;
    default: return 0.0f;
    }
}

// In octave mode k counts bands and the value starts from the band's dB level; otherwise k is a
// bin and BinDisplayValues does the conversion.
float TSpectralData::GetValue(unsigned k, bool live) const {
    const bool calibrated = m_Cal.IsEnabled != 0;
    if (IsOctaveMode()) {
        if (!m_pBandDb || k >= m_NumBands) return 0.0f;
        float c = (live && m_pBandLiveDb) ? m_pBandLiveDb[k] : m_pBandDb[k];
        c += GetUnitDbOffset();
        // Coherence goes on to the linear form even on the dB scale.
        if (m_AmpScaleType == 1 && !m_bCoherenceResult) return c;
        const double x = std::pow(10.0, c / 20.0);
        if (!calibrated || m_bCoherenceResult || m_bTransferResult || m_bRatioResult) {
            // An uncalibrated plain spectrum is shown in percent: a band at -20 dB gives x = 0.1
            // and returns 10. Transfer, coherence and calibrated ratio results return x itself.
            return float((m_bTransferResult || m_bCoherenceResult || calibrated) ? x : x * 100.0);
        }
        // Back to the calibrated linear unit, undoing the unit's dB offset.
        return DbToLevel(m_Cal, c);
    }

    return BinDisplayValues(*this, live).At(k);
}

std::string TSpectralData::GetUnitsLabel(bool shortForm) const {
    const bool linearScale = m_AmpScaleType == 0 || m_AmpScaleType == 2;
    const std::string longLabel = linearScale ? m_Cal.LabelLinear : m_Cal.LabelLog;
    if (!shortForm) return longLabel;
    if (m_Cal.IsEnabled == 0) {
        if (linearScale) return "Pct FS";
        if (m_AmpScaleType == 1) return "dBFS";
        return longLabel;
    }
    // Only these four units have short names of their own; the others fall back to the label
    // stored in the calibration.
    switch (m_Cal.RefUnits) {
    case 2:
    case 8:
    case 10:
    case 11:
        if (linearScale) return "Pa";
        if (m_AmpScaleType == 1) return "SPL";
        return longLabel;
    default: return longLabel;
    }
}

float TSpectralData::GetPhaseAngle(int k) const {
    if (!m_pAvgComplex) return 0.0f;
    if (k < 0) k = 0;
    if (unsigned(k) >= m_NumBins) return 0.0f;
    // The complex averages exist per narrowband bin, so an octave index goes through its frequency
    // to reach one.
    unsigned bin = IsOctaveMode() ? FrequencyToNarrowbandBin(BinToFrequency(unsigned(k))) : unsigned(k);
    float re = m_pAvgComplex[2 * bin], im = m_pAvgComplex[2 * bin + 1];
    // Without this test an empty bin whose real part is negative zero would get an angle of pi
    // from atan2.
    if (re == 0.0f && im == 0.0f) return 0.0f;
    return std::atan2(im, re);
}

float TSpectralData::GetPhase(int k) const { return PhaseAngleDegrees(GetPhaseAngle(k)); }

void TSpectralData::GetRealImag(float* out2, int k) const { GetRealImag(out2, k, GetPhaseAngle(k)); }

void TSpectralData::GetRealImag(float* out2, int k, float angle) const {
    if (!out2) return;
    // Cleared first, so that the early returns below leave a zero pair.
    out2[0] = out2[1] = 0.0f;
    if (!m_pAvgComplex) return;
    if (k < 0) k = 0;
    if (unsigned(k) >= m_NumBins) return;
    double m = GetValue(unsigned(k), false);
    // The parts need a linear magnitude: 20 dB becomes 10, which at angle 0 gives the pair (10,
    // 0).
    if (m_AmpScaleType == 1) m = std::pow(10.0, m / 20.0);
    const double phase = angle;
    out2[0] = float(m * std::cos(phase));
    out2[1] = float(m * std::sin(phase));
}

void TSpectralData::AddLevelOffset(float db, const CalibrationSettings* labels) {
    if (m_pBandDb) {
        // Bands below the first valid one keep their levels.
        for (unsigned k = GetFirstValidBand(); k <= GetLastBand() && k < m_NumBands; ++k) {
            m_pBandDb[k] += db;
            if (m_pBandLiveDb) m_pBandLiveDb[k] += db;
            if (m_pPeakHold) m_pPeakHold[k].Value += db;
        }
    } else {
        const float g = DbToPowerRatio(db);
        // Has to come before the loop: dB values formed from powers already scaled by g would
        // contain the offset, and adding db would count it twice.
        m_pAvgDb.Form();  // of the powers before the offset
        for (unsigned k = 0; k < m_NumBins; ++k) {
            if (m_pAvgPower) m_pAvgPower[k] *= g;
            if (m_pLivePower) m_pLivePower[k] *= g;
            if (m_pAvgDb) m_pAvgDb[k] += db;
            if (m_pLiveDb) m_pLiveDb[k] += db;
            if (m_pPeakHold) m_pPeakHold[k].Value += db;
        }
    }
    // The totals are stored in dB, so they shift by the same amount without being summed again.
    m_TotalPower += db;
    m_TotalPowerPeak += db;
    m_HeldTotalPower += db;
    // Only the two label texts are taken over; the rest of the calibration stays, and null keeps
    // the present labels.
    if (labels) {
        SetFixedText(m_Cal.LabelLinear, FixedText(labels->LabelLinear));
        SetFixedText(m_Cal.LabelLog, FixedText(labels->LabelLog));
    }
}

// Replaces the averaged dB values, and outside octave mode the held peaks, by moving means of the
// linear amplitudes. The averaged powers stay unsmoothed.
void TSpectralData::SmoothMagnitudes(int width) {
    if (!m_pAvgPower || !m_pAvgDb || width <= 0) return;
    const long bins = long(m_NumBins);
    // Bins on each side of the centre: width 5 gives 2, and an even width 4 gives 1, so it
    // averages three bins.
    const long h = (width - 1) / 2;
    // Every window's mean is taken over the unsmoothed values, gathered before any is replaced
    // (the view smooths over at most 15 bins, so the direct sums cost little).
    double* linear = nullptr;
    if (!AllocateArray(linear, size_t(bins))) {
        platform::ShowErrorMessage(kSpectralWorkingMemoryMessage);
        return;
    }
    auto smooth = [&](auto store) {
        for (long i = 0; i < bins; ++i) {
            // The window shrinks at the ends and the divisor with it: with h = 2, bin 0 averages
            // bins 0 to 2 and divides by 3.
            long lo = i - h < 0 ? 0 : i - h;
            long hi = i + h >= bins ? bins - 1 : i + h;
            double sum = 0.0;
            for (long j = lo; j <= hi; ++j) sum += linear[j];
            double mean = sum / double(hi - lo + 1);
            store(i, mean > 0.0 ? float(20.0 * std::log10(mean)) : -999.0f);
        }
    };
    for (long j = 0; j < bins; ++j) linear[j] = m_pAvgPower[j] > 0.0f ? std::sqrt(double(m_pAvgPower[j])) : 0.0;
    smooth([&](long i, float db) { m_pAvgDb[i] = db; });
    // In octave mode the hold is per band, not per bin: left alone.
    if (m_pPeakHold && !IsOctaveMode()) {
        // The buffer can be reused because the first pass has finished with it; held dB values
        // become amplitudes, as the smoothing expects.
        for (long j = 0; j < bins; ++j) linear[j] = std::pow(10.0, m_pPeakHold[j].Value / 20.0);
        smooth([&](long i, float db) { m_pPeakHold[i].Value = db; });
    }
    FreeArray(linear);
}
