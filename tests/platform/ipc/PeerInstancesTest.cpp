// The analyzer's instances as peers on a session bus of the test's own: the name each owns, the
// two methods it serves to its own user only, and the send to every other instance in turn.
// Other instances are played by peers of the test on threads of their own, and by bus clients
// no one here wrote (dbus-send), run as this user and as another.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/PeerInstances.h"
#include "support/ChildProcess.h"
#include "support/CoreTestApp.h"
#include "support/PrivateSessionBus.h"
#include "support/ServeUntil.h"
#include "support/TestInstancePeer.h"
#include "support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::InstanceRequest;
using platform::PeerInstances;
using testing_support::CallRecord;
using testing_support::TestPeer;

class PeerInstancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::CoreTestApp();
        // The bus admits other users, who must reach its socket.
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"),
                                                                   std::map<std::string, std::string>{}, true);
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    std::string Name(const std::string& pid) const { return std::string(platform::kInstanceNamePrefix) + pid; }

    // Runs a bus client to its end while this thread serves the bus; its exit status, and its
    // output and errors in `text`.
    int Client(const std::vector<std::string>& arguments, std::string* text) {
        const std::string out = dir.File("client.txt");
        testing_support::ChildProcess client(arguments, {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, out, out);
        EXPECT_TRUE(testing_support::ServeUntil([&] { return !client.Running(); }));
        const int status = client.Wait();
        std::ifstream in(out);
        std::stringstream all;
        all << in.rdbuf();
        *text = all.str();
        return status;
    }
    std::vector<std::string> Send(const std::string& name, const std::string& method, int device) const {
        return {"/usr/bin/dbus-send",
                "--session",
                "--print-reply",
                "--reply-timeout=5000",
                "--dest=" + name,
                platform::kInstanceObjectPath,
                std::string(platform::kInstanceInterface) + "." + method,
                "int32:" + std::to_string(device)};
    }

    testing_support::TestTempDir dir;
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
};

TEST_F(PeerInstancesTest, OwnsItsNameAndServesRunAndStopToItsOwnUserOnly) {
    std::vector<std::string> handled;
    PeerInstances peers([&](InstanceRequest request, int32_t device) {
        handled.push_back((request == InstanceRequest::Run ? "Run " : "Stop ") + std::to_string(device));
        return request == InstanceRequest::Run ? 0 : 1;
    });
    ASSERT_TRUE(peers.Start());
    EXPECT_EQ(peers.OwnName(), Name(std::to_string(::getpid())));
    EXPECT_EQ(peers.OwnName(), platform::InstanceBusName(long(::getpid())));

    std::string text;
    EXPECT_EQ(Client(Send(peers.OwnName(), "Run", 3), &text), 0) << text;
    EXPECT_NE(text.find("int32 0"), std::string::npos) << text;
    EXPECT_EQ(Client(Send(peers.OwnName(), "Stop", -1), &text), 0) << text;
    EXPECT_NE(text.find("int32 1"), std::string::npos) << text;
    EXPECT_EQ(handled, (std::vector<std::string>{"Run 3", "Stop -1"}));

    // A second object of the same process finds its name taken and serves nothing.
    PeerInstances second([](InstanceRequest, int32_t) { return 1; });
    EXPECT_FALSE(second.Start());

    if (::geteuid() != 0) GTEST_SKIP() << "another user's call needs a change of user";
    std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const char* method : {"Run", "Stop"}) {
        std::vector<std::string> call = asNobody;
        for (const std::string& a : Send(peers.OwnName(), method, 3)) call.push_back(a);
        EXPECT_NE(Client(call, &text), 0) << text;
        // Refused by the instance itself, not by the bus.
        EXPECT_NE(text.find("org.freedesktop.DBus.Error.AccessDenied: Run and Stop are taken from the same user only"),
                  std::string::npos)
            << text;
    }
    EXPECT_EQ(handled.size(), 2u);  // neither reached the analyzer
}

TEST_F(PeerInstancesTest, AsksEveryOtherInstanceInTurnAndGivesUpOnOneThatNeverAnswers) {
    CallRecord record;
    int ownCalls = 0;
    PeerInstances peers([&](InstanceRequest, int32_t) {
        ++ownCalls;
        return 1;
    });
    ASSERT_TRUE(peers.Start());
    TestPeer silent(bus->Address(), Name("1"), false, record);
    TestPeer answering(bus->Address(), Name("2"), true, record);
    ASSERT_TRUE(silent.Owned());
    ASSERT_TRUE(answering.Owned());
    // A name outside the prefix is no instance.
    TestPeer stranger(bus->Address(), "org.quorvia_kv.Quorvex", true, record);

    EXPECT_EQ(peers.OtherInstances(), (std::vector<std::string>{Name("1"), Name("2")}));
    peers.SendToOthers(InstanceRequest::Run, 7);
    // The silent one was asked first, and after its time-out the next one still was.
    EXPECT_EQ(record.Calls(), (std::vector<std::string>{"pid1 Run 7", "pid2 Run 7"}));
    peers.SendToOthers(InstanceRequest::Stop, -1);
    EXPECT_EQ(record.Calls(), (std::vector<std::string>{"pid1 Run 7", "pid2 Run 7", "pid1 Stop -1", "pid2 Stop -1"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(ownCalls, 0);  // its own name is skipped
}

TEST_F(PeerInstancesTest, ACallArrivingWhileItSendsWaitsUntilControlIsBackInTheEventLoop) {
    std::vector<std::string> handled;
    PeerInstances peers([&](InstanceRequest request, int32_t device) {
        handled.push_back((request == InstanceRequest::Run ? "Run " : "Stop ") + std::to_string(device));
        return 1;
    });
    ASSERT_TRUE(peers.Start());
    CallRecord record;
    // The other instance, asked to run, first tells this one to stop.
    const std::string own = peers.OwnName();
    TestPeer other(bus->Address(), Name("2"), true, record, [&own](const QDBusConnection& connection) {
        QDBusMessage stop = QDBusMessage::createMethodCall(
            QString::fromStdString(own), QString::fromUtf8(platform::kInstanceObjectPath),
            QString::fromUtf8(platform::kInstanceInterface), QStringLiteral("Stop"));
        stop << 9;
        connection.call(stop, QDBus::NoBlock);
    });
    peers.SendToOthers(InstanceRequest::Run, 4);
    EXPECT_EQ(record.Calls(), (std::vector<std::string>{"pid2 Run 4"}));
    EXPECT_TRUE(handled.empty());  // not carried out in the middle of the send
    EXPECT_TRUE(testing_support::ServeUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, (std::vector<std::string>{"Stop 9"}));
}

TEST(PeerInstancesWithoutABus, StartsNothingAndSendsNothing) {
    testing_support::CoreTestApp();
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = saved ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    testing_support::TestTempDir runtime;
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtimeDir = savedRuntime ? savedRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);  // no bus socket in it
    PeerInstances peers([](InstanceRequest, int32_t) { return 1; });
    EXPECT_FALSE(peers.Start());
    EXPECT_FALSE(peers.IsServing());
    EXPECT_TRUE(peers.OtherInstances().empty());
    peers.SendToOthers(InstanceRequest::Run, 0);  // nothing to ask, nothing happens
    if (!address.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    if (!runtimeDir.empty())
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
