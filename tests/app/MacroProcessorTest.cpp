// The macro processor window on a frame, offscreen, with the window timers and the clock moved
// by the test: its toggle command, the title and buttons, the least size, loading and saving
// .mac files, the close questions, quick-run, View Output, the options dialog, the command
// rows that drive it, and macros run against the analyzer over a wave in Post Process mode.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/DdeCommandFixture.h"
#include "app/MainMenu.h"
#include "automation/CMacroOptionsDialog.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "support/HelpRecorder.h"
#include "support/ScriptedFileDialogPresenter.h"

namespace {

// Item() passes these numbers to the frame's OnDdeRequest. This one reads "-1" with no macro
// window, "0" with an idle one and "1" while a macro runs.
constexpr int kMacroStatusItem = 55;
constexpr int kFileClosedItem = 56;

// Binary mode keeps the CR LF pairs as they are on disk, so line endings can be compared. A file
// that can't be opened gives an empty string, so a comparison with expected text fails instead of
// throwing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A message box that runs an action of the test when it is shown, as a user's other program
// might while the box is up, then answers with its default button.
class ActingPresenter : public platform::MessageBoxPresenter {
public:
    // Installs itself at once and keeps the presenter it displaced, which the destructor puts
    // back. Several of these must therefore go in the reverse order of their making.
    explicit ActingPresenter(std::function<void()> action)
        : m_Action(std::move(action)), m_Previous(platform::SetMessageBoxPresenter(this)) {}
    ~ActingPresenter() override { platform::SetMessageBoxPresenter(m_Previous); }
    platform::MessageBoxAnswer Present(const platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        // The member is emptied before the action is called, so a box raised by the action itself
        // comes back into Present without running the action again.
        if (m_Action) std::exchange(m_Action, nullptr)();
        return platform::DefaultAnswer(request.buttons, request.defaultButton);
    }
    std::vector<std::string> texts;

private:
    std::function<void()> m_Action;
    platform::MessageBoxPresenter* m_Previous;
};

// The helpers look the window up through the frame's m_pMacro at each call instead of keeping a
// pointer, because a command or a tick can close the window and null that member.
class MacroProcessorTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        MakeWindow();
        // Sends macro output into the test's own macro folder. With OverwriteFlag at 1 a run
        // replaces what an earlier one wrote, which lets the tests compare the whole file.
        SetFixedText(RecordsOf(*frame).m_MacroOptions.OutputFilename, OutputPath());
        RecordsOf(*frame).m_MacroOptions.OverwriteFlag = 1;
    }
    void TearDown() override {
        // A test may end with its window open or its macro still running. The macro is stopped
        // before its window is released, and the pointer is nulled so that the base teardown
        // doesn't meet a window already given up.
        if (RecordsOf(*frame).m_Utilities.m_pMacro) {
            RecordsOf(*frame).m_Utilities.m_pMacro->OnStop();
            TMacro::Release(RecordsOf(*frame).m_Utilities.m_pMacro);
            RecordsOf(*frame).m_Utilities.m_pMacro = nullptr;
        }
        // Deletions put off with deleteLater wait for an event loop, and none runs here. They are
        // delivered by hand while the frame's fixture is still up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DdeCommandFixture::TearDown();
    }

    std::string MacroFile(const std::string& name) const { return Folder(kMacroFolder) + "/" + name; }
    std::string OutputPath() const { return Folder(kMacroFolder) + "/out.txt"; }
    TMacro* Open() {
        // The command is a toggle, so it is sent only when there is no window; sent with one open,
        // it would close it. The result is null if the command made none.
        if (!RecordsOf(*frame).m_Utilities.m_pMacro) frame->OnCommand(kCmdMacroProcessor);
        return RecordsOf(*frame).m_Utilities.m_pMacro;
    }
    // Replaces the whole text and opens the window first if needed. Tests that need the script to
    // count as typed insert text into the editor instead.
    void SetScript(const std::string& text) { Open()->Editor()->setPlainText(QString::fromStdString(text)); }
    // Gives one string for each text block. An empty document still has one block, so an empty
    // editor gives {""} and not an empty list. The window must be open, since the pointer isn't
    // checked.
    std::vector<std::string> EditorLines() const {
        std::vector<std::string> lines;
        const QTextDocument* document = RecordsOf(*frame).m_Utilities.m_pMacro->Editor()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            lines.push_back(block.text().toStdString());
        return lines;
    }
    bool Enabled(int id) const { return RecordsOf(*frame).m_Utilities.m_pMacro->Control(id)->isEnabled(); }
    // One tick of 10 ms: the test's clock and the window timers, the macro's and the frame's.
    void Tick() {
        // The clock moves before the timers fire, so a handler that reads the time sees the moment
        // of this tick and not the one before.
        clock.Advance(10);
        timers.Advance(10);
        // Comes after the timers, so a window that a handler scheduled for deletion is gone by the
        // end of the same tick.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Ticks until the macro has stopped (or the window has gone); the ticks taken.
    int RunToEnd(int limit = 20000) {
        // The default limit of 20000 ticks is 200 s of test time and keeps a macro that never ends
        // from hanging the test. Reaching it raises no failure here, so callers check m_bRunning
        // or the output.
        int ticks = 0;
        // The pointer is read again on each pass and tested before m_bRunning, because the last
        // tick may have closed the window.
        while (RecordsOf(*frame).m_Utilities.m_pMacro && RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning &&
               ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    std::string Item(int number) { return frame->OnDdeRequest(number).value_or("<none>"); }
};

TEST_F(MacroProcessorTest, TheToggleOpensAnUntitledWindowWhoseButtonsFollowTheScript) {
    EXPECT_EQ(Item(kMacroStatusItem), "-1");
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdMacroProcessor));
    TMacro* macro = Open();
    ASSERT_NE(macro, nullptr);
    EXPECT_TRUE(macro->Window()->isVisible());
    EXPECT_EQ(macro->Window()->windowTitle().toStdString(), "Macro Processor - [Untitled]");
    EXPECT_EQ(Item(kMacroStatusItem), "0");
    // Run and Stop wait for a script; View Output does not.
    EXPECT_FALSE(Enabled(TMacro::IDC_RUN));
    EXPECT_FALSE(Enabled(TMacro::IDC_STOP));
    EXPECT_TRUE(Enabled(TMacro::IDC_VIEW_OUTPUT));
    // Inserting into the editor is enough to enable Run: the test makes no other call between the
    // edit and the check.
    macro->Editor()->insertPlainText(QStringLiteral("Wait"));
    EXPECT_TRUE(Enabled(TMacro::IDC_RUN));
    EXPECT_FALSE(Enabled(TMacro::IDC_STOP));
    macro->OnRun();
    EXPECT_FALSE(Enabled(TMacro::IDC_RUN));
    EXPECT_TRUE(Enabled(TMacro::IDC_STOP));
    EXPECT_FALSE(Enabled(TMacro::IDC_VIEW_OUTPUT));
    EXPECT_TRUE(macro->Editor()->isReadOnly());
    EXPECT_EQ(Item(kMacroStatusItem), "1");
    macro->OnStop();
    EXPECT_FALSE(macro->Editor()->isReadOnly());
    EXPECT_EQ(Item(kMacroStatusItem), "0");

    // The controls stand where the window's layout puts them, below the menu.
    const int top = macro->MenuBar()->geometry().bottom() + 1;
    // QRect::bottom() is the last row inside the menu bar, hence the 1 added for top. A bar at y 0
    // and 22 high ends at 21, so top is 22, the buttons start at 25 and the editor at 50.
    EXPECT_EQ(macro->Control(TMacro::IDC_RUN)->geometry(), QRect(2, top + 3, 60, 20));
    EXPECT_EQ(macro->Control(TMacro::IDC_VIEW_OUTPUT)->geometry(), QRect(130, top + 3, 120, 20));
    EXPECT_EQ(macro->Editor()->geometry().top(), top + 28);
    EXPECT_FALSE(macro->Control(TMacro::IDC_QUICK_RUN)->isVisible());

    // Too small a window grows to its least size.
    macro->Window()->resize(100, 100);
    EXPECT_EQ(macro->Window()->size(), QSize(240, 200));

    // The command that opened the window now closes it, and the frame's pointer must be null
    // afterwards, since Open() and RunToEnd() rely on it.
    frame->OnCommand(kCmdMacroProcessor);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(Item(kMacroStatusItem), "-1");
}

