/*
 * Lists, checks and opens hidraw devices through hidapi, and fills in from sysfs what the paths
 * and report lengths need. Listing resolves each node to its USB device, whose folder name becomes
 * the path's instance; serial ports get theirs the same way, so the two lists can be matched.
 * Opening goes from a stat check through a locked descriptor to the hidapi handle, and hands both
 * to a connection that keeps them until it is destroyed. Enumerating, opening and closing take one
 * process-wide lock, while reads and writes do not.
 */
#include "platform/hid/HidRawBackend.h"

#include <fcntl.h>
#include <hidapi.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/hid/HidReportDescriptor.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A file that cannot be read gives "", which ReadHex turns into 0, so a missing attribute does not
// stop a listing.
std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

unsigned ReadHex(const fs::path& file) {
    return static_cast<unsigned>(std::strtoul(ReadFirstLine(file).c_str(), nullptr, 16));
}

// The number in a name such as "hidraw12" (for a stable order), or a large value.
long NodeNumber(const std::string& name) {
    // "hidraw12" gives 12; a name without digits gives 1 << 30 and so sorts behind the ordinary
    // ones.
    size_t digits = name.find_first_of("0123456789");
    return digits == std::string::npos ? 1L << 30 : std::strtol(name.c_str() + digits, nullptr, 10);
}

// hidapi keeps global state; its calls are serialised.
std::mutex& HidApiLock() {
    static std::mutex lock;
    return lock;
}

// hid_init runs on the first call only and its result is kept, a failure included. Callers hold
// HidApiLock().
bool HidApiReady() {
    static bool ready = hid_init() == 0;
    return ready;
}

// Owns the hidapi handle and the descriptor that carries the lock on the node. Since reads and
// writes run outside HidApiLock(), a read waiting for its time-out does not hold up a listing or
// another open.
class HidRawConnection : public HidConnection {
public:
    HidRawConnection(hid_device* device, int lockFd, HidReportLayout layout, bool haveLayout)
        : m_Device(device), m_LockFd(lockFd), m_Layout(layout), m_HaveLayout(haveLayout) {}

    ~HidRawConnection() override {
        {
            // The handle closes before the lock is released, so the next opener cannot get the
            // lock while this handle is still open.
            std::lock_guard<std::mutex> guard(HidApiLock());
            hid_close(m_Device);
        }
        flock(m_LockFd, LOCK_UN);
        close(m_LockFd);
    }

    bool GetReportLengths(HidReportLengths& lengths) override {
        if (!m_HaveLayout) return false;
        lengths = m_Layout.lengths;
        return true;
    }

    bool WriteReport(const uint8_t* data, size_t length, int& error) override {
        // Cleared so that a value left by an earlier call is not taken for this one's; EIO serves
        // when the failure leaves none.
        errno = 0;
        int written = hid_write(m_Device, data, length);
        if (written < 0) {
            error = errno != 0 ? errno : EIO;
            return false;
        }
        // A report written in part counts as a failure, since the device has not been given the
        // whole of it.
        if (static_cast<size_t>(written) < length) {
            error = EIO;
            return false;
        }
        return true;
    }

    int ReadReport(uint8_t* data, size_t capacity, uint32_t timeoutMs, int& error) override {
        if (capacity == 0) return 0;
        // hidraw leaves out the id byte of a device without report ids: put the 0 back in front.
        size_t offset = m_Layout.usesReportIds ? 0 : 1;
        if (offset) data[0] = 0;
        if (capacity <= offset) return static_cast<int>(offset);
        errno = 0;
        // hidapi takes a signed time-out and waits without end on a negative one, so 0xFFFFFFFF is
        // held to 0x7FFFFFFF instead of turning into -1.
        int got = hid_read_timeout(m_Device, data + offset, capacity - offset,
                                   static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
        if (got < 0) {
            error = errno != 0 ? errno : EIO;
            return -1;
        }
        // A time-out must stay 0 even when the id byte has already been put into data[0]; adding
        // the offset would report a 1-byte read.
        if (got == 0) return 0;
        // For a device without report ids, 8 bytes read become 9 with the id byte in front.
        return got + static_cast<int>(offset);
    }

private:
    // Both this handle and m_LockFd are owned and released by the destructor.
    hid_device* m_Device;
    int m_LockFd;
    HidReportLayout m_Layout;
    // False when the descriptor file could not be read; m_Layout then comes from parsing zero
    // bytes, and GetReportLengths refuses to give it out.
    bool m_HaveLayout;
};

}  // namespace

