// Per-bin tables interpolated from (frequency, dB) curves: the frequency weightings.
#include <cmath>

#include "analysis/FrequencyWeighting.h"
#include "analysis/SpectralArrays.h"
#include "analysis/TSpectralData.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TCubicSpline.h"

void TSpectralData::InterpolateTable(const float* pairs, unsigned count, float* out, bool splineOff) const {
    if (!pairs || !out || count == 0 || m_NumBins == 0) return;
    // The flat array alternates frequency and dB, so with three points the last frequency is at
    // index 4 and its dB at index 5.
    const unsigned first = FrequencyToNarrowbandBin(pairs[0]);
    const unsigned last = FrequencyToNarrowbandBin(pairs[2 * (count - 1)]);
    const float firstDb = pairs[1], lastDb = pairs[2 * (count - 1) + 1];
    // Bins at or beyond either end of the curve hold that end's dB value. Where both ends fall in
    // one bin, the second loop runs later and the last value wins.
    for (unsigned k = 0; k <= first && k < m_NumBins; ++k) out[k] = firstDb;
    for (unsigned k = last; k < m_NumBins; ++k) out[k] = lastDb;
    // The pairs are laid out as the spline's points: x then y.
    TCubicSpline spline(reinterpret_cast<const SplinePoint*>(pairs), count,
                        splineOff ? TCubicSpline::kStraightLines : TCubicSpline::kCubic);
    for (unsigned k = first + 1; k < last; ++k) {
        float db = spline.Evaluate(BinFrequency(k));
        // A non-finite result becomes 0 dB before the limits are applied, since a NaN would pass
        // both comparisons unchanged.
        if (!std::isfinite(db)) db = 0.0f;
        out[k] = db < -240.0f ? -240.0f : (db > 240.0f ? 240.0f : db);
    }
}

void TSpectralData::BuildWeightingTable(float** table, int code) {
    if (!table) return;
    // The old table is released before the code is looked up, so a code without points does not
    // keep the previous weighting.
    FreeArray(*table);
    unsigned count = 0;
    const float* points = GetWeightingPoints(code, &count);
    if (!points) return;
    if (!AllocateArray(*table, m_NumBins)) {
        ReportWorkingMemoryFailure();
        return;
    }
    float* factors = *table;
    InterpolateTable(points, count, factors, false);
    for (unsigned k = 0; k < m_NumBins; ++k) {
        float factor = DbToAmplitudeRatio(factors[k]);
        // Converts the dB values in place to amplitude factors; a factor of exactly 0 becomes 1,
        // which leaves a bin unchanged when multiplied.
        factors[k] = factor == 0.0f ? 1.0f : factor;
    }
}
