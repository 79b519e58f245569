// The frame's command server on a session bus of the test's own, the frame offscreen in this
// process and the clients other programs no one here wrote (gdbus, Python's dbus module), run
// as children while the test serves the bus: the service's name, its topic and items, the
// conversation table, advise posts, callers of another user, calls during a long job, and the
// bus going away.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RecordingFrame.h"
#include "app/TestFiles.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeItemNames.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/ipc/BusTopicServer.h"
#include "platform/ui/CancelPoll.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/PrivateSessionBus.h"
#include "support/RunUnprivileged.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/ServeUntil.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kService = "org.quorvia_kv.Quorvex.Dde.quorvex";
constexpr const char* kTopic = "/org/quorvia_kv/Quorvex/Dde/Data";
const std::string kClientScript = std::string(QUORVEX_SOURCE_DIR) + "/tests/support/dde-client.py";

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DdeServerTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        OpenBus(false);
    }
    void TearDown() override {
        frame->StopDdeServer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bus.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        RecordingFrameFixture::TearDown();
    }
    // A bus of the test's own; `anyUser` admits other users too (its folder open to them).
    void OpenBus(bool anyUser) {
        bus.reset();
        if (anyUser)
            fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File(anyUser ? "anybus" : "bus"),
                                                                   std::map<std::string, std::string>{}, anyUser);
        ASSERT_TRUE(bus->Running());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
    }
    void SetServerName(const std::string& name) {
        ASSERT_TRUE(platform::IniFile(RecordsOf(*frame).m_ProgramIniPath).WriteString("DDE", "ServerName", name));
    }
    bool NameOwned(const std::string& name) const {
        return bus->Call("NameHasOwner", {"string:" + name}).find("boolean true") != std::string::npos;
    }
    // Runs a client to its end while this thread serves the bus: its exit status; its output
    // and errors in `text`.
    int Run(const std::vector<std::string>& arguments, std::string* text = nullptr) {
        const std::string out = dir.File("client" + std::to_string(++clients) + ".txt");
        testing_support::ChildProcess client(arguments, {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, out, out);
        EXPECT_TRUE(testing_support::ServeUntil([&] { return !client.Running(); }, std::chrono::seconds(120)));
        const int status = client.Wait();
        if (text) *text = ReadText(out);
        return status;
    }
    std::vector<std::string> Gdbus(const std::string& path, const std::string& method,
                                   const std::vector<std::string>& arguments, const std::string& service = kService) {
        std::vector<std::string> call = {"/usr/bin/gdbus", "call", "--session", "--dest", service,
                                         "--object-path",  path,   "--method",  method};
        call.insert(call.end(), arguments.begin(), arguments.end());
        return call;
    }
    // gdbus's answer to a topic method: its output, or its error's name after "Error ".
    std::string Topic(const std::string& method, const std::vector<std::string>& arguments = {},
                      const std::string& path = kTopic, const std::string& service = kService) {
        std::string text;
        const int status = Run(Gdbus(path, "org.quorvia_kv.Quorvex.Dde." + method, arguments, service), &text);
        return status == 0 ? Trim(text) : "Error " + ErrorName(text);
    }
    static std::string Trim(const std::string& text) {
        const auto end = text.find_last_not_of("\n ");
        return end == std::string::npos ? "" : text.substr(0, end + 1);
    }
    static std::string ErrorName(const std::string& text) {
        const std::string marker = "GDBus.Error:";
        const auto at = text.find(marker);
        if (at == std::string::npos) return text;
        const auto start = at + marker.size();
        return text.substr(start, text.find(':', start) - start);
    }
    // The Python client, started; its lines are read with Lines().
    std::unique_ptr<testing_support::ChildProcess> StartClient(const std::vector<std::string>& options,
                                                               const std::string& name) {
        std::vector<std::string> arguments = {"/usr/bin/python3", kClientScript, bus->Address(), kService};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<testing_support::ChildProcess>(arguments, std::map<std::string, std::string>{},
                                                               dir.File(name), dir.File(name + ".err"));
    }
    Lines ClientLines(const std::string& name) const { return SplitLines(ReadText(dir.File(name))); }
    bool ClientSaid(const std::string& name, const std::string& line) const {
        for (const std::string& l : ClientLines(name))
            if (l == line) return true;
        return false;
    }
    int RecordedConversations() const {
        int n = 0;
        for (uint32_t slot : RecordsOf(*frame).m_DdeServer.Conversations) n += slot != 0;
        return n;
    }

    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    testing_support::ScriptedMessageBoxPresenter boxes;
    int clients = 0;
};

