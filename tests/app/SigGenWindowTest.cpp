// The signal generator window and the frame's generator commands, offscreen, on scripted sound
// ports, scripted dialogs and boxes and the virtual timer clock: opening and closing by F11,
// the lists and buttons, both layouts, the builds and their notices, the one-shot timer, the
// output's failures, the automation operations and saving the signal as a wave file.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CStatusbar.h"
#include "app/MainMenu.h"
#include "app/RecordingFrame.h"
#include "app/ScriptedDialogs.h"
#include "app/TestFiles.h"
#include "app/WindowPlacementText.h"
#include "audio/CSigGen.h"
#include "audio/GeneratorCodes.h"
#include "audio/TSoundOutput.h"
#include "audio/WaveformBuilder.h"
#include "platform/core/FixedText.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TimerService.h"
#include "support/FakeTimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

namespace fs = std::filesystem;

namespace {

using Calls = std::vector<std::string>;
using platform::MessageBoxIcon;
using testing_support::ScriptedDialogs;

// A scripted output that plays its source for real: it reads every frame of it when it starts
// and again when it is closed, so a buffer freed while it plays shows (under AddressSanitizer,
// and as a source that is no longer the window's signal).
class ReadingOutput : public scripted::ScriptedWaveOutput {
public:
    // onClose is called with the source each time a port that has one is closed, which lets a test
    // compare it with the window's current signal at that moment.
    ReadingOutput(scripted::Script& script, int32_t device, std::function<void(const TWaveData*)> onClose)
        : ScriptedWaveOutput(script, device), m_OnClose(std::move(onClose)) {}
    // Close() has to be called here, while this class's members still exist. From the base
    // destructor the virtual call would no longer reach the override, and a port deleted without a
    // Close() would skip the last read.
    ~ReadingOutput() override { Close(); }
    // Keeps the bare pointer without owning or copying the buffer. That is the point of the class:
    // if the window frees its signal too early, this pointer is left dangling and the next read
    // shows it.
    bool SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) override {
        m_Source = source;
        return ScriptedWaveOutput::SetSource(source, loop, start, end);
    }
    // Read() uses the source without a null check, so SetSource() must have been called first.
    bool StartPlayback() override {
        Read();
        return ScriptedWaveOutput::StartPlayback();
    }
    // The callback gets the source before it is read, so a wrong buffer is reported before its
    // memory is touched. Clearing m_Source makes a second Close(), such as the destructor's, skip
    // both the callback and the read; each source played is counted once.
    void Close() override {
        if (m_Source != nullptr) {
            m_OnClose(m_Source);
            Read();
            m_Source = nullptr;
        }
        ScriptedWaveOutput::Close();
    }
    // Adding up the bytes gives the reads a visible result, so they are not dropped as useless
    // work.
    uint64_t sum = 0;

private:
    // Touches one byte in each 4096 over the whole buffer, enough to meet freed memory without the
    // cost of a full pass. A mono buffer of 480000 frames with 2 bytes each has 960000 bytes and
    // takes 235 reads.
    void Read() {
        const TWaveData& s = *m_Source;
        const uint32_t bytes = s.m_FrameCapacity * s.GetChannels() * s.GetFormat().BytesPerSample;
        for (uint32_t i = 0; i < bytes; i += 4096) sum += s.m_pData[i];
    }
    // Borrowed from the caller of SetSource(); null before the first source and after Close().
    TWaveData* m_Source = nullptr;
    std::function<void(const TWaveData*)> m_OnClose;
};

// Tests follow one order: MakeWindow(), changes to the frame's records, OpenByKey(), then
// Settle(). Opening starts the first build at once, so settings meant for that build must be in
// the records before the key is pressed. A channel format that the lists must show is set even
// before MakeWindow().
class SigGenWindowTest : public RecordingFrameFixture {
protected:
    // The base must run first, because the folder's path is read from the frame's records.
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        fs::create_directories(TempFolder());
    }
    std::string TempFolder() const { return GetFolder(RecordsOf(*frame).m_DataPaths, kTempFolder); }

    // The window opened by its key, its first build ended and its notice taken.
    CSigGen* OpenByKey() {
        // The key is looked up in the window's own accelerators, so the test also covers the
        // binding of F11. The command is a toggle: with the generator open it closes it, and the
        // result is null. The new window is still building on return, so a test that needs the
        // signal calls Settle() next.
        platform::FrameWindow* window = frame->MainWindow();
        EXPECT_NE(window, nullptr);
        frame->OnCommand(window->AcceleratorCommand("F11"));
        return RecordsOf(*frame).m_Utilities.m_pSigGen;
    }
    // Lets the event loop deliver the build's notices until the window has taken its build.
    static void Settle(CSigGen* generator) {
        // qWaitFor runs the event loop while it waits, which is what delivers the notices of the
        // build. The limit is two minutes of real time; the virtual clock plays no part in it. On
        // a timeout the ASSERT leaves only this helper, not the test.
        ASSERT_TRUE(QTest::qWaitFor([generator] { return !generator->IsBuilding(); }, 120000));
    }
    // Gives null when the control is of another type, as does List().
    static QPushButton* Button(CSigGen* g, int id) { return qobject_cast<QPushButton*>(g->Control(id)); }
    static QComboBox* List(CSigGen* g, int id) { return qobject_cast<QComboBox*>(g->Control(id)); }
    // The user picks item `index` of a list.
    static void Choose(QComboBox* list, int index) {
        // Setting the index alone does not emit activated, the signal Qt keeps for a user's
        // choice, so it is sent by hand. This also makes picking the item that is already selected
        // count as a choice.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // The place is relative to the generator window, so it does not change when the window is
    // moved.
    static QRect Geometry(CSigGen* g, int id) { return g->Control(id)->geometry(); }

    // Replaces real timers, so a test moves the time with Advance() and can check a timer to the
    // millisecond.
    testing_support::FakeTimerClock clock;
    ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedFileDialogPresenter files;
};

