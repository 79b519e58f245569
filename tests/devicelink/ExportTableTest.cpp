/*
 * Checks the library's exported functions against a list of ordinals and names written out here.
 * One test calls the export table functions directly; the other loads the shared library with
 * dlopen and compares the table, the lookup by ordinal and the lookup by name with each other.
 * Both take kInterface as the expected interface, so adding, renaming or renumbering a function
 * means changing that list as well. The second test then calls a few functions through the
 * addresses it looked up, to show that a freshly loaded library works.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "devicelink/Trevlink.h"

namespace {

// The library's interface: every function under its fixed ordinal.
const std::map<uint16_t, std::string> kInterface = {
    {20, "SendCommand"},
    {21, "DllGetVersion"},
    {30, "EnumUSBHIDDevices"},
    {31, "OpenUSBHIDDevice"},
    {32, "OpenUSBHIDDevicePath"},
    {33, "GetHIDUSBSizes"},
    {40, "GetMatchingHID_COMDevice"},
    {41, "GetMatchingHID_Device"},
    {42, "ParseDeviceName"},
    {50, "InitializeHIDUSBPacket"},
    {51, "InitializeHIDUSBPacketPath"},
    {52, "DestroyHIDUSBPacket"},
    {60, "GetProductNameStruct"},
    {61, "WriteFLASH"},
    {63, "WriteSPI"},
    {64, "GetHalvorinStruct"},
    {65, "WriteHalvorin"},
    {66, "WriteSPIEx"},
    {67, "BatchSPI"},
    {68, "ReadFLASH"},
    {69, "GetLayoutStruct"},
    {70, "RequestLayoutStruct"},
    {71, "BootDevice"},
    {72, "WriteTEDS"},
    {73, "SuspendDevice"},
    {74, "IsDeviceInitialized"},
    {100, "GetGPIOIn"},
    {101, "XMOS_EnableADC"},
    {102, "IsOnline"},
    {103, "SetPIN"},
    {104, "GetPIN"},
    {105, "SetGPIOOut"},
    {106, "GetADCIn"},
    {107, "WriteCalibrate"},
    {108, "ReadCalibrate"},
    {150, "XMOSSPI_SetReadPrefix"},
    {151, "XMOSSPI_GetReadPrefix"},
    {200, "XMOSBoot_Flush"},
    {201, "XMOSBoot_GetVersionType"},
    {202, "XMOSBoot_GetProductType"},
    {203, "XMOSBoot_GetDSPType"},
    {204, "XMOSBoot_GetMemoryType"},
    {205, "XMOSBoot_GetMemorySize"},
    {206, "XMOSBoot_BuildFAI"},
    {207, "XMOSBoot_EraseFile"},
    {208, "XMOSBoot_AllocateFile"},
    {209, "XMOSBoot_FormatFile"},
    {210, "XMOSBoot_FormatBootFile"},
    {211, "XMOSBoot_CloseFile"},
    {212, "XMOSBoot_SetFileType"},
    {213, "XMOSBoot_Commit"},
    {214, "XMOSBoot_SetFileNameDate"},
    {215, "XMOSBoot_SendFile"},
    {216, "XMOSBoot_Run"},
    {217, "XMOSBoot_GetChecksum"},
    {230, "BootLoader_Init"},
    {231, "BootLoader_Send"},
    {232, "BootLoader_MaxFiles"},
    {233, "BootLoader_GetFileDesc"},
    {234, "BootLoader_GetTypeName"},
    {235, "BootLoader_Boot"},
    {240, "BootLoader_GetVersion"},
    {241, "BootLoader_GetProduct"},
    {242, "BootLoader_GetDSP"},
    {243, "BootLoader_GetMemory"},
    {244, "BootLoader_ComputeFileChecksum"},
    {245, "BootLoader_GetFileChecksum"},
    {275, "XMOS_DSP_STAT"},
    {300, "Ostrafin_Mute"},
    {301, "Ostrafin_LoadFilter"},
    {302, "Ostrafin_LoadAlgorithm"},
    {303, "Ostrafin_Reset"},
    {304, "Ostrafin_LineOut"},
    {305, "Ostrafin_Source"},
    {306, "Ostrafin_LoadFilename"},
    {307, "Ostrafin_Echo"},
};

// Equal counts, a known ordinal in each row and no ordinal twice together prove that the table and
// kInterface hold the same functions, without a second loop over kInterface.
TEST(ExportTable, HasEveryFunctionUnderItsOrdinal) {
    // Guards the list itself: a map silently drops an entry whose key is already there, so an
    // ordinal typed twice would leave 75.
    ASSERT_EQ(76u, kInterface.size());
    uint32_t count = 0;
    const TrevlinkExport* table = TrevlinkGetExportTable(&count);
    ASSERT_EQ(kInterface.size(), count);
    std::set<uint16_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        const TrevlinkExport& e = table[i];
        SCOPED_TRACE(e.Name);
        auto row = kInterface.find(e.Ordinal);
        // Must stop the test, because the next line reads through row, which is not valid for an
        // unknown ordinal.
        ASSERT_NE(kInterface.end(), row) << "ordinal " << e.Ordinal;
        EXPECT_EQ(row->second, e.Name);
        EXPECT_TRUE(seen.insert(e.Ordinal).second) << "ordinal given twice";
        // Ordinals must rise strictly from row to row; the first row has none before it to compare
        // with.
        if (i > 0) {
            EXPECT_LT(table[i - 1].Ordinal, e.Ordinal);
        }
        EXPECT_NE(nullptr, e.Function);
        // The lookup must give the very address that the table holds for this ordinal.
        EXPECT_EQ(e.Function, TrevlinkGetProcByOrdinal(e.Ordinal));
    }
    // 22 falls in the gap between 21 and 30. An ordinal without a function gives null, not its
    // nearest neighbour.
    EXPECT_EQ(nullptr, TrevlinkGetProcByOrdinal(22));
    // The loop compares the table only with names and with the lookup, so a row holding the wrong
    // function under the right name would pass there. These three compare with the functions
    // themselves.
    EXPECT_EQ(reinterpret_cast<TrevlinkProc>(&IsOnline), TrevlinkGetProcByOrdinal(102));
    EXPECT_EQ(reinterpret_cast<TrevlinkProc>(&BootLoader_Send), TrevlinkGetProcByOrdinal(231));
    EXPECT_EQ(reinterpret_cast<TrevlinkProc>(&Ostrafin_Echo), TrevlinkGetProcByOrdinal(307));
}

// The shared library exports each function by name and by ordinal, and its discovery runs on
// hidapi, which finds no device on a machine without USB.
TEST(ExportTable, SharedLibraryExportsTheTableByName) {
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and
    // not at a later call. RTLD_LOCAL keeps its symbols out of other lookups, so everything below
    // is fetched through this handle.
    void* library = dlopen(TREVLINK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    using TableFn = const TrevlinkExport* (*)(uint32_t*);
    // dlsym gives a plain void pointer, so the alias has to repeat the exact signature; a wrong
    // one would not be noticed by the compiler.
    auto getTable = reinterpret_cast<TableFn>(dlsym(library, "TrevlinkGetExportTable"));
    ASSERT_NE(nullptr, getTable);
    using ByOrdinalFn = TrevlinkProc (*)(uint16_t);
    auto byOrdinal = reinterpret_cast<ByOrdinalFn>(dlsym(library, "TrevlinkGetProcByOrdinal"));
    ASSERT_NE(nullptr, byOrdinal);
    // The table is read from the loaded library, so its addresses can be compared with what dlsym
    // finds there.
    uint32_t count = 0;
    const TrevlinkExport* table = getTable(&count);
    ASSERT_EQ(kInterface.size(), count);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].Name);
        // The table's function and the exported symbol of the same name must be one and the same
        // address.
        EXPECT_EQ(reinterpret_cast<void*>(table[i].Function), dlsym(library, table[i].Name));
    }
    // Every function of the interface, by its name and by its ordinal.
    for (const auto& [ordinal, name] : kInterface) {
        SCOPED_TRACE(name);
        void* byName = dlsym(library, name.c_str());
        // Needed beside the comparison below: if both lookups failed, two null pointers would
        // count as equal.
        EXPECT_NE(nullptr, byName);
        EXPECT_EQ(byName, reinterpret_cast<void*>(byOrdinal(ordinal)));
    }
    // The library's services beside the table, by name only.
    for (const char* name : {"TrevlinkGetLastError", "TrevlinkSetLastError", "TrevlinkCloseHandle",
                             "TrevlinkSetMessageBoxHandler", "TrevlinkGetExportTable", "TrevlinkGetProcByOrdinal"}) {
        SCOPED_TRACE(name);
        void* byName = dlsym(library, name);
        EXPECT_NE(nullptr, byName);
        // A service function must not be in the table, under its own or another name.
        for (uint32_t i = 0; i < count; ++i) EXPECT_NE(reinterpret_cast<void*>(table[i].Function), byName);
    }
    // Internal C++ code stays hidden.
    EXPECT_EQ(nullptr, dlsym(library, "_ZN10devicelink16SetLinkLastErrorEj"));

    using EnumFn = uint32_t (*)(uint16_t, uint16_t, HidDeviceEntry*, uint32_t);
    using LastErrorFn = uint32_t (*)();
    using OpenFn = int (*)(const char16_t*);
    auto enumerate = reinterpret_cast<EnumFn>(dlsym(library, "EnumUSBHIDDevices"));
    auto lastError = reinterpret_cast<LastErrorFn>(dlsym(library, "TrevlinkGetLastError"));
    auto open = reinterpret_cast<OpenFn>(dlsym(library, "InitializeHIDUSBPacketPath"));
    // All three are checked before the first call, since calling a null address would end the
    // whole test program.
    ASSERT_TRUE(enumerate && lastError && open);
    HidDeviceEntry entries[4];
    // This holds only while no device of this vendor is attached to the machine that runs the
    // test.
    EXPECT_EQ(0u, enumerate(TREVLINK_MODULE_VENDOR_ID, 0xFFFF, entries, 4));
    EXPECT_EQ(0u, lastError());
    // Opening fails because the device node does not exist, and the system's error number becomes
    // the last error.
    EXPECT_EQ(0, open(u"/dev/hidraw-none#vid_20b1&pid_0101&mi_00#1-1"));
    EXPECT_EQ(2u, lastError());  // ENOENT
    // A freshly loaded library has had no report: every channel and the digital inputs read 0.
    using AdcFn = uint16_t (*)(int);
    using GpioFn = uint16_t (*)();
    auto adc = reinterpret_cast<AdcFn>(dlsym(library, "GetADCIn"));
    auto gpio = reinterpret_cast<GpioFn>(dlsym(library, "GetGPIOIn"));
    ASSERT_TRUE(adc && gpio);
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(0, adc(channel)) << "channel " << channel;
    // Channels run from 0 to 3. An invalid one gives 0xFFFF, which differs from the 0 of a channel
    // not reported yet.
    EXPECT_EQ(0xFFFF, adc(4));
    EXPECT_EQ(0, gpio());
    // From here on the table and the looked-up addresses are invalid, so this has to stay the last
    // step.
    dlclose(library);
}

}  // namespace
