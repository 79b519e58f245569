// The THD-versus-frequency window on a real X server, as a user sees it: two channels of results
// in two panes with a grid and their curves, then the options dialog, each grabbed from the
// screen into test-artifacts (thdfreq-panes.png, thdfreq-options.png) and checked for what the
// user must see there.
#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "support/FrameRecordsAccess.h"
#include "utilities/TTHDFreq.h"
#include "utilities/ThdFreqFile.h"

namespace {

using ThdFreqScreenTest = screen_test::ScreenTest;

int Count(const QImage& screen, const QRect& r, uint32_t colour) {
    int n = 0;
    const QRect clipped = r.intersected(screen.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) n += platform::FromQRgb(screen.pixel(x, y)) == colour;
    return n;
}

TEST_F(ThdFreqScreenTest, TwoChannelsOfResultsShowInTwoPanesAndTheOptions) {
    // Thirty-one third-octave steps: THD+N falling from 1 % to 0.01 % and rising again.
    ThdFreqFileContents c;
    c.Count = 31;
    c.StartFreq = 20.0f;
    c.StopFreq = 20000.0f;
    c.PlotTop = 10.0f;
    c.PlotBottom = 0.001f;
    for (int j = 13; j <= 43; ++j) {
        const float f = float(std::pow(10.0, 0.1 * j));
        const float v = float(0.01 * std::pow(10.0, std::abs(j - 28) / 7.5));
        c.Left.push_back({f, v});
        c.Right.push_back({f, 2 * v});
    }
    const std::string path = dir.File("two.thd");
    ASSERT_EQ(WriteThdFreqFile(path, c), ThdFreqWriteStatus::Ok);

    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    RecordsOf(frame).m_ThdFreqSettings.PromptToSave = 0;
    frame.OnCommand(57818);  // Utilities > THD+N vs Frequency
    TTHDFreq* view = RecordsOf(frame).m_Utilities.m_pThdFreq;
    ASSERT_NE(view, nullptr);
    view->Window()->OuterWindow()->setGeometry(20, 20, 1000, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->Window()));
    ASSERT_TRUE(view->LoadFile(path.c_str()));

    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    // The screen once it shows `shown` as it paints itself.
    auto grab = [&](const char* name, QWidget& shown) {
        return screen_test::GrabShowing(display, (artifacts / name).string(), shown);
    };
    const QPoint origin = view->Window()->mapToGlobal(QPoint(0, 0));
    const ThdFreqSettings& s = RecordsOf(frame).m_ThdFreqSettings;
    const QImage screen = grab("thdfreq-panes.png", *view->Window());
    for (const platform::PixelRect& p : {view->UpperPaneRect(), view->LowerPaneRect()}) {
        const QRect pane(origin.x() + p.left, origin.y() + p.top, p.Width(), p.Height());
        EXPECT_GT(Count(screen, pane, s.LineColor), 300);   // the curve
        EXPECT_GT(Count(screen, pane, s.GridColor), 2000);  // the grid
        EXPECT_GT(Count(screen, pane, s.BackgroundColor), pane.width() * pane.height() / 2);
    }

    std::string title;
    auto previous = platform::SetModalDialogScript([&](QDialog& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        title = dialog.windowTitle().toStdString();
        grab("thdfreq-options.png", dialog);
        dialog.reject();
        return int(QDialog::Rejected);
    });
    view->OnOptions();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(title, "THD+N vs Frequency Options");
    frame.OnCommand(57818);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pThdFreq, nullptr);
}

// A damaged result file whose span lies far up the axis: the window shows it at once, its
// frequency axis labelled across the pane.
TEST_F(ThdFreqScreenTest, AFileOfASpanFarUpTheAxisShowsAtOnce) {
    ThdFreqFileContents c;
    c.Count = 8;
    c.StartFreq = 1e20f;
    c.StopFreq = 1e23f;
    c.PlotTop = 10.0f;
    c.PlotBottom = 0.001f;
    for (int k = 0; k < c.Count; ++k) c.Left.push_back({1e20f * float(std::pow(2.5, k)), 0.01f * float(k + 1)});
    const std::string path = dir.File("far.thd");
    ASSERT_EQ(WriteThdFreqFile(path, c), ThdFreqWriteStatus::Ok);

    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    RecordsOf(frame).m_ThdFreqSettings.PromptToSave = 0;
    frame.OnCommand(57818);
    TTHDFreq* view = RecordsOf(frame).m_Utilities.m_pThdFreq;
    ASSERT_NE(view, nullptr);
    view->Window()->OuterWindow()->setGeometry(20, 20, 1000, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->Window()));
    ASSERT_TRUE(view->LoadFile(path.c_str()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->FrequencyLabels().empty(); }, 60000));
    const std::filesystem::path artifacts = QUORVEX_TEST_ARTIFACTS;
    std::filesystem::create_directories(artifacts);
    const QImage screen =
        screen_test::GrabShowing(display, (artifacts / "thdfreq-far-span.png").string(), *view->Window());
    const QPoint origin = view->Window()->mapToGlobal(QPoint(0, 0));
    const platform::PixelRect& p = view->UpperPaneRect();
    const QRect pane(origin.x() + p.left, origin.y() + p.top, p.Width(), p.Height());
    EXPECT_GT(Count(screen, pane, RecordsOf(frame).m_ThdFreqSettings.GridColor), 1000);  // the grid of the labels
    for (const ThdFreqLabel& label : view->FrequencyLabels()) EXPECT_LT(label.Offset, p.Width());
    frame.OnCommand(57818);
}

}  // namespace
