#pragma once
// The system's HID facility as the device link sees it: a list of present HID interfaces, an
// exclusive open of one of them, and report writes and reads on the open device. The program
// uses the hidraw backend; tests install a simulated device behind the same interface.
//
// Interface paths carry the fields that the link parses: "<node>#vid_XXXX&pid_XXXX&mi_XX#<instance>",
// where <node> is what the backend opens (such as /dev/hidraw3) and <instance> names the USB
// device the interface belongs to (its sysfs name, such as 1-2.3), so that other interfaces of
// the same device, a serial port among them, can be found by it.
//
// Error codes are errno values. A backend may be called from any thread; one HidConnection is
// used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Report lengths in bytes, the report id byte included (0 when the device has no such report).
struct HidReportLengths {
    uint16_t input = 0;
    uint16_t output = 0;
    uint16_t feature = 0;
};

class HidConnection {
public:
    virtual ~HidConnection() = default;

    // False when the device's report description cannot be read.
    virtual bool GetReportLengths(HidReportLengths& lengths) = 0;

    // Writes one output report, report id at byte 0. False with `error` set when it failed.
    virtual bool WriteReport(const uint8_t* data, size_t length, int& error) = 0;

    // Reads one input report into `data`, report id at byte 0 (0 for a device without report
    // ids), waiting at most `timeoutMs`. Returns the bytes stored, 0 after the time-out, -1 with
    // `error` set when the read failed. A report longer than `capacity` is cut.
    virtual int ReadReport(uint8_t* data, size_t capacity, uint32_t timeoutMs, int& error) = 0;
};

// A serial port that belongs to a USB device, in the same path form as a HID interface.
struct SerialPortInfo {
    std::string path;          // "/dev/ttyACM0#vid_...&pid_...&mi_..#<instance>"
    std::string friendlyName;  // "<product> (ttyACM0)"
};

class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Paths of the present HID interfaces in a stable order (the interface index is the
    // position in this list).
    virtual std::vector<std::string> ListInterfacePaths() = 0;

    // Opens an interface for reading and writing, refusing to share it with another opener
    // (EBUSY then). nullptr with `error` set on failure: the system's reason for a path that
    // leads nowhere (ENOENT, ENAMETOOLONG, ...), EISDIR for a folder, ENODEV for anything else
    // that is no HID interface.
    virtual std::unique_ptr<HidConnection> OpenExclusive(const std::string& path, int& error) = 0;

    // Serial ports of USB devices.
    virtual std::vector<SerialPortInfo> ListSerialPorts() = 0;
};

// The backend in use: the hidraw backend unless a test installed another.
HidBackend& CurrentHidBackend();

// Installs `backend` (not owned; nullptr restores hidraw). Returns the previous one. Call it only
// while no device is open.
HidBackend* SetHidBackend(HidBackend* backend);

// The interface path form described above.
std::string MakeInterfacePath(const std::string& node, uint16_t vendorId, uint16_t productId, int interfaceNumber,
                              const std::string& instance);

// The node part of an interface path (everything before the first "#").
std::string InterfacePathNode(const std::string& path);

}  // namespace platform