TEST_F(MacroProcessorTest, FilesSaveWithCrLfAndLoadBackAsTheSameLines) {
    testing_support::ScriptedFileDialogPresenter dialogs;
    TMacro* macro = Open();
    SetScript("l1\nl2");
    // The answer is queued first because the dialog is asked for inside OnSave, which doesn't
    // return until it has one.
    dialogs.QueueAnswer(MacroFile("saved.mac"));
    macro->OnSave();  // untitled: Save As
    // The last line gets its CR LF too, although the editor's text ends without a line break.
    EXPECT_EQ(ReadText(MacroFile("saved.mac")), "l1\r\nl2\r\n");
    EXPECT_EQ(macro->Window()->windowTitle().toStdString(), "Macro - [" + MacroFile("saved.mac") + "]");
    macro->OnNew();
    // Emptying the editor first makes the load below prove something: the two lines can then come
    // only from the file.
    EXPECT_TRUE(EditorLines() == std::vector<std::string>{""});
    ASSERT_TRUE(macro->LoadFile("saved.mac"));  // a bare name lies in the macro folder
    // The CR LF at the end of the file closes "l2" and doesn't add an empty third line.
    EXPECT_EQ(EditorLines(), (std::vector<std::string>{"l1", "l2"}));

    // A long line becomes lines of at most 255 characters.
    std::ofstream(MacroFile("long.mac"), std::ios::binary) << std::string(300, 'x') << "\r\nend\r\n";
    ASSERT_TRUE(macro->LoadFile(MacroFile("long.mac")));
    // The 300 characters are cut into 255 and 45 with none lost, and the file's own line break
    // ends the second piece.
    EXPECT_EQ(EditorLines(), (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'), "end"}));

    EXPECT_FALSE(macro->LoadFile("missing.mac"));
    // The list holds this one text, so the save and the two loads before it raised no box. The
    // bare name appears with the macro folder put in front.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure opening macro file: " + MacroFile("missing.mac")});
    // A file that cannot be written is told; the old one stays.
    boxes.Clear();
    // A folder that already has the file's name can't be opened for writing by any user, so the
    // failure doesn't depend on the rights the test runs with.
    std::filesystem::create_directories(MacroFile("folder.mac"));
    EXPECT_FALSE(macro->WriteMacroFile(MacroFile("folder.mac")));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Failure writing to file!"});
}

TEST_F(MacroProcessorTest, ClosingAsksFirstWhileAMacroRunsOrTheScriptChanged) {
    TMacro* macro = Open();
    macro->Editor()->insertPlainText(QStringLiteral("Wait"));  // typed: the script has changed
    macro->OnRun();
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    // This close comes from the window's own menu and the later ones from the frame's toggle; both
    // ways have to ask.
    macro->OnCommand(TMacro::ID_FILE_EXIT);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"A Macro is currently running.  Are you sure you want to close it?"});
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, macro);
    EXPECT_EQ(macro->m_bRunning, 1);
    // A further tick shows that the macro really goes on after No, and wasn't merely marked as
    // running until its next step.
    Tick();
    EXPECT_EQ(macro->m_bRunning, 1);

    // Yes stops it; then the changed script is asked about, and Cancel keeps the window.
    boxes.Clear();
    // The two boxes take these answers in the order they are queued: Yes for the running macro,
    // then Cancel for the changed script.
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);
    frame->OnCommand(kCmdMacroProcessor);
    // Cancel keeps the window but doesn't bring the macro back: it was stopped by the first
    // answer.
    EXPECT_EQ(macro->m_bRunning, 0);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[1], "Macro file \"[Untitled]\" has changed. Save file before closing?");
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, macro);
    // No drops the changes and closes.
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    // The macro is already stopped, so only the question about the script is left and a single
    // queued answer is enough.
    frame->OnCommand(kCmdMacroProcessor);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
}

