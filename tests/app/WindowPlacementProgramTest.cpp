// The analyzer on an X server with a window manager, started and closed ten times: the window
// rectangles it stores at each exit are those it restored at the start, for the main window
// and for the utility windows alike, so nothing grows or wanders from one start to the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/IniFile.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kOpenbox = "/usr/bin/openbox";
constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr const char* kXprop = "/usr/bin/xprop";
constexpr const char* kXwininfo = "/usr/bin/xwininfo";

// The [Placement] keys of the windows the test opens.
const char* const kPlacementKeys[] = {"Main", "Spectrum", "Peak Freq", "Leq Analysis", "CSEL View", "Alerts View"};

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

template <class F>
bool WaitFor(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class WindowPlacementProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kOpenbox) || !fs::exists(kXvfb) || !fs::exists(kXdotool) || !fs::exists(kXprop) ||
            !fs::exists(kXwininfo))
            GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop and xwininfo (scripts/setup.sh installs them)";
        fs::create_directories(dir.File("home/Documents"));
        fs::create_directories(dir.File("runtime"));
        fs::permissions(dir.File("runtime"), fs::perms::owner_all);
        // The first free display from one of this process's own on.
        for (int n = 700 + getpid() % 500; n < 1400 && display.empty(); ++n)
            if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) display = ":" + std::to_string(n);
        ASSERT_FALSE(display.empty());
        // -noreset: the server would otherwise reset when the probe below, its only client,
        // disconnects, and drop the window manager's connection if it came during the reset.
        xvfb = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{kXvfb, display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
            std::map<std::string, std::string>{}, dir.File("xvfb.txt"), dir.File("xvfb.txt"));
        // The server takes clients: a window manager started before would find no display and
        // exit, its socket existing or not.
        ASSERT_TRUE(WaitFor([&] { return Xdotool({"getdisplaygeometry"}) == 0; })) << ReadText(dir.File("xvfb.txt"));
        windowManager = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{kOpenbox, "--sm-disable"},
            std::map<std::string, std::string>{{"DISPLAY", display}}, dir.File("openbox.txt"), dir.File("openbox.txt"));
        ASSERT_NE(windowManager->Pid(), 0);
        // The window manager has taken the screen when it names the current desktop.
        ASSERT_TRUE(WaitFor([&] { return Xdotool({"get_desktop"}) == 0; })) << ReadText(dir.File("openbox.txt"));
    }
    void TearDown() override {
        windowManager.reset();
        xvfb.reset();
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", display},
                {"WAYLAND_DISPLAY", ""},
                {"QT_QPA_PLATFORM", "xcb"},
                {"HOME", dir.File("home")},
                {"XDG_DATA_HOME", dir.File("data")},
                {"XDG_CONFIG_HOME", dir.File("home/.config")},
                {"XDG_DOCUMENTS_DIR", dir.File("home/Documents")},
                {"XDG_RUNTIME_DIR", dir.File("runtime")},
                {"DBUS_SESSION_BUS_ADDRESS", ""},
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }
    int Xdotool(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
        std::vector<std::string> argv = {kXdotool};
        argv.insert(argv.end(), args.begin(), args.end());
        setenv("DISPLAY", display.c_str(), 1);
        const int status = testing_support::RunProgram(argv, out);
        unsetenv("DISPLAY");
        return status;
    }
    // The configuration the analyzer writes at its exit.
    std::string ConfigFile() const { return dir.File("home/Documents/Quorvia_KV/quorvex.cfg"); }
    std::map<std::string, std::string> Placements() const {
        const platform::IniFile ini(ConfigFile());
        std::map<std::string, std::string> placements;
        for (const char* key : kPlacementKeys) placements[key] = ini.ReadString("Placement", key, "");
        return placements;
    }
    // The first visible window of the analyzer whose name matches `name`, or "".
    std::string FindWindow(pid_t pid, const std::string& name) {
        if (Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", name},
                    dir.File("window.txt")) != 0)
            return "";
        std::string window = ReadText(dir.File("window.txt"));
        return window.substr(0, window.find('\n'));
    }
    // Waits until the main window of `program` is shown, the window manager has framed it and its
    // moves have settled; its window id.
    std::string WaitForMainWindow(testing_support::ChildProcess& program) {
        std::string window;
        EXPECT_TRUE(WaitFor([&] {
            window = FindWindow(program.Pid(), "^Quorvia-KV Tesmara");
            return !window.empty();
        })) << ReadText(dir.File("err.txt"));
        if (window.empty()) return window;
        // The window manager framed it: its frame window is the main window's parent now.
        EXPECT_TRUE(WaitFor([&] { return Xdotool({"windowactivate", "--sync", window}) == 0; }));
        // The frame's own moves settle: the same geometry read five times in a row, 50 ms apart.
        std::string last;
        int same = 0;
        EXPECT_TRUE(WaitFor([&] {
            Xdotool({"getwindowgeometry", window}, dir.File("geometry.txt"));
            const std::string now = ReadText(dir.File("geometry.txt"));
            same = !now.empty() && now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        }));
        return window;
    }
    // The exit by the window manager's close (Alt+F4) of the main window `window`, made the
    // active one first as a user's click would.
    // A key sent while a loaded machine's window manager is still busy can be lost, so it is
    // pressed again, as a user would, while the analyzer runs on.
    void Close(testing_support::ChildProcess& program, const std::string& window) {
        EXPECT_EQ(Xdotool({"windowactivate", "--sync", window}), 0);
        bool exited = false;
        for (int press = 0; press < 4 && !exited; ++press) {
            if (press > 0) Xdotool({"windowactivate", "--sync", window});
            Xdotool({"key", "--clearmodifiers", "alt+F4"});
            exited = WaitFor([&] { return !program.Running(); }, std::chrono::seconds(20));
        }
        ASSERT_TRUE(exited) << "the analyzer did not exit";
        EXPECT_EQ(program.Wait(), 0) << ReadText(dir.File("err.txt"));
    }
    testing_support::ChildProcess StartProgram() {
        return testing_support::ChildProcess({QUORVEX_PROGRAM}, Environment(), dir.File("out.txt"),
                                             dir.File("err.txt"));
    }
    // One start of the analyzer, until its main window is shown and settled, and its exit.
    void StartAndClose() {
        testing_support::ChildProcess program = StartProgram();
        ASSERT_NE(program.Pid(), 0);
        const std::string window = WaitForMainWindow(program);
        ASSERT_FALSE(window.empty());
        Close(program, window);
    }
    void MarkOpenAtNextStart(std::initializer_list<const char*> statusKeys) {
        platform::IniFile ini(ConfigFile());
        for (const char* key : statusKeys) ASSERT_TRUE(ini.WriteString("ViewStatus", key, "1"));
    }
    // The window manager's stacking of its managed windows, bottom first, as decimal ids.
    std::vector<std::string> StackingOrder() {
        std::vector<std::string> order;
        setenv("DISPLAY", display.c_str(), 1);
        const int status =
            testing_support::RunProgram({kXprop, "-root", "_NET_CLIENT_LIST_STACKING"}, dir.File("stacking.txt"));
        unsetenv("DISPLAY");
        if (status != 0) return order;
        // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400103, 0x400105, ..."
        const std::string text = ReadText(dir.File("stacking.txt"));
        for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
            order.push_back(std::to_string(std::stoul(text.substr(at), nullptr, 16)));
        return order;
    }

    // The window's rectangle on the screen with the window manager's frame, left, top, right and
    // bottom; all 0 when it is not known.
    std::array<int, 4> FramedRect(const std::string& window) {
        setenv("DISPLAY", display.c_str(), 1);
        const int info = testing_support::RunProgram({kXwininfo, "-id", window}, dir.File("info.txt"));
        const int extents =
            testing_support::RunProgram({kXprop, "-id", window, "_NET_FRAME_EXTENTS"}, dir.File("extents.txt"));
        unsetenv("DISPLAY");
        if (info != 0 || extents != 0) return {};
        const std::string text = ReadText(dir.File("info.txt"));
        const auto field = [&](const std::string& name) {
            const size_t at = text.find(name);
            return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size());
        };
        // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5": left, right, top, bottom
        int frame[4] = {};
        const std::string extentText = ReadText(dir.File("extents.txt"));
        if (std::sscanf(extentText.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &frame[0], &frame[1],
                        &frame[2], &frame[3]) != 4)
            return {};
        const int left = field("Absolute upper-left X:"), top = field("Absolute upper-left Y:");
        return {left - frame[0], top - frame[2], left + field("Width:") + frame[1], top + field("Height:") + frame[3]};
    }

    testing_support::TestTempDir dir;
    std::string display;
    std::unique_ptr<testing_support::ChildProcess> xvfb;
    std::unique_ptr<testing_support::ChildProcess> windowManager;
};

