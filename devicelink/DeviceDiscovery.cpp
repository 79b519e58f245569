/*
 * Finds HID devices and serial ports by the ids written in their path text, and opens, measures
 * and closes HID devices through opaque handles. The platform's HID backend supplies the path
 * lists, and ParseDeviceName extracts the vendor id, product id, interface number and instance
 * text that the enumeration and matching functions compare. An opened device is recorded in a set
 * guarded by a mutex, and a handle is looked up there before it is used, until TrevlinkCloseHandle
 * removes it.
 */
#include "devicelink/DeviceDiscovery.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "devicelink/LinkLastError.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"

namespace devicelink {

std::unique_ptr<platform::HidConnection> OpenHidDevicePath(const std::string& path, uint32_t& error) {
    int code = 0;
    auto connection = platform::CurrentHidBackend().OpenExclusive(path, code);
    if (!connection) {
        // A backend that fails without giving a code is reported as ENODEV, so that a failed open
        // never yields error 0, which callers read as success.
        error = static_cast<uint32_t>(code != 0 ? code : ENODEV);
        LinkTrace(std::string("HID: CreateFile Error: ") + FormatSystemError(error) + "\n");
        return nullptr;
    }
    error = 0;
    return connection;
}

const char* FormatSystemError(uint32_t code) {
    static char buffer[256];
    // The C library lookup takes a signed int, so codes above 0x7FFFFFFF skip it and print as
    // negative numbers: 0x80010138 gives "Unknown Error: -2147417800".
    const char* text = code <= 0x7FFFFFFF ? strerrordesc_np(static_cast<int>(code)) : nullptr;
    if (text)
        std::snprintf(buffer, sizeof buffer, "%s", text);
    else
        std::snprintf(buffer, sizeof buffer, "Unknown Error: %d", static_cast<int>(code));
    return buffer;
}

}  // namespace devicelink

using namespace devicelink;