TEST_F(MacroProcessorTest, QuickRunLoadsAndRunsItsFileAndRefusesAnEmptyName) {
    TMacro* macro = Open();
    // Buttons count from 0, so 2 is the third one, which has no file name here.
    macro->OnQuickRun(2);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please specify a valid macro filename"});
    EXPECT_EQ(macro->m_bRunning, 0);

    std::ofstream(MacroFile("quick.mac"), std::ios::binary) << "OutputComment quick\r\n";
    SetFixedText(RecordsOf(*frame).m_MacroOptions.BtnFilename[1], "quick.mac");
    RecordsOf(*frame).m_MacroOptions.ShowUserBtnToolbar = 1;
    SetFixedText(RecordsOf(*frame).m_MacroOptions.BtnLabel[1], "Sweep");
    // The options were written straight into the frame's records with the window already open;
    // Relayout makes it show the button strip and the new label.
    macro->Relayout();
    // Button controls are numbered on from IDC_QUICK_RUN, so index 1 of BtnFilename and BtnLabel
    // belongs to IDC_QUICK_RUN + 1.
    auto* button = qobject_cast<QAbstractButton*>(macro->Control(TMacro::IDC_QUICK_RUN + 1));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text().toStdString(), "Sweep");
    button->click();
    EXPECT_EQ(macro->m_bRunning, 1);
    RunToEnd();
    EXPECT_EQ(ReadText(OutputPath()), "quick\n");
}

