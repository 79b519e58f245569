// The analyzer program itself: its registration switches, run without a display, and its start
// by the session bus (in the user's home folder), on a bus daemon of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DataPaths.h"
#include "app/TestFiles.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/PrivateSessionBus.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBusName = "org.quorvia_kv.Quorvex";

class ProgramTest : public ::testing::Test {
protected:
    // No display of any kind, and every folder the program may touch inside the test's own.
    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},
                {"QT_QPA_PLATFORM", ""},
                {"HOME", dir.File("home")},
                {"XDG_DATA_HOME", dir.File("data")},
                {"XDG_CONFIG_HOME", dir.File("home/.config")},
                {"XDG_DOCUMENTS_DIR", dir.File("home")},
                {"DBUS_SESSION_BUS_ADDRESS", ""}};
    }
    std::string ServiceFile() const { return dir.File("data/dbus-1/services/org.quorvia_kv.Quorvex.service"); }
    int Run(const std::vector<std::string>& args, const std::string& program = QUORVEX_PROGRAM) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        return testing_support::RunProgramWithEnvironment(argv, Environment());
    }
    void SetUp() override { fs::create_directories(dir.File("home")); }

    testing_support::TestTempDir dir;
};

TEST_F(ProgramTest, RegistrationSwitchesWriteTheServiceFileAndEndWithoutAWindow) {
    const std::string expected = std::string("# Quorvia-KV Automation Controller\n[D-BUS Service]\nName=") + kBusName +
                                 "\nExec=\"" + QUORVEX_PROGRAM + "\" -Embedding\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-RegServer"}, {"/regserver"}, {"RegServer"}, {"--REGSERVER"}}) {
        fs::remove(ServiceFile());
        EXPECT_EQ(Run(args), 0) << args[0];
        EXPECT_EQ(ReadAll(ServiceFile()), expected) << args[0];
    }
    // Registering twice gives the same file; removing it ends the registration.
    EXPECT_EQ(Run({"-RegServer"}), 0);
    EXPECT_EQ(ReadAll(ServiceFile()), expected);
    EXPECT_EQ(Run({"/UnregServer"}), 0);
    EXPECT_FALSE(fs::exists(ServiceFile()));
    EXPECT_EQ(Run({"-UnregServer"}), 0);          // nothing registered: nothing to do
    EXPECT_TRUE(fs::is_empty(dir.File("home")));  // no frame ran: no data folder was made
}

TEST_F(ProgramTest, BesideTheProgramLieItsInstallIniAndEveryShippedDataFolder) {
    const fs::path folder = fs::path(QUORVEX_PROGRAM).parent_path();
    EXPECT_EQ(ReadAll((folder / "quorvexInstall.ini").string()), "[Install]\r\nWindowsInstall=1\r\n");
    for (const DataFolderInfo& info : kDataFolders)
        EXPECT_TRUE(fs::is_directory(folder / "share/Quorvia_KV" / info.defaultName)) << info.defaultName;
}

// The analyzer links the device link library and takes from it only the table by ordinal, the
// last-error function and the installer of the handler that brings the library's boxes to the
// analyzer's own presenter.
TEST_F(ProgramTest, LinksTheDeviceLinkLibraryAndTakesItsBoxes) {
    ASSERT_EQ(0, testing_support::RunProgram({"/usr/bin/nm", "-D", QUORVEX_PROGRAM}, dir.File("symbols.txt")));
    const std::string symbols = ReadAll(dir.File("symbols.txt"));
    for (const char* name : {"TrevlinkGetProcByOrdinal", "TrevlinkGetLastError", "TrevlinkSetMessageBoxHandler"})
        EXPECT_NE(std::string::npos, symbols.find(std::string("U ") + name)) << name;
    EXPECT_EQ(std::string::npos, symbols.find(" GetPIN"));
}

TEST_F(ProgramTest, FailedRegistrationIsReportedWithStatusOne) {
    // The data folder is a file, so the services folder cannot be made.
    WriteAll(dir.File("data"), "not a folder");
    const std::string err = dir.File("stderr.txt");
    EXPECT_EQ(testing_support::RunProgramWithEnvironment({QUORVEX_PROGRAM, "-RegServer"}, Environment(), "", err), 1);
    EXPECT_EQ(ReadAll(err), "quorvex: registration failed: cannot create " + dir.File("data") +
                                "/dbus-1/services: Not a directory\n");
    EXPECT_EQ(testing_support::RunProgramWithEnvironment({QUORVEX_PROGRAM, "-UnregServer"}, Environment(), "", err), 1);
    EXPECT_NE(ReadAll(err).find("quorvex: removing the registration failed: "), std::string::npos);

    // No data folder at all.
    auto env = Environment();
    env["HOME"] = "";
    env["XDG_DATA_HOME"] = "relative/data";
    EXPECT_EQ(testing_support::RunProgramWithEnvironment({QUORVEX_PROGRAM, "-RegServer"}, env, "", err), 1);
    EXPECT_EQ(
        ReadAll(err),
        "quorvex: registration failed: no data folder: neither XDG_DATA_HOME nor HOME names an absolute folder\n");
}

