/*
 * Checks the functions that turn an amplitude scale and its levels or typed numbers into a plot's
 * top and range, field texts and spin bar settings. The calls are independent and keep no state
 * between them, so the tests run in any order, most from tables of cases. The first argument picks
 * the scale: 0 linear, 1 dB, 2 log magnitude. On the log scale the range value holds the bottom of
 * the scale, not a span. An empty optional means that there is nothing to set.
 */
#include "plots/TimeViewControls.h"

#include <gtest/gtest.h>

#include "plots/LimitScrollStep.h"

namespace {

TEST(TimeViewControls, AutoscaleRoundsTheScaleAroundTheHistorysLevels) {
    // The dB rows pin how the step follows the span: 60 dB steps by 10, 15 dB by 5 and 8 dB by 1.
    // The linear rows expect the 7 passed in as the current range to come back unchanged. On the
    // log rows the range is a decade for the bottom, so a lowest level of 0.003 gives 0.01, and
    // the limits are 10000 and 1e-6.
    struct Case {
        const char* name;
        int type;
        double highest, lowest;
        float top, range;  // expected
    };
    const Case cases[] = {
        {"dB -80 to -20: step 10, range 70 less 20", 1, -20.0, -80.0, -20.0f, 50.0f},
        {"dB -87.6 to -12.3: top truncated towards zero", 1, -12.3, -87.6, -10.0f, 60.0f},
        {"dB -3 to 5: step 1, top raised a step", 1, 5.0, -3.0, 6.0f, 10.0f},
        {"dB with a rebuild's unfilled rows reading 0", 1, 0.0, -80.0, 0.0f, 70.0f},
        {"dB 15 dB span: step 5", 1, 12.0, -3.0, 15.0f, 20.0f},
        {"dB 6 dB span: step 1", 1, -14.5, -20.5, -14.0f, 7.0f},
        {"dB wide span capped at 100", 1, 250.0, -290.0, 260.0f, 100.0f},
        {"linear below 1", 0, 0.42, 0.01, 1.0f, 7.0f},
        {"linear above 1", 0, 37.0, 0.0, 40.0f, 7.0f},
        {"linear 0.37: the decade truncates to 1", 0, 0.37, 0.0, 1.0f, 7.0f},
        {"log magnitude", 2, 0.42, 0.003, 1.0f, 0.01f},
        {"log magnitude capped", 2, 50000.0, 1e-9, 10000.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scale = TimeViewAutoscale(c.type, c.highest, c.lowest, 0.0f, 7.0f);
        ASSERT_TRUE(scale);
        EXPECT_FLOAT_EQ(scale->PlotTop, c.top);
        EXPECT_FLOAT_EQ(scale->PlotRange, c.range);
    }
    // Without a usable span the result is empty rather than a scale of zero height, so a caller
    // has to test it before reading the top or range.
    EXPECT_FALSE(TimeViewAutoscale(1, -40.0, -40.0, 0.0f, 60.0f));  // levels spanning nothing
    EXPECT_FALSE(TimeViewAutoscale(0, 0.0, 0.0, 1.0f, 0.0f));
    EXPECT_FALSE(TimeViewAutoscale(2, 1e-6, 1e-7, 1.0f, 0.01f));
}

TEST(TimeViewControls, FieldsFollowTheAmplitudeScale) {
    struct Case {
        int type;
        bool creating;
        const char* top;
        const char* range;
        bool rangeEnabled, topSpin, rangeSpin;
    };
    // On the linear and dB scales spin settings come only while the fields are being created; the
    // log scale gives them both times, and its top text then goes from three decimals to four.
    const Case cases[] = {
        {0, true, "2.500", "N/A", false, true, false},     {0, false, "2.500", "N/A", false, false, false},
        {1, true, "2.5", "60.0", true, true, true},        {1, false, "2.5", "60.0", true, false, false},
        {2, true, "2.500", "60.000000", true, true, true}, {2, false, "2.5000", "60.000000", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.creating);
        const TimeViewFieldSettings f = TimeViewAmplitudeFields(c.type, 2.5f, 60.0f, c.creating);
        EXPECT_EQ(f.topText, c.top);
        EXPECT_EQ(f.rangeText, c.range);
        EXPECT_EQ(f.rangeEnabled, c.rangeEnabled);
        EXPECT_EQ(f.topSpin.has_value(), c.topSpin);
        EXPECT_EQ(f.rangeSpin.has_value(), c.rangeSpin);
    }
    // These creation limits are wider than those after an edit: with the same bottom of 0.01,
    // PlotTopEdited raises the top's minimum to 0.1.
    const auto log = TimeViewAmplitudeFields(2, 1.0f, 0.01f, true);
    EXPECT_EQ(log.topSpin->minimum, 1e-5f);
    EXPECT_EQ(log.rangeSpin->maximum, 100.0f);
}

TEST(TimeViewControls, TypingPlotTopSetsTheSpinBarAndTheStoredTop) {
    struct Case {
        const char* name;
        int type;
        double typed;
        float plotRange;
        const char* format;
        float step;
        std::optional<float> maximum, minimum;
        float stored;
    };
    // A typed linear top is stored even beyond the spin bar's maximum, as 5000 is against 1000,
    // while a log top is held within 1e-6 to 10000. The log minimum is ten times the bottom: 0.01
    // gives 0.1, but 2000 would give 20000, above the maximum, so neither limit is set.
    const Case cases[] = {
        {"linear 0.05: hundredths", 0, 0.05, 60.0f, "%1.5f", 0.01f, 1000.0f, 0.00001f, 0.05f},
        {"linear 0.5: tenths keep three decimals", 0, 0.5, 60.0f, "%1.3f", 0.1f, 1000.0f, 0.00001f, 0.5f},
        {"linear 0.005: thousandths keep five", 0, 0.005, 60.0f, "%1.5f", 0.001f, 1000.0f, 0.00001f, 0.005f},
        {"linear 0.0005", 0, 0.0005, 60.0f, "%9.7f", 0.0001f, 1000.0f, 0.00001f, 0.0005f},
        {"linear 5", 0, 5.0, 60.0f, "%1.3f", 1.0f, 1000.0f, 0.00001f, 5.0f},
        {"linear 50", 0, 50.0, 60.0f, "%1.2f", 10.0f, 1000.0f, 0.00001f, 50.0f},
        {"linear 5000", 0, 5000.0, 60.0f, "%1.1f", 1000.0f, 1000.0f, 0.00001f, 5000.0f},
        {"dB", 1, -12.0, 60.0f, "%1.0f", 5.0f, 300.0f, -300.0f, -12.0f},
        {"log: limits from the bottom", 2, 20000.0, 0.01f, "%1.4f", 2.0f, 10000.0f, 0.1f, 10000.0f},
        {"log: a bottom too high keeps the limits", 2, 1e-9, 2000.0f, "%1.4f", 2.0f, std::nullopt, std::nullopt, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldEdit e = PlotTopEdited(c.type, c.typed, c.plotRange);
        ASSERT_TRUE(e.spin && e.store);
        EXPECT_STREQ(e.spin->format, c.format);
        EXPECT_FLOAT_EQ(e.spin->step, c.step);
        // Presence is compared before the values, so a limit that is unexpectedly missing or set
        // fails here instead of being passed over.
        ASSERT_EQ(e.spin->maximum.has_value(), c.maximum.has_value());
        ASSERT_EQ(e.spin->minimum.has_value(), c.minimum.has_value());
        if (c.maximum) {
            EXPECT_FLOAT_EQ(*e.spin->maximum, *c.maximum);
        }
        if (c.minimum) {
            EXPECT_FLOAT_EQ(*e.spin->minimum, *c.minimum);
        }
        EXPECT_FLOAT_EQ(*e.store, c.stored);
        EXPECT_EQ(e.replaceText, nullptr);
    }
}

TEST(TimeViewControls, TypingPlotRangeKeepsADbRangeOfOneAndStoresNothingOnTheLinearScale) {
    const FieldEdit zero = PlotRangeEdited(1, 0.0, 0.0f);
    ASSERT_TRUE(zero.store);
    EXPECT_FLOAT_EQ(*zero.store, 1.0f);
    // The replacement text accompanies a corrected value; it stays null when the typed number is
    // kept, as with 40 below.
    EXPECT_STREQ(zero.replaceText, "1.0");
    EXPECT_EQ(zero.spin->minimum, 1.0f);
    EXPECT_EQ(zero.spin->maximum, 200.0f);
    const FieldEdit forty = PlotRangeEdited(1, 40.0, 0.0f);
    EXPECT_FLOAT_EQ(*forty.store, 40.0f);
    EXPECT_EQ(forty.replaceText, nullptr);

    const FieldEdit log = PlotRangeEdited(2, 1e-9, 10.0f);
    EXPECT_FLOAT_EQ(*log.store, 1e-6f);
    // The bottom may rise to a tenth of the top, here 10 / 10 = 1. A top of 1e-6 would put that
    // limit under the 1e-6 floor, so no maximum is given.
    EXPECT_FLOAT_EQ(*log.spin->maximum, 1.0f);
    EXPECT_EQ(log.spin->mode, kLimitScrollMultiply);
    EXPECT_FALSE(PlotRangeEdited(2, 0.1, 1e-6f).spin->maximum);

    const FieldEdit linear = PlotRangeEdited(0, 40.0, 1.0f);
    EXPECT_FALSE(linear.store);
    EXPECT_FALSE(linear.spin);
}

TEST(TimeViewControls, AnAutoscaleDuringARunRewritesTheFieldsOfItsScale) {
    EXPECT_EQ(AutoscaleFieldTexts(1, -10.0f, 60.0f, false).top, "-10.0");
    EXPECT_EQ(AutoscaleFieldTexts(1, -10.0f, 60.0f, false).range, "60.0");
    EXPECT_EQ(AutoscaleFieldTexts(0, 40.0f, 60.0f, true).top, "40.000");
    // The linear scale has no range text even with the last argument true. On the log scale that
    // argument decides whether the range is rewritten, while the dB range is written with it
    // false.
    EXPECT_FALSE(AutoscaleFieldTexts(0, 40.0f, 60.0f, true).range);
    EXPECT_EQ(AutoscaleFieldTexts(2, 1.0f, 0.01f, true).top, "1.00000");
    EXPECT_EQ(AutoscaleFieldTexts(2, 1.0f, 0.01f, true).range, "0.010000");
    EXPECT_FALSE(AutoscaleFieldTexts(2, 1.0f, 0.01f, false).range);
}

}  // namespace
