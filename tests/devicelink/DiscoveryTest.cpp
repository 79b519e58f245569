/*
 * Tests how HID interfaces are found, described and opened, along with the version and last-error
 * calls. The DiscoveryTest cases put a simulated backend in place of the installed one, fill it
 * with paths, serial ports or a module, and then go through the exported C functions, which read
 * that backend. Outcomes show both in return values and in the last error, so some cases first set
 * the last error to a nonzero value to prove that a successful call resets it. The HidRawBackend
 * cases leave the simulation aside and read either this machine's device tree or a fake one built
 * in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LinkTestFixture.h"
#include "devicelink/DeviceDiscovery.h"
#include "devicelink/LinkLastError.h"
#include "platform/hid/HidRawBackend.h"
#include "support/TestTempDir.h"

using devicelink::Utf16ToUtf8;
using devicelink::Utf8ToUtf16;

namespace {

// A path and what ParseDeviceName must make of it. A field the path lacks is expected as 0.
struct ParseCase {
    const char16_t* path;
    uint16_t vendor, product, interfaceNumber;
    const char16_t* instance;  // nullptr: no instance text
};

// Hex digits may be of either case, but field names may not. A path with only a vendor yields no
// instance text, although a "#" follows the field.
TEST(ParseDeviceName, ReadsFieldsAndFindsInstanceText) {
    const ParseCase cases[] = {
        {u"\\\\?\\hid#vid_20b1&pid_0101&mi_03#7&2a7b&0&0000#{4d1e55b2}", 0x20B1, 0x0101, 3,
         u"7&2a7b&0&0000#{4d1e55b2}"},
        {u"/dev/hidraw7#vid_20b1&pid_0101&mi_03#1-2.4", 0x20B1, 0x0101, 3, u"1-2.4"},
        {u"hid#vid_20B1&pid_ABcd#inst", 0x20B1, 0xABCD, 0, u"inst"},   // no interface field
        {u"hid#vid_20b1&pid_0101&mi_00", 0x20B1, 0x0101, 0, nullptr},  // no "#" after the fields
        {u"hid#vid_046d#only-vendor", 0x046D, 0, 0, nullptr},          // neither pid_ nor mi_
        {u"hid#VID_20B1&PID_0101&MI_03#x", 0, 0, 0, nullptr},          // field names are lower case
        {u"", 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.path));
        // No case expects a 1, so a field the parser leaves unwritten shows up as a mismatch and
        // is not taken for a 0.
        uint16_t vendor = 1, product = 1, mi = 1;
        const char16_t* instance = ParseDeviceName(c.path, &vendor, &product, &mi);
        EXPECT_EQ(c.vendor, vendor);
        EXPECT_EQ(c.product, product);
        EXPECT_EQ(c.interfaceNumber, mi);
        if (c.instance) {
            // Must stop the test here, since building a string from a null pointer in the next
            // check is undefined.
            ASSERT_NE(nullptr, instance);
            EXPECT_EQ(std::u16string(c.instance), std::u16string(instance));
            EXPECT_GE(instance, c.path);  // points into the caller's path
        } else {
            EXPECT_EQ(nullptr, instance);
        }
    }
}

// Gives each case its own empty simulated backend, so the interface indexes start at 0 in each of
// them.
class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { m_Previous = platform::SetHidBackend(&m_Backend); }
    // m_Backend dies with the fixture, so the earlier backend has to go back first or the library
    // would keep a pointer to a dead object.
    void TearDown() override { platform::SetHidBackend(m_Previous); }

    // Makes the path of interface 0 on a device of its own: Path(3, "vid_20b1&pid_0101") gives
    // "/dev/hidraw3#vid_20b1&pid_0101&mi_00#1-3".
    static std::string Path(int n, const char* vidPid) {
        return "/dev/hidraw" + std::to_string(n) + "#" + vidPid + "&mi_00#1-" + std::to_string(n);
    }

    devicelink::sim::SimulatedHidBackend m_Backend;
    platform::HidBackend* m_Previous = nullptr;
};

// Interfaces 1, 3 and 4 match; 0 has another vendor and 2 another product. MatchNumber counts the
// matches from 0, while InterfaceIndex is the position among all interfaces of the backend, so the
// second match has the numbers 1 and 3.
TEST_F(DiscoveryTest, CountsEveryMatchAndFillsOnlyTheCapacity) {
    m_Backend.AddInterface(Path(0, "vid_046d&pid_c52b"));
    m_Backend.AddInterface(Path(1, "vid_20b1&pid_0101"));
    m_Backend.AddInterface(Path(2, "vid_20b1&pid_0200"));
    m_Backend.AddInterface(Path(3, "vid_20b1&pid_0101"));
    m_Backend.AddInterface(Path(4, "vid_20b1&pid_0101"));

    TrevlinkSetLastError(99);
    // Without a buffer the call just counts, even when the capacity given is not 0.
    EXPECT_EQ(3u, EnumUSBHIDDevices(0x20B1, 0x0101, nullptr, 256));
    EXPECT_EQ(0u, TrevlinkGetLastError());

    HidDeviceEntry entries[4] = {};
    // A marker in the second entry, to show that a capacity of 1 limits the writing though the
    // result still counts 3 matches.
    entries[1].MatchNumber = 77;
    EXPECT_EQ(3u, EnumUSBHIDDevices(0x20B1, 0x0101, entries, 1));
    EXPECT_EQ(0u, entries[0].MatchNumber);
    EXPECT_EQ(1u, entries[0].InterfaceIndex);
    EXPECT_EQ(Path(1, "vid_20b1&pid_0101"), Utf16ToUtf8(entries[0].DevicePath));
    EXPECT_EQ(77u, entries[1].MatchNumber);  // beyond the capacity: untouched

    struct Expect {
        uint32_t match, index;
    };
    const Expect expected[] = {{0, 1}, {1, 3}, {2, 4}};
    // The count is asserted because the loop below reads three entries.
    ASSERT_EQ(3u, EnumUSBHIDDevices(0x20B1, 0x0101, entries, 4));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].match, entries[i].MatchNumber);
        EXPECT_EQ(expected[i].index, entries[i].InterfaceIndex);
    }

    // Any product of the vendor.
    ASSERT_EQ(4u, EnumUSBHIDDevices(0x20B1, 0xFFFF, entries, 4));
    // With 0xFFFF for the product, the 0x0200 interface at index 2 counts too and takes second
    // place between indexes 1 and 3.
    EXPECT_EQ(2u, entries[1].InterfaceIndex);
    EXPECT_EQ(0u, EnumUSBHIDDevices(0x1234, 0xFFFF, entries, 4));
}

// The limit applies to interfaces looked at, not to matches: 63 strangers at indexes 0 to 62 leave
// room for one more, so just one of the two matching interfaces is reported.
TEST_F(DiscoveryTest, LooksAtNoMoreThanSixtyFourInterfaces) {
    for (int i = 0; i < 63; ++i) m_Backend.AddInterface(Path(i, "vid_046d&pid_c52b"));
    m_Backend.AddInterface(Path(63, "vid_20b1&pid_0101"));  // index 63: the last one looked at
    m_Backend.AddInterface(Path(64, "vid_20b1&pid_0101"));  // index 64: never found
    HidDeviceEntry entries[2] = {};
    EXPECT_EQ(1u, EnumUSBHIDDevices(0x20B1, 0x0101, entries, 2));
    EXPECT_EQ(63u, entries[0].InterfaceIndex);
}

// The text before the x's has 37 characters, so the path has 337 and the entry keeps 222 of the
// 300 x's. The path is shortened and still reported as a match.
TEST_F(DiscoveryTest, CutsLongPathsTo259Characters) {
    std::string path = "/dev/hidraw0#vid_20b1&pid_0101&mi_00#" + std::string(300, 'x');
    m_Backend.AddInterface(path);
    HidDeviceEntry entry;
    // Filled with nonzero bytes so that the terminator checked at position 259 must come from the
    // call.
    std::memset(&entry, 0xAB, sizeof entry);
    ASSERT_EQ(1u, EnumUSBHIDDevices(0x20B1, 0x0101, &entry, 1));
    EXPECT_EQ(path.substr(0, 259), Utf16ToUtf8(entry.DevicePath));
    EXPECT_EQ(0, entry.DevicePath[259]);
}

// Finding nothing is a success: the result 0 comes with last error 0, which sets it apart from a
// failure.
TEST_F(DiscoveryTest, NoInterfacesGiveZeroWithoutError) {
    TrevlinkSetLastError(5);
    EXPECT_EQ(0u, EnumUSBHIDDevices(0x20B1, 0xFFFF, nullptr, 0));
    EXPECT_EQ(0u, TrevlinkGetLastError());
}

// The caller states the record's size in Info.Size before the call, and that decides how much is
// written. 16 is too small and refused, 24 holds the 20-byte basic record but not the extended
// one, and 32 gets both.
TEST(DllGetVersion, FillsTheRecordItsSizeAllows) {
    EXPECT_EQ(TREVLINK_E_POINTER, DllGetVersion(nullptr));

    TrevlinkVersionInfo2 record;
    // A field still holding 0xEE bytes after a call was not written by it.
    std::memset(&record, 0xEE, sizeof record);
    record.Info.Size = 16;
    EXPECT_EQ(TREVLINK_E_NOINTERFACE, DllGetVersion(&record.Info));
    // A refused size leaves the record as it was.
    EXPECT_EQ(0xEEEEEEEEu, record.Info.MajorVersion);

    record.Info.Size = 24;
    EXPECT_EQ(TREVLINK_S_OK, DllGetVersion(&record.Info));
    EXPECT_EQ(1u, record.Info.MajorVersion);
    EXPECT_EQ(1u, record.Info.BuildNumber);
    EXPECT_EQ(2u, record.Info.PlatformId);
    EXPECT_EQ(0xEEEEEEEEu, record.Flags);  // basic record only

    record.Info.Size = sizeof record;
    EXPECT_EQ(32u, sizeof record);
    EXPECT_EQ(TREVLINK_S_OK, DllGetVersion(&record.Info));
    EXPECT_EQ(0u, record.Flags);
    EXPECT_EQ(0x0001000100000000ull, record.PackedVersion);  // 1.1.0.0
}

// These records cross the library boundary as raw memory, so a changed member or padding would
// shift fields for callers built against the old layout.
TEST(DeviceRecords, HaveTheInterfaceSizes) {
    EXPECT_EQ(528u, sizeof(HidDeviceEntry));
    EXPECT_EQ(188u, sizeof(ProductNameStruct));
    EXPECT_EQ(16u, offsetof(ProductNameStruct, ProductName));
    EXPECT_EQ(212u, sizeof(LayoutStruct));
    EXPECT_EQ(40u, sizeof(DeviceCalibrationRecord));
    EXPECT_EQ(8u, sizeof(HalvorinStruct));
    EXPECT_EQ(20u, sizeof(TrevlinkVersionInfo));
}

// Both ports have the vendor and product of the HID path, so only the instance text "1-2.4" can
// tell them apart. The interface numbers differ, 03 against 01, and must not count.
TEST_F(DiscoveryTest, FindsTheSerialPortOfTheSameUsbDevice) {
    m_Backend.AddSerialPort({"/dev/ttyACM1#vid_20b1&pid_0101&mi_01#1-3", "Tormelin-200 (ttyACM1)"});
    m_Backend.AddSerialPort({"/dev/ttyACM0#vid_20b1&pid_0101&mi_01#1-2.4", "Tormelin-200 (ttyACM0)"});
    char16_t port[TREVLINK_PATH_CHARS];
    char16_t friendly[64];

    std::u16string hid = Utf8ToUtf16("/dev/hidraw7#vid_20b1&pid_0101&mi_03#1-2.4");
    EXPECT_EQ(1, GetMatchingHID_COMDevice(hid.c_str(), port, friendly));
    // The port is the path up to its first "#", without the fields that follow.
    EXPECT_EQ("/dev/ttyACM0", Utf16ToUtf8(port));
    EXPECT_EQ("Tormelin-200 (ttyACM0)", Utf16ToUtf8(friendly));

    // No serial port has the instance "2-1". The call returns 1 all the same, so the result does
    // not show whether a port was found; the bare "/dev/" and the empty friendly name do.
    std::u16string other = Utf8ToUtf16("/dev/hidraw9#vid_20b1&pid_0101&mi_03#2-1");
    EXPECT_EQ(1, GetMatchingHID_COMDevice(other.c_str(), port, friendly));
    EXPECT_EQ("/dev/", Utf16ToUtf8(port));
    EXPECT_EQ("", Utf16ToUtf8(friendly));
}

TEST_F(DiscoveryTest, FindsAnotherInterfaceOfTheDeviceByClass) {
    m_Backend.AddInterface("/dev/hidraw2#vid_20b1&pid_0101&mi_03#1-2.4");
    m_Backend.AddSerialPort({"/dev/ttyACM0#vid_20b1&pid_0101&mi_01#1-2.4", "Tormelin-200 (ttyACM0)"});
    std::u16string hid = Utf8ToUtf16("/dev/hidraw2#vid_20b1&pid_0101&mi_03#1-2.4");
    linktest::TraceRecorder traces;
    auto* previous = devicelink::SetLinkTraceSink(&traces);

    char16_t out[TREVLINK_PATH_CHARS] = {0};
    // The class given picks the serial port, not the HID interface the search started from, and
    // the whole path comes back, fields included.
    EXPECT_EQ(1, GetMatchingHID_Device(hid.c_str(), out, &TrevlinkSerialPortInterfaceClass));
    EXPECT_EQ("/dev/ttyACM0#vid_20b1&pid_0101&mi_01#1-2.4", Utf16ToUtf8(out));
    EXPECT_EQ(1u, traces.Count("Selected: {86E0D1E0-8089-11D0-9CE4-08003E301F73}\n"));

    // Cleared so that the check below shows that a failed search writes no path.
    out[0] = 0;
    std::u16string stranger = Utf8ToUtf16("/dev/hidraw5#vid_1234&pid_0001&mi_00#3-1");
    EXPECT_EQ(0, GetMatchingHID_Device(stranger.c_str(), out, nullptr));
    EXPECT_EQ(0, out[0]);
    // The recorder is a local object, so the sink must be put back before the test returns.
    devicelink::SetLinkTraceSink(previous);
}

TEST_F(DiscoveryTest, OpensDevicesExclusivelyAndReadsTheirReportLengths) {
    devicelink::sim::VirtualLinkClock clock;
    devicelink::sim::SimulatedModuleOptions options;
    // Three different lengths, so that outputs given in the wrong order would be noticed.
    options.inputLength = 512;
    options.outputLength = 300;
    options.featureLength = 9;
    devicelink::sim::SimulatedModule module(clock, linktest::kModulePath, options);
    m_Backend.AddModule(module);
    linktest::TraceRecorder traces;
    auto* previous = devicelink::SetLinkTraceSink(&traces);

    HidDeviceEntry entry;
    ASSERT_EQ(1u, EnumUSBHIDDevices(0x20B1, 0x0101, &entry, 1));
    TrevlinkHandle handle = OpenUSBHIDDevice(&entry);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(0u, TrevlinkGetLastError());
    uint16_t in = 0, out = 0, feature = 0;
    EXPECT_EQ(1, GetHIDUSBSizes(handle, &in, &out, &feature));
    EXPECT_EQ(512, in);
    EXPECT_EQ(300, out);
    EXPECT_EQ(9, feature);
    // Each length is optional; a null pointer just skips it.
    EXPECT_EQ(1, GetHIDUSBSizes(handle, nullptr, &out, nullptr));

    // The device is not shared.
    EXPECT_EQ(nullptr, OpenUSBHIDDevicePath(entry.DevicePath));
    EXPECT_EQ(uint32_t(EBUSY), TrevlinkGetLastError());
    // The failed open is also traced once, with the system's text for the same error number.
    EXPECT_EQ(1u, traces.Count(std::string("HID: CreateFile Error: ") + strerrordesc_np(EBUSY) + "\n"));

    EXPECT_EQ(1, TrevlinkCloseHandle(handle));
    EXPECT_EQ(0u, TrevlinkGetLastError());
    // A handle closed already is an invalid handle; none at all, an invalid argument.
    EXPECT_EQ(0, TrevlinkCloseHandle(handle));
    EXPECT_EQ(6u, TrevlinkGetLastError());
    EXPECT_EQ(0, TrevlinkCloseHandle(nullptr));
    EXPECT_EQ(87u, TrevlinkGetLastError());
    in = 7;
    // On a closed handle the call fails and sets the length to 0, so the 7 put there before does
    // not survive.
    EXPECT_EQ(0, GetHIDUSBSizes(handle, &in, nullptr, nullptr));
    EXPECT_EQ(0, in);
    // Closing ends the exclusive use, so the same path opens again.
    handle = OpenUSBHIDDevicePath(entry.DevicePath);
    EXPECT_NE(nullptr, handle);
    TrevlinkCloseHandle(handle);
    devicelink::SetLinkTraceSink(previous);
}

// ENOENT has a text in the C library; 1359 has none there, so the number itself goes into the
// message.
TEST(FormatSystemError, GivesTheSystemTextOrUnknown) {
    EXPECT_EQ(std::string(strerrordesc_np(ENOENT)), devicelink::FormatSystemError(ENOENT));
    EXPECT_EQ("Unknown Error: 1359", std::string(devicelink::FormatSystemError(1359)));
}

// Each thread has its own value, starting at 0: the 1359 set here is not seen in the other thread,
// and the 6 set there does not come back.
TEST(LastError, BelongsToTheCallingThread) {
    TrevlinkSetLastError(1359);
    uint32_t seenThere = 1;
    std::thread other([&] {
        seenThere = TrevlinkGetLastError();
        TrevlinkSetLastError(6);
    });
    // The join also makes it safe to read seenThere, which the other thread wrote.
    other.join();
    EXPECT_EQ(0u, seenThere);
    EXPECT_EQ(1359u, TrevlinkGetLastError());
}

// ---- The hidraw backend ----

TEST(HidRawBackend, ListsNothingAndFailsCleanlyWithoutDevices) {
    std::error_code ec;
    // If the directory does not exist, is_empty sets ec and returns false. The left operand has to
    // run first, because it fills the ec that the right one reads; the test then goes on instead
    // of being skipped.
    if (!std::filesystem::is_empty("/sys/class/hidraw", ec) && !ec) GTEST_SKIP() << "this machine has HID devices";
    platform::HidRawBackend backend;
    for (const std::string& path : backend.ListInterfacePaths()) ADD_FAILURE() << "unexpected device " << path;
    int error = 0;
    EXPECT_EQ(nullptr, backend.OpenExclusive("/dev/hidraw-none#vid_20b1&pid_0101&mi_00#1-1", error));
    EXPECT_EQ(ENOENT, error);
}

// Ends the text with a newline, as sysfs attribute files do, so the backend has to strip it before
// using the value.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// Builds a small sysfs tree with three ports: one directly on a USB interface, one a level below
// its interface and one that is not on USB. The backend has to follow each "device" link and climb
// from there to the directories holding the interface number and the USB ids.
TEST(HidRawBackend, FindsUsbSerialPortsInSysfs) {
    testing_support::TestTempDir dir;
    namespace fs = std::filesystem;
    fs::path root = dir.Path();
    fs::path usb = root / "devices/pci0000:00/usb1/1-2";
    WriteText(usb / "idVendor", "20b1");
    WriteText(usb / "idProduct", "0101");
    WriteText(usb / "product", "Tormelin-200");
    WriteText(usb / "1-2:1.1/bInterfaceNumber", "01");
    // This device gets no "product" file, so its friendly name falls back to "USB Serial Device".
    fs::path other = root / "devices/pci0000:00/usb1/1-3";
    WriteText(other / "idVendor", "0403");
    WriteText(other / "idProduct", "6001");
    WriteText(other / "1-3:1.0/bInterfaceNumber", "00");
    fs::create_directories(other / "1-3:1.0/ttyUSB0");
    // No directory above this port has USB ids, so ttyS0 must be missing from the list.
    fs::create_directories(root / "devices/platform/serial8250/tty/ttyS0");
    fs::create_directories(root / "class/tty/ttyACM0");
    fs::create_directories(root / "class/tty/ttyUSB0");
    fs::create_directories(root / "class/tty/ttyS0");
    fs::create_directory_symlink(usb / "1-2:1.1", root / "class/tty/ttyACM0/device");
    // Points to the ttyUSB0 directory inside the interface, one level deeper than the link of
    // ttyACM0.
    fs::create_directory_symlink(other / "1-3:1.0/ttyUSB0", root / "class/tty/ttyUSB0/device");
    fs::create_directory_symlink(root / "devices/platform/serial8250", root / "class/tty/ttyS0/device");

    platform::HidRawBackend backend(root.string());
    auto ports = backend.ListSerialPorts();
    // The ports are expected in the order of their names, although directory iteration promises no
    // order.
    ASSERT_EQ(2u, ports.size());
    EXPECT_EQ("/dev/ttyACM0#vid_20b1&pid_0101&mi_01#1-2", ports[0].path);
    EXPECT_EQ("Tormelin-200 (ttyACM0)", ports[0].friendlyName);
    EXPECT_EQ("/dev/ttyUSB0#vid_0403&pid_6001&mi_00#1-3", ports[1].path);
    EXPECT_EQ("USB Serial Device (ttyUSB0)", ports[1].friendlyName);
}

}  // namespace