// Goes through a whole life of the window: opened and building, settled, moved, closed with its
// place stored, and opened again at that place. The menu mark, the save command and the progress
// control in the status bar must follow each step.
TEST_F(SigGenWindowTest, F11OpensTheWindowBuildingAtOnceAndF11AgainClosesItRecordingItsPlace) {
    MakeWindow();
    platform::FrameWindow* window = frame->MainWindow();
    // Without a generator window there is no signal to save.
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdSaveSignalToWaveFile));
    CSigGen* generator = OpenByKey();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->parentWidget(), window);
    EXPECT_TRUE(generator->windowFlags() & Qt::Tool);
    EXPECT_EQ(generator->windowTitle().toStdString(), "Building Waveform...");
    EXPECT_FALSE(Button(generator, CSigGen::IDC_RUN)->isEnabled());
    EXPECT_TRUE(generator->isVisible());
    EXPECT_TRUE(window->IsMenuItemChecked(kCmdSignalGenerator));
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdSaveSignalToWaveFile));
    // The progress control is on show only while a build runs; it must be hidden again once the
    // window has settled.
    EXPECT_FALSE(RecordsOf(*frame).m_pStatusbar->ProgressControl()->isHidden());
    // The default place: the slot's stored corner, the idle size.
    EXPECT_EQ(generator->pos(), QPoint(696, 444));
    EXPECT_EQ(generator->frameGeometry().size(), QSize(232, 136));

    Settle(generator);
    EXPECT_EQ(generator->windowTitle().toStdString(), "Signal Generator");
    EXPECT_TRUE(Button(generator, CSigGen::IDC_RUN)->isEnabled());
    EXPECT_TRUE(RecordsOf(*frame).m_pStatusbar->ProgressControl()->isHidden());
    ASSERT_NE(generator->GetSignal(), nullptr);
    EXPECT_EQ(generator->GetSignalLength(), 480000u);  // ten seconds of the 1 kHz tone

    generator->move(300, 200);
    const QSize client = generator->size();  // the placement leaves a window manager's frame out
    frame->OnCommand(window->AcceleratorCommand("F11"));
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    EXPECT_FALSE(window->IsMenuItemChecked(kCmdSignalGenerator));
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdSaveSignalToWaveFile));
    const WindowPlacementEntry& entry = RecordsOf(*frame).m_WindowPlacements[PlacementIndex(kSlotSignalGenerator, 0)];
    // The stored text is left, top, right and bottom, not width and height, so the moved corner is
    // added to the size.
    const std::string stored =
        "{300,200," + std::to_string(300 + client.width()) + "," + std::to_string(200 + client.height()) + "}";
    EXPECT_NE(std::string(entry.Text).find(stored), std::string::npos) << entry.Text;
    generator = OpenByKey();
    ASSERT_NE(generator, nullptr);
    // The new window is a different object, so its position can come only from the stored
    // placement.
    EXPECT_EQ(generator->pos(), QPoint(300, 200));
}

TEST_F(SigGenWindowTest, CloseBoxClosesTheWindowThroughTheFrameOnceControlIsBack) {
    MakeWindow();
    CSigGen* generator = OpenByKey();
    ASSERT_NE(generator, nullptr);
    // A QPointer becomes null when its object is deleted, so the test can ask about the window
    // later without touching freed memory.
    QPointer<CSigGen> watched(generator);
    generator->close();
    // Deleting the window here would destroy it while its own close handler is still on the call
    // stack. The frame therefore keeps it until the event loop runs again.
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, generator) << "not from inside its own close event";
    // Runs the delayed close, in which the frame gives up its pointer, deletes the window and
    // clears the menu mark.
    QApplication::processEvents();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdSignalGenerator));
}