HidRawBackend::HidRawBackend(std::string sysfsRoot) : m_SysfsRoot(std::move(sysfsRoot)) {}

std::vector<std::string> HidRawBackend::ListInterfacePaths() {
    struct Found {
        long number;
        std::string path;
    };
    std::vector<Found> found;
    {
        std::lock_guard<std::mutex> guard(HidApiLock());
        if (!HidApiReady()) return {};
        // Zero for vendor and product matches every device.
        hid_device_info* list = hid_enumerate(0, 0);
        for (hid_device_info* info = list; info; info = info->next) {
            if (!info->path) continue;
            std::string node = info->path;
            std::string name = fs::path(node).filename().string();
            // The USB device is the parent of the interface that holds the HID device.
            std::error_code ec;
            fs::path device = fs::canonical(fs::path(m_SysfsRoot) / "class/hidraw" / name / "device", ec);
            // From a folder such as .../1-2.3/1-2.3:1.0/<HID device>, two steps up give "1-2.3".
            // If the link cannot be resolved, the node's own name stands in.
            std::string instance = ec ? name : device.parent_path().parent_path().filename().string();
            // hidapi gives -1 for an unknown interface number; the path then carries 0, as the
            // mask would otherwise make it ff.
            int interfaceNumber = info->interface_number < 0 ? 0 : info->interface_number;
            found.push_back({NodeNumber(name),
                             MakeInterfacePath(node, info->vendor_id, info->product_id, interfaceNumber, instance)});
        }
        hid_free_enumeration(list);
    }
    // Ordered by number because text order would put hidraw10 before hidraw2. The position in this
    // list is the interface index, so it must not depend on the order of enumeration.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.number < b.number; });
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(std::move(f.path));
    return paths;
}

namespace {

// Whether the character device `device` belongs to the hidraw subsystem in sysfs.
bool IsHidRawDevice(dev_t device, const std::string& sysfsRoot) {
    // Device 240:3 is looked up as dev/char/240:3/subsystem; the link must resolve to a folder
    // named "hidraw", and one that does not resolve means no.
    const std::string entry = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::error_code ec;
    const fs::path subsystem = fs::canonical(fs::path(sysfsRoot) / "dev/char" / entry / "subsystem", ec);
    return !ec && subsystem.filename() == "hidraw";
}

}  // namespace

