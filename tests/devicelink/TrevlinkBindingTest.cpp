// The programs' function table bound by ordinal: in the built shared library every ordinal a
// program binds resolves to the export of its name, and a library without one is refused.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devicelink/LinkMessageBoxType.h"
#include "devicelink/client/LinkedTrevlink.h"
#include "devicelink/client/TrevlinkFunctions.h"
#include "devicelink/client/TrevlinkMessageBoxes.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using devicelink::TrevlinkFunctions;

// Each table entry with the name of the export it must hold.
std::map<std::string, void*> Entries(const TrevlinkFunctions& t) {
    auto p = [](auto f) { return reinterpret_cast<void*>(f); };
    return {{"EnumUSBHIDDevices", p(t.EnumUSBHIDDevices)},
            {"InitializeHIDUSBPacket", p(t.InitializeHIDUSBPacket)},
            {"DestroyHIDUSBPacket", p(t.DestroyHIDUSBPacket)},
            {"GetProductNameStruct", p(t.GetProductNameStruct)},
            {"WriteSPIEx", p(t.WriteSPIEx)},
            {"BootDevice", p(t.BootDevice)},
            {"SuspendDevice", p(t.SuspendDevice)},
            {"IsDeviceInitialized", p(t.IsDeviceInitialized)},
            {"GetGPIOIn", p(t.GetGPIOIn)},
            {"IsOnline", p(t.IsOnline)},
            {"SetPIN", p(t.SetPIN)},
            {"GetPIN", p(t.GetPIN)},
            {"SetGPIOOut", p(t.SetGPIOOut)},
            {"TrevlinkGetLastError", p(t.GetLastError)}};
}

