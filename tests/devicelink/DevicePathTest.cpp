// Paths that name anything but a hidraw node, given to the shared library's path exports on the
// system's own HID backend: each fails with "not found", and the process lives on.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"
#include "platform/hid/HidRawBackend.h"
#include "support/TestTempDir.h"

namespace {

namespace fs = std::filesystem;

struct PathResult {
    int opened = -1;  // OpenUSBHIDDevicePath gave a handle
    uint32_t openError = 0;
    int initialized = -1;  // InitializeHIDUSBPacketPath's result
    uint32_t initError = 0;
};

// Calls both path exports of the shared library on each path in a child process and returns
// what they gave; a child that does not exit normally fails the test with its signal.
std::vector<PathResult> RunInChild(const std::vector<std::string>& paths) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        void* library = dlopen(TREVLINK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library) _exit(3);
        auto openPath = reinterpret_cast<TrevlinkHandle (*)(const char16_t*)>(dlsym(library, "OpenUSBHIDDevicePath"));
        auto initPath = reinterpret_cast<int (*)(const char16_t*)>(dlsym(library, "InitializeHIDUSBPacketPath"));
        auto lastError = reinterpret_cast<uint32_t (*)()>(dlsym(library, "TrevlinkGetLastError"));
        if (!openPath || !initPath || !lastError) _exit(4);
        for (const std::string& path : paths) {
            const std::u16string wide = devicelink::Utf8ToUtf16(path);
            PathResult r;
            r.opened = openPath(wide.c_str()) != nullptr;
            r.openError = lastError();
            r.initialized = initPath(wide.c_str());
            r.initError = lastError();
            if (write(pipeFds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(5);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::vector<PathResult> results;
    PathResult r;
    while (read(pipeFds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) results.push_back(r);
    close(pipeFds[0]);
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return results;
}

// Each with the reason a user can act on: missing, a name too long, a folder, or something that
// exists but is no HID device.
TEST(DevicePath, PathsThatAreNoHidRawNodeFailWithTheirReasonWithoutEndingTheProcess) {
    testing_support::TestTempDir dir;
    const std::string file = dir.File("file.bin");
    std::ofstream(file) << "not a device";
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string link = dir.File("null-link");
    fs::create_symlink("/dev/null", link);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {"/dev/null", ENODEV},
        {"/dev/zero", ENODEV},
        {file, ENODEV},
        {fifo, ENODEV},
        {"/proc/self/status", ENODEV},
        {link, ENODEV},
        {dir.Path().string(), EISDIR},
        {"/dev/null#vid_20b1&pid_0101&mi_03#1-1", ENODEV},
        {"", ENOENT},
        {"/no/such/node", ENOENT},
        {"/tmp/" + std::string(4000, 'n'), ENAMETOOLONG},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(c.path);
    const std::vector<PathResult> results = RunInChild(paths);
    ASSERT_EQ(paths.size(), results.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].substr(0, 60));
        EXPECT_EQ(0, results[i].opened);
        EXPECT_EQ(uint32_t(cases[i].error), results[i].openError);
        EXPECT_EQ(0, results[i].initialized);
        EXPECT_EQ(uint32_t(cases[i].error), results[i].initError);
    }
}

// The check itself, on a sysfs tree of the test's own: a character device counts as hidraw
// only when its dev/char entry's subsystem is the hidraw class.
TEST(DevicePath, HidRawNodeIsACharacterDeviceOfTheHidRawClass) {
    testing_support::TestTempDir dir;
    const fs::path sysfs = dir.Path() / "sys";
    struct stat null {};
    ASSERT_EQ(0, stat("/dev/null", &null));
    const std::string entry = std::to_string(major(null.st_rdev)) + ":" + std::to_string(minor(null.st_rdev));
    fs::create_directories(sysfs / "class/hidraw");
    fs::create_directories(sysfs / "class/mem");
    fs::create_directories(sysfs / "devices/virtual/hidraw/hidraw0");
    fs::create_directories(sysfs / "dev/char");
    fs::create_directory_symlink("../../devices/virtual/hidraw/hidraw0", sysfs / "dev/char" / entry);
    fs::create_directory_symlink("../../../../class/hidraw", sysfs / "devices/virtual/hidraw/hidraw0/subsystem");
    const std::string file = dir.File("file.bin");
    std::ofstream(file) << "x";

    EXPECT_TRUE(platform::HidRawBackend::IsHidRawNode("/dev/null", sysfs.string()));
    EXPECT_FALSE(platform::HidRawBackend::IsHidRawNode("/dev/zero", sysfs.string()));
    EXPECT_FALSE(platform::HidRawBackend::IsHidRawNode(file, sysfs.string()));
    EXPECT_FALSE(platform::HidRawBackend::IsHidRawNode("/dev/null", "/sys"));  // the memory class
    fs::remove(sysfs / "devices/virtual/hidraw/hidraw0/subsystem");
    fs::create_directory_symlink("../../../../class/mem", sysfs / "devices/virtual/hidraw/hidraw0/subsystem");
    EXPECT_FALSE(platform::HidRawBackend::IsHidRawNode("/dev/null", sysfs.string()));
}

}  // namespace