// Applies the same test as OpenExclusive without opening the node. The stat call must come before
// the tests that read `info`.
bool HidRawBackend::IsHidRawNode(const std::string& node, const std::string& sysfsRoot) {
    struct stat info {};
    return !node.empty() && stat(node.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           IsHidRawDevice(info.st_rdev, sysfsRoot);
}

std::unique_ptr<HidConnection> HidRawBackend::OpenExclusive(const std::string& path, int& error) {
    std::string node = InterfacePathNode(path);
    // Kept beyond the checks, as its device number is compared with that of the descriptor opened
    // below.
    struct stat checked {};
    if (node.empty()) {
        error = ENOENT;
        return nullptr;
    }
    // The system's own reason when the path leads nowhere (no such file, a name too long, no
    // access); a folder is one; anything else that exists is no HID device.
    if (stat(node.c_str(), &checked) != 0) {
        error = errno != 0 ? errno : ENOENT;
        return nullptr;
    }
    if (S_ISDIR(checked.st_mode)) {
        error = EISDIR;
        return nullptr;
    }
    if (!S_ISCHR(checked.st_mode) || !IsHidRawDevice(checked.st_rdev, m_SysfsRoot)) {
        error = ENODEV;
        return nullptr;
    }
    // hidraw has no exclusive open of its own: an advisory lock on the node keeps a second
    // opener that plays by the same rule (another link of ours) out. The node opened must be
    // the device checked.
    int lockFd = open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (lockFd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat opened {};
    // Between stat and open the name can come to stand for another device, for instance after a
    // replug; the open descriptor's own device number shows that.
    if (fstat(lockFd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != checked.st_rdev) {
        close(lockFd);
        error = ENOENT;
        return nullptr;
    }
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means that another descriptor holds the lock, which callers expect to see as
        // EBUSY.
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        close(lockFd);
        return nullptr;
    }
    hid_device* device = nullptr;
    {
        // hidapi opens the node by its path for itself. The descriptor above serves only to hold
        // the lock and has to stay open as long as the device does.
        std::lock_guard<std::mutex> guard(HidApiLock());
        if (HidApiReady()) device = hid_open_path(node.c_str());
    }
    if (!device) {
        error = errno != 0 ? errno : ENODEV;
        flock(lockFd, LOCK_UN);
        close(lockFd);
        return nullptr;
    }
    std::string name = fs::path(node).filename().string();
    std::ifstream in(fs::path(m_SysfsRoot) / "class/hidraw" / name / "device/report_descriptor", std::ios::binary);
    std::vector<uint8_t> descriptor((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable descriptor does not fail the open: the connection is made, but its
    // GetReportLengths answers false.
    bool haveLayout = in.is_open() || !descriptor.empty();
    HidReportLayout layout = ParseHidReportDescriptor(descriptor.data(), descriptor.size());
    error = 0;
    // From here the connection owns the device and the lock descriptor.
    return std::make_unique<HidRawConnection>(device, lockFd, layout, haveLayout);
}

std::vector<SerialPortInfo> HidRawBackend::ListSerialPorts() {
    struct Found {
        std::string name;
        SerialPortInfo info;
    };
    std::vector<Found> found;
    std::error_code ec;
    fs::path ttyClass = fs::path(m_SysfsRoot) / "class/tty";
    // With `ec` given, a missing class/tty folder yields an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(ttyClass, ec)) {
        std::string name = entry.path().filename().string();
        std::error_code linkError;
        fs::path iface = fs::canonical(entry.path() / "device", linkError);
        // A tty without a device link, such as a virtual console, is passed over.
        if (linkError) continue;
        // A USB serial interface holds bInterfaceNumber; ttyUSB ports sit one folder deeper.
        if (!fs::exists(iface / "bInterfaceNumber")) iface = iface.parent_path();
        // For ttyACM0 the link leads to the interface folder itself, for ttyUSB0 to a ttyUSB0
        // folder inside it. What has no bInterfaceNumber at either level is no USB port.
        if (!fs::exists(iface / "bInterfaceNumber")) continue;
        fs::path usbDevice = iface.parent_path();
        if (!fs::exists(usbDevice / "idVendor")) continue;
        SerialPortInfo info;
        // sysfs writes these ids as hexadecimal text, so "12ab" is read as 0x12AB. The USB
        // device's folder name is the same instance that ListInterfacePaths gives its HID
        // interfaces.
        info.path =
            MakeInterfacePath("/dev/" + name, static_cast<uint16_t>(ReadHex(usbDevice / "idVendor")),
                              static_cast<uint16_t>(ReadHex(usbDevice / "idProduct")),
                              static_cast<int>(ReadHex(iface / "bInterfaceNumber")), usbDevice.filename().string());
        std::string product = ReadFirstLine(usbDevice / "product");
        info.friendlyName = (product.empty() ? std::string("USB Serial Device") : product) + " (" + name + ")";
        found.push_back({name, std::move(info)});
    }
    // Folder iteration has no set order. Names compare as text, so ttyUSB10 comes before ttyUSB2.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    std::vector<SerialPortInfo> ports;
    for (auto& f : found) ports.push_back(std::move(f.info));
    return ports;
}

}  // namespace platform
