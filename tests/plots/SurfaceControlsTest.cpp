/*
 * Checks two calculations behind the surface plot's amplitude controls: choosing a rounded top and
 * range from the highest and lowest levels, and turning a top and range into field texts, enabled
 * states and spin limits. Both depend on the amplitude type, where 0 is linear, 1 is dB and 2 is
 * log magnitude. Autoscaling gives an empty result when the levels allow no scale.
 */
#include "plots/SurfaceControls.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfaceControls, AutoscaleRoundsTheScaleAroundTheHistorysLevels) {
    struct Case {
        const char* name;
        int type;
        double highest, lowest;
        float top, range;  // expected
    };
    // In the first case -80 goes down a step to -90, so the range below -20 is 70, and taking off
    // 20 leaves 50. The 15 dB and 6 dB spans lose nothing.
    const Case cases[] = {
        {"dB -80 to -20: step 10, range 70 less 20", 1, -20.0, -80.0, -20.0f, 50.0f},
        {"dB with a rebuild's unfilled rows reading 0", 1, 0.0, -80.0, 0.0f, 70.0f},
        {"dB 15 dB span: step 5", 1, 12.0, -3.0, 15.0f, 20.0f},
        {"dB 6 dB span: step 1", 1, -14.5, -20.5, -14.0f, 7.0f},
        {"dB wide span capped at 100", 1, 250.0, -290.0, 260.0f, 100.0f},
        {"linear below 1", 0, 0.42, 0.01, 1.0f, 7.0f},
        {"linear above 1", 0, 37.0, 0.0, 40.0f, 7.0f},
        {"log magnitude", 2, 0.42, 0.003, 1.0f, 0.01f},
        {"log magnitude capped", 2, 50000.0, 1e-9, 10000.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The linear cases hand the 7.0 passed here back as their range.
        const auto scale = SurfaceAutoscale(c.type, c.highest, c.lowest, 0.0f, 7.0f);
        ASSERT_TRUE(scale);
        EXPECT_FLOAT_EQ(scale->PlotTop, c.top);
        EXPECT_FLOAT_EQ(scale->PlotRange, c.range);
    }
    EXPECT_FALSE(SurfaceAutoscale(1, -40.0, -40.0, 0.0f, 60.0f));  // levels spanning nothing
    EXPECT_FALSE(SurfaceAutoscale(0, 0.0, 0.0, 1.0f, 0.0f));
    EXPECT_FALSE(SurfaceAutoscale(2, 1e-6, 1e-7, 1.0f, 0.01f));
}

TEST(SurfaceControls, FieldsFollowTheAmplitudeScale) {
    struct Case {
        int type;
        bool creating;
        const char* top;
        const char* range;
        bool rangeEnabled, topSpin, rangeSpin;
    };
    // Linear and dB supply spin limits only while creating; log magnitude supplies them both
    // times.
    const Case cases[] = {
        {0, true, "2.500", "N/A", false, true, false},
        {0, false, "2.500", "N/A", false, false, false},
        {1, true, "2.5", "60.0", true, true, true},
        {1, false, "2.5", "60.0", true, false, false},
        {2, true, "2.500", "60.000000", true, true, true},
        {2, false, "2.5000", "60.000000", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.creating);
        const SurfaceFieldSettings f = SurfaceAmplitudeFields(c.type, 2.5f, 60.0f, c.creating);
        EXPECT_EQ(f.topText, c.top);
        EXPECT_EQ(f.rangeText, c.range);
        EXPECT_EQ(f.rangeEnabled, c.rangeEnabled);
        EXPECT_EQ(f.topSpin.has_value(), c.topSpin);
        EXPECT_EQ(f.rangeSpin.has_value(), c.rangeSpin);
    }
    const auto log = SurfaceAmplitudeFields(2, 1.0f, 0.01f, true);
    EXPECT_EQ(log.topSpin->minimum, 1e-5f);
    EXPECT_EQ(log.rangeSpin->maximum, 100.0f);
}

}  // namespace