TEST_F(SigGenWindowTest, ListsHoldTheWaveformsInOrderWithTheirCodesAndDetailsFollowTheChoice) {
    // The right list is filled with waveforms only for a stereo format, so this is set before the
    // window is made.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // The row in the list and the waveform's code are different numbers: Freq Step is row 8 with
    // code 16, and User Defined is the last row with code 13. Code that took the row as the
    // waveform would go wrong from row 8 on, so the code is kept as the item's data.
    const std::vector<std::pair<std::string, int>> order = {
        {"White Noise", 0},   {"Pink Noise", 1},     {"Noise Burst", 2}, {"1 kHz Tone", 3}, {"Multiple Tones", 4},
        {"Tone Burst", 5},    {"IMD Test Tones", 6}, {"Freq Sweep", 7},  {"Freq Step", 16}, {"Level Sweep", 8},
        {"Sawtooth", 9},      {"Triangular", 10},    {"Pulse", 11},      {"Square", 12},    {"DTMF", 14},
        {"Digital Zero", 15}, {"User Defined", 13}};
    for (int id : {CSigGen::IDC_LEFT_LIST, CSigGen::IDC_RIGHT_LIST}) {
        QComboBox* list = List(generator, id);
        EXPECT_FALSE(list->isEditable());
        std::vector<std::pair<std::string, int>> items;
        for (int i = 0; i < list->count(); ++i)
            items.push_back({list->itemText(i).toStdString(), list->itemData(i).toInt()});
        EXPECT_EQ(items, order);
        EXPECT_EQ(list->currentText().toStdString(), "1 kHz Tone");
        EXPECT_EQ(list->font().family(), QStringLiteral("Liberation Sans"));
    }

    // Details is enabled for the waveforms that have settings; each choice opens its dialog at
    // once, and a Cancel there still builds the new waveform.
    QComboBox* left = List(generator, CSigGen::IDC_LEFT_LIST);
    // No answer is queued for the dialogs, which therefore end as cancelled. The loop does not
    // wait between choices, so each one must be taken while the build for the one before may still
    // be running.
    for (size_t i = 0; i < order.size(); ++i) {
        // Lets the size check below count only the dialog opened by this choice.
        dialogs.titles.clear();
        Choose(left, int(i));
        const int code = order[i].second;
        EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Left.SigType, code);
        EXPECT_EQ(dialogs.titles.size(), WaveformHasSettingsDialog(code) ? 1u : 0u) << code;
        EXPECT_TRUE(generator->IsBuilding());
        EXPECT_EQ(Button(generator, CSigGen::IDC_LEFT_DETAILS)->isEnabled(), WaveformHasSettingsDialog(code)) << code;
    }
    Settle(generator);
    // The last choice, a user file that is not there, has no frames; the right channel's tone
    // gives the length.
    EXPECT_EQ(boxes.Texts(), Calls{"Generator - Failure opening file: "});
    EXPECT_EQ(generator->GetSignalLength(), 480000u);
    // Row 7 is Freq Sweep, which replaces the failed user file and gives the left channel frames
    // again.
    Choose(left, 7);
    EXPECT_EQ(dialogs.titles.back(), "Frequency Sweep Settings");
    Settle(generator);
    EXPECT_EQ(generator->GetSignalLength(), 480000u);

    // The right list and its Details follow the right channel.
    QComboBox* right = List(generator, CSigGen::IDC_RIGHT_LIST);
    Choose(right, 15);  // Digital Zero: no dialog, no Details
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Right.SigType, 15);
    EXPECT_FALSE(Button(generator, CSigGen::IDC_RIGHT_DETAILS)->isEnabled());
    // Press(2) answers with Cancel and Press(1) with OK.
    dialogs.Queue(ScriptedDialogs::Press(2));
    // Row 12 is Pulse, whose code is 11, so the title shows that the right list also goes by the
    // code and not the row.
    Choose(right, 12);
    EXPECT_EQ(dialogs.titles.back(), "Pulse Settings");
    EXPECT_TRUE(Button(generator, CSigGen::IDC_RIGHT_DETAILS)->isEnabled());
}

// When the right channel cannot be set, its list stays enabled with the single entry N/A, and
// entering it brings up the reason. The test checks the wording for mono and for locked channels,
// and that one entry gives one box.
TEST_F(SigGenWindowTest, RightListShowsNotAvailableInMonoOrLockedAndSaysWhyOncePerClick) {
    MakeWindow();  // mono
    CSigGen* generator = OpenByKey();
    Settle(generator);
    generator->activateWindow();
    // Focus events reach only the active window, and the explanation depends on them, so the test
    // cannot go on before the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(generator));
    QComboBox* right = List(generator, CSigGen::IDC_RIGHT_LIST);
    EXPECT_EQ(right->count(), 1);
    EXPECT_EQ(right->currentText().toStdString(), "N/A");
    // A disabled list could take neither a click nor the focus, and the user would get no
    // explanation.
    EXPECT_TRUE(right->isEnabled());
    EXPECT_FALSE(Button(generator, CSigGen::IDC_RIGHT_DETAILS)->isEnabled());

    const std::string mono =
        "The analyzer is currently setup for single channel operation (mono).  To generate separate signals for each "
        "channel you must change the main analyzer settings to stereo format - this is controlled under the "
        "<Options><Settings> menu.";
    // One click gives the list both the focus and a mouse press; together they must bring up a
    // single box.
    QTest::mouseClick(right, Qt::LeftButton);
    // Closes the list's popup so that it does not take the input of the steps that follow.
    right->hidePopup();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, mono);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Information);
    // The focus the list regains when the box has gone asks nothing.
    generator->activateWindow();
    // This reason tells the list that its window became active again, not that the user moved into
    // it. If it counted as an entry, closing the box would open the next one without end.
    right->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 1u);
    // Tab from the left list into it (past the disabled Details) asks again.
    QComboBox* left = List(generator, CSigGen::IDC_LEFT_LIST);
    // Puts the focus outside the right list first, since the Tab must really move into it.
    left->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(left, Qt::Key_Tab);
    EXPECT_EQ(boxes.Count(), 2u);

    // Stereo and locked: the lock's message; choosing in the list changes nothing.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    // Locking works on the open window at once: the right list shrinks to N/A and a new build
    // starts.
    frame->OnCommand(kCmdLockGeneratorChannels);
    EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdLockGeneratorChannels));
    EXPECT_EQ(right->currentText().toStdString(), "N/A");
    EXPECT_TRUE(generator->IsBuilding());
    Settle(generator);
    // A locked signal still has two channels; the lock changes what the right one plays, not the
    // format.
    EXPECT_EQ(generator->GetSignal()->GetChannels(), 2u);
    left->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(left, Qt::Key_Tab);
    EXPECT_EQ(
        boxes.Texts().back(),
        "The Right channel is currently \"Locked\" to the Left channel.  To unlock the right channel, uncheck the "
        "<Utilities><Lock Signal Generator Channels> menu.");
    // The entry N/A stands for no waveform, so choosing it must neither store a code nor open a
    // dialog.
    const int32_t before = RecordsOf(*frame).m_GeneratorSettings.Right.SigType;
    Choose(right, 0);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Right.SigType, before);
    EXPECT_TRUE(dialogs.titles.empty());
    // Unlocked, the right list is whole again.
    frame->OnCommand(kCmdLockGeneratorChannels);
    EXPECT_EQ(right->count(), 17);
}

