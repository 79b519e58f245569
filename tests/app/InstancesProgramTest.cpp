// Other running instances of the analyzer, each the program itself started by the test on a
// session bus of the test's own and ended by its pid: what they answer to Run and Stop, and that
// a receiver tells no one else.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/TestFiles.h"
#include "platform/ipc/PeerInstances.h"
#include "support/ChildProcess.h"
#include "support/PrivateSessionBus.h"
#include "support/QtTestApp.h"
#include "support/ServeUntil.h"
#include "support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::InstanceRequest;

class InstancesProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::QtTestApp();
        fs::create_directories(dir.File("runtime"));
        fs::permissions(dir.File("runtime"), fs::perms::owner_all);
        bus =
            std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"), std::map<std::string, std::string>{});
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus->Address()), "instances-program-client"));
    }
    void TearDown() override {
        client.reset();
        QDBusConnection::disconnectFromBus("instances-program-client");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // The program in a home of its own whose start-up configuration has the operating mode
    // `mode` and Run and Stop sent to other instances; headless, on the test's bus.
    std::unique_ptr<testing_support::ChildProcess> StartInstance(const std::string& home, int mode) {
        const std::string root = dir.File(home + "/Quorvia_KV");
        fs::create_directories(root);
        WriteAll(root + "/quorvex.cfg",
                 "[Mode]\r\nOpMode=" + std::to_string(mode) + "\r\n[RunControl]\r\nbStartMultipleInstances=1\r\n");
        const std::map<std::string, std::string> environment = {{"DISPLAY", ""},
                                                                {"WAYLAND_DISPLAY", ""},
                                                                {"QT_QPA_PLATFORM", "offscreen"},
                                                                {"HOME", dir.File(home)},
                                                                {"XDG_DATA_HOME", dir.File(home + "/data")},
                                                                {"XDG_CONFIG_HOME", dir.File(home + "/.config")},
                                                                {"XDG_DOCUMENTS_DIR", dir.File(home)},
                                                                {"XDG_RUNTIME_DIR", dir.File("runtime")},
                                                                {"DBUS_SESSION_BUS_ADDRESS", bus->Address()}};
        auto program = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{QUORVEX_PROGRAM}, environment, dir.File(home + ".out"), dir.File(home + ".err"));
        const std::string name = platform::InstanceBusName(long(program->Pid()));
        // A program starting on a busy machine: up to twenty seconds.
        EXPECT_TRUE(testing_support::ServeUntil(
            [&] { return bus->Call("NameHasOwner", {"string:" + name}).find("boolean true") != std::string::npos; },
            std::chrono::seconds(20)))
            << ReadAll(dir.File(home + ".err"));
        return program;
    }
    // Calls an instance's method and gives its answer, or −1 when there was none.
    int Ask(const testing_support::ChildProcess& instance, const char* method, int device) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromStdString(platform::InstanceBusName(long(instance.Pid()))),
                                           QString::fromUtf8(platform::kInstanceObjectPath),
                                           QString::fromUtf8(platform::kInstanceInterface), QString::fromUtf8(method));
        call << device;
        QDBusPendingCall pending = client->asyncCall(call, 10000);
        if (!testing_support::ServeUntil([&] { return pending.isFinished(); }, std::chrono::seconds(20))) return -1;
        const QDBusMessage reply = pending.reply();
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : -1;
    }

    testing_support::TestTempDir dir;
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    std::unique_ptr<QDBusConnection> client;
};

TEST_F(InstancesProgramTest, ARunOnTheSameDeviceIsIgnoredUnlessInPostProcessModeAndNothingIsSentOn) {
    // Neither instance has a device named in its configuration, so both are on device 0.
    auto realTime = StartInstance("realtime", 1);
    auto postProcess = StartInstance("postprocess", 2);
    ASSERT_TRUE(realTime->Running());
    ASSERT_TRUE(postProcess->Running());

    // This process is an instance too, and counts what reaches it.
    std::vector<std::string> reached;
    platform::PeerInstances self([&](InstanceRequest request, int32_t device) {
        reached.push_back((request == InstanceRequest::Run ? "Run " : "Stop ") + std::to_string(device));
        return 1;
    });
    ASSERT_TRUE(self.Start());
    EXPECT_EQ(self.OtherInstances().size(), 2u);

    EXPECT_EQ(Ask(*realTime, "Run", 0), 0);     // same device, Real Time: ignored
    EXPECT_EQ(Ask(*postProcess, "Run", 0), 1);  // Post Process without a wave: nothing, and 1
    EXPECT_EQ(Ask(*realTime, "Stop", 0), 1);
    EXPECT_EQ(Ask(*postProcess, "Stop", 7), 1);
    // Sent from here to both: each takes it and tells no one, this instance included.
    self.SendToOthers(InstanceRequest::Run, 0);
    self.SendToOthers(InstanceRequest::Stop, 0);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(reached.empty());
    EXPECT_TRUE(realTime->Running());
    EXPECT_TRUE(postProcess->Running());
}

}  // namespace
