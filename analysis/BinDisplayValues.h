#pragma once
// The display values of a spectrum's narrowband bins, as TSpectralData::GetValue gives them,
// with everything that does not depend on the bin (scale, result kind, arrays, the unit's dB
// offset) decided once. GetValue reads one bin through it; the searches over a range (largest
// value, minimum) read every bin of a block through one reader instead of deciding all of it
// again for each bin.
//
// The reader points into the spectrum's arrays: it is valid until the spectrum changes.
// Threads: as the spectrum's (the GUI thread).
#include <algorithm>
#include <cmath>

#include "analysis/TSpectralData.h"

class BinDisplayValues {
public:
    // Averaged values, or with live those of the newest block where the spectrum keeps them.
    BinDisplayValues(const TSpectralData& spectrum, bool live) {
        m_Count = spectrum.m_pAvgPower ? spectrum.m_NumBins : 0;
        m_pPower = (live && spectrum.m_pLivePower) ? spectrum.m_pLivePower : spectrum.m_pAvgPower;
        const bool calibrated = spectrum.m_Cal.IsEnabled != 0;
        if (spectrum.m_AmpScaleType == 0 || spectrum.m_AmpScaleType == 2) {
            m_Kind = Kind::Linear;
            m_bPowerAsItIs = spectrum.m_bPsd && spectrum.m_PsdType == 0;
            m_bPercent = !(calibrated || spectrum.m_bCoherenceResult || spectrum.m_bTransferResult);
        } else if (spectrum.m_AmpScaleType == 1 && spectrum.m_pAvgDb) {
            m_Kind = Kind::Db;
            m_bCoherence = spectrum.m_bCoherenceResult;
            m_bDbFromPower = spectrum.m_bPsd;
            m_pDb = (live && spectrum.m_pLiveDb) ? spectrum.m_pLiveDb : spectrum.m_pAvgDb;
            m_Offset = spectrum.GetUnitDbOffset();
        } else {
            m_Kind = Kind::None;
        }
    }

    // Bin k's display value; 0 out of range or without the arrays the scale needs.
    float At(unsigned k) const {
        if (k >= m_Count) return 0.0f;
        const float v = m_pPower[k];
        if (m_Kind == Kind::Linear) {
            const float c = m_bPowerAsItIs ? v : (v > 0.0f ? std::sqrt(v) : 0.0f);
            return m_bPercent ? c * 100.0f : c;
        }
        if (m_Kind != Kind::Db) return 0.0f;
        if (m_bCoherence && v > 0.0f) return std::sqrt(v);
        // 20·log10(√v) and 10·log10(v) are the same number; both give −999 for v ≤ 0.
        const float db = m_bDbFromPower ? (v > 0.0f ? float(10.0 * std::log10(double(v))) : -999.0f) : m_pDb[k];
        return db + m_Offset;
    }

    // The largest display value of bins a … min(b, count − 1) as the largest of At over them,
    // where the values are stored dB and an offset: the offset is added once, to the largest
    // stored value, which gives the same number (adding a number keeps the order of floats; a
    // value that is not a number is passed over either way). False, answering nothing, for the
    // other forms, an offset of −0 or one that is not finite, and an empty range.
    bool LargestStoredDb(unsigned a, unsigned b, float floor, float& largest) const {
        return ExtremeStoredDb(
            a, b, floor, -INFINITY, [](float x, float y) { return x > y; }, largest);
    }

    // The smallest display value of bins a … min(b, count − 1), or `ceiling` where none is
    // smaller, as a first-to-last walk keeping each strictly smaller At gives it; the same forms
    // as LargestStoredDb.
    bool SmallestStoredDb(unsigned a, unsigned b, float ceiling, float& smallest) const {
        return ExtremeStoredDb(
            a, b, ceiling, INFINITY, [](float x, float y) { return x < y; }, smallest);
    }

private:
    // The stored value of bins a … min(b, count − 1) that no other is `better` than, plus the
    // offset, or `bound` where that is not better than it.
    template <class Better>
    bool ExtremeStoredDb(unsigned a, unsigned b, float bound, float worst, Better better, float& extreme) const {
        if (m_Kind != Kind::Db || m_bCoherence || m_bDbFromPower || m_Count == 0 || !std::isfinite(m_Offset) ||
            (m_Offset == 0.0f && std::signbit(m_Offset)))
            return false;
        const unsigned end = std::min(b, m_Count - 1) + 1;
        if (a >= end) return false;
        // Eight searches side by side, so that the loop does not wait on one; the order of an
        // extreme's inputs does not change it.
        constexpr int kLanes = 8;
        float lanes[kLanes];
        std::fill(lanes, lanes + kLanes, worst);
        unsigned k = a;
        for (; k + kLanes <= end; k += kLanes)
            for (int j = 0; j < kLanes; ++j) lanes[j] = better(m_pDb[k + j], lanes[j]) ? m_pDb[k + j] : lanes[j];
        float best = worst;
        for (int j = 0; j < kLanes; ++j) best = better(lanes[j], best) ? lanes[j] : best;
        for (; k < end; ++k) best = better(m_pDb[k], best) ? m_pDb[k] : best;
        const float value = best + m_Offset;
        extreme = better(value, bound) ? value : bound;
        return true;
    }

    enum class Kind { None, Linear, Db };
    Kind m_Kind = Kind::None;
    unsigned m_Count = 0;
    const float* m_pPower = nullptr;
    const float* m_pDb = nullptr;
    float m_Offset = 0.0f;
    bool m_bPowerAsItIs = false;
    bool m_bPercent = false;
    bool m_bCoherence = false;
    bool m_bDbFromPower = false;
};