namespace {

// The object behind a TrevlinkHandle. It owns the connection, so deleting it also destroys the
// connection.
struct OpenDevice {
    std::unique_ptr<platform::HidConnection> connection;
};

std::mutex g_HandlesLock;
// Handles that are open now, guarded by g_HandlesLock. Membership is tested by pointer value
// alone, so an unknown or already closed handle is rejected without being dereferenced.
std::set<OpenDevice*> g_Handles;

// Finds the first occurrence, and case matters: "VID_" does not match u"vid_". The comparison
// cannot run past the end of the text, because the terminator differs from every character of the
// pattern.
const char16_t* FindText(const char16_t* text, const char16_t* what) {
    size_t n = WideLength(what);
    for (const char16_t* p = text; *p; ++p) {
        size_t k = 0;
        while (k < n && p[k] == what[k]) ++k;
        if (k == n) return p;
    }
    return nullptr;
}

// Reads digits up to the first character that is not hexadecimal and keeps the low 16 bits:
// "1234&pid" gives 0x1234, "12345" gives 0x2345, and no digits give 0.
uint16_t ReadHexField(const char16_t* p) {
    uint32_t value = 0;
    for (;; ++p) {
        char16_t c = *p;
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) break;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<uint16_t>(value);
}

// The instance text of a path: the characters after the "#" behind the field, or null.
const char16_t* InstanceAfter(const char16_t* field) {
    // The result runs to the end of the path and is not cut at a later "#": "mi_02#7&ab#x" gives
    // "7&ab#x".
    for (const char16_t* p = field; *p; ++p)
        if (*p == u'#') return p + 1;
    return nullptr;
}

std::string GuidText(const char* prefix, const TrevlinkGuid& g) {
    char text[96];
    std::snprintf(text, sizeof text, "%s{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}\n", prefix, g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return text;
}

bool SameGuid(const TrevlinkGuid& a, const TrevlinkGuid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Copies the first path of `candidates` with the HID device's vendor and product id and an
// instance text; true when one was copied.
bool CopyMatchingPath(const std::vector<std::string>& candidates, uint16_t vendorId, uint16_t productId,
                      char16_t* outPath) {
    for (const std::string& candidate : candidates) {
        std::u16string wide = Utf8ToUtf16(candidate);
        uint16_t vid = 0, pid = 0, mi = 0;
        const char16_t* instance = ParseDeviceName(wide.c_str(), &vid, &pid, &mi);
        // The interface number is parsed but not compared, so of several interfaces of one device
        // the first in the list wins. Unlike in EnumUSBHIDDevices, 0xFFFF is no wildcard here.
        if (vid == vendorId && pid == productId && instance) {
            CopyWideText(outPath, TREVLINK_PATH_CHARS, wide);
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

const TrevlinkGuid TrevlinkHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const TrevlinkGuid TrevlinkSerialPortInterfaceClass = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

TrevlinkResult DllGetVersion(TrevlinkVersionInfo* info) {
    if (!info) return TREVLINK_E_POINTER;
    if (info->Size < sizeof(TrevlinkVersionInfo)) return TREVLINK_E_NOINTERFACE;
    info->MajorVersion = 1;
    info->MinorVersion = 1;
    info->BuildNumber = 1;
    info->PlatformId = 2;
    // The caller states its structure's size in Size; the extended fields are written only when
    // that size shows there is room for them.
    if (info->Size >= sizeof(TrevlinkVersionInfo2)) {
        auto* extended = reinterpret_cast<TrevlinkVersionInfo2*>(info);
        extended->Flags = 0;
        extended->PackedVersion = (uint64_t(1) << 48) | (uint64_t(1) << 32);
    }
    return TREVLINK_S_OK;
}

// The outputs are cleared first, so a field absent from the path reads as 0. The returned pointer
// points into path and lives no longer than it; it is null when the path has neither a product nor
// an interface field, or no "#" after the last of them checked.
const char16_t* ParseDeviceName(const char16_t* path, uint16_t* vendorId, uint16_t* productId,
                                uint16_t* interfaceNumber) {
    if (vendorId) *vendorId = 0;
    if (productId) *productId = 0;
    if (interfaceNumber) *interfaceNumber = 0;
    if (!path) return nullptr;
    const char16_t* vid = FindText(path, u"vid_");
    const char16_t* pid = FindText(path, u"pid_");
    const char16_t* mi = FindText(path, u"mi_");
    if (vid && vendorId) *vendorId = ReadHexField(vid + 4);
    if (pid && productId) *productId = ReadHexField(pid + 4);
    if (mi && interfaceNumber) *interfaceNumber = ReadHexField(mi + 3);
    if (mi) return InstanceAfter(mi + 3);
    if (pid) return InstanceAfter(pid + 4);
    return nullptr;
}

// Returns the number of matches, which can exceed capacity: with three matches and room for two,
// entries 0 and 1 are filled and 3 is returned. Passing null entries only counts. A product id of
// 0xFFFF accepts every product of the vendor.
uint32_t EnumUSBHIDDevices(uint16_t vendorId, uint16_t productId, HidDeviceEntry* entries, uint32_t capacity) {
    // One snapshot of the list serves every index, so that indexes agree within one call.
    std::vector<std::string> paths = platform::CurrentHidBackend().ListInterfacePaths();
    uint32_t matches = 0;
    for (uint32_t index = 0; index < kMaxHidInterfaces && index < paths.size(); ++index) {
        char16_t path[TREVLINK_PATH_CHARS];
        CopyWideText(path, TREVLINK_PATH_CHARS, Utf8ToUtf16(paths[index]));
        uint16_t vid = 0, pid = 0, mi = 0;
        ParseDeviceName(path, &vid, &pid, &mi);
        if (vid != vendorId) continue;
        if (pid != productId && productId != 0xFFFF) continue;
        if (entries && matches < capacity) {
            HidDeviceEntry& entry = entries[matches];
            entry.MatchNumber = matches;
            entry.InterfaceIndex = index;
            CopyWideText(entry.DevicePath, TREVLINK_PATH_CHARS, path);
        }
        ++matches;
    }
    SetLinkLastError(kErrorSuccess);
    return matches;
}

TrevlinkHandle OpenUSBHIDDevicePath(const char16_t* path) {
    if (!path) {
        SetLinkLastError(kErrorInvalidParameter);
        return nullptr;
    }
    uint32_t error = 0;
    auto connection = OpenHidDevicePath(Utf16ToUtf8(path), error);
    SetLinkLastError(error);
    if (!connection) return nullptr;
    // The caller owns the handle from here on and gives it back through TrevlinkCloseHandle.
    auto* device = new OpenDevice{std::move(connection)};
    std::lock_guard<std::mutex> guard(g_HandlesLock);
    g_Handles.insert(device);
    return device;
}

TrevlinkHandle OpenUSBHIDDevice(const HidDeviceEntry* entry) {
    if (!entry) {
        SetLinkLastError(kErrorInvalidParameter);
        return nullptr;
    }
    return OpenUSBHIDDevicePath(entry->DevicePath);
}

int GetHIDUSBSizes(TrevlinkHandle device, uint16_t* inputLength, uint16_t* outputLength, uint16_t* featureLength) {
    if (inputLength) *inputLength = 0;
    if (outputLength) *outputLength = 0;
    if (featureLength) *featureLength = 0;
    // Held through the length query as well, so that a close on another thread cannot delete the
    // device while it is in use.
    std::lock_guard<std::mutex> guard(g_HandlesLock);
    auto* open = static_cast<OpenDevice*>(device);
    if (!g_Handles.count(open)) {
        SetLinkLastError(kErrorInvalidHandle);
        return 0;
    }
    platform::HidReportLengths lengths;
    if (!open->connection->GetReportLengths(lengths)) return 0;
    if (inputLength) *inputLength = lengths.input;
    if (outputLength) *outputLength = lengths.output;
    if (featureLength) *featureLength = lengths.feature;
    return 1;
}

int TrevlinkCloseHandle(TrevlinkHandle device) {
    if (!device) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    auto* open = static_cast<OpenDevice*>(device);
    {
        std::lock_guard<std::mutex> guard(g_HandlesLock);
        // Erasing under the lock claims the handle: of two threads closing it at once, one deletes
        // the device and the other gets kErrorInvalidHandle.
        if (!g_Handles.erase(open)) {
            SetLinkLastError(kErrorInvalidHandle);
            return 0;
        }
    }
    delete open;
    SetLinkLastError(kErrorSuccess);
    return 1;
}

int GetMatchingHID_Device(const char16_t* hidPath, char16_t* outPath, const TrevlinkGuid* interfaceClass) {
    if (!hidPath || !outPath) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    uint16_t vendorId = 0, productId = 0, mi = 0;
    ParseDeviceName(hidPath, &vendorId, &productId, &mi);
    platform::HidBackend& backend = platform::CurrentHidBackend();
    // A lambda, so that the serial ports are listed only on the branches that need them.
    auto serialPaths = [&] {
        std::vector<std::string> paths;
        for (auto& port : backend.ListSerialPorts()) paths.push_back(port.path);
        return paths;
    };
    // outPath is an input too: a path already in it counts as the answer and nothing is searched.
    // Callers must set its first character to 0 to start a search, and provide TREVLINK_PATH_CHARS
    // characters.
    if (outPath[0] != 0) return 1;
    // A given class restricts the search to its own list, and a class that is neither of the two
    // known ones searches nothing. Without a class the HID interfaces are tried first and the
    // serial ports only if those give no match.
    if (interfaceClass) {
        LinkTrace(GuidText("Selected: ", *interfaceClass));
        if (SameGuid(*interfaceClass, TrevlinkHidInterfaceClass))
            CopyMatchingPath(backend.ListInterfacePaths(), vendorId, productId, outPath);
        else if (SameGuid(*interfaceClass, TrevlinkSerialPortInterfaceClass))
            CopyMatchingPath(serialPaths(), vendorId, productId, outPath);
    } else {
        LinkTrace(GuidText(" Testing: ", TrevlinkHidInterfaceClass));
        if (!CopyMatchingPath(backend.ListInterfacePaths(), vendorId, productId, outPath)) {
            LinkTrace(GuidText(" Testing: ", TrevlinkSerialPortInterfaceClass));
            CopyMatchingPath(serialPaths(), vendorId, productId, outPath);
        }
    }
    // Finding no match is not an error: the return value 0 tells it, with the last error cleared.
    SetLinkLastError(kErrorSuccess);
    return outPath[0] != 0 ? 1 : 0;
}

// Returns 1 whether or not a port matched. With a null path or no match, friendlyName comes back
// empty and portName holds just "/dev/".
int GetMatchingHID_COMDevice(const char16_t* hidPath, char16_t* portName, char16_t* friendlyName) {
    std::u16string friendly;
    if (hidPath) {
        uint16_t vendorId = 0, productId = 0, mi = 0;
        const char16_t* instance = ParseDeviceName(hidPath, &vendorId, &productId, &mi);
        std::u16string wanted = instance ? std::u16string(instance) : std::u16string();
        for (const auto& port : platform::CurrentHidBackend().ListSerialPorts()) {
            std::u16string path = Utf8ToUtf16(port.path);
            uint16_t vid = 0, pid = 0, portMi = 0;
            const char16_t* portInstance = ParseDeviceName(path.c_str(), &vid, &pid, &portMi);
            // The same USB device: same ids and the same instance (the USB device's name).
            if (instance && portInstance && vid == vendorId && pid == productId && wanted == portInstance) {
                friendly = Utf8ToUtf16(port.friendlyName);
                break;
            }
        }
    }
    // The port is the text in brackets of the friendly name, such as "Module (ttyACM0)".
    std::u16string port;
    size_t open = friendly.find(u'(');
    if (open != std::u16string::npos) {
        size_t start = open;
        while (start < friendly.size() && (friendly[start] == u'(' || friendly[start] == u' ')) ++start;
        // In "Module (ttyACM0)" the bracket is at 7, start is 8 and close is 15, which gives the 7
        // characters "ttyACM0". Without a closing bracket the rest of the name is taken, up to the
        // 32 characters kept below.
        size_t close = friendly.find(u')', start);
        port = friendly.substr(start, close == std::u16string::npos ? std::u16string::npos : close - start);
        if (port.size() > 32) port.resize(32);
    }
    // The caller's buffers must hold 64 characters for the friendly name and TREVLINK_PATH_CHARS
    // for the port; either may be null.
    if (friendlyName) CopyWideText(friendlyName, 64, friendly);
    if (portName) CopyWideText(portName, TREVLINK_PATH_CHARS, u"/dev/" + port);
    SetLinkLastError(kErrorSuccess);
    return 1;
}

}  // extern "C"
