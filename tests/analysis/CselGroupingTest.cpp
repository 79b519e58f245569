// The grouping of a long stretch for its cumulative sound exposure: group size, points and rate
// on both sides of 100000 frames, and one chunk's groups: their rms, the silence past the samples
// read, and the limit of the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/CselGrouping.h"
#include "wavedata/TSampleBlock.h"

namespace {

TEST(CselGroupingTest, GroupsKeepTheCurveNearAHundredThousandPoints) {
    struct Case {
        uint32_t frames, k, m, rate;
    };
    const Case cases[] = {
        {100000, 1, 100000, 48000}, {100001, 1, 100001, 48000},  // 1.00001 + 0.5 truncates to 1
        {149999, 1, 149999, 48000}, {150000, 2, 75000, 24000},  {250000, 3, 83333, 16000}, {0, 1, 0, 48000},
    };
    for (const Case& c : cases) {
        const CselGrouping g = PlanCselGrouping(c.frames, 48000);
        EXPECT_EQ(g.groupSize, c.k) << c.frames;
        EXPECT_EQ(g.points, c.m) << c.frames;
        EXPECT_EQ(g.rate, c.rate) << c.frames;
    }
}

TEST(CselGroupingTest, EachGroupIsTheRmsOfItsSamplesWithSilencePastTheCount) {
    TWaveFormat f;
    f.Set(48000, 1, 2, false);
    TSampleBlock chunk(8, f, 1, false);
    const int16_t samples[8] = {300, -400, 1200, 0, 0, 500, 9999, 9999};  // the last two are stale
    std::memcpy(chunk.m_pSamples, samples, sizeof samples);
    TSampleBlock curve(4, f, 1, false);
    curve.FillZero();
    // Six samples read, k = 4: groups {300, -400, 1200, 0} and {0, 500, silence, silence}.
    EXPECT_EQ(StoreCselGroups(chunk, 6, 4, curve, 1, 4), 3u);
    EXPECT_FLOAT_EQ(curve.ReadSample(0, false), 0.0f);
    EXPECT_FLOAT_EQ(curve.ReadSample(1, false), std::trunc(std::sqrt((300.0 * 300 + 400.0 * 400 + 1200.0 * 1200) / 4)));
    EXPECT_FLOAT_EQ(curve.ReadSample(2, false), std::trunc(std::sqrt(500.0 * 500 / 4)));
    // The curve's limit holds: two groups of k = 2 from index 3, only one stored.
    EXPECT_EQ(StoreCselGroups(chunk, 4, 2, curve, 3, 4), 4u);
    EXPECT_FLOAT_EQ(curve.ReadSample(3, false), std::trunc(std::sqrt((300.0 * 300 + 400.0 * 400) / 2)));
}

}  // namespace
