// The analyzer program's life on a session bus of the test's own, offscreen, with gdbus (which
// no one here wrote) as its client: its start with the splash, which restarts the command server
// on the connection and under the name it has; a run sent during the start, which keeps its
// results; and its end by a termination signal, clean and without a question, keeping only the
// changes nobody saved.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/TestFiles.h"
#include "support/AnalyzerEnvironment.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/PrivateSessionBus.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"
#include "wavedata/TemporaryWaveNames.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kService = "org.quorvia_kv.Quorvex.Dde.quorvex";
constexpr const char* kTopic = "/org/quorvia_kv/Quorvex/Dde/Data";
// Taken once the frame's window has been made: the start-up has ended by then.
constexpr const char* kAnalyzerName = "org.quorvia_kv.Quorvex";

using testing_support::Eventually;

class ProgramLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment = testing_support::AnalyzerEnvironment(dir);
        bus = std::make_unique<testing_support::PrivateSessionBus>(dir.File("bus"), environment);
        ASSERT_TRUE(bus->Running());
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->Address();
    }

    void StartProgram() {
        program = std::make_unique<testing_support::ChildProcess>(std::vector<std::string>{QUORVEX_PROGRAM},
                                                                  environment, dir.File("out.txt"),
                                                                  dir.File("out.txt"));
        ASSERT_NE(program->Pid(), 0);
    }
    // The unique name that owns `name` now; "" when none does.
    std::string Owner(const std::string& name) const {
        const std::string reply = bus->Call("GetNameOwner", {"string:" + name});
        const std::size_t at = reply.find("string \"");
        if (at == std::string::npos) return "";
        return reply.substr(at + 8, reply.find('"', at + 8) - at - 8);
    }
    // gdbus's answer to a topic method at `destination`: its output, or "Error " and the error's
    // name. A call that comes during the start waits for it, which on a loaded machine may take
    // longer than gdbus's own 25 s.
    std::string Topic(const std::string& method, const std::string& argument, const std::string& destination = kService) {
        const std::string out = dir.File("gdbus" + std::to_string(++calls) + ".txt");
        const int status = testing_support::RunProgramWithEnvironment(
            {"/usr/bin/gdbus", "call", "--session", "--timeout", "600", "--dest", destination, "--object-path", kTopic,
             "--method", "org.quorvia_kv.Quorvex.Dde." + method, argument},
            {{"DBUS_SESSION_BUS_ADDRESS", bus->Address()}}, out, out);
        std::string text = ReadAll(out);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (status == 0) return text;
        const std::string marker = "GDBus.Error:";
        const auto at = text.find(marker);
        if (at == std::string::npos) return "Error " + text;
        return "Error " + text.substr(at + marker.size(), text.find(':', at + marker.size()) - at - marker.size());
    }
    std::string Execute(const std::string& command) { return Topic("Execute", "'" + command + "'"); }
    // The item's text without gdbus's ('...',) around it.
    std::string Request(const std::string& item) {
        const std::string reply = Topic("Request", "'" + item + "'");
        if (reply.rfind("('", 0) != 0 || reply.size() < 5) return reply;
        return reply.substr(2, reply.size() - 5);
    }
    // The program's working files of every kind anywhere in its home.
    std::vector<std::string> WorkingFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.File("home"))) {
            const std::string name = entry.path().filename().string();
            for (const WorkingFileKind kind : {WorkingFileKind::Unsaved, WorkingFileKind::Copy, WorkingFileKind::Output})
                if (IsTemporaryWaveName(name, kind)) found.push_back(entry.path().string());
        }
        return found;
    }
    // A second of a 1 kHz sine at half scale, 48 kHz mono, 16-bit, made by sox.
    std::string ToneFile() {
        const std::string path = dir.File("tone.wav");
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_SOX, "-n", "-r", "48000", "-c", "1", "-b", "16", path, "synth",
                                               "1", "sine", "1000", "vol", "0.5"}),
                  0);
        return path;
    }
    // The program started and done with its start, `wave` open in Post Process mode.
    void StartWithWaveOpen(const std::string& wave) {
        StartProgram();
        ASSERT_TRUE(Eventually([&] { return !Owner(kAnalyzerName).empty(); })) << ReadAll(dir.File("out.txt"));
        EXPECT_EQ(Execute("[Mode Post Processing]"), "()");
        EXPECT_EQ(Execute("[File Open " + wave + "]"), "()");
    }
    // Ends the program with `signal`; its exit status, or -1 when a signal ended it.
    int EndWith(int signal) {
        ::kill(program->Pid(), signal);
        return program->Wait();
    }

    testing_support::TestTempDir dir;
    std::map<std::string, std::string> environment;
    std::unique_ptr<testing_support::PrivateSessionBus> bus;
    std::unique_ptr<testing_support::ChildProcess> program;
    int calls = 0;
};

