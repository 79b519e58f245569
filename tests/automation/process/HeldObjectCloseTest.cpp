// The frame's close while a client in another process holds an automation object: the frame in
// this process, offscreen, with its automation server on a bus of the test's own, and the C
// client of the client library in a process of its own. The close warns while the object is
// held; once the client is killed its object goes with it and the close asks nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/FrameFixture.h"
#include "automation/AutomationServer.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/process/AutomationClientProcess.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "support/PrivateSessionBus.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/ServeUntil.h"

namespace {

using platform::MessageBoxAnswer;

constexpr const char* kCloseWarning = "There is an Quorvia-KV automation client still connected.  Close anyway?";

class HeldObjectCloseTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        g_LiveAutomationObjects = 0;
        bus =
            std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"), std::map<std::string, std::string>{});
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->show();
        QApplication::processEvents();
        server = std::make_unique<AutomationServer>();
        ASSERT_TRUE(server->Start(frame.get()));
    }
    void TearDown() override {
        client.reset();
        server.reset();
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bus.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        g_LiveAutomationObjects = 0;
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
    int Warnings() const {
        const std::vector<std::string> texts = boxes.Texts();
        return int(std::count_if(texts.begin(), texts.end(),
                                 [](const std::string& text) { return text.rfind(kCloseWarning, 0) == 0; }));
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<AutomationServer> server;
    std::unique_ptr<AutomationClientProcess> client;
};

TEST_F(HeldObjectCloseTest, AHeldObjectBringsTheWarningUntilItsClientIsKilled) {
    client = std::make_unique<AutomationClientProcess>(
        bus->Address(), std::vector<std::string>{"create", "wait", dir.File("never")}, dir.File("client.txt"));
    ASSERT_TRUE(testing_support::ServeUntil([&] {
        return !client->Line("create").empty() && g_LiveAutomationObjects.load() == 1;
    })) << client->Output();
    EXPECT_EQ(client->Line("create"), "create 0x00000000");

    // The warning, answered No: the frame stays.
    boxes.Clear();
    boxes.QueueAnswer(MessageBoxAnswer::No);
    frame->OnClose();
    EXPECT_EQ(Warnings(), 1);
    ASSERT_NE(frame->MainWindow(), nullptr);
    EXPECT_TRUE(frame->MainWindow()->isVisible());

    // The client dies without releasing: its object goes when it leaves the bus.
    ASSERT_EQ(::kill(client->Process().Pid(), SIGKILL), 0);
    EXPECT_EQ(client->Process().Wait(), -1);
    ASSERT_TRUE(testing_support::ServeUntil([] { return g_LiveAutomationObjects.load() == 0; }));

    boxes.Clear();
    frame->OnClose();
    EXPECT_EQ(Warnings(), 0);
    EXPECT_EQ(frame->MainWindow(), nullptr);
}

}  // namespace
