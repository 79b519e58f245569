// Analyzers in processes of their own, started by the bus from the registered service file or
// by the test, on a bus of the test's own, and C clients of the client library in theirs: each
// client gets an analyzer of its own, hand-started analyzers serve in their turn before the bus
// starts one, a killed analyzer fails the next call at once, the creation's failures, and
// callers of another user. Everything the test or its bus starts is ended by its pid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "automation/client/IQuorvia_KV.h"
#include "automation/process/AutomationClientProcess.h"
#include "support/AnalyzerEnvironment.h"
#include "support/ChildProcess.h"
#include "support/CoreTestApp.h"
#include "support/Eventually.h"
#include "support/PrivateSessionBus.h"
#include "support/RunProgram.h"
#include "support/RunUnprivileged.h"
#include "support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBusName = "org.quorvia_kv.Quorvex";
constexpr const char* kObjectsPath = "/org/quorvia_kv/Quorvex/Axn";
constexpr const char* kInspector = "analyzer-processes-inspector";
constexpr int kCallTimeoutMs = 60000;

// Waits until `done` holds, for at most a minute: a loaded machine starts programs slowly.
template <class F>
bool Eventually(F done) {
    return testing_support::Eventually(done, std::chrono::seconds(60));
}

std::string Hex(quorvia_kv::HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", unsigned(hr));
    return text;
}

std::string ExecutableOf(pid_t pid) {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? "" : exe.string();
}

// A process has ended once it has no executable left (a zombie has none either).
bool Ended(pid_t pid) { return ExecutableOf(pid).empty(); }

std::vector<std::string> CommandLineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    return args;
}

// The scheduler's state of a process: 'R' running, 'S' asleep, ...; 0 when it has gone.
char StateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

bool StartedByBus(pid_t pid) { return CommandLineOf(pid) == std::vector<std::string>{QUORVEX_PROGRAM, "-Embedding"}; }

class AnalyzerProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::CoreTestApp();  // QtDBus's calls need an application object
        fs::create_directories(dir.File("home"));
        fs::create_directories(dir.File("runtime"));
        fs::permissions(dir.File("runtime"), fs::perms::owner_all);
    }
    void TearDown() override {
        clients.clear();
        // The analyzers the bus started, by pid; then those the test started.
        if (inspector) {
            for (const pid_t pid : Analyzers()) {
                if (handStarted.count(pid)) continue;
                ::kill(pid, SIGTERM);
                if (!Eventually([&] { return Ended(pid); })) ::kill(pid, SIGKILL);
                EXPECT_TRUE(Eventually([&] { return Ended(pid); })) << pid;
            }
        }
        hands.clear();
        inspector.reset();
        QDBusConnection::disconnectFromBus(kInspector);
        bus.reset();
    }

    // No display, every folder the analyzers touch inside the test's own; offscreen.
    std::map<std::string, std::string> Environment() const { return testing_support::AnalyzerEnvironment(dir); }
    // The analyzer registered (its service file written) unless `registered` is false, and the
    // bus started: the analyzers it starts inherit the environment.
    void StartBus(bool registered = true, bool anyUser = false) {
        if (registered) {
            std::vector<std::string> args = {QUORVEX_PROGRAM, "-RegServer"};
            ASSERT_EQ(testing_support::RunProgramWithEnvironment(args, Environment()), 0);
        }
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"), Environment(), anyUser);
        ASSERT_TRUE(bus->Running());
        inspector = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus->Address()), kInspector));
        ASSERT_TRUE(inspector->isConnected());
    }
    // An analyzer started by the test itself, not by the bus.
    pid_t StartByHand(const std::string& name) {
        auto environment = Environment();
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->Address();
        hands.push_back(std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{QUORVEX_PROGRAM}, environment, dir.File(name + ".out"), dir.File(name + ".err")));
        handStarted.insert(hands.back()->Pid());
        return hands.back()->Pid();
    }
    AutomationClientProcess& StartClient(const std::vector<std::string>& steps) {
        const std::string output = dir.File("client" + std::to_string(clients.size() + 1) + ".txt");
        clients.push_back(std::make_unique<AutomationClientProcess>(bus->Address(), steps, output));
        return *clients.back();
    }
    // The client's line for `prefix`, once it has printed one ("" after a minute without).
    static std::string AwaitLine(AutomationClientProcess& client, const std::string& prefix) {
        Eventually([&] { return !client.Line(prefix).empty(); });
        return client.Line(prefix);
    }
    // A file whose creation lets waiting clients go on.
    std::string GoAhead(int n) const { return dir.File("go" + std::to_string(n)); }
    void Allow(int n) const { std::ofstream(GoAhead(n)).close(); }

    std::vector<QString> UniqueNames() const {
        std::vector<QString> names;
        for (const QString& name : inspector->interface()->registeredServiceNames().value())
            if (name.startsWith(QLatin1Char(':'))) names.push_back(name);
        return names;
    }
    pid_t PidOf(const QString& connection) const {
        return pid_t(inspector->interface()->servicePid(connection).value());
    }
    // The analyzers connected to the bus now, by pid.
    std::set<pid_t> Analyzers() const {
        std::set<pid_t> pids;
        for (const QString& name : UniqueNames()) {
            const pid_t pid = PidOf(name);
            if (pid > 0 && ExecutableOf(pid) == QUORVEX_PROGRAM) pids.insert(pid);
        }
        return pids;
    }
    std::set<pid_t> StartedByTheBus() const {
        std::set<pid_t> pids;
        for (const pid_t pid : Analyzers())
            if (!handStarted.count(pid) && StartedByBus(pid)) pids.insert(pid);
        return pids;
    }
    // The automation objects an analyzer serves now: the object nodes its connections list.
    int ObjectsOf(pid_t analyzer) const {
        int objects = 0;
        for (const QString& name : UniqueNames()) {
            if (PidOf(name) != analyzer) continue;
            const QDBusMessage reply =
                inspector->call(QDBusMessage::createMethodCall(name, QString::fromUtf8(kObjectsPath),
                                                               QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                               QStringLiteral("Introspect")),
                                QDBus::Block, kCallTimeoutMs);
            const QString xml = reply.arguments().value(0).toString();
            for (int at = xml.indexOf(QLatin1String("<node name=\"")); at >= 0;
                 at = xml.indexOf(QLatin1String("<node name=\""), at + 1))
                objects += xml.at(at + 12).isDigit();
        }
        return objects;
    }
    pid_t NameOwner() const {
        const QDBusReply<QString> owner = inspector->interface()->serviceOwner(QString::fromUtf8(kBusName));
        return owner.isValid() ? PidOf(owner.value()) : 0;
    }
    std::set<pid_t> QueuedOwners() const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
        call << QString::fromUtf8(kBusName);
        const QDBusReply<QStringList> reply = inspector->call(call, QDBus::Block, kCallTimeoutMs);
        std::set<pid_t> pids;
        if (reply.isValid())
            for (const QString& name : reply.value()) pids.insert(PidOf(name));
        return pids;
    }

    testing_support::TestTempDir dir;
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    std::unique_ptr<QDBusConnection> inspector;
    std::vector<std::unique_ptr<testing_support::ChildProcess>> hands;
    std::set<pid_t> handStarted;
    std::vector<std::unique_ptr<AutomationClientProcess>> clients;
};

const std::string kCreated = "create " + Hex(quorvia_kv::S_OK);

TEST_F(AnalyzerProcessesTest, TwoClientsInARowGetAnAnalyzerEach) {
    StartBus();
    AutomationClientProcess& first = StartClient({"create", "release"});
    ASSERT_TRUE(Eventually([&] { return !first.Process().Running(); })) << first.Output();
    EXPECT_EQ(first.Process().Wait(), 0) << first.Output();
    ASSERT_EQ(first.Line("create"), kCreated) << first.Output();
    const std::set<pid_t> one = StartedByTheBus();
    ASSERT_EQ(one.size(), 1u);
    // The first analyzer stays, without its object, and has given its name up: the bus starts
    // another for the next client.
    AutomationClientProcess& second = StartClient({"create", "wait", GoAhead(1), "release"});
    ASSERT_EQ(AwaitLine(second, "create"), kCreated) << second.Output();
    const std::set<pid_t> two = StartedByTheBus();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two.count(*one.begin()));
    for (const pid_t pid : two) {
        if (pid == *one.begin())
            EXPECT_TRUE(Eventually([&] { return ObjectsOf(pid) == 0; }));
        else
            EXPECT_EQ(ObjectsOf(pid), 1);
    }
    Allow(1);
    EXPECT_TRUE(Eventually([&] { return !second.Process().Running(); }));
    EXPECT_EQ(second.Process().Wait(), 0) << second.Output();
}

