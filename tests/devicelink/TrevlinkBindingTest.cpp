// The programs' function table bound by ordinal: in the built shared library every ordinal a
// program binds resolves to the export of its name, and a library without one is refused.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "devicelink/client/LinkedTrevlink.h"
#include "devicelink/client/TrevlinkFunctions.h"

namespace {

using devicelink::TrevlinkFunctions;

// Each table entry with the name of the export it must hold.
std::map<std::string, void*> Entries(const TrevlinkFunctions& t) {
    auto p = [](auto f) { return reinterpret_cast<void*>(f); };
    return {{"EnumUSBHIDDevices", p(t.EnumUSBHIDDevices)},     {"InitializeHIDUSBPacket", p(t.InitializeHIDUSBPacket)},
            {"DestroyHIDUSBPacket", p(t.DestroyHIDUSBPacket)}, {"GetProductNameStruct", p(t.GetProductNameStruct)},
            {"WriteSPIEx", p(t.WriteSPIEx)},                   {"BootDevice", p(t.BootDevice)},
            {"SuspendDevice", p(t.SuspendDevice)},             {"IsDeviceInitialized", p(t.IsDeviceInitialized)},
            {"GetGPIOIn", p(t.GetGPIOIn)},                     {"IsOnline", p(t.IsOnline)},
            {"SetPIN", p(t.SetPIN)},                           {"GetPIN", p(t.GetPIN)},
            {"SetGPIOOut", p(t.SetGPIOOut)},                   {"TrevlinkGetLastError", p(t.GetLastError)}};
}

TEST(TrevlinkBinding, SharedLibraryOrdinalsResolveToTheirExports) {
    void* library = dlopen(TREVLINK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto byOrdinal = reinterpret_cast<devicelink::ProcByOrdinal>(dlsym(library, "TrevlinkGetProcByOrdinal"));
    auto lastError = reinterpret_cast<devicelink::LastErrorFunction>(dlsym(library, "TrevlinkGetLastError"));
    ASSERT_TRUE(byOrdinal && lastError);

    TrevlinkFunctions analyzer;
    uint16_t missing = 1;
    ASSERT_TRUE(devicelink::BindTrevlinkFunctions(analyzer, devicelink::kAnalyzerOrdinals, byOrdinal, lastError, missing));
    EXPECT_EQ(0, missing);
    for (const auto& [name, entry] : Entries(analyzer)) EXPECT_EQ(dlsym(library, name.c_str()), entry) << name;

    // The utility binds the same less the digital lines.
    TrevlinkFunctions utility;
    ASSERT_TRUE(devicelink::BindTrevlinkFunctions(utility, devicelink::kUtilityOrdinals, byOrdinal, lastError, missing));
    for (const auto& [name, entry] : Entries(utility)) {
        if (name == "GetGPIOIn" || name == "SetGPIOOut") EXPECT_EQ(nullptr, entry) << name;
        else EXPECT_EQ(dlsym(library, name.c_str()), entry) << name;
    }
    dlclose(library);
}

TrevlinkProc NoIsOnline(uint16_t ordinal) { return ordinal == 102 ? nullptr : TrevlinkGetProcByOrdinal(ordinal); }

TEST(TrevlinkBinding, MissingFunctionLeavesTheTableAsItWas) {
    TrevlinkFunctions table;
    uint16_t missing = 0;
    EXPECT_FALSE(devicelink::BindTrevlinkFunctions(table, devicelink::kAnalyzerOrdinals, &NoIsOnline,
                                                   &TrevlinkGetLastError, missing));
    EXPECT_EQ(102, missing);
    EXPECT_EQ(nullptr, table.EnumUSBHIDDevices);
    const uint16_t unknown[] = {30, 20};  // 20 is an export the table has no place for
    EXPECT_FALSE(devicelink::BindTrevlinkFunctions(table, unknown, &TrevlinkGetProcByOrdinal, &TrevlinkGetLastError, missing));
    EXPECT_EQ(20, missing);
    EXPECT_FALSE(devicelink::BindTrevlinkFunctions(table, devicelink::kAnalyzerOrdinals, &TrevlinkGetProcByOrdinal,
                                                   nullptr, missing));
    EXPECT_TRUE(devicelink::BindLinkedTrevlink(table, devicelink::kAnalyzerOrdinals, missing));
    EXPECT_EQ(reinterpret_cast<void*>(&GetPIN), reinterpret_cast<void*>(table.GetPIN));
}

TEST(TrevlinkBinding, TableWithoutModuleFailsLikeALibraryWithNoLink) {
    const TrevlinkFunctions& none = devicelink::NoModuleTrevlinkFunctions();
    HidDeviceEntry entries[2];
    EXPECT_EQ(0u, none.EnumUSBHIDDevices(TREVLINK_MODULE_VENDOR_ID, TREVLINK_MODULE_PRODUCT_ID, entries, 2));
    EXPECT_EQ(0u, none.GetLastError());
    EXPECT_EQ(0, none.InitializeHIDUSBPacket(&entries[0]));
    uint8_t reply[4] = {};
    const uint8_t request[2] = {3, 0};
    EXPECT_EQ(0, none.WriteSPIEx(2, 0, 0, 3, 25, request, 2, reply, 4));
    EXPECT_EQ(6u, none.GetLastError());
    EXPECT_EQ(0, none.GetPIN());
    EXPECT_EQ(6u, none.GetLastError());
    EXPECT_EQ(0, none.IsOnline());
    EXPECT_EQ(0, none.IsDeviceInitialized());
    EXPECT_EQ(&none, &devicelink::CurrentTrevlinkFunctions());
}

}  // namespace