TEST_F(DdeServerTest, TheServiceIsNamedAfterTheServerNameWhichTheBusMayRefuseOrWhichMayBeEmpty) {
    // No key: "Quorvex".
    frame->StartDdeServer();
    ASSERT_NE(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    EXPECT_STREQ(RecordsOf(*frame).m_DdeServer.ServiceName, "Quorvex");
    EXPECT_TRUE(NameOwned(kService));

    const std::string letters(79, 'q');
    SetServerName(letters);
    frame->StartDdeServer();
    EXPECT_FALSE(NameOwned(kService));  // the restart let the old name go
    EXPECT_TRUE(NameOwned("org.quorvia_kv.Quorvex.Dde." + letters));
    SetServerName("Lab 2");
    frame->StartDdeServer();
    EXPECT_TRUE(NameOwned("org.quorvia_kv.Quorvex.Dde.lab_202"));
    EXPECT_EQ(boxes.Count(), 0u);

    // 79 "#" make a name of 264 characters, more than the bus allows.
    SetServerName(std::string(79, '#'));
    frame->StartDdeServer();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "DDE setup failed.");
    EXPECT_EQ(boxes.Boxes()[0].caption, platform::kProductTitle);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::None);
    EXPECT_NE(RecordsOf(*frame).m_DdeServer.pServer, nullptr);  // connected, but without a name

    SetServerName("");
    frame->StartDdeServer();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(bus->Call("ListNames", {}).find("Quorvex.Dde"), std::string::npos);
}

TEST_F(DdeServerTest, ASecondAnalyzerWaitsForTheNameAndTakesItOverWhenTheFirstLetsGo) {
    frame->StartDdeServer();
    ASSERT_TRUE(NameOwned(kService));
    // The program itself, headless, in a home of its own on the same bus.
    fs::create_directories(dir.File("second/Quorvia_KV"));
    fs::create_directories(dir.File("runtime"));
    fs::permissions(dir.File("runtime"), fs::perms::owner_all);
    const std::map<std::string, std::string> environment = {{"DISPLAY", ""},
                                                            {"WAYLAND_DISPLAY", ""},
                                                            {"QT_QPA_PLATFORM", "offscreen"},
                                                            {"HOME", dir.File("second")},
                                                            {"XDG_DATA_HOME", dir.File("second/data")},
                                                            {"XDG_CONFIG_HOME", dir.File("second/.config")},
                                                            {"XDG_DOCUMENTS_DIR", dir.File("second")},
                                                            {"XDG_RUNTIME_DIR", dir.File("runtime")},
                                                            {"DBUS_SESSION_BUS_ADDRESS", bus->Address()}};
    testing_support::ChildProcess second({QUORVEX_PROGRAM}, environment, dir.File("second.out"),
                                         dir.File("second.err"));
    // Two owners of the name: the frame, and the program in the queue behind it.
    const auto queued = [&] {
        const std::string owners = bus->Call("ListQueuedOwners", {std::string("string:") + kService});
        size_t count = 0;
        for (size_t at = owners.find("string \":"); at != std::string::npos; at = owners.find("string \":", at + 1))
            ++count;
        return count == 2;
    };
    ASSERT_TRUE(testing_support::ServeUntil(queued, std::chrono::seconds(60))) << ReadText(dir.File("second.err"));
    const std::string pid = "uint32 " + std::to_string(second.Pid());
    EXPECT_EQ(bus->Call("GetConnectionUnixProcessID", {std::string("string:") + kService}).find(pid),
              std::string::npos);
    frame->StopDdeServer();
    EXPECT_TRUE(testing_support::ServeUntil(
        [&] {
            return bus->Call("GetConnectionUnixProcessID", {std::string("string:") + kService}).find(pid) !=
                   std::string::npos;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdeServerTest, WithoutABusTheServerStaysOffSilentlyAndABusThatRefusesIsTold) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", dir.File("no-runtime").c_str(), 1);
    frame->StartDdeServer();
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    frame->PostAllDdeAdvise();  // nothing to post to
    if (savedRuntime.empty()) {
        ::unsetenv("XDG_RUNTIME_DIR");
    } else {
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    }

    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.File("nobody-listens")).c_str(), 1);
    frame->StartDdeServer();
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    EXPECT_EQ(boxes.Texts(), Lines{"DdeInitialize failed."});
}

