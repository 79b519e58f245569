// The single-value viewers' text and column rules.
#include "utilities/AnalysisValueText.h"

#include <gtest/gtest.h>

namespace {

// Without independent scaling the first view decides the column and both rows, so {0, 3} shows
// nothing. With it each row follows its own view and the column appears when either holds peaks:
// {0, 3} gives the column, not row 0, but row 1.
TEST(AnalysisValueText, PeakHoldColumnAndRowsFollowTheSpectrumViews) {
    struct Case {
        PeakHoldViews views;
        int rows;
        bool column, rowA, rowB;
    };
    const Case cases[] = {
        {{0, 0, false}, 1, false, false, false},  {{2, 0, false}, 1, true, true, true},
        {{0, 3, false}, 2, false, false, false},  // without independent scaling the first view rules
        {{4, 0, false}, 2, true, true, true},     {{0, 3, true}, 2, true, false, true},
        {{1, 0, true}, 2, true, true, false},     {{0, 0, true}, 2, false, false, false},
        {{-1, 0, false}, 1, false, false, false},  // only a positive setting holds peaks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.views.first << " " << c.views.second << " " << c.views.independentScaling
                                        << " rows " << c.rows);
        EXPECT_EQ(AnalysisPeakHoldColumn(c.views, c.rows), c.column);
        // The row query takes no row count, so it answers for row 1 even in the one-row cases.
        EXPECT_EQ(AnalysisRowHasPeakHold(c.views, 0), c.rowA);
        EXPECT_EQ(AnalysisRowHasPeakHold(c.views, 1), c.rowB);
    }
}

TEST(AnalysisValueText, FormatsByKindAndScale) {
    EXPECT_EQ(FormatDistortionText(kAnalysisThd, 1.5f), "1.500000 %");
    EXPECT_EQ(FormatDistortionText(kAnalysisImd, 0.25f), "0.250000 %");
    // The dB kinds are padded to six characters. 96.255 has no exact float; the nearest lies just
    // below it, so it rounds to 96.25 and not 96.26.
    EXPECT_EQ(FormatDistortionText(kAnalysisSnr, 96.255f), " 96.25 dB");
    EXPECT_EQ(FormatDistortionText(kAnalysisSinad, -3.0f), " -3.00 dB");
    EXPECT_EQ(FormatFrequencyText(1000.0f), "1000.000");
    // -600 is replaced by -999 in both forms, while -500 is still printed as itself. The flag
    // chooses two decimals or six.
    EXPECT_EQ(FormatLevelText(-600.0f, true), "-999.00");
    EXPECT_EQ(FormatLevelText(-500.0f, true), "-500.00");
    EXPECT_EQ(FormatLevelText(-600.0f, false), "-999.000000");
    EXPECT_EQ(FormatLevelText(0.5f, false), "0.500000");
    EXPECT_EQ(FormatWeightedUnit("dBV", 0), "dBV");
    EXPECT_EQ(FormatWeightedUnit("dBV", 1), "dBV A");
    EXPECT_EQ(FormatWeightedUnit("dBV", 3), "dBV C");
    // Both cases expect the smaller of the two arguments.
    EXPECT_EQ(HeldPeakFrequency(0.001f, 500.0f), 0.001f);
    EXPECT_EQ(HeldPeakFrequency(1000.0f, 500.0f), 500.0f);
    EXPECT_STREQ(AnalysisTitle(kAnalysisSinad, true), "Time");
    EXPECT_STREQ(AnalysisTitle(kAnalysisSinad, false), "SINAD");
}

}  // namespace
