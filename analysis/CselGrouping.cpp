/*
 * Thins a long recording by planning a group size once, then reducing each chunk to one rms value
 * per group. The returned index feeds the next call. Groups do not continue across calls, so every
 * chunk but the last needs a multiple of k samples.
 */
#include "analysis/CselGrouping.h"

#include <algorithm>
#include <cmath>

#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {
constexpr uint32_t kMostPoints = 100000;
}

CselGrouping PlanCselGrouping(uint32_t frames, uint32_t rate) {
    CselGrouping g;
    g.points = frames;
    g.rate = rate;
    if (frames > kMostPoints) {
        // For example, 250000 frames at 48000 give k = 3, 83333 points and rate 16000.
        g.groupSize = std::max(uint32_t(double(frames) / double(kMostPoints) + 0.5), 1u);
        g.points = frames / g.groupSize;
        g.rate = rate / g.groupSize;
    }
    return g;
}

uint32_t StoreCselGroups(const TSampleBlock& chunk, uint32_t count, uint32_t k, TSampleBlock& curve, uint32_t next,
                         uint32_t limit) {
    if (k == 0) return next;
    count = std::min(count, chunk.m_Count);
    limit = std::min(limit, curve.m_Count);
    const double zero = curve.m_Format.ZeroLevel;
    for (uint32_t q = 0; q < count && next < limit; q += k) {
        double sum = 0.0;
        for (uint32_t i = q; i < q + k && i < count; ++i) {
            const double x = chunk.ReadSample(i, false);
            sum += x * x;
        }
        if (uint8_t* p = curve.GetSamplePointer(next))
            EncodeSampleClipped(p, curve.m_Format, std::sqrt(sum / k) + zero);
        // Advances even without a sample pointer, so later groups keep their positions.
        ++next;
    }
    return next;
}
