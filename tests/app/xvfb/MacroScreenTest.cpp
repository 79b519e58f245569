// The macro processor on a real X server, as a user tries it: opened from the Utilities menu, a
// typed script that runs the analyzer over a tone wave, waits a second, stops it and writes the
// peak frequency into the output file, which View Output hands to the viewer; the window with
// the quick-run bar and the options dialog grabbed (kept in the fixture's shots folder).
#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "automation/CMacroOptionsDialog.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using MacroScreenTest = screen_test::ScreenTest;
using MacroDialogScreenTest = screen_test::WindowScreenTest;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(MacroScreenTest, ATypedScriptRunsTheAnalyzerAndItsReadingReachesTheViewer) {
    const std::string wave = dir.File("tone.wav");
    screen_test::WriteToneWave(wave, 4.0, {16383.5, 0.0}, {1000.0, 1000.0});
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, wave));
    // The boxes are the test's to answer: none is expected but the close's save question.
    testing_support::ScriptedMessageBoxPresenter boxes;
    const std::string output = dir.File("readings.txt");
    SetFixedText(RecordsOf(frame).m_MacroOptions.OutputFilename, output);
    RecordsOf(frame).m_MacroOptions.ShowUserBtnToolbar = 1;

    frame.OnCommand(57879);  // Utilities > Macro Command Processor
    TMacro* macro = RecordsOf(frame).m_Utilities.m_pMacro;
    ASSERT_NE(macro, nullptr);
    macro->Window()->move(700, 380);
    macro->Window()->resize(440, 280);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(macro->Window()));
    EXPECT_TRUE(window->IsMenuItemChecked(57879));
    for (const char* line : {"; peak of the test tone", "Send [Run]", "WaitSeconds 1", "Send [Stop]",
                             "Output Peak Frequency", "MacroEnd"}) {
        QTest::keyClicks(macro->Editor(), line);
        QTest::keyClick(macro->Editor(), Qt::Key_Return);
    }
    // The screen once it shows the macro window with what was typed.
    const std::string png = dir.File("macro-window.png");
    const QImage screen = screen_test::GrabShowing(display, png, *macro->Window());
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(png, std::string(keep) + "/macro-window.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const QRect shown(macro->Window()->mapToGlobal(QPoint(0, 0)), macro->Window()->size());
    const QRgb face = screen.pixel(shown.topLeft() + QPoint(shown.width() - 4, macro->Editor()->y() - 2));
    EXPECT_GT(
        screen_test::InkPixels(
            screen, QRect(shown.topLeft() + macro->Editor()->geometry().topLeft(), macro->Editor()->size()), face),
        200);  // the script's text is drawn

    platform::FindControl<QPushButton>(macro->Window(), TMacro::IDC_RUN)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return RecordsOf(frame).m_Run.m_bRunning != 0; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return macro->m_bRunning == 0; }, 120000));
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bRunning, 0);
    const std::string reading = ReadText(output);
    ASSERT_FALSE(reading.empty());
    EXPECT_NEAR(std::atof(reading.c_str()), 1000.0, 50.0) << reading;

    // View Output: the chosen file goes to the viewer program as its one argument.
    const std::string argsFile = dir.File("viewer-args.txt");
    const std::string viewer = dir.File("viewer.sh");
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << argsFile << ".part'\nmv '" << argsFile
                          << ".part' '" << argsFile << "'\n";
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    SetFixedText(RecordsOf(frame).m_MacroOptions.OutputViewerProgram, viewer);
    testing_support::ScriptedFileDialogPresenter dialogs;
    dialogs.QueueAnswer(output);
    platform::FindControl<QPushButton>(macro->Window(), TMacro::IDC_VIEW_OUTPUT)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(argsFile); }, 60000));
    EXPECT_EQ(ReadText(argsFile), output + "\n");

    EXPECT_TRUE(boxes.Texts().empty());
    // The typed script was never saved: the close asks, and No drops it.
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    frame.OnCommand(57879);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Macro file \"[Untitled]\" has changed. Save file before closing?"});
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pMacro, nullptr);
}

// A macro file of one line of megabytes (a damaged or foreign file) loads as lines of 255
// characters, shown in the editor, as far as the editor's limit holds them.
TEST_F(MacroScreenTest, AFileOfOneLongLineLoadsAsLinesOf255CharactersUpToTheEditorsLimit) {
    const std::string path = dir.File("long.mac");
    std::string line = ";";
    while (line.size() < 2000000) line += " and a comment that goes on";
    line.resize(2000000);
    std::ofstream(path, std::ios::binary) << line << "\r\nMacroEnd\r\n";
    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    testing_support::ScriptedMessageBoxPresenter boxes;
    frame.OnCommand(57879);
    TMacro* macro = RecordsOf(frame).m_Utilities.m_pMacro;
    ASSERT_NE(macro, nullptr);
    macro->Window()->move(200, 150);
    macro->Window()->resize(640, 400);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(macro->Window()));
    ASSERT_TRUE(macro->LoadFile(path));
    const QTextDocument* document = macro->Editor()->document();
    EXPECT_EQ(document->characterCount() - 1, TMacro::kEditorLimit);
    int block = 0;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next(), ++block) {
        const std::string text = b.text().toStdString();
        if (b.next().isValid()) {
            ASSERT_EQ(text, line.substr(size_t(block) * 255, 255)) << block;
        } else {
            EXPECT_EQ(text, line.substr(size_t(block) * 255, text.size())) << "the last line, cut at the limit";
        }
    }
    // The script's text on the screen, with Run enabled for it.
    const std::string png = dir.File("macro-long-line.png");
    const QRect editor(macro->Editor()->mapToGlobal(QPoint(0, 0)), macro->Editor()->size());
    const QRgb base = macro->Editor()->palette().color(QPalette::Base).rgb();
    QImage screen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            screen = screen_test::GrabScreen(display, png);
            return screen_test::InkPixels(screen, editor, base) > 2000;
        },
        60000));
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(png, std::string(keep) + "/macro-long-line.png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(macro->Control(TMacro::IDC_RUN)->isEnabled());
    EXPECT_TRUE(boxes.Texts().empty());
    frame.OnCommand(57879);
    EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pMacro, nullptr);
}

TEST_F(MacroDialogScreenTest, OptionsDialogShowsEveryControlUncut) {
    MacroOptions options = MacroOptions::Defaults();
    options.ShowUserBtnToolbar = 1;
    SetFixedText(options.OutputFilename, "/home/user/Quorvia_KV/Macro/macro_output.txt");
    SetFixedText(options.BtnFilename[0], "/home/user/Quorvia_KV/Macro/sweep.mac");
    CMacroOptionsDialog dialog(options, "/home/user/Quorvia_KV/Macro", nullptr);
    dialog.FillControls();
    Look(dialog, "macro-options");
}

}  // namespace