TEST_F(AnalyzerProcessesTest, TwoClientsAtOnceGetAnAnalyzerEach) {
    // Both creations may reach the analyzer the bus starts for the first: the second is turned
    // away by the bound factory and its library asks the name again.
    StartBus();
    AutomationClientProcess& first = StartClient({"create", "wait", GoAhead(1), "release"});
    AutomationClientProcess& second = StartClient({"create", "wait", GoAhead(1), "release"});
    ASSERT_EQ(AwaitLine(first, "create"), kCreated) << first.Output();
    ASSERT_EQ(AwaitLine(second, "create"), kCreated) << second.Output();
    const std::set<pid_t> analyzers = StartedByTheBus();
    ASSERT_EQ(analyzers.size(), 2u);
    for (const pid_t pid : analyzers) EXPECT_EQ(ObjectsOf(pid), 1) << pid;
    Allow(1);
    for (auto* client : {&first, &second}) {
        EXPECT_TRUE(Eventually([&] { return !client->Process().Running(); }));
        EXPECT_EQ(client->Process().Wait(), 0) << client->Output();
    }
}

TEST_F(AnalyzerProcessesTest, HandStartedAnalyzersServeInTheirTurnThenTheBusStartsOne) {
    StartBus();
    const pid_t a = StartByHand("a");
    ASSERT_TRUE(Eventually([&] { return NameOwner() == a; }));
    const pid_t b = StartByHand("b");
    ASSERT_TRUE(Eventually([&] { return QueuedOwners().count(b) != 0; }));

    AutomationClientProcess& first = StartClient({"create", "wait", GoAhead(1), "release"});
    ASSERT_EQ(AwaitLine(first, "create"), kCreated) << first.Output();
    EXPECT_EQ(ObjectsOf(a), 1);
    EXPECT_EQ(ObjectsOf(b), 0);
    EXPECT_TRUE(Eventually([&] { return NameOwner() == b; }));

    AutomationClientProcess& second = StartClient({"create", "wait", GoAhead(1), "release"});
    ASSERT_EQ(AwaitLine(second, "create"), kCreated) << second.Output();
    EXPECT_EQ(ObjectsOf(a), 1);
    EXPECT_EQ(ObjectsOf(b), 1);
    EXPECT_TRUE(StartedByTheBus().empty());

    AutomationClientProcess& third = StartClient({"create", "wait", GoAhead(1), "release"});
    ASSERT_EQ(AwaitLine(third, "create"), kCreated) << third.Output();
    const std::set<pid_t> started = StartedByTheBus();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(ObjectsOf(*started.begin()), 1);
    EXPECT_EQ(ObjectsOf(a), 1);
    EXPECT_EQ(ObjectsOf(b), 1);
    Allow(1);
    for (auto* client : {&first, &second, &third}) {
        EXPECT_TRUE(Eventually([&] { return !client->Process().Running(); }));
        EXPECT_EQ(client->Process().Wait(), 0) << client->Output();
    }
}

TEST_F(AnalyzerProcessesTest, AKilledAnalyzerFailsItsClientsCallAtOnce) {
    StartBus();
    // Killed before the client's next call, and while that call waits for its answer (the
    // analyzer stopped first, so that it cannot answer): the library waits without a time limit,
    // so only the bus's word that the analyzer has gone ends the call.
    int round = 0;
    for (const bool duringTheCall : {false, true}) {
        SCOPED_TRACE(duringTheCall ? "killed during the call" : "killed before the call");
        ++round;
        const std::set<pid_t> earlier = StartedByTheBus();
        AutomationClientProcess& client = StartClient({"create", "wait", GoAhead(round), "count", "release"});
        ASSERT_EQ(AwaitLine(client, "create"), kCreated) << client.Output();
        std::set<pid_t> analyzers = StartedByTheBus();
        for (const pid_t pid : earlier) analyzers.erase(pid);
        ASSERT_EQ(analyzers.size(), 1u);
        const pid_t analyzer = *analyzers.begin();
        if (duringTheCall) {
            ASSERT_EQ(::kill(analyzer, SIGSTOP), 0);
            Allow(round);
            // Past its wait and asleep: inside the call.
            ASSERT_TRUE(Eventually([&] {
                return !client.Line("waited").empty() && StateOf(client.Process().Pid()) == 'S';
            })) << client.Output();
        }
        ASSERT_EQ(::kill(analyzer, SIGKILL), 0);
        ASSERT_TRUE(Eventually([&] { return Ended(analyzer); }));
        if (!duringTheCall) Allow(round);
        // The call fails and the release goes without an answer: the client ends by itself.
        ASSERT_TRUE(Eventually([&] { return !client.Process().Running(); })) << client.Output();
        EXPECT_EQ(client.Process().Wait(), 0) << client.Output();
        EXPECT_EQ(client.Line("count").substr(0, 16), "count " + Hex(quorvia_kv::RPC_S_SERVER_UNAVAILABLE))
            << client.Output();
        EXPECT_EQ(client.Line("released"), "released");
    }
}