using testing_support::Eventually;

unsigned ReplyNumber(const std::string& reply) {
    const std::size_t at = reply.find("uint32 ");
    return at == std::string::npos ? 0 : unsigned(std::stoul(reply.substr(at + 7)));
}

std::vector<std::string> CommandLineOf(unsigned pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

TEST_F(ProgramTest, BusStartsTheRegisteredProgramWhichOwnsTheName) {
    // The second copy lies in a folder whose name has a space.
    const std::string spaced = dir.File("my programs/quorvex");
    fs::create_directories(fs::path(spaced).parent_path());
    fs::copy_file(QUORVEX_PROGRAM, spaced);
    fs::permissions(spaced, fs::perms::owner_all);

    for (const std::string& program : {std::string(QUORVEX_PROGRAM), spaced}) {
        ASSERT_EQ(Run({"-RegServer"}, program), 0);
        // The bus's services (the analyzer it starts) run offscreen in the test's folders.
        std::map<std::string, std::string> env = Environment();
        env["QT_QPA_PLATFORM"] = "offscreen";
        env["XDG_RUNTIME_DIR"] = dir.File("runtime");
        fs::create_directories(dir.File("runtime"));
        fs::permissions(dir.File("runtime"), fs::perms::owner_all);
        testing_support::PrivateSessionBus bus(dir.File("bus"), env);
        ASSERT_TRUE(bus.Running());

        const std::string started = bus.Call("StartServiceByName", {std::string("string:") + kBusName, "uint32:0"});
        EXPECT_EQ(ReplyNumber(started), 1u) << started;  // started now, not already running
        const unsigned pid = ReplyNumber(bus.Call("GetConnectionUnixProcessID", {std::string("string:") + kBusName}));
        ASSERT_NE(pid, 0u);
        EXPECT_EQ(CommandLineOf(pid), (std::vector<std::string>{program, "-Embedding"}));
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string(), program);
        // The bus runs it in a folder of the bus's; relative names a client gives go into the
        // user's home.
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd").string(), dir.File("home"));

        if (program == QUORVEX_PROGRAM) {
            // A second instance finds the name taken and runs on without it.
            auto env2 = env;
            env2["DBUS_SESSION_BUS_ADDRESS"] = bus.Address();
            testing_support::ChildProcess second({program}, env2);
            const std::string secondPid = "uint32 " + std::to_string(second.Pid());
            auto connected = [&] {
                const std::string names = bus.Call("ListNames", {});
                for (std::size_t at = names.find("\":"); at != std::string::npos; at = names.find("\":", at + 1)) {
                    const std::string unique = names.substr(at + 1, names.find('"', at + 1) - at - 1);
                    if (bus.Call("GetConnectionUnixProcessID", {"string:" + unique}).find(secondPid) !=
                        std::string::npos)
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(Eventually(connected));
            EXPECT_TRUE(second.Running());
            EXPECT_EQ(ReplyNumber(bus.Call("GetConnectionUnixProcessID", {std::string("string:") + kBusName})), pid);
        }

        ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(Eventually([&] {
            return bus.Call("NameHasOwner", {std::string("string:") + kBusName}).find("boolean false") !=
                   std::string::npos;
        }));
        EXPECT_TRUE(Eventually([&] { return !fs::exists("/proc/" + std::to_string(pid) + "/exe"); }));
    }
}

// On a machine whose ALSA configuration defines only the "null" device the analyzer waits idle:
// nothing of it spins. The process's processor time is read over 10 s windows until one of them
// follows its start-up; it must stay under 5 % of a core.
TEST_F(ProgramTest, WithoutACaptureDeviceTheProgramWaitsIdle) {
    std::ofstream(dir.File("home/.asoundrc")) << "pcm.null { type null }\n";
    auto env = Environment();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["XDG_RUNTIME_DIR"] = dir.File("runtime");
    fs::create_directories(dir.File("runtime"));
    fs::permissions(dir.File("runtime"), fs::perms::owner_all);
    testing_support::ChildProcess program({QUORVEX_PROGRAM}, env, dir.File("out.txt"), dir.File("err.txt"));
    ASSERT_NE(program.Pid(), 0);
    const std::string stat = "/proc/" + std::to_string(program.Pid()) + "/stat";
    // User and system time of the process, in seconds.
    const auto cpuSeconds = [&] {
        std::ifstream file(stat);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return -1.0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int n = 3; fields >> field; ++n) {
            if (n == 14 || n == 15) ticks += std::stod(field);
            if (n == 15) break;
        }
        return ticks / double(sysconf(_SC_CLK_TCK));
    };
    double share = 1.0;
    for (int window = 0; window < 4 && share >= 0.05; ++window) {
        const double before = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        ASSERT_TRUE(program.Running()) << ReadAll(dir.File("err.txt"));
        const double used = cpuSeconds() - before;
        share = used / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    EXPECT_LT(share, 0.05);
    program.Stop();
}

}  // namespace