TEST_F(MacroProcessorTest, ViewOutputStartsTheViewerWithThePathAsOneArgument) {
    testing_support::ScriptedFileDialogPresenter dialogs;
    const std::string argsFile = dir.File("viewer-args.txt");
    const std::string viewer = dir.File("viewer.sh");
    // The script writes each argument on a line of its own into a ".part" file and renames it at
    // the end. The wait below looks for the final name, so it never reads a half-written list.
    std::ofstream(viewer) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << argsFile
                          << ".part'; done\nmv '" << argsFile << ".part' '" << argsFile << "'\n";
    // Without the execute right the script couldn't be started as a program.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    SetFixedText(RecordsOf(*frame).m_MacroOptions.OutputViewerProgram, viewer);
    // The space in the name is the point: a path split at it would reach the viewer as two
    // arguments and give two lines.
    const std::string output = Folder(kMacroFolder) + "/my readings.txt";
    std::ofstream(output) << "1\n";
    TMacro* macro = Open();
    dialogs.QueueAnswer(output);
    macro->OnViewOutput();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].request.title, "Open Macro output File");
    // The viewer is a separate process that the test's clock doesn't move, so this waits in real
    // time. If the deadline passes, ReadText gives an empty string and the comparison fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(argsFile) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadText(argsFile), output + "\n");
}

TEST_F(MacroProcessorTest, OptionsDialogEditsACopyAndDefaultsKeepTheMacroFiles) {
    testing_support::HelpRecorder help;
    MacroOptions options = MacroOptions::Defaults();
    // Each button gets a name of its own, m0.mac, m1.mac and so on, so a name that was reset or
    // moved to another row would show.
    for (int i = 0; i < kMacroButtons; ++i) SetFixedText(options.BtnFilename[i], "m" + std::to_string(i) + ".mac");
    SetFixedText(options.BtnLabel[0], "Mine");
    SetFixedText(options.OutputViewerProgram, "/usr/bin/less");
    options.OverwriteFlag = 0;
    options.ShowUserBtnToolbar = 1;
    CMacroOptionsDialog dialog(options, "/data/Macro", nullptr);
    // FillControls carries the options into the controls and ReadControls carries the controls
    // back into Options(). What OnDefaults did is therefore checked after a new ReadControls.
    dialog.FillControls();
    EXPECT_TRUE(platform::IsControlChecked(dialog, CMacroOptionsDialog::kAppendRadio));
    EXPECT_TRUE(platform::FindControl(&dialog, 1141)->isEnabled());
    dialog.OnDefaults();
    EXPECT_FALSE(platform::FindControl(&dialog, 1141)->isEnabled());  // the rows follow the check box
    dialog.ReadControls();
    const MacroOptions& read = dialog.Options();
    EXPECT_EQ(read.OverwriteFlag, 1);
    EXPECT_EQ(read.ShowUserBtnToolbar, 0);
    EXPECT_STREQ(read.OutputFilename, "/data/Macro/macro_output.txt");
    EXPECT_STREQ(read.OutputViewerProgram, "Notepad.exe");
    EXPECT_STREQ(read.BtnLabel[0], "Test 1");
    for (int i = 0; i < kMacroButtons; ++i) EXPECT_EQ(read.BtnFilename[i], "m" + std::to_string(i) + ".mac");
    // Labels keep 11 characters.
    platform::SetControlText(dialog, 1142, "A very long label");
    dialog.ReadControls();
    // "A very long" is exactly 11 characters with its two spaces, so " label" is dropped. Control
    // 1142 belongs to the second row, hence index 1.
    EXPECT_STREQ(dialog.Options().BtnLabel[1], "A very long");
    qobject_cast<QAbstractButton*>(platform::FindControl(&dialog, CMacroOptionsDialog::kHelpButton))->click();
    EXPECT_EQ(help.topics, std::vector<int>{640});
}

