// Fuzz target for the device link library's path-taking exports on the system's own HID
// backend: the input, read as UTF-16, names an entry of a folder of this process (a link to
// /dev/null or /dev/zero, /proc/self/status, a regular file, a FIFO, a folder, a link loop, or
// nothing), with the fields of an interface path after it. None of them is a hidraw node, so
// every export must fail with the reason of a path that is no device (none there, no device, a
// folder, a name too long, a link loop) and open nothing. The names cannot leave the folder, so
// no real device of the machine is ever opened.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"

namespace {

const std::u16string& Folder() {
    static const std::u16string folder = [] {
        const std::string f = fuzzing::Folder();
        if (symlink("/dev/null", (f + "/null").c_str()) != 0 || symlink("/dev/zero", (f + "/zero").c_str()) != 0 ||
            symlink("/proc/self/status", (f + "/status").c_str()) != 0 ||
            symlink((f + "/loop").c_str(), (f + "/loop").c_str()) != 0 || mkfifo((f + "/fifo").c_str(), 0600) != 0 ||
            mkdir((f + "/dir").c_str(), 0700) != 0)
            std::abort();
        std::ofstream(f + "/file") << "not a device";
        return devicelink::Utf8ToUtf16(f) + u"/";
    }();
    return folder;
}

void ExpectRefused(bool failed) {
    const uint32_t e = TrevlinkGetLastError();
    if (!failed || !(e == ENOENT || e == ENODEV || e == EISDIR || e == ENAMETOOLONG || e == ELOOP || e == ENOTDIR))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input's UTF-16 units, without "/" (the name stays in the folder) and up to a zero.
    std::u16string name;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        if (unit != u'/') name.push_back(unit);
    }
    const std::u16string path = Folder() + name;

    ExpectRefused(OpenUSBHIDDevicePath(path.c_str()) == nullptr);
    ExpectRefused(InitializeHIDUSBPacketPath(path.c_str()) == 0);
    HidDeviceEntry entry{};
    devicelink::CopyWideText(entry.DevicePath, TREVLINK_PATH_CHARS, path);
    ExpectRefused(OpenUSBHIDDevice(&entry) == nullptr);
    ExpectRefused(InitializeHIDUSBPacket(&entry) == 0);
    if (DestroyHIDUSBPacket() != 0) std::abort();  // no link was ever opened
    return 0;
}
