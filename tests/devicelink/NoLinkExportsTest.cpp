// Every export of the library with no link open: the result it gives and the last error it
// leaves. Whatever needs the module says so with last error 6, so that a caller can tell a
// reading of 0 from no module; what works without one (discovery, kept records, settings)
// answers as usual.
#include <cstring>
#include <functional>
#include <set>

#include "BootLoaderTestFixture.h"
#include "devicelink/WideText.h"

using namespace linktest;

namespace {

// Turns the library's UTF-16 results into std::string, so that a row compares the characters. With
// == on two char16_t pointers it would compare addresses instead.
std::string Narrow(const char16_t* text) { return devicelink::Utf16ToUtf8(text); }

// A row that expects this value shows that the call left the last error alone, while a row that
// expects 0 shows that the call itself set it to 0. The value must differ from the real codes used
// in the table (0, 6, 55, 87 and ENOENT), or the two cases could not be told apart.
constexpr uint32_t kUntouched = 0xC0FFEE;  // the last error set before each call
// Stands in both the row's result and the wrapped call's return, so the result check holds
// trivially and only the last error is really tested.
constexpr int64_t kNone = INT64_MIN;       // a function without a result

// One call with its expected outcome. Several rows may share an ordinal when an export has more
// than one case, as 106, 215, 231 and 245 do.
struct Row {
    uint16_t ordinal;
    const char* name;
    // Takes no arguments: what the export needs is captured, often by reference to locals of the
    // test, so a row must not outlive the test body.
    std::function<int64_t()> call;
    // Wide enough to hold pointer tests, flags and unsigned results in one type. An expected
    // 0xFFFF means 65535, so a function returning a signed -1 would not match it.
    int64_t result;
    uint32_t error;
};

TEST_F(LinkTest, EveryExportWithoutALinkGivesItsResultAndLastError) {
    // Boot loader state outlives a single test, and the rows for the kept version, product, DSP
    // and memory expect empty text and 0, so the test must start from a cleared state.
    ResetBootLoaderState();
    const std::u16string modulePath = devicelink::Utf8ToUtf16(kModulePath);
    // Names a device that is not there, so the open and initialize rows must fail with ENOENT
    // rather than reach the simulated module.
    const std::u16string missingPath = u"/dev/hidraw99#vid_20b1&pid_0101&mi_03#9-9";
    HidDeviceEntry entry{};
    // Fills the entry with a real device first, so only its path is wrong afterwards. The
    // assertion ends the test here if the module is not listed, since later rows use this entry.
    ASSERT_EQ(1u, EnumUSBHIDDevices(TREVLINK_MODULE_VENDOR_ID, TREVLINK_MODULE_PRODUCT_ID, &entry, 1));
    // The extra character copies the terminating zero: 41 characters become 42 units, or 84 bytes.
    // Without it the tail of the real path could follow the new one.
    std::memcpy(entry.DevicePath, missingPath.c_str(), (missingPath.size() + 1) * sizeof(char16_t));
    // The first field carries the structure's own size, which the caller sets before the call. The
    // version starts at 0, so the 1 checked at the end must have been written by DllGetVersion.
    TrevlinkVersionInfo version{sizeof(TrevlinkVersionInfo), 0, 0, 0, 0};
    ProductNameStruct product;
    // A non-zero fill makes a copy that never happened, or stopped short, visible in the
    // comparison after the loop.
    std::memset(&product, 0x55, sizeof product);
    LayoutStruct layout;
    std::memset(&layout, 0x55, sizeof layout);
    HalvorinStruct halvorin{};
    DeviceCalibrationRecord calibration{};
    uint8_t buffer[64] = {};
    // These bytes also feed the checksum row, whose expected 10 is 1 + 2 + 3 + 4.
    const uint8_t data[4] = {1, 2, 3, 4};
    // A visible starting text, so the check after the loop can tell a buffer that was emptied from
    // one that was ignored.
    char16_t name[16] = u"untouched";
    char16_t port[TREVLINK_PATH_CHARS] = {};
    char16_t friendly[64] = {};
    char16_t matching[TREVLINK_PATH_CHARS] = {};
    double created = 5, modified = 5;
    uint16_t vid = 0, pid = 0, mi = 0;
    // Adapts a function without a result to Row: the comma operator runs f, then yields kNone. The
    // inner lambda copies f, because the parameter is gone by the time the row runs.
    auto none = [](auto f) { return [f] { return f(), kNone; }; };

    // Building the table calls nothing; the loop runs the rows in this order, and order matters:
    // XMOSSPI_SetReadPrefix(1) must come before the row that reads back 1. Arguments out of range
    // are refused before the link is looked at: GetADCIn(0) gives 0 with error 6, but GetADCIn(4)
    // gives 0xFFFF with 87. Likewise, with 15 files the slots run from 0 to 14, so slot 15 gives
    // 87.
    const std::vector<Row> rows = {
        {20, "SendCommand", none([] { SendCommand(0xF000); }), kNone, 6},
        {21, "DllGetVersion", [&] { return int64_t(DllGetVersion(&version)); }, TREVLINK_S_OK, kUntouched},
        {30, "EnumUSBHIDDevices",
         [] { return int64_t(EnumUSBHIDDevices(TREVLINK_MODULE_VENDOR_ID, 0xFFFF, nullptr, 0)); }, 1, 0},
        {31, "OpenUSBHIDDevice", [&] { return int64_t(OpenUSBHIDDevice(&entry) != nullptr); }, 0, ENOENT},
        {32, "OpenUSBHIDDevicePath", [&] { return int64_t(OpenUSBHIDDevicePath(missingPath.c_str()) != nullptr); }, 0,
         ENOENT},
        {33, "GetHIDUSBSizes", [] { return int64_t(GetHIDUSBSizes(nullptr, nullptr, nullptr, nullptr)); }, 0, 6},
        {40, "GetMatchingHID_COMDevice",
         [&] { return int64_t(GetMatchingHID_COMDevice(modulePath.c_str(), port, friendly)); }, 1, 0},
        {41, "GetMatchingHID_Device",
         [&] { return int64_t(GetMatchingHID_Device(modulePath.c_str(), matching, &TrevlinkHidInterfaceClass)); }, 1,
         0},
        {42, "ParseDeviceName",
         [&] { return int64_t(ParseDeviceName(modulePath.c_str(), &vid, &pid, &mi) != nullptr); }, 1, kUntouched},
        {50, "InitializeHIDUSBPacket", [&] { return int64_t(InitializeHIDUSBPacket(&entry)); }, 0, ENOENT},
        {51, "InitializeHIDUSBPacketPath", [&] { return int64_t(InitializeHIDUSBPacketPath(missingPath.c_str())); }, 0,
         ENOENT},
        {52, "DestroyHIDUSBPacket", [] { return int64_t(DestroyHIDUSBPacket()); }, 0, 55},
        {60, "GetProductNameStruct", none([&] { GetProductNameStruct(&product); }), kNone, 6},
        {61, "WriteFLASH", [&] { return int64_t(WriteFLASH(0, 0, data, 4)); }, 0, 6},
        {63, "WriteSPI", [&] { return int64_t(WriteSPI(2, 0, 3, 25, data, 4, buffer, 4)); }, 0, 6},
        {64, "GetHalvorinStruct", none([&] { GetHalvorinStruct(&halvorin); }), kNone, kUntouched},
        {65, "WriteHalvorin", [] { return int64_t(WriteHalvorin(1, 2, 3)); }, 0, 6},
        {66, "WriteSPIEx", [&] { return int64_t(WriteSPIEx(2, 0, 0, 3, 25, data, 4, buffer, 4)); }, 0, 6},
        {67, "BatchSPI", [&] { return int64_t(BatchSPI(2, 0, 0, 3, 25, data, 4, data, 4, buffer, 4)); }, 0, 6},
        {68, "ReadFLASH", [&] { return int64_t(ReadFLASH(0, buffer, 16)); }, 0, 6},
        {69, "GetLayoutStruct", [&] { return int64_t(GetLayoutStruct(&layout)); }, 258, 6},
        {70, "RequestLayoutStruct", none([] { RequestLayoutStruct(); }), kNone, 6},
        {71, "BootDevice", none([] { BootDevice(0); }), kNone, 6},
        {72, "WriteTEDS", [&] { return int64_t(WriteTEDS(1, data, 4, buffer, 4)); }, 0, 6},
        {73, "SuspendDevice", none([] { SuspendDevice(); }), kNone, 6},
        {74, "IsDeviceInitialized", [] { return int64_t(IsDeviceInitialized()); }, 0, 6},
        {100, "GetGPIOIn", [] { return int64_t(GetGPIOIn()); }, 0, 6},
        {101, "XMOS_EnableADC", [] { return int64_t(XMOS_EnableADC(1)); }, 258, 6},
        {102, "IsOnline", [] { return int64_t(IsOnline()); }, 0, kUntouched},
        {103, "SetPIN", [] { return int64_t(SetPIN(0xFFFF, 0x0003)); }, 0, 6},
        {104, "GetPIN", [] { return int64_t(GetPIN()); }, 0, 6},
        {105, "SetGPIOOut", none([] { SetGPIOOut(5); }), kNone, 6},
        {106, "GetADCIn", [] { return int64_t(GetADCIn(0)); }, 0, 6},
        {106, "GetADCIn of channel 4", [] { return int64_t(GetADCIn(4)); }, 0xFFFF, 87},
        {107, "WriteCalibrate", [&] { return int64_t(WriteCalibrate(&calibration)); }, 0, 6},
        {108, "ReadCalibrate", [&] { return int64_t(ReadCalibrate(&calibration)); }, 0, 6},
        {150, "XMOSSPI_SetReadPrefix", none([] { XMOSSPI_SetReadPrefix(1); }), kNone, kUntouched},
        {151, "XMOSSPI_GetReadPrefix", [] { return int64_t(XMOSSPI_GetReadPrefix()); }, 1, kUntouched},
        {200, "XMOSBoot_Flush", none([] { XMOSBoot_Flush(); }), kNone, 6},
        {201, "XMOSBoot_GetVersionType", [] { return int64_t(Narrow(XMOSBoot_GetVersionType()) == "0.00"); }, 1, 6},
        {202, "XMOSBoot_GetProductType",
         [] { return int64_t(Narrow(XMOSBoot_GetProductType()) == "00 00 00 00 [00000000]"); }, 1, 6},
        {203, "XMOSBoot_GetDSPType", [] { return int64_t(Narrow(XMOSBoot_GetDSPType()) == "00 00 00 00"); }, 1, 6},
        {204, "XMOSBoot_GetMemoryType", [] { return int64_t(Narrow(XMOSBoot_GetMemoryType()) == "00 00 00 00"); }, 1,
         6},
        {205, "XMOSBoot_GetMemorySize", [] { return int64_t(XMOSBoot_GetMemorySize()); }, 0, 6},
        {206, "XMOSBoot_BuildFAI", [] { return int64_t(XMOSBoot_BuildFAI()); }, 0, 6},
        {207, "XMOSBoot_EraseFile", [] { return int64_t(XMOSBoot_EraseFile(0)); }, 0, 6},
        {208, "XMOSBoot_AllocateFile", [] { return int64_t(XMOSBoot_AllocateFile(0, 0, 4096)); }, 0, 6},
        {209, "XMOSBoot_FormatFile", [] { return int64_t(XMOSBoot_FormatFile(0)); }, 0, 6},
        {210, "XMOSBoot_FormatBootFile", [] { return int64_t(XMOSBoot_FormatBootFile(31415)); }, 0, 6},
        {211, "XMOSBoot_CloseFile", [] { return int64_t(XMOSBoot_CloseFile(0)); }, 0, 6},
        {212, "XMOSBoot_SetFileType", [] { return int64_t(XMOSBoot_SetFileType(0, 1)); }, 0, 6},
        {213, "XMOSBoot_Commit", [] { return int64_t(XMOSBoot_Commit()); }, 0, 6},
        {214, "XMOSBoot_SetFileNameDate", [] { return int64_t(XMOSBoot_SetFileNameDate(0, u"x", 2.0)); }, 0, 6},
        {215, "XMOSBoot_SendFile", [&] { return int64_t(XMOSBoot_SendFile(0, data, 4, 0, 100, nullptr, nullptr)); }, 0,
         6},
        {216, "XMOSBoot_Run", [] { return int64_t(XMOSBoot_Run()); }, 0, 6},
        {217, "XMOSBoot_GetChecksum", [] { return int64_t(XMOSBoot_GetChecksum(0)); }, 0, 6},
        {230, "BootLoader_Init", [] { return int64_t(BootLoader_Init(2, 2)); }, 0, 6},
        {231, "BootLoader_Send",
         [&] { return int64_t(BootLoader_Send(0, 0, 0, 4096, u"x", data, 4, 1, nullptr, nullptr)); }, 0, 6},
        {231, "BootLoader_Send of the boot file, which needs no allocation",
         [&] { return int64_t(BootLoader_Send(31415, 0, 0, 0, u"x", data, 4, 1, nullptr, nullptr)); }, 0, 6},
        {215, "XMOSBoot_SendFile of nothing",
         [&] { return int64_t(XMOSBoot_SendFile(0, data, 0, 0, 100, nullptr, nullptr)); }, 0, 6},
        {232, "BootLoader_MaxFiles", [] { return int64_t(BootLoader_MaxFiles()); }, 15, kUntouched},
        {233, "BootLoader_GetFileDesc",
         [] {
             // Every output pointer may be null, and the call still succeeds without a link. The
             // expected error 0 means it overwrites the marker.
             return int64_t(
                 BootLoader_GetFileDesc(0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr));
         },
         1, 0},
        {234, "BootLoader_GetTypeName", [] { return int64_t(Narrow(BootLoader_GetTypeName(1)) == "Boot"); }, 1,
         kUntouched},
        {235, "BootLoader_Boot", [] { return int64_t(BootLoader_Boot()); }, 0, 6},
        {240, "BootLoader_GetVersion", [] { return int64_t(Narrow(BootLoader_GetVersion()).size()); }, 0, kUntouched},
        {241, "BootLoader_GetProduct", [] { return int64_t(Narrow(BootLoader_GetProduct()).size()); }, 0, kUntouched},
        {242, "BootLoader_GetDSP", [] { return int64_t(Narrow(BootLoader_GetDSP()).size()); }, 0, kUntouched},
        {243, "BootLoader_GetMemory", [] { return int64_t(BootLoader_GetMemory()); }, 0, kUntouched},
        {244, "BootLoader_ComputeFileChecksum", [&] { return int64_t(BootLoader_ComputeFileChecksum(data, 4)); }, 10,
         kUntouched},
        {245, "BootLoader_GetFileChecksum", [] { return int64_t(BootLoader_GetFileChecksum(0)); }, 0, 6},
        {245, "BootLoader_GetFileChecksum of slot 15", [] { return int64_t(BootLoader_GetFileChecksum(15)); }, 0xFFFF,
         87},
        {275, "XMOS_DSP_STAT", [] { return int64_t(XMOS_DSP_STAT(nullptr)); }, 0, 6},
        {300, "Ostrafin_Mute", [] { return int64_t(Ostrafin_Mute(1)); }, 0xFFFF, 6},
        {301, "Ostrafin_LoadFilter", [] { return int64_t(Ostrafin_LoadFilter(1)); }, 0xFFFF, 6},
        {302, "Ostrafin_LoadAlgorithm", [] { return int64_t(Ostrafin_LoadAlgorithm(1)); }, 0xFFFF, 6},
        {303, "Ostrafin_Reset", none([] { Ostrafin_Reset(); }), kNone, 6},
        {304, "Ostrafin_LineOut", [] { return int64_t(Ostrafin_LineOut(1)); }, 0xFFFF, 6},
        {305, "Ostrafin_Source", [] { return int64_t(Ostrafin_Source(1)); }, 0xFFFF, 6},
        {306, "Ostrafin_LoadFilename", [&] { return int64_t(Ostrafin_LoadFilename(1, name, 16, &created, &modified)); },
         0, 6},
        {307, "Ostrafin_Echo", [&] { return int64_t(Ostrafin_Echo(data, 4)); }, 0, 6},
    };

    // A set, so that an ordinal with two rows still counts once in the check against the export
    // table.
    std::set<uint16_t> covered;
    for (const Row& row : rows) {
        // All rows fail on the same source lines, so the name is what tells a reader which export
        // went wrong.
        SCOPED_TRACE(row.name);
        covered.insert(row.ordinal);
        // Set anew for each row; otherwise a 6 left by the previous row would pass for this one's.
        TrevlinkSetLastError(kUntouched);
        // The export runs inside this check, so the last error has to be read in a later
        // statement. A mismatch does not stop the loop, and the remaining rows still run and are
        // still recorded as covered.
        EXPECT_EQ(row.result, row.call());
        EXPECT_EQ(row.error, TrevlinkGetLastError());
    }
    // Closing a file gives up at once, without its two seconds' pause for the board.
    const uint64_t beforeClose = Now();
    // A file number far beyond the 15 slots still gives plain 0 here.
    EXPECT_EQ(0, XMOSBoot_CloseFile(300));
    // Exact equality, not a tolerance: any pause on the fixture's clock, however short, fails.
    EXPECT_EQ(Now(), beforeClose);
    uint32_t count = 0;
    const TrevlinkExport* table = TrevlinkGetExportTable(&count);
    // Checks one direction only: an export added to the table needs a row here, but a row whose
    // ordinal is not in the table goes unreported.
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(1u, covered.count(table[i].Ordinal)) << table[i].Name << " has no row";

    // Records are copied without a link as with one: the product name kept from an earlier
    // link, and a zero layout.
    Link().WithReplies([&](devicelink::LinkReplies& r) {
        // Compares the whole structure with the record the link keeps, so any 0x55 byte left by a
        // partial copy shows up.
        EXPECT_EQ(0, std::memcmp(&product, r.productName.data(), sizeof product));
        return 0;
    });
    // The zero record replaced the 0x55 fill although GetLayoutStruct returned 258: the copy is
    // made even when the call reports failure.
    EXPECT_EQ(0, layout.Bytes[0]);
    EXPECT_EQ(1u, version.MajorVersion);
    EXPECT_EQ(0x20B1, vid);
    // Ostrafin_LoadFilename returned 0 yet cleared its outputs: the text is now empty and the
    // created date went from 5 to 0.
    EXPECT_EQ("", Narrow(name));
    EXPECT_EQ(0.0, created);
    // Only the file table's own box: the upload asked for boxes but stopped at its allocation.
    EXPECT_EQ(std::vector<std::string>({"FAI Error"}), m_Boxes.Texts());
    // The rows above asked for non-zero outputs, such as SetGPIOOut(5), and the link object is
    // shared, so the output goes back to 0 along with the boot loader state.
    Link().SetDigitalOutput(0);
    ResetBootLoaderState();
}

}  // namespace
