// The results a spectrum object computes from two channels' spectra: the cross spectrum, the
// power-ratio transfer function, the magnitude of the complex transfer function and the
// coherence.
#include "analysis/SpectralKernels.h"
#include "analysis/TSpectralData.h"

void TSpectralData::ComputeCrossSpectrum(const float* a, const float* b) {
    if (!m_pWork || !a || !b) return;
    // Pair 0 packs the DC and half-rate values; it is multiplied like any other pair, which
    // keeps both parts real-valued products of their own kind.
    SpectralKernels().crossSpectrum(a, b, m_pWork, m_NumBins);
    m_bComplexResult = true;
}

void TSpectralData::ComputeRealTransferFunction(const float* powerA, const float* powerB, const float* complexA,
                                                const float* complexB) {
    if (!powerA || !powerB || !complexA || !complexB || !m_pAvgPower) return;
    if (m_AmpScaleType == kAmpScaleDb && !m_pAvgDb.Exists()) return;
    float* db = m_pAvgDb;  // bins without reference power keep their formed values
    for (unsigned k = 0; k < m_NumBins; ++k) {
        if (!(powerB[k] > 0.0f)) continue;  // no reference power: the bin keeps its value
        m_pAvgPower[k] = powerA[k] / powerB[k];
        if (db) db[k] = PowerToDb(m_pAvgPower[k]);
    }
    m_bRatioResult = true;
    if (IsOctaveMode()) ComputeBandLevels(true, false);
}

bool TSpectralData::ComputeTransferMagnitude(const float* refPower) {
    if (!refPower || !m_pAvgComplex || !m_pAvgPower) return false;
    if (m_AmpScaleType == kAmpScaleDb && !m_pAvgDb.Exists()) return false;
    // With peak hold on, the stored value only grows; the hold itself then works on it. The dB
    // values are formed when read: most blocks' are replaced before anyone reads them.
    SpectralKernels().transferMagnitude(m_pAvgComplex, refPower, m_pAvgPower, nullptr, m_NumBins, m_PeakHoldMode != 0);
    m_pAvgDb.LeaveToReader(m_pAvgPower, m_NumBins);
    m_bTransferResult = true;
    if (IsOctaveMode()) ComputeBandLevels(true, false);
    return true;
}

bool TSpectralData::ComputeCoherence(const float* powerA, const float* powerB) {
    if (!powerA || !powerB || !m_pAvgComplex || !m_pAvgPower) return false;
    if (m_AmpScaleType == kAmpScaleDb && !m_pAvgDb.Exists()) return false;
    SpectralKernels().coherence(m_pAvgComplex, powerA, powerB, m_pAvgPower, nullptr, m_NumBins, m_PeakHoldMode != 0);
    m_pAvgDb.LeaveToReader(m_pAvgPower, m_NumBins);
    m_bCoherenceResult = true;
    if (IsOctaveMode()) ComputeBandLevels(true, false);
    return true;
}
