/*
 * Tables of inputs and expected results pin down the rules behind start-up: which switch the
 * command line selects, which file it names, where the frame's bars go, how a register reading
 * becomes an offset, and what the menu and accelerator tables hold. Most tests loop over rows, so
 * a new rule usually means one more row. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameLayout.h"
#include "app/MainMenu.h"
#include "app/ModuleInputOffset.h"
#include "wavedata/SharedUtilities.h"

namespace {

using Args = std::vector<std::string>;

// Case does not matter, and a switch may start with a slash, one dash or two. When a row holds two
// switches the earlier one is the result, while a plain path ahead of a switch does not end the
// scan. The match covers the whole argument, so "-RegServerX" is no switch.
TEST(CommandLine, ServerSwitchesAreWholeArgumentsInTheirOrder) {
    const struct {
        Args args;
        ServerSwitch expected;
    } cases[] = {
        {{"-RegServer"}, ServerSwitch::Register},
        {{"/regserver"}, ServerSwitch::Register},
        {{"--REGSERVER"}, ServerSwitch::Register},
        {{"RegServer"}, ServerSwitch::Register},   // the whole command line
        {{"RegServer", "x"}, ServerSwitch::None},  // a bare word among others is a name
        {{"-UnregServer"}, ServerSwitch::Unregister},
        {{"/unregserver", "-RegServer"}, ServerSwitch::Unregister},
        {{"-Embedding", "-RegServer"}, ServerSwitch::Embedding},  // the scan stops there
        {{"/Embedding"}, ServerSwitch::Embedding},
        {{"-RegServerX"}, ServerSwitch::None},
        {{"/data/RegServer/x.cfg"}, ServerSwitch::None},
        {{"/tmp/my-configs/a.cfg", "-regserver"}, ServerSwitch::Register},
        {{}, ServerSwitch::None},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(ScanServerSwitches(c.args), c.expected) << joined;
    }
}

// The flag is stricter than the switch scan: the scan also accepts "/Embedding" and reports it,
// but here only the single-dash form, in upper or lower case, sets startedByBus. A file is still
// found after a switch such as -RegServer.
TEST(CommandLine, FileIsTheFirstOtherArgumentAndOnlyADashEmbeddingSkipsTheSplash) {
    const struct {
        Args args;
        std::string file;
        bool startedByBus;
    } cases[] = {
        {{"-Embedding"}, "", true},
        {{"-embedding", "/home/u/set.cfg"}, "/home/u/set.cfg", true},
        {{"/Embedding"}, "", false},
        {{"--Embedding"}, "", false},
        {{"/tmp/my-configs/a.cfg"}, "/tmp/my-configs/a.cfg", false},
        {{"/data/RegServer/x.cfg"}, "/data/RegServer/x.cfg", false},
        {{"-RegServer", "run.mac"}, "run.mac", false},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        const CommandLineInfo info = ParseCommandLine(c.args);
        EXPECT_EQ(info.file, c.file);
        // The last row has no arguments, so the message checks for that before it reads args[0].
        EXPECT_EQ(info.startedByBus, c.startedByBus) << (c.args.empty() ? "" : c.args[0]);
    }
}

// The extension runs from the first dot of the name to the next dot or the end, ignoring case. So
// "setup.cfg.bak" counts as cfg, while "setup.bak.cfg" yields bak and fails. A name that begins
// with its dot, such as ".cfg", is refused.
TEST(CommandLine, NamedFileIsAConfigurationOrAMacroByItsFirstDot) {
    // The rule looks at the file name, so a dot or a dash in a folder changes nothing.
    const struct {
        const char* file;
        bool configuration;
        bool macro;
    } cases[] = {
        {"/tmp/my-configs/a.cfg", true, false},
        {"/data/my.configs/setup.cfg", true, false},
        {"/data/setup.cfg.bak", true, false},
        {"/data/setup.bak.cfg", false, false},
        {"/macros/demo.MAC", false, true},
        {"a.cfg", true, false},
        {".cfg", false, false},
        {"-Embedding", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsConfigFileName(c.file), c.configuration) << c.file;
        EXPECT_EQ(HasFirstDotExtension(c.file, "mac"), c.macro) << c.file;
    }
}

// With all bars shown in a 1000 by 700 frame, the toolbars take 36 + 32 = 68 pixels from the top
// and the status bar takes 26 from the bottom, which leaves 68 to 674 for the MDI client.
TEST(FrameLayout, BarsStackAtTheEdgesAndHiddenOnesTakeNoRoom) {
    const struct {
        bool t1, t2, s;
        platform::ScreenRect mdi;
    } cases[] = {
        {true, true, true, {0, 68, 1000, 674}},
        {true, false, true, {0, 36, 1000, 674}},  // the secondary toolbar's 32 pixels go up
        {false, true, true, {0, 32, 1000, 674}},
        {true, true, false, {0, 68, 1000, 700}},
        {false, false, false, {0, 0, 1000, 700}},
    };
    for (const auto& c : cases) {
        const FrameLayout l = ComputeFrameLayout(1000, 700, c.t1, c.t2, c.s);
        EXPECT_EQ(l.mdiClient.top, c.mdi.top);
        EXPECT_EQ(l.mdiClient.bottom, c.mdi.bottom);
        EXPECT_EQ(l.mdiClient.left, 0);
        EXPECT_EQ(l.mdiClient.right, 1000);
        // A hidden main toolbar ends at 0, and the secondary one starts where the main one ends,
        // so it moves up to fill the gap.
        EXPECT_EQ(l.mainToolbar.bottom, c.t1 ? 36 : 0);
        EXPECT_EQ(l.secondaryToolbar.top, c.t1 ? 36 : 0);
        EXPECT_EQ(l.secondaryToolbar.bottom - l.secondaryToolbar.top, c.t2 ? 32 : 0);
        EXPECT_EQ(l.statusbar.top, c.s ? 674 : 700);
        EXPECT_EQ(l.statusbar.bottom, 700);
    }
}

// The accepted range is symmetric, -83886 to 83886, and one step beyond either end gives 0. The
// value -1 also gives 0, although its neighbour -2 passes through. The smallest int has its own
// row because it has no positive counterpart, so a range check that negates it would overflow.
TEST(ModuleInputOffset, UnreadableAndImplausibleRegistersGiveZero) {
    const struct {
        // When this is false the value must be ignored: 1234 is in range and still gives 0.
        bool read;
        int value;
        int offset;
    } cases[] = {
        {true, -1, 0},          {true, 100000, 0}, {true, 83887, 0}, {true, -83887, 0}, {true, 83886, 83886},
        {true, -83886, -83886}, {true, 0, 0},      {true, -2, -2},   {false, 1234, 0},  {true, -2147483647 - 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ModuleInputOffset(c.read, c.value), c.offset) << c.value;
}

TEST(MainMenu, HoldsEveryCommandOfTheFrameAndFileEndsAfterExit) {
    const platform::MenuTable menu = MainMenuTable();
    ASSERT_FALSE(menu.empty());
    EXPECT_STREQ(menu.front().popup, "&File");
    // File: its last item is a separator right after "E&xit".
    std::vector<const platform::MenuItemSpec*> file;
    for (const auto& item : menu)
        if (std::string(item.popup) == "&File") file.push_back(&item);
    // The check of the item before the last indexes size - 2, which would wrap around with fewer
    // than two items.
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.back()->id, 0);
    EXPECT_STREQ(file[file.size() - 2]->text, "E&xit");

    std::set<int> ids;
    // Separators carry id 0 and are left out. The set keeps one copy of each id, so the checks
    // below test presence, not how often a command is listed.
    for (const auto& item : menu)
        if (item.id) ids.insert(item.id);
    std::vector<int> frameCommands = {
        57773, 57774, 57775, 57785, 57786, 57782, 57783, 57791, 57784, 57831, 57862, 57832, 57835, 57836, 57837, 57912,
        57790, 57792, 57788, 57789, 57874, 57875, 57923, 57797, 57807, 57765, 57766, 57919, 57920, 57922, 57811, 57812,
        57877, 57914, 57915, 57768, 57769, 57916, 57917, 57855, 57899, 57900, 57904, 57925, 57928, 57830, 57879};
    // Both ends are included: range(57808, 57810) adds three ids.
    auto range = [&](int from, int to) {
        for (int id = from; id <= to; ++id) frameCommands.push_back(id);
    };
    range(57808, 57810);
    range(57838, 57842);
    range(57776, 57781);
    range(57793, 57796);
    range(57802, 57806);
    range(57798, 57801);
    range(57863, 57867);
    range(57813, 57823);
    range(57826, 57828);
    for (int id : frameCommands) EXPECT_TRUE(ids.count(id)) << id;
    // The recent files are added at run time, after the separator.
    for (int id = 57868; id <= 57871; ++id) EXPECT_FALSE(ids.count(id)) << id;

    const struct {
        int id;
        const char* text;
    } texts[] = {{57786, "&Load Configuraion...\tF8"},
                 {57793, "Cu&t\tShift+Del"},
                 {57811, "&Signal Generator...\tF11"},
                 {57817, "Total Harmonic Distortion + &Noise (THD+N)"},
                 {57774, "R&ecorder"}};
    for (const auto& t : texts) {
        bool found = false;
        for (const auto& item : menu) found |= item.id == t.id && std::string(item.text) == t.text;
        EXPECT_TRUE(found) << t.text;
    }
}

TEST(MainMenu, AcceleratorTable191IsTable2AndSpace) {
    const platform::AcceleratorTable normal = AcceleratorTableFor(kAcceleratorTableNormal);
    const platform::AcceleratorTable spacebar = AcceleratorTableFor(kAcceleratorTableSpacebar);
    // The loop below uses one index for both tables, so the sizes must agree before it runs.
    ASSERT_EQ(spacebar.size(), normal.size() + 1);
    for (std::size_t i = 0; i < normal.size(); ++i) {
        EXPECT_STREQ(normal[i].keys, spacebar[i].keys);
        EXPECT_EQ(normal[i].id, spacebar[i].id);
    }
    EXPECT_STREQ(spacebar.back().keys, "Space");
    EXPECT_EQ(spacebar.back().id, 57922);
    // Gives the id of the first entry with these keys, or 0 when there is none. The Space check
    // below relies on that 0 to show that the normal table lacks the key.
    auto command = [&](const char* keys) {
        for (const auto& a : normal)
            if (std::string(a.keys) == keys) return a.id;
        return 0;
    };
    EXPECT_EQ(command("Ctrl+A"), 57780);  // Save As
    EXPECT_EQ(command("Ctrl+Ins"), 57794);
    EXPECT_EQ(command("Shift+F3"), kCmdWindowTileHorizontally);
    EXPECT_EQ(command("F10"), 57828);
    EXPECT_EQ(command("Space"), 0);
    EXPECT_EQ(normal.size(), 25u);
}

}  // namespace