// With no generator open, the command must not create one; the flag and the menu mark are all that
// may change.
TEST_F(SigGenWindowTest, LockCommandWithoutTheWindowOnlyTogglesTheFlagAndItsMark) {
    MakeWindow();
    platform::FrameWindow* window = frame->MainWindow();
    frame->OnCommand(kCmdLockGeneratorChannels);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.LockSignalGeneratorChannels, 1);
    EXPECT_TRUE(window->IsMenuItemChecked(kCmdLockGeneratorChannels));
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    RecordsOf(*frame).m_GeneratorSettings.LockSignalGeneratorChannels = 7;  // anything set counts as set
    // A stored 7 becomes 1 with this command and 0 with the next.
    frame->OnCommand(kCmdLockGeneratorChannels);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.LockSignalGeneratorChannels, 1);
    frame->OnCommand(kCmdLockGeneratorChannels);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.LockSignalGeneratorChannels, 0);
    EXPECT_FALSE(window->IsMenuItemChecked(kCmdLockGeneratorChannels));
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
}

// The rectangles are x, y, width and height inside the window. The idle layout is checked before
// and after a run, so anything the small running layout fails to put back shows in the second
// check.
TEST_F(SigGenWindowTest, IdleAndRunningLayoutsPlaceTheControlsExactly) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    struct Expected {
        int id;
        QRect rect;
    };
    // The left column ends at 4 + 106 = 110 and the right one starts at 116. The lists, which
    // begin at 20 and are 90 wide, end at the same 110.
    const std::vector<Expected> idle = {
        {CSigGen::IDC_RUN, {4, 4, 106, 26}},
        {CSigGen::IDC_LEVEL, {116, 4, 90, 26}},
        {CSigGen::IDC_LEFT_DETAILS, {116, 36, 90, 23}},
        {CSigGen::IDC_RIGHT_DETAILS, {116, 64, 90, 23}},
    };
    auto checkIdle = [&] {
        for (const Expected& e : idle) {
            EXPECT_EQ(Geometry(generator, e.id), e.rect) << e.id;
            EXPECT_TRUE(generator->Control(e.id)->isVisible()) << e.id;
        }
        EXPECT_EQ(Geometry(generator, CSigGen::IDC_LEFT_LIST).topLeft(), QPoint(20, 36));
        EXPECT_EQ(Geometry(generator, CSigGen::IDC_RIGHT_LIST).topLeft(), QPoint(20, 64));
        EXPECT_EQ(Geometry(generator, CSigGen::IDC_LEFT_LIST).width(), 90);
        // The right list starts at 64. QRect::bottom() is top + height - 1, so a list at 36 may be
        // 28 pixels high: 36 + 28 - 1 = 63.
        EXPECT_LE(Geometry(generator, CSigGen::IDC_LEFT_LIST).bottom(), 63) << "the lists lie apart";
        EXPECT_FALSE(generator->Control(CSigGen::IDC_STOP)->isVisible());
        EXPECT_EQ(generator->windowTitle().toStdString(), "Signal Generator");
        EXPECT_EQ(generator->frameGeometry().size(), QSize(232, 136));
    };
    checkIdle();
    for (int id = 401; id <= 407; ++id)
        EXPECT_EQ(generator->Control(id)->font().pixelSize(), platform::ResolveFont({"Arial", 15}).pixelSize()) << id;

    Button(generator, CSigGen::IDC_RUN)->click();
    ASSERT_TRUE(generator->IsRunning());
    EXPECT_EQ(Geometry(generator, CSigGen::IDC_STOP), QRect(4, 4, 42, 26));
    EXPECT_TRUE(generator->Control(CSigGen::IDC_STOP)->isVisible());
    EXPECT_TRUE(generator->Control(CSigGen::IDC_STOP)->isEnabled());
    // Control 402 is not in this list; the other six numbers up to 407 must be out of sight while
    // the signal plays.
    for (int id : {401, 403, 404, 405, 406, 407}) EXPECT_FALSE(generator->Control(id)->isVisible()) << id;
    EXPECT_EQ(generator->windowTitle().toStdString(), "");
    EXPECT_EQ(generator->frameGeometry().size(), QSize(72, 74));
    // The window shrinks around its top left corner, so it does not jump when a run starts.
    EXPECT_EQ(generator->pos(), QPoint(696, 444));
    EXPECT_TRUE(ports.script.log.Has("out0.StartPlayback"));
    // The logged values are the loop flag, then the start and the end. A steady tone loops, so the
    // flag is 1.
    EXPECT_TRUE(ports.script.log.Has("out0.SetSource 1 -1 -1"));

    Button(generator, CSigGen::IDC_STOP)->click();
    EXPECT_FALSE(generator->IsRunning());
    // Stop() releases the port and does not keep it for the next run, so each start opens the
    // sound card afresh.
    EXPECT_EQ(generator->GetOutputPort(), nullptr);
    checkIdle();
}

