// The alerts viewer on a real X server, as a user tries it: a tone wave opened in Post Process
// mode, the left channel's alert set on the spectrum's peak level, the viewer opened from the
// Utilities menu, Run to the end, the alarm raised by the last block, and a grab of the screen
// (QUORVEX_KEEP_ALERTS_SCREENSHOT names a copy to keep).
#include <gtest/gtest.h>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/CAlertsView.h"
#include "utilities/CDataGrid.h"

namespace {

using AlertsViewerScreenTest = screen_test::ScreenTest;

TEST_F(AlertsViewerScreenTest, TheMenuOpensTheViewerAndATonePastTheThresholdShowsTheAlarm) {
    const std::string path = dir.File("tones.wav");
    screen_test::WriteToneWave(path, 3.0, {16383.5, 3276.7}, {1000.0, 3000.0});
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, path));
    AlertChannelSettings& alert = RecordsOf(frame).m_AlertSettings[0];
    alert.Enable = 1;
    alert.AlertType = 1;                   // the peak level in the spectrum
    alert.AlertThresholdLevel = -1000.0f;  // the tone always exceeds it
    alert.AlertThresholdDurationSec = 0.0f;

    frame.OnCommand(57928);  // Utilities > Alerts
    CAlertsView* view = RecordsOf(frame).m_Utilities.m_pAlertsView;
    ASSERT_NE(view, nullptr);
    view->move(60, 460);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));

    EXPECT_TRUE(RunPostProcessToEnd(frame));
    // The run's end ends the alarms; the next check of the last block raises the left one again,
    // and the per-block feed shows it.
    frame.CheckAlerts(0);
    frame.UpdateUtilityWindows();
    const CDataGrid* grid = view->Grid();
    ASSERT_EQ(grid->RowCount(), 1);  // the left channel's result only
    EXPECT_STREQ(grid->Cell(0, 0)->Text, "ALERT - signal exceeds threshold!");
    EXPECT_EQ(grid->Cell(0, 0)->TextColour, 0x0000FFu);

    const std::string png = dir.File("alerts-viewer.png");
    const QImage screen = screen_test::GrabShowing(display, png, *view);
    if (const char* keep = std::getenv("QUORVEX_KEEP_ALERTS_SCREENSHOT")) std::filesystem::copy_file(png, keep);
    EXPECT_GT(screen_test::CellInk(screen, *grid, 0, 0), 20) << "the alarm is drawn in its cell";
    frame.OnCommand(57928);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pAlertsView, nullptr);
}

}  // namespace
