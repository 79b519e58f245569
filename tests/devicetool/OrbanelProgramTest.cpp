// The built Orbanel program: how it is linked, and a start without a module on a real X display.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OrbanelTestApp.h"
#include "devicelink/client/TrevlinkFunctions.h"
#include "devicetool/COrbanelDlg.h"
#include "platform/core/IniFile.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

extern char** environ;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a program with an argument vector and extra environment entries; its output goes to
// `output`. `fd3` (when not -1) becomes the child's descriptor 3. Returns the PID, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
            const std::string& output, int fd3 = -1) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& extra : extraEnvironment)
            replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits up to `seconds` for the child; its exit status, or -1 (killed then).
int WaitFor(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(OrbanelProgram, LinksTheDeviceLinkLibraryAndBindsItByOrdinal) {
    testing_support::TestTempDir dir;
    ASSERT_EQ(0, testing_support::RunProgram({"/usr/bin/readelf", "-d", ORBANEL_PROGRAM}, dir.File("dynamic.txt")));
    const std::string dynamic = ReadFile(dir.File("dynamic.txt"));
    EXPECT_NE(std::string::npos, dynamic.find("(NEEDED)             Shared library: [libTrevlink.so"));
    EXPECT_NE(std::string::npos, dynamic.find("(RUNPATH)            Library runpath: [$ORIGIN:$ORIGIN/../lib]"));

    ASSERT_EQ(0, testing_support::RunProgram({"/usr/bin/nm", "-D", ORBANEL_PROGRAM}, dir.File("symbols.txt")));
    const std::string symbols = ReadFile(dir.File("symbols.txt"));
    EXPECT_NE(std::string::npos, symbols.find("U TrevlinkGetProcByOrdinal"));
    // It hands the library its message-box handler.
    EXPECT_NE(std::string::npos, symbols.find("U TrevlinkSetMessageBoxHandler"));
    // No copy of the link: the program defines none of the library's functions.
    for (const char* name : {"TrevlinkGetProcByOrdinal", "GetPIN", "InitializeHIDUSBPacket"})
        EXPECT_EQ(std::string::npos, symbols.find(std::string("T ") + name)) << name;
    EXPECT_EQ(std::string::npos, symbols.find("HidPacketLink"));
}

// The dialog over the built library, which finds no module through hidapi: not connected,
// the settings disabled, no box at start.
TEST(OrbanelProgram, WithoutAModuleTheDialogShowsConnectAndDisabledSettings) {
    OrbanelTestApp();
    testing_support::TestTempDir config;
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    void* library = dlopen(TREVLINK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    devicelink::TrevlinkFunctions link;
    uint16_t missing = 0;
    ASSERT_TRUE(devicelink::BindTrevlinkFunctions(
        link, devicelink::kUtilityOrdinals,
        reinterpret_cast<devicelink::ProcByOrdinal>(dlsym(library, "TrevlinkGetProcByOrdinal")),
        reinterpret_cast<devicelink::LastErrorFunction>(dlsym(library, "TrevlinkGetLastError")), missing));
    testing_support::ScriptedMessageBoxPresenter boxes;
    {
        COrbanelDlg dlg(link, [](uint32_t) {});
        dlg.OnInitDialog();
        EXPECT_EQ("Connect", dlg.Control(1000)->text().toStdString());
        EXPECT_TRUE(dlg.Control(1000)->isEnabled());
        for (int id = 1021; id <= 1026; ++id) EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
        EXPECT_FALSE(dlg.Connected());
        EXPECT_EQ(0u, boxes.Count());
    }
    dlclose(library);
    ::unsetenv("XDG_CONFIG_HOME");
}

// The program itself on an X server: it starts beside the library without a module, and Esc
// ends it with status 0, the settings saved.
TEST(OrbanelProgram, StartsWithoutAModuleAndEscEndsItAfterSaving) {
    testing_support::TestTempDir dir;
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
                       dir.File("xvfb.txt"), fds[1]);
    close(fds[1]);
    ASSERT_GT(xvfb, 0);
    std::string display;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(fds[0]);
    ASSERT_FALSE(display.empty()) << ReadFile(dir.File("xvfb.txt"));
    // In a sanitizer build the exit-time leak check would judge the window system's libraries
    // too; the exit status must be the program's own.
    const std::vector<std::string> env = {"DISPLAY=:" + display, "QT_QPA_PLATFORM=xcb",
                                          "XDG_CONFIG_HOME=" + dir.File("config"), "ASAN_OPTIONS=detect_leaks=0"};

    pid_t orbanel = Spawn({ORBANEL_PROGRAM}, env, dir.File("orbanel.txt"));
    ASSERT_GT(orbanel, 0);
    const std::string xdotool = "/usr/bin/xdotool";
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    int found = -1;
    std::string window;
    for (int i = 0; i < 100 && found != 0; ++i) {
        found = testing_support::RunProgram(
            {xdotool, "search", "--onlyvisible", "--name", "Tormelin-200 Device Controller"}, dir.File("window.txt"));
        if (found != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    window = ReadFile(dir.File("window.txt"));
    window = window.substr(0, window.find('\n'));
    if (found == 0 && !window.empty()) {
        // Without a window manager the pointer decides where keys go: put it over the dialog.
        testing_support::RunProgram({xdotool, "windowfocus", "--sync", window});
        testing_support::RunProgram({xdotool, "mousemove", "--window", window, "20", "20"});
        testing_support::RunProgram({xdotool, "key", "Escape"});
    }
    ::unsetenv("DISPLAY");
    const int status = WaitFor(orbanel, 20);
    kill(xvfb, SIGTERM);
    WaitFor(xvfb, 10);
    ASSERT_EQ(0, found) << "no dialog window";
    EXPECT_EQ(0, status) << ReadFile(dir.File("orbanel.txt"));
    platform::IniFile ini(dir.File("config/Kestrawyn/TormelinControl.ini"));
    EXPECT_EQ("0", ini.ReadString("TormelinControl", "InputGain"));
    EXPECT_EQ("0", ini.ReadString("TormelinControl", "IEPE_Left"));
    EXPECT_EQ("0", ini.ReadString("TormelinControl", "IEPE_Right"));
}

}  // namespace