TEST_F(AnalyzerProcessesTest, ACreationWithoutAnAnalyzerToStartFails) {
    // The bus's service files alone (none elsewhere on the machine); no analyzer runs.
    const struct {
        const char* exec;  // the service file's Exec line; null for no file
        quorvia_kv::HRESULT expected;
    } cases[] = {
        {nullptr, quorvia_kv::REGDB_E_CLASSNOTREG},
        // Fails without taking the name. (A program that ends with status 0 may have left a
        // daemon behind to take it: the bus waits for its time-out then, minutes here.)
        {"/bin/false", quorvia_kv::CO_E_SERVER_EXEC_FAILURE},
        {"/nonexistent/quorvex -Embedding", quorvia_kv::CO_E_SERVER_EXEC_FAILURE},
    };
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        const std::string data = dir.File("data" + std::to_string(row));
        if (c.exec)
            WriteAll(data + "/dbus-1/services/org.quorvia_kv.Quorvex.service",
                     std::string("[D-BUS Service]\nName=") + kBusName + "\nExec=" + c.exec + "\n");
        auto environment = Environment();
        environment["XDG_DATA_HOME"] = data;
        environment["XDG_DATA_DIRS"] = dir.File("none");
        testing_support::PrivateSessionBus rowBus(dir.File("bus" + std::to_string(row)), environment);
        ASSERT_TRUE(rowBus.Running());
        const std::string out = dir.File("row" + std::to_string(row) + ".txt");
        EXPECT_EQ(
            testing_support::RunProgramWithEnvironment({QUORVEX_AUTOMATION_CLIENT, "create"},
                                                       {{"DBUS_SESSION_BUS_ADDRESS", rowBus.Address()}}, out, out),
            0);
        EXPECT_EQ(ReadAll(out), "create " + Hex(c.expected) + "\n") << (c.exec ? c.exec : "no service file");
    }
}

TEST_F(AnalyzerProcessesTest, CallersOfAnotherUserAreRefused) {
    // A bus that admits every user; its folder open to them.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    StartBus(false, true);
    const pid_t analyzer = StartByHand("analyzer");
    ASSERT_TRUE(Eventually([&] { return NameOwner() == analyzer; }));
    const std::string out = dir.File("other-user.txt");
    std::ofstream(out).close();
    fs::permissions(out, fs::perms::all);
    const std::string address = bus->Address();
    const int status = testing_support::RunUnprivileged([&] {
        return testing_support::RunProgramWithEnvironment({QUORVEX_AUTOMATION_CLIENT, "create"},
                                                          {{"DBUS_SESSION_BUS_ADDRESS", address}}, out, out);
    });
    if (::geteuid() != 0) GTEST_SKIP() << "the tests run as an ordinary user: no other user to call";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(out), "create " + Hex(quorvia_kv::E_ACCESSDENIED) + "\n");
    // The refusal bound nothing: the analyzer's own user is served.
    AutomationClientProcess& own = StartClient({"create", "release"});
    EXPECT_EQ(AwaitLine(own, "create"), kCreated) << own.Output();
    ASSERT_TRUE(Eventually([&] { return !own.Process().Running(); }));
    EXPECT_EQ(own.Process().Wait(), 0) << own.Output();
    EXPECT_TRUE(Eventually([&] { return ObjectsOf(analyzer) == 0; }));
}

}  // namespace