TEST_F(SigGenWindowTest, OutputOpensInTheSignalsOwnFormatAndReportsItsFailures) {
    RecordsOf(*frame).m_FftSettings.Format.Set(44100, 1, 4, true);  // a float analyzer format
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // Started and stopped once with a working port, so the failures below are due to the script
    // and not to the window's setup.
    generator->Start();
    EXPECT_TRUE(generator->IsRunning());
    // The generator's buffer holds 32-bit integers; the port is opened for them.
    EXPECT_TRUE(ports.script.log.Has("out0.SetFormat 1 44100 4"));
    generator->Stop();

    struct Row {
        bool open, format;
        std::string message;
    };
    // Each row breaks one step of opening the port: the first the opening itself, the second the
    // check of the format on a port that did open.
    const std::vector<Row> rows = {
        {false, true, "Signal Generator: Failure opening sound card."},
        {true, false,
         "Signal Generator: The Sampling Rate of the user defined wave file is not supported by your sound card.  "
         "Please check the device options."},
    };
    for (const Row& row : rows) {
        ports.script.openResult = row.open;
        ports.script.formatSupported = row.format;
        boxes.Clear();
        generator->Start();
        EXPECT_FALSE(generator->IsRunning());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, row.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
        EXPECT_TRUE(generator->Control(CSigGen::IDC_RUN)->isVisible());
        // A failed start must leave the idle layout in place; otherwise the user would be left
        // with the small window and no Run button.
        EXPECT_EQ(generator->frameGeometry().size(), QSize(232, 136));
    }

    // The callback driver while the analyzer acquires: Run says why and stays off; Stop stops
    // the analyzer, which stops the generator with it.
    ports.script.openResult = true;
    // Both script values work again, so only the running analyzer can keep the generator from
    // starting.
    ports.script.formatSupported = true;
    boxes.Clear();
    RecordsOf(*frame).m_Device.SoundCardDriverMode = kDriverCallback;
    // The run flag is set by hand; no real acquisition is behind it.
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    generator->Start();
    EXPECT_FALSE(generator->IsRunning());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "JACK driver mode - the signal generator cannot start while the analyzer is running.  Please stop and "
              "restart the main analyzer.");
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Information);
    // Drops the entries made so far, so the alarms counted below come from this click.
    log.Clear();
    // The button is hidden in the idle layout, but click() asks only whether it is enabled.
    Button(generator, CSigGen::IDC_STOP)->click();
    // The analyzer's Stop ran: its Post Process run's stop and its own step end the alarms.
    EXPECT_EQ(log.Starting("StopAlarms"), (Calls{"StopAlarms", "StopAlarms"}));
    // Cleared by hand like it was set, so the frame is not taken for running when the fixture
    // ends.
    RecordsOf(*frame).m_Run.m_bRunning = 0;
}

// A single sweep is played without looping and a timer ends it. The test fixes that time to the
// millisecond, then checks that a stop by hand removes the timer too.
TEST_F(SigGenWindowTest, SingleSweepEndsByTimer302AndAStoppedOneShotLeavesNoTimer) {
    MakeWindow();
    RecordsOf(*frame).m_GeneratorSettings.Left.SigType = kWaveFreqSweep;
    // With this flag the sweep is played once, so SetSource gets a loop flag of 0 below.
    RecordsOf(*frame).m_GeneratorSettings.Left.FreqSweep.SingleSweepFlag = 1;  // 10000 ms
    CSigGen* generator = OpenByKey();
    Settle(generator);
    EXPECT_EQ(generator->GetSignalLength(), 480000u);
    generator->Start();
    ASSERT_TRUE(generator->IsRunning());
    EXPECT_TRUE(ports.script.log.Has("out0.SetSource 0 -1 -1"));
    EXPECT_TRUE(generator->Timers().IsTimerSet(CSigGen::kOneShotTimer));
    // Read right after the start. The virtual time moves only with Advance(), so this is the
    // moment the timer was set.
    const long long started = clock.Now();
    // The timer is due at 10100 ms: the 10000 ms of the sweep plus 100 ms, so the end of the
    // signal is not cut off. At 10099 it must still play, and one more millisecond ends it.
    clock.Advance(10099);
    EXPECT_TRUE(generator->IsRunning());
    clock.Advance(1);
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_FALSE(generator->Timers().IsTimerSet(CSigGen::kOneShotTimer));
    EXPECT_EQ(generator->frameGeometry().size(), QSize(232, 136));
    const auto fired = clock.Fired();
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.back(), (std::pair<int, long long>{CSigGen::kOneShotTimer, started + 10100}));

    // A one-shot stopped by hand, then a looping signal: no timer may stop it later.
    generator->Start();
    // If this left the timer set, it would fire during the next signal and stop a tone that is
    // meant to go on.
    generator->Stop();
    EXPECT_FALSE(generator->Timers().IsTimerSet(CSigGen::kOneShotTimer));
    ASSERT_TRUE(generator->SetWaveformType(0, kWaveTone1kHz));
    generator->Start();
    // Twice the length of the sweep, well past the 10100 ms at which a leftover timer would have
    // fired.
    clock.Advance(20000);
    EXPECT_TRUE(generator->IsRunning());
    EXPECT_FALSE(generator->Timers().IsTimerSet(CSigGen::kOneShotTimer));
}