TEST_F(DdeServerTest, ServesTheDataTopicInAnyCaseAndAnswersWildConnectsAndItems) {
    frame->StartDdeServer();
    EXPECT_EQ(Topic("Request", {"Version Number"}), "('5.3.0.16',)");
    EXPECT_EQ(Topic("Request", {"version number"}, "/org/quorvia_kv/Quorvex/Dde/data"), "('5.3.0.16',)");
    EXPECT_EQ(Topic("Request", {"Version Number"}, "/org/quorvia_kv/Quorvex/Dde/Other"),
              "Error org.quorvia_kv.Quorvex.Dde.Error.UnknownTopic");
    // A poke item and a name outside the table are no items; an item without data has none.
    EXPECT_EQ(Topic("Request", {"WaveData"}), "Error org.quorvia_kv.Quorvex.Dde.Error.UnknownItem");
    EXPECT_EQ(Topic("StartAdvise", {"Nonsense"}), "Error org.quorvia_kv.Quorvex.Dde.Error.UnknownItem");
    EXPECT_EQ(Topic("Request", {"Peak Frequency"}), "Error org.quorvia_kv.Quorvex.Dde.Error.NoData");
    EXPECT_EQ(Topic("StopAdvise", {"Nonsense"}), "()");
    // A text that is no command is not processed; a poke nobody takes neither.
    EXPECT_EQ(Topic("Execute", {"'[Run] '"}), "Error org.quorvia_kv.Quorvex.Dde.Error.NotProcessed");
    EXPECT_EQ(Topic("Poke", {"TimeSeriesData", "@ay []"}), "Error org.quorvia_kv.Quorvex.Dde.Error.NotProcessed");

    const std::string wild = "org.quorvia_kv.Quorvex.DdeService.WildConnect";
    const struct {
        const char* service;
        const char* topic;
        const char* answer;
    } rows[] = {{"''", "''", "([('Quorvex', 'Data')],)"},
                {"''", "'DATA'", "([('Quorvex', 'Data')],)"},
                {"'QUORVEX'", "''", "([('Quorvex', 'Data')],)"},
                {"'Other'", "''", "(@a(ss) [],)"},
                {"''", "'Other'", "(@a(ss) [],)"}};
    for (const auto& row : rows) {
        std::string text;
        EXPECT_EQ(Run(Gdbus(platform::kTopicServerPath, wild, {row.service, row.topic}), &text), 0) << text;
        EXPECT_EQ(Trim(text), row.answer) << row.service << " " << row.topic;
    }

    // The interface as other programs discover it.
    std::string text;
    ASSERT_EQ(Run({"/usr/bin/gdbus", "introspect", "--session", "--dest", kService, "--object-path", kTopic}, &text), 0)
        << text;
    for (const char* part : {"interface org.quorvia_kv.Quorvex.Dde", "Execute(in  s command);", "Request(in  s item,",
                             "out s text);", "Poke(in  s item,", "in  ay data);", "Advise(s item,", "Disconnected();"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    ASSERT_EQ(Run({"/usr/bin/gdbus", "introspect", "--session", "--dest", kService, "--object-path",
                   platform::kTopicServerPath},
                  &text),
              0);
    EXPECT_NE(text.find("WildConnect(in  s service,"), std::string::npos) << text;
    EXPECT_NE(text.find("node Data"), std::string::npos) << text;
}

TEST_F(DdeServerTest, TwentyConversationsAreRecordedAndToldOfTheStopAndATwentyFirstIsServedUnrecorded) {
    frame->StartDdeServer();
    auto client = StartClient({"--connections", "21", "--events", "20"}, "many.txt");
    ASSERT_TRUE(testing_support::ServeUntil([&] { return ClientSaid("many.txt", "ready"); }, std::chrono::seconds(120)))
        << ReadText(dir.File("many.txt.err"));
    EXPECT_EQ(RecordedConversations(), 20);

    frame->StopDdeServer();
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    ASSERT_TRUE(testing_support::ServeUntil([&] { return !client->Running(); }, std::chrono::seconds(120)));
    Lines told;
    for (const std::string& line : ClientLines("many.txt"))
        if (line.rfind("disconnected", 0) == 0) told.push_back(line);
    Lines expected;
    for (int i = 0; i < 20; ++i) expected.push_back("disconnected " + std::to_string(i));
    std::sort(told.begin(), told.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(told, expected);  // the 21st was never told
}

// A start of the server that runs (the About box's restart) ends every conversation, the 21st
// unrecorded one too, on the connection and under the name it has: no client meets a server
// without a name, and one that holds the server's unique name reaches it still.
TEST_F(DdeServerTest, ARestartEndsEveryConversationOnTheConnectionAndUnderTheNameItHas) {
    frame->StartDdeServer();
    const std::string unique = RecordsOf(*frame).m_DdeServer.pServer->UniqueName();
    auto client = StartClient({"--connections", "21", "--link", "Pass String", "--events", "21"}, "restart.txt");
    ASSERT_TRUE(
        testing_support::ServeUntil([&] { return ClientSaid("restart.txt", "ready"); }, std::chrono::seconds(120)))
        << ReadText(dir.File("restart.txt.err"));
    EXPECT_EQ(RecordedConversations(), 20);

    frame->StartDdeServer();
    ASSERT_NE(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.pServer->UniqueName(), unique);
    EXPECT_NE(bus->Call("GetNameOwner", {std::string("string:") + kService}).find(unique), std::string::npos);
    EXPECT_EQ(RecordedConversations(), 0);
    ASSERT_TRUE(testing_support::ServeUntil([&] { return !client->Running(); }, std::chrono::seconds(120)));
    Lines told;
    for (const std::string& line : ClientLines("restart.txt"))
        if (line.rfind("disconnected", 0) == 0) told.push_back(line);
    EXPECT_EQ(told.size(), 21u);
    EXPECT_EQ(Topic("Request", {"Version Number"}, kTopic, unique), "('5.3.0.16',)");
}

TEST_F(DdeServerTest, AClientThatLeavesFreesItsSlotAndARestartEmptiesTheTableButKeepsTheTexts) {
    frame->StartDdeServer();
    SetFixedText(RecordsOf(*frame).m_DdeServer.PassStringText, "for the others");
    SetFixedText(RecordsOf(*frame).m_DdeServer.FileClosedText, "/tmp/out.txt");
    auto stays = StartClient({"--events", "1"}, "stays.txt");
    ASSERT_TRUE(
        testing_support::ServeUntil([&] { return ClientSaid("stays.txt", "ready"); }, std::chrono::seconds(120)));
    std::string text;
    EXPECT_EQ(Run({"/usr/bin/python3", kClientScript, bus->Address(), kService}, &text), 0) << text;
    // The one that ended has left its slot.
    EXPECT_TRUE(testing_support::ServeUntil([&] { return RecordedConversations() == 1; }, std::chrono::seconds(120)));

    RecordsOf(*frame).m_DdeServer.PeakSearchLowHz = 100.0f;
    RecordsOf(*frame).m_DdeServer.TimeSegmentEnd = 3.0f;
    frame->StartDdeServer();
    EXPECT_EQ(RecordedConversations(), 0);
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.PeakSearchLowHz, 0.0f);
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.PeakSearchHighHz, 9999999.0f);
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.TimeSegmentEnd, 0.0f);
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_DdeServer.PassStringText), "for the others");
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_DdeServer.FileClosedText), "/tmp/out.txt");
    // The stop told the client that stayed.
    EXPECT_TRUE(testing_support::ServeUntil([&] { return !stays->Running(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(ClientSaid("stays.txt", "disconnected 0"));
}

TEST_F(DdeServerTest, APostAsksTheFrameOnceAndEveryLinkedClientGetsTheSameText) {
    frame->StartDdeServer();
    auto linked = StartClient({"--connections", "2", "--link", "Pass String", "--events", "4"}, "linked.txt");
    ASSERT_TRUE(
        testing_support::ServeUntil([&] { return ClientSaid("linked.txt", "ready"); }, std::chrono::seconds(120)))
        << ReadText(dir.File("linked.txt.err"));
    // Nothing is asked for items no one is linked to: the "File Closed" text, which a read
    // empties, stays.
    SetFixedText(RecordsOf(*frame).m_DdeServer.FileClosedText, "/data/unasked.txt");
    frame->PostAllDdeAdvise();
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_DdeServer.FileClosedText), "/data/unasked.txt");

    // The pass string empties itself as it is read: read once, both clients get it.
    SetFixedText(RecordsOf(*frame).m_DdeServer.PassStringText, "Batch 4711 done");
    frame->PostDdeAdvise(kDdeItemPassString);
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_DdeServer.PassStringText), "");
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_DdeServer.FileClosedText), "/data/unasked.txt");
    ASSERT_TRUE(testing_support::ServeUntil([&] { return !linked->Running(); }, std::chrono::seconds(120)));
    Lines advises = ClientLines("linked.txt");
    advises.erase(advises.begin());  // "ready"
    // Each client's advises come in the order of the posts.
    Lines first, second;
    for (const std::string& line : advises) (line.rfind("advise 0", 0) == 0 ? first : second).push_back(line);
    EXPECT_EQ(first, (Lines{"advise 0 Pass String\t", "advise 0 Pass String\tBatch 4711 done"}));
    EXPECT_EQ(second, (Lines{"advise 1 Pass String\t", "advise 1 Pass String\tBatch 4711 done"}));
}

