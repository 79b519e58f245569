// The Leq viewer on a real X server, as a user tries it: a stereo wave of a 1 kHz tone at half
// scale (left) and a 3 kHz tone at a tenth (right) opened in Post Process mode, the viewer opened
// from the Utilities menu, Run to the end of the wave, and a grab of the screen
// (QUORVEX_KEEP_LEQ_SCREENSHOT and QUORVEX_KEEP_DIALOG_SCREENSHOT name copies to keep): the
// readings are in the grid's cells and on the screen in them.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CDataGrid.h"
#include "utilities/CLeqAnalysisView.h"

namespace {

using LeqViewerScreenTest = screen_test::ScreenTest;

TEST_F(LeqViewerScreenTest, TheMenuOpensTheViewerAndARunFillsItsReadings) {
    const std::string path = dir.File("tones.wav");
    screen_test::WriteToneWave(path, 3.0, {16383.5, 3276.7}, {1000.0, 3000.0});
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));

    frame.OnCommand(57855);  // Utilities > Equivalent Noise Level (LEQ)
    CLeqAnalysisView* view = RecordsOf(frame).m_Utilities.m_pLeqView;
    ASSERT_NE(view, nullptr);
    view->move(60, 460);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_TRUE(window->IsMenuItemChecked(57855));

    EXPECT_TRUE(RunPostProcessToEnd(frame));

    // Two channel rows; the tones' A-weighted levels: 1 kHz at half scale, 3 kHz at a tenth
    // (A-weighting +1.2 dB there).
    const CDataGrid* grid = view->Grid();
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_STREQ(grid->Cell(1, 3)->Text, "  -6.0");
    EXPECT_STREQ(grid->Cell(2, 3)->Text, " -18.8");
    EXPECT_STREQ(grid->Cell(1, 7)->Text, "  -6.0");

    const std::string png = dir.File("leq-viewer.png");
    const QImage screen = screen_test::GrabShowing(display, png, *view);
    if (const char* keep = std::getenv("QUORVEX_KEEP_LEQ_SCREENSHOT")) std::filesystem::copy_file(png, keep);
    // Those readings are on the screen, in their cells.
    for (const auto& [row, column] : {std::pair{1, 3}, std::pair{2, 3}, std::pair{1, 7}})
        EXPECT_GT(screen_test::CellInk(screen, *grid, row, column), 20) << row << ", " << column;

    // The Options... button shows the options dialog over the viewer (grabbed, then cancelled).
    std::string dialogTitle;
    auto previous = platform::SetModalDialogScript([&](QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialogTitle = dialog.windowTitle().toStdString();
        const std::string dialogPng = dir.File("leq-options.png");
        screen_test::GrabShowing(display, dialogPng, dialog);
        if (const char* keep = std::getenv("QUORVEX_KEEP_DIALOG_SCREENSHOT"))
            std::filesystem::copy_file(dialogPng, keep);
        dialog.reject();
        return int(QDialog::Rejected);
    });
    platform::FindControl<QPushButton>(view, CLeqAnalysisView::IDC_OPTIONS)->click();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(dialogTitle, "Leq Analysis Options");
    frame.OnCommand(57855);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pLeqView, nullptr);
}

}  // namespace
