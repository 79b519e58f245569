// The single-value viewers and the cSEL viewer on a real X server, as a user tries them: a
// stereo wave of a 1 kHz tone at half scale (left) and a 3 kHz tone at a tenth (right) opened
// in Post Process mode, the viewers opened from the Utilities menu, Run to the end of the wave,
// and a grab of the screen (QUORVEX_KEEP_ANALYSIS_SCREENSHOT and QUORVEX_KEEP_CSEL_SCREENSHOT
// name copies to keep): the values are in the grids' cells and on the screen in them.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CAnalysisView.h"
#include "utilities/CDataGrid.h"
#include "utilities/CSELView.h"

namespace {

using AnalysisViewersScreenTest = screen_test::ScreenTest;

TEST_F(AnalysisViewersScreenTest, TheMenuOpensTheViewersAndARunFillsThem) {
    const std::string path = dir.File("tones.wav");
    screen_test::WriteToneWave(path, 3.0, {16383.5, 3276.7}, {1000.0, 3000.0});
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    // Both channels processed, so that each viewer shows a row for each.
    RecordsOf(frame).m_FftSettings.ChannelProcessing = 2;
    frame.SetupProcessingChain();

    const int commands[] = {57813, 57815, 57816, 57820, 57899, 57925};
    for (int command : commands) {
        frame.OnCommand(command);
        EXPECT_TRUE(window->IsMenuItemChecked(command)) << command;
    }
    QWidget* placed[] = {RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotPeakFrequency - kSlotPeakFrequency],
                         RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotTotalPower - kSlotPeakFrequency],
                         RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotThd - kSlotPeakFrequency],
                         RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotSnr - kSlotPeakFrequency],
                         RecordsOf(frame).m_Utilities.m_pNoiseFigureView,
                         RecordsOf(frame).m_Utilities.m_pCselView};
    int y = 380;
    for (QWidget* view : placed) {
        ASSERT_NE(view, nullptr);
        view->move(view == RecordsOf(frame).m_Utilities.m_pCselView ? 700 : 60,
                   view == RecordsOf(frame).m_Utilities.m_pCselView ? 420 : y);
        if (view != RecordsOf(frame).m_Utilities.m_pCselView) y += view->frameGeometry().height() + 8;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    }

    EXPECT_TRUE(RunPostProcessToEnd(frame));

    // The peak frequencies of the two tones, left then right.
    const CDataGrid* grid = RecordsOf(frame).m_Utilities.m_pAnalysisView[0]->Grid();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_NEAR(std::stod(grid->Cell(0, 0)->Text), 1000.0, 30.0);
    EXPECT_NEAR(std::stod(grid->Cell(1, 0)->Text), 3000.0, 30.0);

    const std::string png = dir.File("analysis-viewers.png");
    // The screen once it shows every viewer as it paints itself.
    const QImage screen = screen_test::GrabWhen(display, png, [&](const QImage& shot) {
        return std::all_of(std::begin(placed), std::end(placed),
                           [&](QWidget* view) { return screen_test::ShowsWidget(shot, *view); });
    });
    if (const char* keep = std::getenv("QUORVEX_KEEP_ANALYSIS_SCREENSHOT")) std::filesystem::copy_file(png, keep);
    // Every single-value viewer shows its values on the screen: the first column of each row.
    const CAnalysisView* viewers[] = {
        RecordsOf(frame).m_Utilities.m_pAnalysisView[0],
        RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotTotalPower - kSlotPeakFrequency],
        RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotThd - kSlotPeakFrequency],
        RecordsOf(frame).m_Utilities.m_pAnalysisView[kSlotSnr - kSlotPeakFrequency]};
    for (const CAnalysisView* viewer : viewers) {
        const CDataGrid* shown = viewer->Grid();
        for (int row = 0; row < shown->RowCount(); ++row) {
            EXPECT_STRNE(shown->Cell(row, 0)->Text, "") << row;
            EXPECT_GT(screen_test::CellInk(screen, *shown, row, 0), 20) << row;
        }
    }

    // The cSEL viewer's Options... shows its dialog over the viewer (grabbed, then cancelled).
    std::string dialogTitle;
    auto previous = platform::SetModalDialogScript([&](QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialogTitle = dialog.windowTitle().toStdString();
        const std::string dialogPng = dir.File("csel-options.png");
        screen_test::GrabShowing(display, dialogPng, dialog);
        if (const char* keep = std::getenv("QUORVEX_KEEP_CSEL_SCREENSHOT")) std::filesystem::copy_file(dialogPng, keep);
        dialog.reject();
        return int(QDialog::Rejected);
    });
    platform::FindControl<QPushButton>(RecordsOf(frame).m_Utilities.m_pCselView, CSELView::IDC_OPTIONS)->click();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(dialogTitle, "cSEL options");
    frame.OnCommand(57830);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pCselView, nullptr);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pNoiseFigureView, nullptr);
}

}  // namespace