// A sanitizer's allocator keeps freed memory (AddressSanitizer's quarantine) and does not give
// it back when asked: there resident memory is not the program's own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryIsTheProgramsOwn = false;
#else
constexpr bool kResidentMemoryIsTheProgramsOwn = true;
#endif

// The process's resident memory, in kB.
long ResidentKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Many clients linked to a large item, and posts faster than the bus passes them on: what the
// server queues for them stays bounded, and once they have gone the process is as large as
// before they came.
TEST_F(DdeServerTest, ClientsLinkedToALargeItemLeaveTheMemoryAsItWas) {
    RecordsOf(*frame).m_FftSettings.FFTsize = 8192;
    frame->SetupProcessingChain();
    frame->StartDdeServer();
    constexpr int kConnections = 20;
    auto linked = StartClient({"--connections", std::to_string(kConnections), "--link", "Spectrum", "--no-text",
                               "--events", "100000000"},
                              "large.txt");
    ASSERT_TRUE(testing_support::ServeUntil([&] { return ClientSaid("large.txt", "ready"); }, std::chrono::seconds(120)))
        << ReadText(dir.File("large.txt.err"));
    const int spectrum = FindDdeItemNumber("Spectrum");
    // A first round, so that what one round takes (the text, the messages) is in the count.
    frame->PostDdeAdvise(spectrum);
    QCoreApplication::processEvents();
    const long before = ResidentKb();
    long peak = before;
    // 200 rounds of 20 copies of some 90 kB: 360 MB, far more than the bus takes meanwhile.
    for (int round = 0; round < 200; ++round) {
        frame->PostDdeAdvise(spectrum);
        QCoreApplication::processEvents();
        peak = std::max(peak, ResidentKb());
    }
    if (!kResidentMemoryIsTheProgramsOwn) {
        linked->Stop();
        GTEST_SKIP() << "the sanitizer's allocator holds what was freed: resident memory says nothing of ours";
    }
    EXPECT_LT(peak - before, 64 * 1024) << "kB queued for the clients";
    linked->Stop();
    linked.reset();
    // The clients' leaving is told on the bus; the memory goes back once their queue has gone,
    // to within what the allocator keeps of its grown heap (seen up to 5 MB here, against the
    // hundreds of MB that a queue left behind would hold).
    long after = ResidentKb();
    EXPECT_TRUE(testing_support::ServeUntil(
        [&] {
            after = ResidentKb();
            return after - before < 8 * 1024;
        },
        std::chrono::seconds(120)))
        << "before " << before << " kB, peak " << peak << " kB, after " << after << " kB";
}

