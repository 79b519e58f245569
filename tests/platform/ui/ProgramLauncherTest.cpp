// Starting other programs: every name reaches xdg-open as one argument, whatever characters it
// holds, a name that would read as an option is refused, and help topics open by URL.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/SystemFolders.h"
#include "platform/ui/ProgramLauncher.h"
#include "support/QtTestApp.h"
#include "support/StandInOpener.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

Calls Sorted(Calls calls) {
    std::sort(calls.begin(), calls.end());
    return calls;
}

TEST(ProgramLauncher, EachTargetIsOneArgumentOfXdgOpen) {
    testing_support::QtTestApp();
    testing_support::StandInOpener opener;
    const std::vector<std::string> targets = {
        "/data/filters/low pass.flt",   // a blank splits nothing
        "/data/a.flt; rm -rf /tmp/x",   // nor does a command separator
        "/data/$(touch pwned).flt",     // nor a command substitution
        "/data/'quoted' \"both\".mic",  // nor quotes
        "/data/tab\there\nnewline.ovl", "file:///opt/quorvex/bin/quorvex.html#780",
    };
    Calls expected;
    for (const std::string& target : targets) {
        EXPECT_TRUE(platform::OpenWithDesktop(target)) << target;
        expected.push_back({target});
    }
    EXPECT_EQ(Sorted(opener.Calls(targets.size())), Sorted(expected));
}

TEST(ProgramLauncher, RefusesWhatXdgOpenWouldTakeForAnOptionAndMissingPrograms) {
    testing_support::QtTestApp();
    testing_support::StandInOpener opener;
    EXPECT_FALSE(platform::OpenWithDesktop(""));
    EXPECT_FALSE(platform::OpenWithDesktop("--version"));
    EXPECT_FALSE(platform::OpenWithDesktop("-x.flt"));
    EXPECT_FALSE(platform::StartProgram("quorvex-no-such-program", {"a"}));
    EXPECT_FALSE(platform::StartProgram("", {}));
    // One start that goes through shows that nothing before it was started late.
    EXPECT_TRUE(platform::OpenWithDesktop("/data/x.flt"));
    EXPECT_EQ(opener.Calls(1), (Calls{{"/data/x.flt"}}));
}

TEST(ProgramLauncher, HelpTopicsOpenAsTheHelpFileWithTheTopicAsFragment) {
    testing_support::QtTestApp();
    testing_support::StandInOpener opener;
    platform::SetCommonDataFolderProvider([] { return std::string("/opt/my tools/share"); });
    EXPECT_EQ(platform::HelpFilePath(), "/opt/my tools/share/doc/quorvex/quorvex.html");
    EXPECT_EQ(platform::HelpTopicUrl(780), "file:///opt/my%20tools/share/doc/quorvex/quorvex.html#780");
    EXPECT_EQ(platform::HelpPageUrl("index"), "file:///opt/my%20tools/share/doc/quorvex/quorvex.html#index");
    EXPECT_TRUE(platform::OpenHelpTopic(780));
    EXPECT_EQ(opener.Calls(1), (Calls{{"file:///opt/my%20tools/share/doc/quorvex/quorvex.html#780"}}));

    platform::SetCommonDataFolderProvider([] { return std::string(); });
    EXPECT_EQ(platform::HelpTopicUrl(780), "");
    EXPECT_FALSE(platform::OpenHelpTopic(780)) << "no program folder, no help file";
    platform::SetCommonDataFolderProvider({});
}

}  // namespace