// Each build has its own number, and the window takes only the notice that carries the number it
// waits for. Without that, a late notice from a replaced build would enable Run and show the
// window as ready while the newer build is still working.
TEST_F(SigGenWindowTest, AStaleNoticeLeavesTheWindowBuildingUntilItsOwnBuildEnds) {
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    generator->Rebuild();
    const uint32_t first = generator->GetPendingBuild();
    generator->Rebuild();
    const uint32_t second = generator->GetPendingBuild();
    ASSERT_NE(first, second);
    // Hands the window the notice of the replaced build directly, so the test does not depend on
    // which build happens to finish first.
    generator->OnBuildDone(first);
    EXPECT_TRUE(generator->IsBuilding());
    EXPECT_EQ(generator->windowTitle().toStdString(), "Building Waveform...");
    EXPECT_FALSE(Button(generator, CSigGen::IDC_RUN)->isEnabled());
    Settle(generator);
    EXPECT_EQ(generator->windowTitle().toStdString(), "Signal Generator");

    // Start right after a rebuild waits for the build and plays its signal.
    generator->Rebuild();
    // The event loop is not run between the two calls, so Start() itself has to wait for the build
    // and take its signal before it opens the port.
    generator->Start();
    EXPECT_FALSE(generator->IsBuilding());
    EXPECT_TRUE(generator->IsRunning());
    EXPECT_NE(generator->GetSignal(), nullptr);
}

// Uses ReadingOutput so that the order of stopping the port and freeing its buffer can be checked.
// It covers Rebuild(), which is called on a playing window, and a build started directly, whose
// new signal arrives while the old one is still playing.
TEST_F(SigGenWindowTest, ARebuildWhilePlayingStopsTheOutputBeforeItsBufferGoes) {
    // A factory for this test alone. It is made before the window, so the ports the frame and the
    // generator ask for come from it.
    struct Factory : scripted::ScriptedSoundPortFactory {
        std::function<void(const TWaveData*)> onClose;
        std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t device) override {
            return std::make_unique<ReadingOutput>(script, device, onClose);
        }
    } reading;
    int closes = 0;
    reading.onClose = [&](const TWaveData* source) {
        ++closes;
        // The callback runs inside the port's Close(), at a time when the frame must still know
        // the window; the comparison on the next line reads its signal.
        ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
        EXPECT_EQ(source, RecordsOf(*frame).m_Utilities.m_pSigGen->GetSignal())
            << "a port played a buffer that has gone";
    };
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    generator->Start();
    ASSERT_TRUE(generator->IsRunning());
    generator->Rebuild();
    Settle(generator);
    // A build started by other code while the output plays: the output stops as the new
    // signal comes in.
    generator->Start();
    ASSERT_TRUE(generator->IsRunning());
    RecordsOf(*frame).m_GeneratorSettings.OutputLevel = -20.0f;
    generator->StartBuildThread();
    // StartBuildThread() alone does not stop the output. The old buffer must therefore stay alive
    // until the new one is taken over.
    EXPECT_TRUE(generator->IsRunning());
    Settle(generator);
    EXPECT_FALSE(generator->IsRunning());
    // One close for each of the two runs. Ports that were given no source do not call the callback
    // and are not counted.
    EXPECT_EQ(closes, 2);
    // The local factory ends with this test body, before the fixture deletes the frame, so the
    // ports it made must go first.
    frame->DeleteSoundPorts();  // the frame's ports came from this test's factory too
}

TEST_F(SigGenWindowTest, AnImpossibleBufferIsReportedAndTheWindowGoesIdleWithNothingToPlay) {
    MakeWindow();
    RecordsOf(*frame).m_GeneratorSettings.Left.SigType = kWaveNoiseBurst;
    // At 48 kHz there are 48 frames in a millisecond, so 2147483647 x 48 gives about 1.03 x 10^11
    // frames. That is also far more than a 32-bit frame count can hold.
    RecordsOf(*frame).m_GeneratorSettings.Left.NoiseBurst.CycleTimeMsec = 2147483647;  // 10^11 frames
    CSigGen* generator = OpenByKey();
    Settle(generator);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Signal Generator - insufficient memory available to build selected waveform.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(generator->windowTitle().toStdString(), "Signal Generator");
    EXPECT_TRUE(Button(generator, CSigGen::IDC_RUN)->isEnabled());
    // The failed build leaves no signal at all, not an old or partly filled one. Run is enabled
    // all the same, so Start() has to deal with the null itself.
    EXPECT_EQ(generator->GetSignal(), nullptr);
    // Compared after Start(), to show that the missing signal is noticed before any port is made.
    const int outputs = ports.script.madeOutputs;
    generator->Start();
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_EQ(ports.script.madeOutputs, outputs) << "no port for no signal";
    EXPECT_TRUE(RecordsOf(*frame).m_pStatusbar->ProgressControl()->isHidden());
}