TEST(TrevlinkBinding, SharedLibraryOrdinalsResolveToTheirExports) {
    void* library = dlopen(TREVLINK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    auto byOrdinal = reinterpret_cast<devicelink::ProcByOrdinal>(dlsym(library, "TrevlinkGetProcByOrdinal"));
    auto lastError = reinterpret_cast<devicelink::LastErrorFunction>(dlsym(library, "TrevlinkGetLastError"));
    ASSERT_TRUE(byOrdinal && lastError);

    TrevlinkFunctions analyzer;
    uint16_t missing = 1;
    ASSERT_TRUE(
        devicelink::BindTrevlinkFunctions(analyzer, devicelink::kAnalyzerOrdinals, byOrdinal, lastError, missing));
    EXPECT_EQ(0, missing);
    for (const auto& [name, entry] : Entries(analyzer)) EXPECT_EQ(dlsym(library, name.c_str()), entry) << name;

    // The utility binds the same less the digital lines.
    TrevlinkFunctions utility;
    ASSERT_TRUE(
        devicelink::BindTrevlinkFunctions(utility, devicelink::kUtilityOrdinals, byOrdinal, lastError, missing));
    for (const auto& [name, entry] : Entries(utility)) {
        if (name == "GetGPIOIn" || name == "SetGPIOOut")
            EXPECT_EQ(nullptr, entry) << name;
        else
            EXPECT_EQ(dlsym(library, name.c_str()), entry) << name;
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
    EXPECT_FALSE(
        devicelink::BindTrevlinkFunctions(table, unknown, &TrevlinkGetProcByOrdinal, &TrevlinkGetLastError, missing));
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

struct HandledBox {
    std::string text, caption;
    uint32_t type;
};
std::vector<HandledBox> g_HandledBoxes;

int RecordBox(const char* text, const char* caption, uint32_t type) {
    g_HandledBoxes.push_back({text, caption, type});
    return TREVLINK_ANSWER_OK;
}

// The shared library carries its own copy of the message-box service, which no presenter of
// the program reaches: its boxes come to the program through the handler the program installs.
// A file-table read without a link shows the boot loader's "FAI Error" box.
TEST(TrevlinkBinding, SharedLibraryBoxesGoToTheInstalledHandler) {
    void* library = dlopen(TREVLINK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    using SetHandlerFn = void (*)(TrevlinkMessageBoxHandler);
    using BuildTableFn = int (*)();
    auto setHandler = reinterpret_cast<SetHandlerFn>(dlsym(library, "TrevlinkSetMessageBoxHandler"));
    auto buildTable = reinterpret_cast<BuildTableFn>(dlsym(library, "XMOSBoot_BuildFAI"));
    ASSERT_TRUE(setHandler && buildTable);
    testing_support::ScriptedMessageBoxPresenter programBoxes;
    g_HandledBoxes.clear();

    EXPECT_EQ(0, buildTable());
    EXPECT_EQ(0u, programBoxes.Count());  // the library's own service wrote it to stderr

    setHandler(&RecordBox);
    EXPECT_EQ(0, buildTable());
    ASSERT_EQ(1u, g_HandledBoxes.size());
    EXPECT_EQ("FAI Error", g_HandledBoxes[0].text);
    EXPECT_EQ("Error", g_HandledBoxes[0].caption);
    EXPECT_EQ(TREVLINK_BOX_OK | TREVLINK_BOX_ICON_WARNING, g_HandledBoxes[0].type);

    // The programs' handler shows the box through the program's own service and presenter.
    setHandler(&devicelink::ShowTrevlinkMessageBox);
    EXPECT_EQ(0, buildTable());
    ASSERT_EQ(1u, programBoxes.Count());
    const platform::MessageBoxRequest shown = programBoxes.Boxes()[0];
    EXPECT_EQ("FAI Error", shown.text);
    EXPECT_EQ("Error", shown.caption);
    EXPECT_EQ(platform::MessageBoxIcon::Warning, shown.icon);
    EXPECT_EQ(platform::MessageBoxButtons::Ok, shown.buttons);

    setHandler(nullptr);
    EXPECT_EQ(0, buildTable());
    EXPECT_EQ(1u, programBoxes.Count());
    EXPECT_EQ(1u, g_HandledBoxes.size());
    dlclose(library);
}

// Every button set, icon and default button crosses the C interface unchanged, and so does every
// answer; an answer the box cannot give is its default button.
TEST(TrevlinkBinding, MessageBoxTypeAndAnswerCrossTheInterfaceUnchanged) {
    using platform::MessageBoxAnswer;
    using platform::MessageBoxButtons;
    using platform::MessageBoxIcon;
    for (int buttons = 0; buttons <= int(MessageBoxButtons::AbortRetryIgnore); ++buttons) {
        for (int icon = 0; icon <= int(MessageBoxIcon::Question); ++icon) {
            for (int defaultButton = 0; defaultButton < 3; ++defaultButton) {
                const platform::MessageBoxRequest sent{"text", "caption", MessageBoxIcon(icon),
                                                       MessageBoxButtons(buttons), defaultButton};
                const auto got = devicelink::MessageBoxRequestOf("text", "caption", devicelink::MessageBoxType(sent));
                EXPECT_EQ(sent.buttons, got.buttons);
                EXPECT_EQ(sent.icon, got.icon);
                EXPECT_EQ(sent.defaultButton, got.defaultButton);
            }
        }
    }
    const platform::MessageBoxRequest yesNo{"", "", MessageBoxIcon::Question, MessageBoxButtons::YesNo, 1};
    for (int answer = 0; answer <= int(MessageBoxAnswer::Ignore); ++answer)
        EXPECT_EQ(MessageBoxAnswer(answer),
                  devicelink::MessageBoxAnswerOf(devicelink::MessageBoxAnswerCode(MessageBoxAnswer(answer)), yesNo));
    for (int code : {0, -1, 8}) EXPECT_EQ(MessageBoxAnswer::No, devicelink::MessageBoxAnswerOf(code, yesNo)) << code;
}

}  // namespace
