#pragma once
// The HID backend of the program: hidraw devices through hidapi, with the USB details that
// hidapi does not give (the USB device an interface belongs to, report descriptors, serial
// ports) read from sysfs. Every call is independent; the backend holds no open device.
#include <string>

#include "platform/hid/HidBackend.h"

namespace platform {

class HidRawBackend : public HidBackend {
public:
    // `sysfsRoot` is "/sys" on a running system; tests point it at a folder of their own.
    explicit HidRawBackend(std::string sysfsRoot = "/sys");

    std::vector<std::string> ListInterfacePaths() override;
    std::unique_ptr<HidConnection> OpenExclusive(const std::string& path, int& error) override;
    std::vector<SerialPortInfo> ListSerialPorts() override;

    // Whether `node` is a character device of the kernel's hidraw class: its entry under
    // <sysfsRoot>/dev/char/<major>:<minor> belongs to the "hidraw" subsystem. Decided by stat
    // alone, since opening another device can act on it, and hidapi is unsafe on what is not
    // hidraw.
    static bool IsHidRawNode(const std::string& node, const std::string& sysfsRoot);

private:
    std::string m_SysfsRoot;
};

}  // namespace platform