TEST_F(SigGenWindowTest, AutomationOperationsRefuseBadValuesAndClampTones) {
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // A copy of the whole record, so a refused call that changed any setting at all would show in
    // the comparison.
    const GeneratorSettings before = RecordsOf(*frame).m_GeneratorSettings;
    // The highest code in the lists is 16, so 17 and -1 lie just outside the valid range on either
    // side.
    EXPECT_FALSE(generator->SetWaveformType(0, 17));
    EXPECT_FALSE(generator->SetWaveformType(0, -1));
    EXPECT_TRUE(RecordsOf(*frame).m_GeneratorSettings == before);
    EXPECT_FALSE(generator->IsBuilding());

    struct Row {
        float frequency, level;
        bool result;
        float storedFrequency, storedLevel;
    };
    // A frequency above half the rate is lowered to it: 30000 becomes 24000 at 48 kHz. Levels are
    // held between -96 and 0 dB, and 0 Hz is accepted. These calls all succeed, since a value that
    // was limited is not an error.
    const std::vector<Row> rows = {
        {30000, -3, true, 24000, -3},
        {500, 6, true, 500, 0},
        {500, -120, true, 500, -96},
        {0, -10, true, 0, -10},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(generator->SetTone(row.frequency, row.level, 0), row.result);
        const MultitoneSettings& tones = RecordsOf(*frame).m_GeneratorSettings.Left.Tones;
        EXPECT_EQ(tones.Tones[0].FreqHz, row.storedFrequency);
        EXPECT_EQ(tones.Tones[0].PwrDB, row.storedLevel);
        // The linear level must be worked out from the limited value, not from the one passed in:
        // -3 dB gives 0.708, and 6 dB, stored as 0, gives 1.
        EXPECT_FLOAT_EQ(tones.Tones[0].LinearLevel, std::pow(10.0f, row.storedLevel / 20.0f));
        EXPECT_EQ(tones.Tones[0].Enabled, 1);
        // SetTone() makes a single tone out of the multitone settings, so tones left enabled from
        // before must be switched off.
        for (int k = 1; k < kMultitoneCount; ++k) EXPECT_EQ(tones.Tones[k].Enabled, 0);
        EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Left.SigType, kWaveMultipleTones);
        EXPECT_FALSE(generator->IsBuilding()) << "it waits for its build";
        EXPECT_EQ(List(generator, CSigGen::IDC_LEFT_LIST)->currentText().toStdString(), "Multiple Tones");
    }
    // A negative frequency is refused and changes nothing.
    const GeneratorSettings toned = RecordsOf(*frame).m_GeneratorSettings;
    // Unlike a frequency that is too high, a negative one is not limited but refused, and the
    // record stays as the last row left it.
    EXPECT_FALSE(generator->SetTone(-1, 0, 0));
    EXPECT_TRUE(RecordsOf(*frame).m_GeneratorSettings == toned);
    // The right channel's tones.
    ASSERT_TRUE(generator->SetTone(1234, -6, 1));
    // The last argument picks the channel, and 1 is the right one. Its settings are stored
    // although the analyzer is set to mono.
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Right.Tones.Tones[0].FreqHz, 1234.0f);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.Right.SigType, kWaveMultipleTones);
}

TEST_F(SigGenWindowTest, LevelButtonEditsTheLevelsAndRebuildsOnlyOnOk) {
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // A name to watch: it must survive a cancelled dialog and be cleared once OK changes a
    // setting, because the settings then no longer match that configuration.
    SetFixedText(RecordsOf(*frame).m_CurrentConfigName, "bench");
    dialogs.Queue(ScriptedDialogs::Press(2));
    Button(generator, CSigGen::IDC_LEVEL)->click();
    EXPECT_EQ(dialogs.titles, Calls{"Generator Output Level"});
    EXPECT_FALSE(generator->IsBuilding());
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "bench");

    dialogs.Queue([](QDialog& d) {
        // The new level is typed first, and the shared answer then presses OK and returns the
        // result.
        platform::SetControlText(d, 2222, "-20");
        return ScriptedDialogs::Press(1)(d);
    });
    Button(generator, CSigGen::IDC_LEVEL)->click();
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputLevel, -20.0f);
    EXPECT_TRUE(generator->IsBuilding());
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
    Settle(generator);
    // The tone now peaks at -20 dB of full scale.
    float peak = 0;
    const TWaveData* signal = generator->GetSignal();
    // At 48 kHz, 480 frames are 10 ms, which is ten full cycles of the 1 kHz tone, so the peak is
    // certain to be among them.
    for (uint32_t i = 0; i < 480; ++i) peak = std::max(peak, std::abs(signal->ReadSample(i, 0, false)));
    // -20 dB is a factor of 0.1, so the peak of a 16-bit signal is near 3277; the margin of 2
    // allows for rounding.
    EXPECT_NEAR(peak, 32767 * 0.1, 2);
}

TEST_F(SigGenWindowTest, LevelDialogOfTheModuleOpensInDbv) {
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // Set only after the window is open and settled, so the dialog has to ask about the device
    // when the button is pressed.
    ports.script.daq = true;  // the output device is the module
    dialogs.Queue([](QDialog& d) {
        EXPECT_EQ(platform::GetDropListSelection(d, 2224), kUnitsDbvRms);
        EXPECT_TRUE(platform::FindControl(&d, 2227)->isHidden());
        return ScriptedDialogs::Press(1)(d);
    });
    Button(generator, CSigGen::IDC_LEVEL)->click();
    // The answer changes no control before OK, so the values stored here and below are the ones
    // the dialog itself opened with.
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputUnits, kUnitsDbvRms);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.FSOption, 0);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.FSVoltage, 1.0f);
    EXPECT_EQ(RecordsOf(*frame).m_GeneratorSettings.OutputLevel, -6.0f);
}

// ---- Save Signal To Wave File

class SaveSignalTest : public SigGenWindowTest {
protected:
    // The dialog 174 answer: the multiplier item `index` and OK.
    static ScriptedDialogs::Answer Multiplier(int index) {
        // The index is captured by value because the answer runs later, when the dialog opens and
        // this call has long returned.
        return [index](QDialog& d) {
            platform::FindControl<QComboBox>(&d, 2099)->setCurrentIndex(index);
            return ScriptedDialogs::Press(1)(d);
        };
    }
};