TEST_F(WindowPlacementProgramTest, TenStartsAndExitsLeaveEveryRectangleAsItWas) {
    StartAndClose();
    ASSERT_TRUE(fs::exists(ConfigFile()));
    // Utility windows open at the next start, at their first-start rectangles.
    MarkOpenAtNextStart({"Peak Freq", "leq Analysis", "CSEL View", "Alerts View"});
    StartAndClose();
    const std::map<std::string, std::string> first = Placements();
    for (const auto& [key, text] : first) EXPECT_FALSE(text.empty()) << key;
    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE("start " + std::to_string(cycle));
        StartAndClose();
        EXPECT_EQ(Placements(), first);
    }
}

// Utility windows open at exit come back at the next start above the main window, and stay
// above it when the user clicks into it.
TEST_F(WindowPlacementProgramTest, ReopenedUtilityWindowsStandAboveTheMainWindow) {
    StartAndClose();
    ASSERT_TRUE(fs::exists(ConfigFile()));
    MarkOpenAtNextStart({"Peak Freq", "leq Analysis"});
    testing_support::ChildProcess program = StartProgram();
    ASSERT_NE(program.Pid(), 0);
    const std::string main = WaitForMainWindow(program);
    ASSERT_FALSE(main.empty());
    std::vector<std::string> utilities;
    for (const char* name : {"^Frequency$", "^Leq Analysis$"}) {
        std::string window;
        ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow(program.Pid(), name)).empty(); })) << name;
        utilities.push_back(window);
    }
    const auto expectAboveMain = [&](const char* when) {
        SCOPED_TRACE(when);
        // The window manager restacks as it gets to our requests: the order settles.
        std::vector<std::string> order;
        const auto position = [&](const std::string& window) {
            return std::find(order.begin(), order.end(), window) - order.begin();
        };
        const bool above = WaitFor(
            [&] {
                order = StackingOrder();
                if (position(main) == std::ptrdiff_t(order.size())) return false;
                for (const std::string& window : utilities)
                    if (position(window) <= position(main)) return false;
                return true;
            },
            std::chrono::seconds(20));
        std::string stacking;
        for (const std::string& window : order) stacking += window + " ";
        EXPECT_TRUE(above) << "bottom to top: " << stacking << "; main " << main << ", utilities "
                           << utilities[0] << " " << utilities[1];
    };
    expectAboveMain("after the start");
    // Brought above the main window, they leave it the focus: the keys typed next go to it.
    EXPECT_EQ(Xdotool({"getactivewindow"}, dir.File("active.txt")), 0);
    const std::string active = ReadText(dir.File("active.txt"));
    EXPECT_EQ(active.substr(0, active.find('\n')), main) << "the active window after the start";
    ASSERT_EQ(Xdotool({"windowactivate", "--sync", main}), 0);
    ASSERT_EQ(Xdotool({"mousemove", "--window", main, "400", "600", "click", "1"}), 0);
    expectAboveMain("after a click into the main window");
    Close(program, main);
}