// A client that found the server during the splash (as one whose proxy holds the owner's
// unique name) reaches it after the splash too: the restart kept the connection and the name.
TEST_F(ProgramLifecycleTest, TheSplashRestartsTheCommandServerOnTheConnectionAndUnderTheNameItHas) {
    StartProgram();
    std::string first;
    ASSERT_TRUE(Eventually([&] { return !(first = Owner(kService)).empty(); })) << ReadAll(dir.File("out.txt"));
    ASSERT_TRUE(Eventually([&] { return !Owner(kAnalyzerName).empty(); })) << ReadAll(dir.File("out.txt"));
    EXPECT_EQ(Owner(kService), first);
    EXPECT_EQ(Topic("Request", "'Version Number'", first), "('5.3.0.16',)");
    EXPECT_EQ(EndWith(SIGTERM), 0);
}

// The commands of a Post Process run sent as soon as the server answers, during the splash, run
// once the frame is whole, and what they measured is still there after the start-up.
TEST_F(ProgramLifecycleTest, ARunSentDuringTheStartKeepsItsResults) {
    const std::string tone = ToneFile();
    StartProgram();
    ASSERT_TRUE(Eventually([&] { return !Owner(kService).empty(); })) << ReadAll(dir.File("out.txt"));
    EXPECT_EQ(Execute("[Mode Post Processing]"), "()");
    EXPECT_EQ(Execute("[File Open " + tone + "]"), "()");
    EXPECT_EQ(Execute("[Run]"), "()");
    ASSERT_TRUE(Eventually([&] { return !Owner(kAnalyzerName).empty(); })) << ReadAll(dir.File("out.txt"));
    // The run has read the whole file.
    ASSERT_TRUE(Eventually([&] {
        const std::string total = Request("Total Samples");
        return total == "48000" && Request("Current Sample") == total;
    })) << Request("Current Sample");
    const std::string peak = Request("Peak Frequency");
    // 1 kHz within a bin of the 4096-point default transform (11.7 Hz).
    EXPECT_NEAR(std::atof(peak.c_str()), 1000.0, 48000.0 / 4096) << peak;
    // The tone at half scale, some 6 dB down, not the empty spectrum's -999.
    const std::string level = Request("Peak Amplitude");
    EXPECT_NEAR(std::atof(level.c_str()), -6.0, 1.5) << level;
    EXPECT_EQ(EndWith(SIGTERM), 0);
}

// SIGTERM, SIGINT and SIGHUP end the program as a close does: the configuration is written, and
// the working copy of a file it only read goes.
TEST_F(ProgramLifecycleTest, ATerminationSignalEndsTheProgramCleanlyAndRemovesAWorkingFileHoldingNothingUnsaved) {
    const std::string tone = ToneFile();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(dir.File("home/Quorvia_KV/quorvex.cfg"));
        StartWithWaveOpen(tone);
        ASSERT_EQ(WorkingFiles().size(), 1u) << "the file's working copy";
        EXPECT_EQ(EndWith(signal), 0) << ReadAll(dir.File("out.txt"));
        EXPECT_TRUE(WorkingFiles().empty());
        EXPECT_TRUE(fs::exists(dir.File("home/Quorvia_KV/quorvex.cfg")));
    }
}

// A changed file and the close's question about it up on the screen: SIGTERM ends the program
// without an answer, and the changed frames stay in their working file for the next start.
TEST_F(ProgramLifecycleTest, ATerminationSignalDuringAQuestionEndsTheProgramAndKeepsTheUnsavedChanges) {
    StartWithWaveOpen(ToneFile());
    EXPECT_EQ(Execute("[Mute Time Segment 0.25 0.75]"), "()");
    // The close comes after the command's answer and asks whether to save the change; the
    // request after it is answered from inside that question's loop.
    EXPECT_EQ(Execute("[Exit Application]"), "()");
    EXPECT_EQ(Request("Version Number"), "5.3.0.16");
    ASSERT_TRUE(program->Running());
    EXPECT_EQ(EndWith(SIGTERM), 0) << ReadAll(dir.File("out.txt"));

    const std::vector<std::string> kept = WorkingFiles();
    ASSERT_EQ(kept.size(), 1u);
    // Python's wave module, which no one here wrote, reads the kept file: the whole second, the
    // muted half silent.
    const std::string out = dir.File("kept.txt");
    ASSERT_EQ(testing_support::RunProgram(
                  {QUORVEX_PYTHON3, "-c",
                   "import sys, wave, array\n"
                   "w = wave.open(sys.argv[1])\n"
                   "a = array.array('h', w.readframes(w.getnframes()))\n"
                   "print(w.getnframes(), max(abs(x) for x in a[12000:36000]), max(abs(x) for x in a[:12000]))\n",
                   kept[0]},
                  out),
              0);
    std::istringstream numbers(ReadAll(out));
    long frames = 0, muted = -1, played = 0;
    numbers >> frames >> muted >> played;
    EXPECT_EQ(frames, 48000);
    EXPECT_EQ(muted, 0);
    EXPECT_GT(played, 16000);
}

}  // namespace