// Saves a signal while it plays and has the result read by Python's wave module, so the file is
// not judged only by the code that wrote it. The same file is then opened with TWaveFile and
// compared with the buffer.
TEST_F(SaveSignalTest, ThreeTimesTheSignalIsWrittenAsPythonReadsIt) {
    MakeWindow();
    RecordsOf(*frame).m_GeneratorSettings.Left.SigType = kWaveSawtooth;
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // The generator is playing when the command arrives, so saving must cope with a signal in use.
    generator->Start();
    const std::string path = dir.File("out/saw.wav");
    fs::create_directories(dir.File("out"));
    // Item 2 stands for three times the signal.
    dialogs.Queue(Multiplier(2));
    files.QueueAnswer(path);
    log.Clear();
    frame->OnCommand(kCmdSaveSignalToWaveFile);
    // The analyzer's Stop ran: its Post Process run's stop and its own step end the alarms.
    EXPECT_EQ(log.Starting("StopAlarms"), (Calls{"StopAlarms", "StopAlarms"}));
    EXPECT_EQ(dialogs.titles, Calls{"Signal Length Options"});
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& request = files.asked[0].request;
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(request.title, "Save Wave File");
    EXPECT_EQ(request.filter, "Wave Files (*.wav)");
    EXPECT_TRUE(request.promptOverwrite);
    // The folder of the chosen file is remembered in the working paths for wave files.
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kWaveFolder), dir.File("out"));
    EXPECT_EQ(boxes.Count(), 0u);

    const TWaveData* signal = generator->GetSignal();
    const uint32_t frames = generator->GetSignalLength();
    const std::string dump = dir.File("python.txt");
    // Prints channels, bytes per sample, rate and frame count, then cuts the data into three equal
    // parts and compares them. True means that the signal was repeated without a gap or a shift at
    // the joins.
    const std::string script =
        "import wave, sys, hashlib\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "data = w.readframes(w.getnframes())\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())\n"
        "n = len(data) // 3\n"
        "print(data[:n] == data[n:2 * n] == data[2 * n:], hashlib.sha256(data[:n]).hexdigest())\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, path}, dump), 0);
    // Mono, 2 bytes, 48000 Hz, and three times the frames of the buffer.
    const std::string expectedHeader = "1 2 48000 " + std::to_string(3 * frames) + "\n";
    const std::string text = ReadAll(dump);
    EXPECT_EQ(text.substr(0, expectedHeader.size()), expectedHeader);
    EXPECT_NE(text.find("True "), std::string::npos) << text;
    // The first third is the buffer itself.
    TWaveFile written(path, TWaveFile::kMemoryMode, false, "");
    ASSERT_FALSE(written.m_bError);
    // A step of 97 keeps the loop short and, as it shares no factor with 48000, does not keep
    // landing on the same point of a cycle.
    for (uint32_t i = 0; i < frames; i += 97)
        ASSERT_EQ(written.ReadSample(i, 0, false), signal->ReadSample(i, 0, false)) << i;
    EXPECT_TRUE(fs::is_empty(TempFolder())) << "no working copy is left behind";
}

TEST_F(SaveSignalTest, TheOpenWavesFileUnderAnyNameIsRefusedAndAFolderThatIsAFileIsReported) {
    MakeWindow();
    CSigGen* generator = OpenByKey();
    Settle(generator);
    // The analyzer's open wave, chosen through a link to it.
    const std::string open = dir.File("open.wav");
    // Writes the file directly, without dialogs and with the signal once, so there is a real wave
    // to open.
    ASSERT_TRUE(generator->SaveSignalAsWaveFile(open, 1));
    const std::string before = ReadAll(open);
    // The link has another name but leads to the same file, so comparing the two paths as text
    // would miss that it is in use.
    fs::create_symlink(open, dir.File("link.wav"));
    auto* wave = new TWaveFile(open, TWaveFile::kMemoryMode, false, "");
    ASSERT_FALSE(wave->m_bError);
    // Stands in for a file opened by the user. The test keeps the ownership, so the pointer is
    // taken out of the records again before the wave is deleted.
    RecordsOf(*frame).m_pWaveFile = wave;
    dialogs.Queue(Multiplier(0));
    files.QueueAnswer(dir.File("link.wav"));
    frame->OnCommand(kCmdSaveSignalToWaveFile);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The selected file \"" + dir.File("link.wav") +
                                         "\" is currently in use on channel 0.  The operation will be cancelled.");
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Warning);
    // The refusal has to come before anything is written; the open file must be the same byte for
    // byte.
    EXPECT_EQ(ReadAll(open), before);
    RecordsOf(*frame).m_pWaveFile = nullptr;
    delete wave;

    // Cancel at either dialog saves nothing.
    dialogs.Queue(ScriptedDialogs::Press(2));
    // Cancel in the length dialog ends the command before the file dialog is reached.
    frame->OnCommand(kCmdSaveSignalToWaveFile);
    dialogs.Queue(Multiplier(0));
    // The length dialog is accepted this time, but the file dialog has no queued answer and counts
    // as cancelled.
    frame->OnCommand(kCmdSaveSignalToWaveFile);
    // One request for the link and one for the cancelled file dialog; the cancelled length dialog
    // added none.
    EXPECT_EQ(files.asked.size(), 2u);

    // An ordinary file where the path chosen next needs a folder, so the wave cannot be put in its
    // place.
    WriteAll(dir.File("plain"), "x");
    boxes.Clear();
    dialogs.Queue(Multiplier(0));
    files.QueueAnswer(dir.File("plain/x.wav"));
    frame->OnCommand(kCmdSaveSignalToWaveFile);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "TWaveFile - failure copying temporary backup file.");
    // The file that stood in the way must not be replaced or removed by the failed save.
    EXPECT_EQ(ReadAll(dir.File("plain")), "x");
    EXPECT_TRUE(fs::is_empty(TempFolder())) << "no working copy is left behind";
}

}  // namespace