// The frequency, amplitude and total power viewers opened at their first rectangles lie one
// under another, each framed window within its rectangle's rows: none covers the next's rows.
TEST_F(WindowPlacementProgramTest, ReadoutViewersAtTheirFirstRectanglesDoNotCoverEachOther) {
    StartAndClose();
    ASSERT_TRUE(fs::exists(ConfigFile()));
    MarkOpenAtNextStart({"Peak Freq", "Peak Amp", "Total Pwr"});
    testing_support::ChildProcess program = StartProgram();
    ASSERT_NE(program.Pid(), 0);
    const std::string main = WaitForMainWindow(program);
    ASSERT_FALSE(main.empty());
    struct Viewer {
        const char* name;
        int top, bottom;  // the rows of its first rectangle
    };
    const Viewer viewers[] = {{"^Frequency$", 200, 272}, {"^Amplitude$", 280, 352}, {"^Total Power$", 360, 432}};
    for (const Viewer& viewer : viewers) {
        SCOPED_TRACE(viewer.name);
        std::string window;
        ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow(program.Pid(), viewer.name)).empty(); }));
        // Framed and settled: the same rectangle twice, 200 ms apart.
        std::array<int, 4> rect{}, last{};
        ASSERT_TRUE(WaitFor([&] {
            last = rect;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            rect = FramedRect(window);
            return rect != std::array<int, 4>{} && rect == last;
        }));
        EXPECT_GE(rect[1], viewer.top);
        EXPECT_LE(rect[3], viewer.bottom) << "the framed window reaches " << rect[3] - viewer.bottom
                                          << " pixels below its rectangle";
    }
    Close(program, main);
}

}  // namespace
