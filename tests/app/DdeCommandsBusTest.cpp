// The commands as another program sends them: gdbus, which no one here wrote, as a child on a
// session bus of the test's own, the frame offscreen in this process serving it, over a wave that
// sox made, in Post Process mode.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/DdeCommandFixture.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/PrivateSessionBus.h"
#include "support/RunProgram.h"
#include "support/ServeUntil.h"

namespace {

constexpr const char* kService = "org.quorvia_kv.Quorvex.Dde.quorvex";
constexpr const char* kTopic = "/org/quorvia_kv/Quorvex/Dde/Data";

class DdeCommandsBusTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"),
                                                                   std::map<std::string, std::string>{}, false);
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        frame->StartDdeServer();
        ASSERT_NE(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    }
    void TearDown() override {
        frame->StopDdeServer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bus.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        DdeCommandFixture::TearDown();
    }
    // gdbus's Execute of `command`, run to its end while this thread serves the bus: "" when it
    // was processed, else the error's name.
    std::string Send(const std::string& command) {
        const std::string out = dir.File("gdbus" + std::to_string(++calls) + ".txt");
        testing_support::ChildProcess client(
            {"/usr/bin/gdbus", "call", "--session", "--dest", kService, "--object-path", kTopic, "--method",
             "org.quorvia_kv.Quorvex.Dde.Execute", "'" + command + "'"},
            {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, out, out);
        EXPECT_TRUE(testing_support::ServeUntil([&] { return !client.Running(); }, std::chrono::seconds(120)));
        if (client.Wait() == 0) return "";
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        const std::string marker = "GDBus.Error:";
        const std::string all = text.str();
        const auto at = all.find(marker);
        if (at == std::string::npos) return all;
        const auto start = at + marker.size();
        return all.substr(start, all.find(':', start) - start);
    }

    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    int calls = 0;
};

TEST_F(DdeCommandsBusTest, AClientRunsAndStopsAWaveInPostProcessAndARefusedSizeIsNotProcessed) {
    const std::string wave = WavePath("tone.wav");
    ASSERT_EQ(testing_support::RunProgram(
                  {QUORVEX_SOX, "-n", "-r", "48000", "-c", "1", "-b", "16", wave, "synth", "10", "sine", "1000"}),
              0);
    EXPECT_EQ(Send("[Mode Post Processing]"), "");
    EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModePostProcess);
    EXPECT_EQ(Send("[Set FFT Size 4096]"), "");
    EXPECT_EQ(Send("[Window Hanning]"), "");
    EXPECT_EQ(Send("[File Open tone.wav]"), "");
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 480000u);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 4096);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.SmoothingWindow, 4);

    EXPECT_EQ(Send("[Run]"), "");
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // The acquisition timer's ticks, fired here, analyse the wave block by block.
    for (int tick = 0; tick < 5; ++tick) frame->OnTimer(kAcquisitionTimer);
    EXPECT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);
    EXPECT_GT(RecordsOf(*frame).m_pWaveFile->GetPosition(), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(Send("[Stop]"), "");
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));

    EXPECT_EQ(Send("[Set FFT Size 1000]"), "org.quorvia_kv.Quorvex.Dde.Error.NotProcessed");
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 4096);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A command whose failure raises an error box answers its client at once; the box stays on the
// screen for the user, without a modal loop.
TEST_F(DdeCommandsBusTest, ACommandThatFailsWithAnErrorBoxAnswersAtOnceAndLeavesTheBoxUp) {
    platform::QtMessageBoxPresenter presenter;
    platform::MessageBoxPresenter* previous = platform::SetMessageBoxPresenter(&presenter);
    // Were the box to wait for its OK, it is pressed once the client has long given up (gdbus
    // waits 25 s), so that the test ends and tells.
    bool waited = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            waited = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    guard.start(60000);
    EXPECT_EQ(Send("[Load Config missing.cfg]"), "");
    EXPECT_FALSE(waited);
    std::vector<QMessageBox*> up;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) up.push_back(box);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_NE(up[0]->text().toStdString().find("missing.cfg"), std::string::npos) << up[0]->text().toStdString();
    EXPECT_FALSE(up[0]->isModal());
    up[0]->button(QMessageBox::Ok)->click();
    platform::SetMessageBoxPresenter(previous);
}

}  // namespace
