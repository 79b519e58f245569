// The dialogs of the segment calculations on a real X server as a user sees them: the zero
// padding question, and the Calculation Results of a stereo segment-values result and of a mono
// crest factor (narrowed to one grid and lowered for its two rows); every control and text whole,
// none over another.
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <string>

#include "analysis/CAskZeroPadDlg.h"
#include "analysis/CCalculatedResultsDlg.h"
#include "analysis/ResultsTable.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/CDataGrid.h"

namespace {

using SegmentDialogsScreenTest = screen_test::WindowScreenTest;

TEST_F(SegmentDialogsScreenTest, ZeroPaddingQuestionShowsItsThreeAnswersWhole) {
    int result = CAskZeroPadDlg::kCancelId;
    CAskZeroPadDlg dialog(&result);
    Look(dialog, "zero-padding-option");
}

TEST_F(SegmentDialogsScreenTest, CalculationResultsStereoAndMonoCrestFactor) {
    CalibrationSettings cal = CalibrationSettings::Defaults(0);
    cal.IsEnabled = 0;
    ResultsTable left, right;
    FillSegmentValues(left, 0.5, 1.0f, -1.0f, cal);
    FillSegmentValues(right, 0.125, 0.5f, -0.5f, cal);
    CCalculatedResultsDlg stereo(nullptr, "Time Segment Values", &left, &right);
    stereo.OnInitDialog();
    Look(stereo, "calculation-results-stereo");
    EXPECT_EQ(stereo.windowTitle().toStdString(), "Time Segment Values");
    auto* rightGrid = platform::FindControl<CDataGrid>(&stereo, CCalculatedResultsDlg::kRightGridId);
    ASSERT_NE(rightGrid, nullptr);
    EXPECT_EQ(std::string(rightGrid->Cell(0, 2)->Text), "Percent Full Scale rms");

    ResultsTable crest;
    FillCrestFactor(crest, 0.5, 1.0f, -1.0f);
    CCalculatedResultsDlg mono(nullptr, "Crest Factor", &crest, nullptr);
    mono.OnInitDialog();
    Look(mono, "calculation-results-mono-crest");
    EXPECT_FALSE(platform::FindControl<CDataGrid>(&mono, CCalculatedResultsDlg::kRightGridId)->isVisible());
    EXPECT_EQ(mono.height(), stereo.height() - CCalculatedResultsDlg::kShortTableLift);
    EXPECT_LT(mono.width(), stereo.width() - CCalculatedResultsDlg::kGridWidth + 20);
    auto* ok = platform::FindControl<QPushButton>(&mono, CCalculatedResultsDlg::kOkId);
    EXPECT_LT(ok->geometry().right(), mono.width());
}

}  // namespace