TEST_F(DdeServerTest, ClosingTheWaveAdvisesTheFileClosedItem) {
    frame->StartDdeServer();
    auto linked = StartClient({"--link", "File Closed", "--events", "1"}, "closed.txt");
    ASSERT_TRUE(
        testing_support::ServeUntil([&] { return ClientSaid("closed.txt", "ready"); }, std::chrono::seconds(120)));
    SetFixedText(RecordsOf(*frame).m_DdeServer.FileClosedText, "/data/macro-output.txt");
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    RecordsOf(*frame).m_pWaveFile = new TWaveFile(4800, RecordsOf(*frame).m_FftSettings.Format, "");
    frame->CloseWaveFile(true);
    EXPECT_EQ(FixedText(RecordsOf(*frame).m_DdeServer.FileClosedText), "") << "read by the post";
    ASSERT_TRUE(testing_support::ServeUntil([&] { return !linked->Running(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(ClientSaid("closed.txt", "advise 0 File Closed\t/data/macro-output.txt"));
}

TEST_F(DdeServerTest, CallsOfAnotherUserAreRefused) {
    OpenBus(true);
    frame->StartDdeServer();
    std::atomic<bool> done{false};
    int status = 0;
    const std::string out = dir.File("other-user.txt");
    std::ofstream(out).close();
    fs::permissions(out, fs::perms::all);
    const std::string address = bus->Address();
    std::thread other([&] {
        status = testing_support::RunUnprivileged([&] {
            return testing_support::RunProgramWithEnvironment(
                Gdbus(kTopic, "org.quorvia_kv.Quorvex.Dde.Request", {"Version Number"}),
                {{"DBUS_SESSION_BUS_ADDRESS", address}}, out, out);
        });
        done = true;
    });
    EXPECT_TRUE(testing_support::ServeUntil([&] { return done.load(); }, std::chrono::seconds(120)));
    other.join();
    if (::geteuid() != 0) GTEST_SKIP() << "the tests run as an ordinary user: no other user to call";
    EXPECT_NE(status, 0);
    EXPECT_NE(ReadText(out).find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << ReadText(out);
    EXPECT_EQ(RecordedConversations(), 0);
}

TEST_F(DdeServerTest, ACommandArrivingDuringALongJobIsCarriedOutAfterIt) {
    DdeCommandBindings commands;
    bool ranInJob = false;
    int runs = 0;
    bool inJob = false;
    commands.Bind("[File Close]", [&](AnalyzerCommands&, const DdeArgument&) {
        ranInJob = inJob;
        ++runs;
        return DdeAnswer::Ack;
    });
    RecordsOf(*frame).m_DdeServer.pCommands = &commands;
    frame->StartDdeServer();
    testing_support::ChildProcess client(Gdbus(kTopic, "org.quorvia_kv.Quorvex.Dde.Execute", {"'[File Close]'"}),
                                         {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, dir.File("job.txt"),
                                         dir.File("job.txt"));
    // The job polls for its cancel key until the call has arrived, and a while longer.
    inJob = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (RecordsOf(*frame).m_DdeServer.pServer->WaitingCalls() == 0 && std::chrono::steady_clock::now() < deadline)
        platform::PollForCancel(platform::CancelKind::EscapeOnly);
    ASSERT_EQ(RecordsOf(*frame).m_DdeServer.pServer->WaitingCalls(), 1u);
    for (int i = 0; i < 20; ++i) platform::PollForCancel(platform::CancelKind::EscapeOnly);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(client.Running());
    inJob = false;
    ASSERT_TRUE(testing_support::ServeUntil([&] { return !client.Running(); }, std::chrono::seconds(120)));
    EXPECT_EQ(client.Wait(), 0) << ReadText(dir.File("job.txt"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ranInJob);
    RecordsOf(*frame).m_DdeServer.pCommands = nullptr;
}

TEST_F(DdeServerTest, ABusThatGoesAwayIsToldOnceAtTheNextPostAndTheServerStops) {
    frame->StartDdeServer();
    ASSERT_NE(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    bus->Stop();
    // The loss reaches the connection in its own time; each post looks.
    EXPECT_TRUE(testing_support::ServeUntil(
        [&] {
            frame->PostAllDdeAdvise();
            return boxes.Count() > 0;
        },
        std::chrono::seconds(120)));
    EXPECT_EQ(RecordsOf(*frame).m_DdeServer.pServer, nullptr);
    frame->PostAllDdeAdvise();
    frame->PostDdeAdvise(kDdeItemPassString);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "A critical DDE error has occured.");
    EXPECT_EQ(boxes.Boxes()[0].caption, platform::kProductTitle);
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);
}

}  // namespace

namespace {

// A client linked to the block count and the peak frequencies hears every block of a Post
// Process run, each number with a decimal point even in a locale that writes a comma.
class DdeAdviseRunTest : public DdeServerTest {};

TEST_F(DdeAdviseRunTest, EveryBlockOfAPostProcessRunIsAdvisedToALinkedClient) {
    const std::string temp = dir.File("temp");
    fs::create_directories(temp);
    SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kTempFolder], temp);
    const TWaveFormat format = wavetest::Format(48000, 2, 2);
    std::vector<uint8_t> bytes(480000 * 4);
    for (uint32_t i = 0; i < 480000; ++i) {
        const int16_t l = int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * 750.0 * i / 48000.0)));
        const int16_t r = int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 3000.0 * i / 48000.0)));
        std::memcpy(&bytes[size_t(i) * 4], &l, 2);
        std::memcpy(&bytes[size_t(i) * 4 + 2], &r, 2);
    }
    const std::string path = dir.File("tones.wav");
    ASSERT_TRUE(wavetest::MemoryWave(format, bytes, temp, path)->Save());

    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.FFTsize = 8192;
    fft.OverlapPercent = 50;
    fft.DecimationRatio = 1;
    fft.AverageBlocks = 1;
    fft.DelayTimeMsec = 0.0f;
    RecordsOf(*frame).m_RunControl.Mode = 0;
    RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    SetFixedText(RecordsOf(*frame).m_OpenFileName, path);
    ASSERT_TRUE(frame->OpenWaveFileForPostProcessing());
    fft.ChannelProcessing = 2;
    frame->SetupProcessingChain();

    constexpr int kBlocks = 116;  // (480000 − 8192) ÷ 4096 + 1
    frame->StartDdeServer();
    auto linked = StartClient(
        {"--link", "FFT Count", "--link", "Peak Frequency", "--events", std::to_string(2 * kBlocks)}, "run.txt");
    ASSERT_TRUE(testing_support::ServeUntil([&] { return ClientSaid("run.txt", "ready"); }, std::chrono::seconds(120)))
        << ReadText(dir.File("run.txt.err"));

    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    frame->OnRun();
    for (int ticks = 0; frame->IsTimerSet(kAcquisitionTimer) && ticks < 10000; ++ticks) {
        frame->OnTimer(kAcquisitionTimer);
        QCoreApplication::processEvents();
    }
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_TRUE(comma) << "no de_DE.UTF-8 locale: the decimal point was not tried against a comma";
    ASSERT_TRUE(testing_support::ServeUntil([&] { return !linked->Running(); }, std::chrono::seconds(120)))
        << ReadText(dir.File("run.txt.err"));

    Lines counts, peaks;
    for (const std::string& line : ClientLines("run.txt")) {
        if (line.rfind("advise 0 FFT Count\t", 0) == 0) counts.push_back(line.substr(19));
        if (line.rfind("advise 0 Peak Frequency\t", 0) == 0) peaks.push_back(line.substr(24));
    }
    ASSERT_EQ(counts.size(), size_t(kBlocks));
    for (int k = 0; k < kBlocks; ++k) EXPECT_EQ(counts[size_t(k)], std::to_string(k + 1));
    ASSERT_EQ(peaks.size(), size_t(kBlocks));
    for (const std::string& peak : peaks) EXPECT_EQ(peak, "750.000000\t3000.000000");
}

}  // namespace
