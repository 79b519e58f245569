// Feeds arbitrary text to the parse of device paths: directly as a UTF-16 path, and through
// discovery as the interface paths and serial ports that the system lists. The ids and the
// instance text that come back must lie within the given path.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"
#include "platform/hid/HidBackend.h"

namespace {

// Lists what the fuzzer gave as interfaces and serial ports; opens nothing.
class ListedPaths : public platform::HidBackend {
public:
    std::vector<std::string> paths;
    std::vector<platform::SerialPortInfo> ports;

    std::vector<std::string> ListInterfacePaths() override { return paths; }
    std::unique_ptr<platform::HidConnection> OpenExclusive(const std::string&, int& error) override {
        error = ENODEV;
        return nullptr;
    }
    std::vector<platform::SerialPortInfo> ListSerialPorts() override { return ports; }
};

// Splits the input at zero bytes into texts.
std::vector<std::string> Texts(const uint8_t* data, size_t size) {
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[i]));
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The raw bytes as UTF-16 units, zero-terminated, in a buffer of exactly that size.
    std::vector<char16_t> wide(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2) wide[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    wide.back() = 0;
    uint16_t vid = 0, pid = 0, mi = 0;
    const char16_t* instance = ParseDeviceName(wide.data(), &vid, &pid, &mi);
    if (instance && (instance < wide.data() || instance >= wide.data() + wide.size())) std::abort();
    ParseDeviceName(wide.data(), nullptr, nullptr, nullptr);

    std::vector<std::string> texts = Texts(data, size);
    ListedPaths backend;
    for (size_t i = 1; i < texts.size(); ++i) {
        if (i % 3 == 0)
            backend.ports.push_back({texts[i], texts[i - 1]});
        else
            backend.paths.push_back(texts[i]);
    }
    platform::HidBackend* previous = platform::SetHidBackend(&backend);

    std::u16string hidPath = devicelink::Utf8ToUtf16(texts[0]);
    HidDeviceEntry entries[4];
    uint32_t found = EnumUSBHIDDevices(vid, pid, entries, 4);
    for (uint32_t i = 0; i < found && i < 4; ++i)
        if (devicelink::WideLength(entries[i].DevicePath) >= TREVLINK_PATH_CHARS) std::abort();
    EnumUSBHIDDevices(vid, 0xFFFF, nullptr, 0);

    for (const TrevlinkGuid* interfaceClass :
         {static_cast<const TrevlinkGuid*>(nullptr), &TrevlinkHidInterfaceClass, &TrevlinkSerialPortInterfaceClass}) {
        char16_t matching[TREVLINK_PATH_CHARS] = {};
        GetMatchingHID_Device(hidPath.c_str(), matching, interfaceClass);
        if (devicelink::WideLength(matching) >= TREVLINK_PATH_CHARS) std::abort();
    }
    char16_t portName[TREVLINK_PATH_CHARS] = {};
    char16_t friendlyName[64] = {};
    GetMatchingHID_COMDevice(hidPath.c_str(), portName, friendlyName);
    if (devicelink::WideLength(portName) >= TREVLINK_PATH_CHARS || devicelink::WideLength(friendlyName) >= 64)
        std::abort();
    GetMatchingHID_COMDevice(wide.data(), nullptr, nullptr);

    platform::SetHidBackend(previous);
    return 0;
}
