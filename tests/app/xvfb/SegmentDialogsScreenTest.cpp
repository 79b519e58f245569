// The dialogs of the segment calculations on a real X server as a user sees them: the zero
// padding question, and the Calculation Results of a stereo segment-values result and of a mono
// crest factor (narrowed to one grid and lowered for its two rows), and the peak export's and the
// rms conversion's dialogs; every control and text whole, none over another.
#include <gtest/gtest.h>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "analysis/CAskZeroPadDlg.h"
#include "analysis/CCalculatedResultsDlg.h"
#include "analysis/CConvertToRMSdurationDlg.h"
#include "analysis/CExportPeakLevelsDlg.h"
#include "analysis/CExportPeakResultsDlg.h"
#include "analysis/ResultsTable.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/CDataGrid.h"

namespace {

using SegmentDialogsScreenTest = screen_test::WindowScreenTest;

// The dialog is as tall as its contents: in the picture no band of blank rows taller than a
// line of text lies between its controls.
void ExpectNoEmptyBand(const QWidget& dialog, const QImage& screen) {
    const QRect shown(dialog.mapToGlobal(QPoint(0, 0)), dialog.size());
    const QRgb background = screen.pixel(shown.topLeft() + QPoint(2, 2));
    int run = 0, longest = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        bool blank = true;
        for (int x = shown.left(); x <= shown.right() && blank; ++x) blank = screen.pixel(x, y) == background;
        run = blank ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 30) << dialog.windowTitle().toStdString();
}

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

TEST_F(SegmentDialogsScreenTest, PeakExportAndRmsDialogsShowTheirFieldsWhole) {
    CalibrationSettings cal = CalibrationSettings::Defaults(0);
    cal.IsEnabled = 0;
    float threshold = 10.0f, holdOff = 250.0f;
    CExportPeakLevelsDlg levels(nullptr, &threshold, &holdOff, cal);
    levels.OnInitDialog();
    const QImage levelsPicture = Look(levels, "export-peak-values");
    EXPECT_EQ(levels.windowTitle().toStdString(), "Export Peak Values");
    auto* linear = platform::FindControl<QLineEdit>(&levels, CExportPeakLevelsDlg::kLinearId);
    auto* db = platform::FindControl<QLineEdit>(&levels, CExportPeakLevelsDlg::kDbId);
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(linear->text().isEmpty());
    EXPECT_FALSE(db->text().isEmpty());
    ExpectNoEmptyBand(levels, levelsPicture);

    float seconds = 0.1f;
    uint32_t samples = 100;
    int mode = 0;
    bool apply = false;
    CConvertToRMSdurationDlg rms(nullptr, &seconds, &samples, &mode, &apply, 48000, 96000);
    rms.OnInitDialog();
    const QImage rmsPicture = Look(rms, "convert-to-rms");
    EXPECT_EQ(rms.windowTitle().toStdString(), "Convert To RMS");
    // Seconds chosen: its edit is the one that takes input.
    EXPECT_TRUE(platform::FindControl<QLineEdit>(&rms, CConvertToRMSdurationDlg::kSecondsId)->isEnabled());
    EXPECT_FALSE(platform::FindControl<QLineEdit>(&rms, CConvertToRMSdurationDlg::kSamplesId)->isEnabled());
    ExpectNoEmptyBand(rms, rmsPicture);

    CExportPeakResultsDlg results(nullptr, 17, "/tmp/peaks.txt");
    results.OnInitDialog();
    const QImage resultsPicture = Look(results, "export-peaks-results");
    EXPECT_EQ(results.windowTitle().toStdString(), "Export Peaks - Results");
    auto* count = platform::FindControl<QLabel>(&results, CExportPeakResultsDlg::kCountLabelId);
    ASSERT_NE(count, nullptr);
    EXPECT_NE(count->text().toStdString().find("17"), std::string::npos) << count->text().toStdString();
    ExpectNoEmptyBand(results, resultsPicture);
}

}  // namespace
