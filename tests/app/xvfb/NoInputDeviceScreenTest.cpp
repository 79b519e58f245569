// Run with the callback driver and no server on a real X server: the message box says that no
// sound card was found and names the server that was looked for, in full on the screen
// (QUORVEX_KEEP_SCREENSHOT=P keeps the screen grab as P).
#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "support/FrameRecordsAccess.h"

namespace {

using NoInputDeviceScreenTest = screen_test::ScreenTest;

TEST_F(NoInputDeviceScreenTest, RunWithoutTheJackServerNamesTheServerItLookedFor) {
    const char* before = std::getenv("JACK_DEFAULT_SERVER");
    const std::string kept = before ? before : "";
    setenv("JACK_DEFAULT_SERVER", "quorvex-no-such-server", 1);
    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    for (const auto& folder : RecordsOf(frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
    RecordsOf(frame).m_OperatingMode = kModeRealTime;
    RecordsOf(frame).m_Device.SoundCardDriverMode = kDriverCallback;
    frame.DeleteSoundPorts();

    std::string text;
    bool wide = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        text = box->text().toStdString();
        const QImage screen = GrabAndKeep("no-input-device.png", *box);
        // The whole box on the screen: its text is not cut off at the screen's edge.
        const QRect shown = box->frameGeometry();
        wide = QRect(0, 0, screen.width(), screen.height()).contains(shown);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    frame.OnRun();
    EXPECT_TRUE(QTest::qWaitFor([&text] { return !text.empty(); }, 60000)) << "no box came up";
    if (before)
        setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");

    EXPECT_NE(text.find("No Sound Cards were detected on your system.  Please check the device options."),
              std::string::npos);
    EXPECT_NE(text.find("the JACK server \"quorvex-no-such-server\""), std::string::npos) << text;
    EXPECT_TRUE(wide);
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 0);
}

}  // namespace
