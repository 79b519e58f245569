// The About box on timers moved by hand: the logo and version at once, OK and "Getting
// Started..." with the command server's restart after 100 ms, the splash closing at 2100 ms,
// the Help menu's box staying until OK, none for a start by the bus; and the Help menu's
// documents and web site handed to a stand-in xdg-open.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CAboutDialog.h"
#include "app/FrameFixture.h"
#include "app/ScriptedDialogs.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/core/MainWindow.h"
#include "platform/core/SystemFolders.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ProgramLauncher.h"
#include "support/FakeTimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/HelpRecorder.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/StandInOpener.h"

namespace {

using testing_support::ScriptedDialogs;

// Each test makes its own CMainFrame, so it can set records before a command or the window's
// creation reads them. A step queued in `dialogs` runs while a box is open and returns that box's
// result.
class AboutAndHelpCommandsTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
    }
    // The frame goes first, while the desktop size and the base fixture's set-up still stand. No
    // event loop runs here to delete what was left to deleteLater, so those events are sent by
    // hand.
    void TearDown() override {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
    // isHidden() gives the control's own state; isVisible() would also be false whenever the
    // dialog itself is not on screen. The id must be one the dialog has.
    static bool Shown(QDialog& dialog, int id) { return !platform::FindControl(&dialog, id)->isHidden(); }

    testing_support::FakeTimerClock clock;
    ScriptedDialogs dialogs;
    // Declared last, so the frame would be destroyed before the clock and the dialog script even
    // without the reset in TearDown.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(AboutAndHelpCommandsTest, TheAboutBoxShowsItsButtonsAndRestartsTheServerAfter100MsAndStaysUntilOk) {
    frame = std::make_unique<CMainFrame>();
    RecordsOf(*frame).m_DdeServer.PeakSearchLowHz = 100.0f;  // a server start sets the band back to 0
    dialogs.Queue([&](QDialog& dialog) {
        QWidget* logo = platform::FindControl(&dialog, CAboutDialog::kLogoButton);
        // A fatal ASSERT needs a function returning void, and this step returns the box's result,
        // so a missing logo is reported here and the `if` keeps it from being dereferenced.
        EXPECT_NE(logo, nullptr);
        if (logo) {
            EXPECT_EQ(logo->geometry(), QRect(24, 12, 500, 100));
        }
        const std::string text = platform::GetControlText(dialog, CAboutDialog::kVersionText);
        // rfind from position 0 can match only at the start, so this checks a prefix: 0 if the
        // text begins so, npos otherwise.
        EXPECT_EQ(text.rfind("Quorvia-KV Tesmara\nReal-time FFT spectrum analyzer, recorder and signal "
                             "generator\nVersion 5.3.0.16\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("Provided without warranty: see Help, License Agreement"), std::string::npos);
        EXPECT_FALSE(Shown(dialog, CAboutDialog::kOkButton));
        EXPECT_FALSE(Shown(dialog, CAboutDialog::kGettingStartedButton));
        clock.Advance(99);
        EXPECT_FALSE(Shown(dialog, CAboutDialog::kOkButton));
        // The 100 planted before the command is still there at 99 ms; the one millisecond that
        // follows must both show the buttons and clear it.
        EXPECT_EQ(RecordsOf(*frame).m_DdeServer.PeakSearchLowHz, 100.0f);
        clock.Advance(1);
        EXPECT_TRUE(Shown(dialog, CAboutDialog::kOkButton));
        EXPECT_TRUE(Shown(dialog, CAboutDialog::kGettingStartedButton));
        EXPECT_EQ(RecordsOf(*frame).m_DdeServer.PeakSearchLowHz, 0.0f) << "the server was started again";
        // This takes the box to 10100 ms, far past the 2100 ms at which a splash closes.
        clock.Advance(10000);
        EXPECT_EQ(dialog.result(), 0) << "from the Help menu the box stays open";
        return ScriptedDialogs::Press(CAboutDialog::kOkButton)(dialog);
    });
    // The queued step runs inside this call. The title check after it proves that a box opened;
    // without it, a step that never ran would pass unnoticed.
    frame->OnCommand(57784);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"About Quorvia-KV"});
}

TEST_F(AboutAndHelpCommandsTest, TheSplashClosesAt2100MsAndAStartByTheBusShowsNone) {
    frame = std::make_unique<CMainFrame>();
    RecordsOf(*frame).m_bShowSplash = 1;
    // No check expects -1, so a step that never ran cannot pass for a box still open, whose result
    // is 0.
    int resultAt2099 = -1;
    dialogs.Queue([&](QDialog& dialog) {
        clock.Advance(2099);
        resultAt2099 = dialog.result();
        clock.Advance(1);
        return dialog.result();
    });
    ASSERT_TRUE(frame->CreateFrameWindow());
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"About Quorvia-KV"});
    EXPECT_EQ(resultAt2099, 0);
    // Assigning a new frame directly would build the second one while the first still lived.
    frame.reset();

    dialogs.titles.clear();
    frame = std::make_unique<CMainFrame>();
    // The splash is asked for again, so only the start by the bus can account for its absence.
    RecordsOf(*frame).m_bShowSplash = 1;
    RecordsOf(*frame).m_CommandLine.startedByBus = true;
    ASSERT_TRUE(frame->CreateFrameWindow());
    EXPECT_TRUE(dialogs.titles.empty());
}

