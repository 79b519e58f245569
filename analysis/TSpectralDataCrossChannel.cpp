// The results a spectrum object computes from two channels' spectra: the cross spectrum, the
// power-ratio transfer function, the magnitude of the complex transfer function and the
// coherence.
#include <cmath>

#include "analysis/TSpectralData.h"

namespace {

float PowerToDb(float power) { return power > 0.0f ? 10.0f * std::log10(power) : -999.0f; }

// Stores a transfer magnitude or coherence value of bin k. With peak hold on, the stored value
// only grows; the hold itself then works on it.
void StoreResult(TSpectralData& s, unsigned k, float value) {
    if (s.m_PeakHoldMode == 0 || value > s.m_pAvgPower[k]) s.m_pAvgPower[k] = value;
    if (s.m_pAvgDb) s.m_pAvgDb[k] = PowerToDb(s.m_pAvgPower[k]);
}

}  // namespace

void TSpectralData::ComputeCrossSpectrum(const float* a, const float* b) {
    if (!m_pWork || !a || !b) return;
    // Pair 0 packs the DC and half-rate values; it is multiplied like any other pair, which
    // keeps both parts real-valued products of their own kind.
    for (unsigned k = 0; k < m_NumBins; ++k) {
        float ar = a[2 * k], ai = a[2 * k + 1];
        float br = b[2 * k], bi = b[2 * k + 1];
        m_pWork[2 * k] = ar * br + ai * bi;
        m_pWork[2 * k + 1] = ai * br - ar * bi;
    }
    m_bComplexResult = true;
}

void TSpectralData::ComputeRealTransferFunction(const float* powerA, const float* powerB,
                                                const float* complexA, const float* complexB) {
    if (!powerA || !powerB || !complexA || !complexB || !m_pAvgPower) return;
    if (m_AmpScaleType == kAmpScaleDb && !m_pAvgDb) return;
    for (unsigned k = 0; k < m_NumBins; ++k) {
        if (!(powerB[k] > 0.0f)) continue;  // no reference power: the bin keeps its value
        m_pAvgPower[k] = powerA[k] / powerB[k];
        if (m_pAvgDb) m_pAvgDb[k] = PowerToDb(m_pAvgPower[k]);
    }
    m_bRatioResult = true;
    if (IsOctaveMode()) ComputeBandLevels(true, false);
}

void TSpectralData::ComputeTransferMagnitude(const float* refPower) {
    if (!refPower || !m_pAvgComplex || !m_pAvgPower) return;
    if (m_AmpScaleType == kAmpScaleDb && !m_pAvgDb) return;
    // In double: the reference power is squared, which would underflow in float for the
    // quiet bins far below the signal.
    double a = 0.0;
    for (unsigned k = 0; k < m_NumBins; ++k) {
        double r = refPower[k];
        if (r > 0.0) {
            double re = m_pAvgComplex[2 * k] / r, im = m_pAvgComplex[2 * k + 1] / r;
            a = re * re + im * im;
        }  // else a bin without reference power repeats the previous bin's value
        StoreResult(*this, k, float(a));
    }
    m_bTransferResult = true;
    if (IsOctaveMode()) ComputeBandLevels(true, false);
}

void TSpectralData::ComputeCoherence(const float* powerA, const float* powerB) {
    if (!powerA || !powerB || !m_pAvgComplex || !m_pAvgPower) return;
    if (m_AmpScaleType == kAmpScaleDb && !m_pAvgDb) return;
    double a = 0.0;
    for (unsigned k = 0; k < m_NumBins; ++k) {
        double b = double(powerA[k]) * double(powerB[k]);
        if (b != 0.0) {
            double re = m_pAvgComplex[2 * k], im = m_pAvgComplex[2 * k + 1];
            a = (re * re + im * im) / b;
        }  // else the bin repeats the previous bin's value
        StoreResult(*this, k, float(a));
    }
    m_bCoherenceResult = true;
    if (IsOctaveMode()) ComputeBandLevels(true, false);
}