// The analyzer driven by a script over a 10 s wave: it runs for the two seconds of ticks the
// script waits, stops, and its block count goes into the output file, whose path the frame's
// "File Closed" item then gives.
TEST_F(MacroProcessorTest, AScriptRunsTheAnalyzerWaitsAndWritesItsReading) {
    OpenInPostProcess(WriteWave(WavePath("ten.wav"), wavetest::Format(48000, 1, 2), 48000 * 10));
    TMacro* macro = Open();
    SetScript("Send [Run]\nWaitSeconds 2\nSend [Stop]\nOutput FFT Count\nMacroEnd");
    macro->OnRun();
    int ticksRunning = 0;
    int ticks = 0;
    // The loop is written out instead of using RunToEnd because it also counts the ticks on which
    // the analyzer itself runs. Its limit of 1000 ticks is 10 s of test time.
    while (macro->m_bRunning && ticks < 1000) {
        Tick();
        ++ticks;
        if (RecordsOf(*frame).m_Run.m_bRunning) ++ticksRunning;
    }
    EXPECT_EQ(macro->m_bRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    // Two seconds at 10 ms a tick are 200 ticks. The upper bound leaves up to three more for the
    // script's steps around the wait.
    EXPECT_GE(ticksRunning, 200);
    EXPECT_LE(ticksRunning, 203);
    EXPECT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);
    // A position short of the wave's end shows that the script's Stop ended the run, not the end
    // of the file.
    EXPECT_LT(RecordsOf(*frame).m_pWaveFile->GetPosition(), RecordsOf(*frame).m_pWaveFile->GetLength());
    EXPECT_EQ(ReadText(OutputPath()), std::to_string(RecordsOf(*frame).m_Run.m_BlocksAnalysed) + "\n");
    EXPECT_EQ(Item(kFileClosedItem), OutputPath());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(MacroProcessorTest, AMacroThatOpensAnotherStartsItAtItsFirstLine) {
    std::ofstream(MacroFile("next.mac"), std::ios::binary) << "OutputComment first\r\nOutputComment second\r\n";
    TMacro* macro = Open();
    // Opening next.mac replaces the script in the editor, so the third line here is never reached.
    SetScript("OutputComment before\nSend [File Open next.mac]\nOutputComment never");
    macro->OnRun();
    RunToEnd();
    EXPECT_EQ(ReadText(OutputPath()), "first\nsecond\n");  // next.mac's run overwrote the file
    EXPECT_EQ(EditorLines(), (std::vector<std::string>{"OutputComment first", "OutputComment second"}));
}

// A client's "[Close Macro]" served while a step's message box is up closes the window only
// once the step is over.
TEST_F(MacroProcessorTest, ACloseDuringAStepDeletesTheWindowAfterTheStep) {
    TMacro* macro = Open();
    SetScript("WaitMessageBox Ready?\nOutputComment after");
    // QPointer turns null when the widget is deleted, so the test can ask about the window
    // afterwards; a plain pointer would dangle.
    QPointer<QWidget> window = macro->Window();
    // The command is served from inside Present, while the macro's step is still waiting for its
    // answer. It is acknowledged at once although the deletion has to wait.
    ActingPresenter presenter([this] { EXPECT_EQ(Execute("[Close Macro]"), kAck); });
    macro->OnRun();
    EXPECT_TRUE(window->isVisible());
    Tick();
    EXPECT_EQ(presenter.texts, std::vector<std::string>{"Ready?"});
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_TRUE(window.isNull());
    // The second script line would have created this file, so its absence shows that no step ran
    // after the close.
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
    // More ticks would expose a timer still aimed at the deleted window.
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(Item(kMacroStatusItem), "-1");
}

TEST_F(MacroProcessorTest, AnUnwritableOutputFolderStopsTheMacroWithAWarning) {
    // The parent folder doesn't exist, so the output file can't be created.
    SetFixedText(RecordsOf(*frame).m_MacroOptions.OutputFilename, Folder(kMacroFolder) + "/no such folder/out.txt");
    TMacro* macro = Open();
    SetScript("Output FFT Count\nOutputComment never");
    macro->OnRun();
    RunToEnd();
    EXPECT_EQ(macro->m_bRunning, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("no such folder/out.txt"), std::string::npos) << boxes.Texts()[0];
}

// The command rows that drive the window: open, load without running, start, stop, close.
TEST_F(MacroProcessorTest, CommandRowsOpenLoadStartStopAndClose) {
    std::ofstream(MacroFile("test.MAC"), std::ios::binary) << "Wait\r\n";
    std::ofstream(MacroFile("test.txt"), std::ios::binary) << "Wait\r\n";
    // The file exists and holds the same script as test.MAC, so only its extension keeps it out.
    // The reply is still an acknowledgement, which therefore doesn't prove that a macro was
    // opened.
    EXPECT_EQ(Execute("[Open Macro File test.txt]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(Execute("[Open Macro File test.MAC]"), kAck);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(EditorLines(), std::vector<std::string>{"Wait"});
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 0);
    EXPECT_EQ(Execute("[Start Macro]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 1);
    Tick();
    EXPECT_EQ(Execute("[Start Macro]"), kAck);  // running: nothing
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 1);
    EXPECT_EQ(Execute("[Stop Macro]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 0);
    EXPECT_EQ(Execute("[Close Macro]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(Execute("[Open Macro]"), kAck);
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
}

TEST_F(MacroProcessorTest, TheDemoMacroRunsFromTheMacroFolder) {
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdRunDemoMacro));
    std::ofstream(MacroFile("Demo.mac"), std::ios::binary) << "OutputComment demo\r\n";
    frame->OnCommand(kCmdRunDemoMacro);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning, 1);
    RunToEnd();
    EXPECT_EQ(ReadText(OutputPath()), "demo\n");
}

// A window with a script and the quick-run bar, as a user sees it.
TEST_F(MacroProcessorTest, Screenshot) {
    RecordsOf(*frame).m_MacroOptions.ShowUserBtnToolbar = 1;
    TMacro* macro = Open();
    SetScript("; readings of the amplifier\nSend [Run]\nWaitSeconds 2\nSend [Stop]\nOutput THD\nMacroEnd");
    macro->Window()->resize(420, 260);
    // Lets the resize and the layout that follows it take effect before the window is grabbed.
    QApplication::processEvents();
    const QImage image = macro->Window()->grab().toImage();
    if (const char* folder = std::getenv("QUORVEX_KEEP_SCREENSHOTS")) image.save(QString(folder) + "/macro-window.png");
    // The button face fills the strip between the buttons and the editor.
    const int top = macro->MenuBar()->geometry().bottom() + 1;
    // At x 300 the point lies in the buttons' row but past View Output, which ends at 130 + 120 =
    // 250, so it shows bare background.
    EXPECT_EQ(image.pixelColor(300, top + 10), macro->Window()->palette().color(QPalette::Button));
    CMacroOptionsDialog dialog(RecordsOf(*frame).m_MacroOptions, Folder(kMacroFolder), nullptr);
    dialog.FillControls();
    const QImage dialogImage = dialog.grab().toImage();
    if (const char* folder = std::getenv("QUORVEX_KEEP_SCREENSHOTS"))
        dialogImage.save(QString(folder) + "/macro-options.png");
    EXPECT_EQ(dialogImage.size(), QSize(520, 510));
}

}  // namespace