TEST_F(AboutAndHelpCommandsTest, GettingStartedOpensTopic880AndClosesTheBox) {
    frame = std::make_unique<CMainFrame>();
    testing_support::HelpRecorder help;
    int result = -1;
    dialogs.Queue([&](QDialog& dialog) {
        // The button stays hidden until 100 ms have passed.
        clock.Advance(100);
        result = ScriptedDialogs::Press(CAboutDialog::kGettingStartedButton)(dialog);
        return result;
    });
    frame->OnCommand(57784);
    EXPECT_EQ(help.topics, std::vector<int>{880});
    EXPECT_EQ(result, int(QDialog::Accepted));
}

TEST_F(AboutAndHelpCommandsTest, DocumentsOpenAsOneArgumentAndTheWebSiteComesFromTheInstallIni) {
    // A program folder with a blank; the shared data beside its bin folder.
    SetProgram("my tools/bin/quorvex");
    // With no provider set, the documents are expected beside the program: my tools/bin/quorvex
    // leads to my tools/share/doc/quorvex.
    platform::SetCommonDataFolderProvider({});
    frame = std::make_unique<CMainFrame>();
    testing_support::StandInOpener opener;
    testing_support::ScriptedMessageBoxPresenter boxes;
    const std::string docs = dir.File("my tools/share/doc/quorvex");
    frame->OnCommand(57835);
    // Each inner list holds one call's arguments. A path split at the blank would give two
    // entries, the first ending in "/my".
    EXPECT_EQ(opener.Calls(1), (std::vector<std::vector<std::string>>{{docs + "/readme.txt"}}));

    const std::string ini(FixedText(RecordsOf(*frame).m_InstallIniPath));
    frame->OnCommand(57836);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No web site address is set in " + ini + "."});
    WriteFile(ini, "[Install]\r\nWindowsInstall=0\r\nWebSite=https://example.org/quorvex\r\n");
    // The same frame finds the address just written, so the ini must be read at each command and
    // not kept from the first try.
    frame->OnCommand(57836);
    frame->OnCommand(57837);
    // The three calls include the readme opened earlier; the attempt without an address must have
    // added none.
    const auto calls = opener.Calls(3);
    ASSERT_EQ(calls.size(), 3u);
    std::vector<std::string> targets;
    for (const auto& call : calls) {
        ASSERT_EQ(call.size(), 1u);
        targets.push_back(call[0]);
    }
    // The order in which the openers record their calls is not relied on, so both lists are in
    // sorted order.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets,
              (std::vector<std::string>{docs + "/disclaim.txt", docs + "/readme.txt", "https://example.org/quorvex"}));
}

// Without the desktop's opener the documents and the web site say why nothing opens.
TEST_F(AboutAndHelpCommandsTest, DocumentsAndTheWebSiteSayWhenNoOpenerCanBeStarted) {
    frame = std::make_unique<CMainFrame>();
    testing_support::ScriptedMessageBoxPresenter boxes;
    const std::string ini(FixedText(RecordsOf(*frame).m_InstallIniPath));
    WriteFile(ini, "[Install]\r\nWindowsInstall=0\r\nWebSite=https://example.org/quorvex\r\n");
    const char* path = std::getenv("PATH");
    // Copied before PATH is changed, since setenv may invalidate the pointer getenv returned.
    const std::string saved = path ? path : "";
    std::filesystem::create_directories(dir.File("empty-bin"));
    ::setenv("PATH", dir.File("empty-bin").c_str(), 1);
    // With only an empty folder to search, no opener can be found. The boxes are compared
    // unsorted, so their texts must come in the order of these three commands.
    frame->OnCommand(57835);
    frame->OnCommand(57837);
    frame->OnCommand(57836);
    ::setenv("PATH", saved.c_str(), 1);
    const std::string docs = frame->DocumentsFolderPath();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "The document " + docs + "/readme.txt could not be opened: xdg-open could not be started.",
                  "The document " + docs + "/disclaim.txt could not be opened: xdg-open could not be started.",
                  "The web site https://example.org/quorvex could not be opened: xdg-open could not be started."}));
}

TEST_F(AboutAndHelpCommandsTest, HelpCommandsOpenTheirPagesOrSayTheHelpIsMissing) {
    frame = std::make_unique<CMainFrame>();
    testing_support::StandInOpener opener;
    testing_support::ScriptedMessageBoxPresenter boxes;
    platform::DesktopHelpPresenter help;
    // `help` is a local object, so the previous presenter must be put back before the test ends.
    // The checks in between are EXPECTs, which do not return early and skip that.
    platform::HelpPresenter* previous = platform::SetHelpPresenter(&help);
    const std::string file = platform::HelpFilePath();
    frame->OnCommand(57862);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Help is not installed: " + file + " is missing (topic 880)."});
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteFile(file, "<html></html>");
    frame->OnCommand(57862);
    frame->OnCommand(57831);
    frame->OnCommand(57832);
    auto calls = opener.Calls(3);
    // Digits sort before letters, which gives #880, #index, #search.
    std::sort(calls.begin(), calls.end());
    const std::string url = "file://" + file;
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{url + "#880"}, {url + "#index"}, {url + "#search"}}));
    // Still the one box from before the file existed: the later commands found it and complained
    // of nothing.
    EXPECT_EQ(boxes.Count(), 1u);
    platform::SetHelpPresenter(previous);
}

TEST(ShippedDocuments, TheBuildFolderHoldsTheReadmeAndTheDisclaimer) {
    const std::filesystem::path share = std::filesystem::path(QUORVEX_PROGRAM).parent_path() / "share/doc/quorvex";
    // file_size throws for a missing file, which also fails the test; the 200 byte floor catches
    // an empty or cut-off one.
    for (const char* name : {"readme.txt", "disclaim.txt"})
        EXPECT_GT(std::filesystem::file_size(share / name), 200u) << name;
}

}  // namespace
