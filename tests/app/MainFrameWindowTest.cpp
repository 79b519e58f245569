/*
 * Drives a CMainFrame with a real Qt window from construction to OnClose and checks what it
 * stores, reopens, lays out and asks. Constructing a frame reads the stored files,
 * CreateFrameWindow and the first resize complete the start, OnClose records the placements and
 * takes the window down, and destroying the frame leaves its settings on disk for the next one.
 * The fixture fixes the desktop size and the folders so that the expected rectangles and paths are
 * known. Tests reach the frame's state through RecordsOf, and placements are looked up by the
 * pointer the frame holds for a window.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/CStatusbar.h"
#include "app/CToolBtn.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/FrameFixture.h"
#include "app/FrameLayout.h"
#include "app/MainMenu.h"
#include "app/TestFiles.h"
#include "app/WindowPlacementText.h"
#include "automation/LiveAutomationObjects.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/PlacedWindow.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TSpectraPlot.h"
#include "support/FakeTimerService.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/TPhaseScope.h"

namespace fs = std::filesystem;

namespace {

using platform::MessageBoxAnswer;

// A stand-in for a window of any kind, in the frame's pointer and registered
// as that pointer's placed window.
class StandInWindow : public platform::PlacedWindow {
public:
    explicit StandInWindow(platform::WindowPlacement p) : placement(p) {}
    ~StandInWindow() override { platform::UnregisterPlacedWindow(this, this); }
    template <class T>
    T* As() {
        platform::RegisterPlacedWindow(this, this);
        return reinterpret_cast<T*>(this);
    }
    platform::WindowPlacement GetPlacement() const override { return placement; }
    void SetPlacement(const platform::WindowPlacement& p) override {
        placement = p;
        ++applied;
    }
    platform::WindowPlacement placement;
    int applied = 0;
};

// A spectrum view of its own (the frame may redraw it) whose placement is the stand-in's.
class StandInSpectrum : public TSpectraPlot {
public:
    explicit StandInSpectrum(platform::WindowPlacement p) : window(p) {
        // The key is the address of the TSpectraPlot base, because the frame holds the view as a
        // TSpectraPlot pointer and a lookup must use that same address.
        platform::RegisterPlacedWindow(static_cast<const TSpectraPlot*>(this), &window);
    }
    // The destructor body runs before the members are destroyed, so the registration is gone
    // before the window it points to.
    ~StandInSpectrum() override { platform::UnregisterPlacedWindow(static_cast<const TSpectraPlot*>(this), &window); }
    StandInWindow window;
};

// Sets up a machine as an installation leaves it, before a user's first start: an install ini, one
// shipped configuration and a wave folder in the common data, and a documents folder of the test's
// own.
class FrameWindowTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        // The first start sizes the main window from the desktop. With 1280 by 800 the tests
        // expect {0,0,1280,772}; another size here would change those numbers.
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        SetDocuments("home/Documents");
        WriteFile(dir.File("opt/product/bin/quorvexInstall.ini"), "[Install]\r\nWindowsInstall=1\r\n");
        // The frame's constructor copies this into the user's config folder, and the toolbar's
        // configuration list then shows it as "shipped".
        WriteFile(commonData + "/Quorvia_KV/config/shipped.cfg", "[Mode]\r\nOpMode=1\r\n");
        fs::create_directories(commonData + "/Quorvia_KV/wave");
    }
    void TearDown() override {
        // A global count: a test that stopped early with it at 1 would make the next test's
        // OnClose ask its question.
        g_LiveAutomationObjects = 0;
        // Widgets released with deleteLater wait for an event loop that a test does not run.
        // Sending the deferred deletes here destroys them while the fixture's surroundings still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
    std::string DataRoot() const { return documents + "/Quorvia_KV/"; }

    // A frame with its window shown and its start-up finished.
    std::unique_ptr<CMainFrame> StartedFrame() {
        auto frame = std::make_unique<CMainFrame>();
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a frame cannot do.
        EXPECT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->show();
        // Delivers the pending show and resize events. The stored windows are reopened on the
        // first resize, so without this the start would be unfinished.
        QApplication::processEvents();
        return frame;
    }
};

TEST_F(FrameWindowTest, FirstStartThenCloseWritesTheFilesTheNextStartReads) {
    {
        auto frame = std::make_unique<CMainFrame>();
        EXPECT_EQ(RecordsOf(*frame).m_OperatingMode, kModeRealTime);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 1);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 48000u);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.BytesPerSample, 2);
        EXPECT_EQ(ReadAll(DataRoot() + "config/shipped.cfg"), "[Mode]\r\nOpMode=1\r\n");
        EXPECT_TRUE(fs::is_directory(DataRoot() + "wave"));
        // The text lists its values in the order of the WindowPlacement initializers used below,
        // ending with the rectangle. Entry 0 is the main window's.
        EXPECT_EQ(FixedText(RecordsOf(*frame).m_WindowPlacements[0].Text), "0, 1, {-1,-1}, {-1,-1}, {0,0,1280,772}");
        EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotSpectrum, 0));

        ASSERT_TRUE(frame->CreateFrameWindow());
        platform::FrameWindow* window = frame->MainWindow();
        window->show();
        QApplication::processEvents();
        // The stored rectangle: the frame's corner and the client size.
        EXPECT_EQ(window->pos(), QPoint(0, 0));
        EXPECT_EQ(window->size(), QSize(1280, 772));
        EXPECT_EQ(window->windowTitle().toStdString(), "Quorvia-KV Tesmara");

        window->close();
        EXPECT_EQ(frame->MainWindow(), nullptr);
        EXPECT_FALSE(fs::exists(DataRoot() + "quorvex.ini"));  // written when the frame goes
    }
    const std::string ini = DataRoot() + "quorvex.ini";
    const std::string cfg = DataRoot() + "quorvex.cfg";
    ASSERT_TRUE(fs::exists(ini));
    ASSERT_TRUE(fs::exists(cfg));
    EXPECT_EQ(platform::IniFile(ini).ReadString("Paths", "cfg", ""), DataRoot() + "config");
    EXPECT_EQ(platform::IniFile(cfg).ReadString("Placement", "Main", ""), "0, 1, {-1,-1}, {-1,-1}, {0,0,1280,772}");

    // The next start reads them: a window moved at the last exit comes back there.
    {
        auto frame = StartedFrame();
        frame->MainWindow()->SetPlacement({0, 1, {-1, -1}, {-1, -1}, {40, 30, 1040, 730}});
        QApplication::processEvents();
        // OnClose records the moved rectangle; the end of the block then destroys the frame, so
        // the files are complete before the next frame reads them.
        frame->OnClose();
    }
    // No window is created here: the constructor alone has to bring the stored placement back.
    CMainFrame again;
    EXPECT_EQ(FixedText(RecordsOf(again).m_WindowPlacements[0].Text), "0, 1, {-1,-1}, {-1,-1}, {40,30,1040,730}");
}

TEST_F(FrameWindowTest, FirstResizeFollowsTheFileNamedOnTheCommandLine) {
    // A configuration is loaded in place of reopening the saved windows (so the main window keeps
    // the size it was made with); anything else reopens them, and a macro then runs in the macro
    // processor, made for it.
    const struct {
        // The test creates none of these files, so the name decides. The extension counts without
        // regard to case, and the dot in the folder "my.configs" must not be taken for its start.
        const char* file;
        bool reopened;
        bool macro;
    } cases[] = {
        {"", true, false},
        {"/tmp/my-configs/setup.cfg", false, false},
        {"/tmp/my.configs/setup.CFG", false, false},
        {"/tmp/runs/demo.mac", true, true},
        {"/tmp/runs/notes.txt", true, false},
    };
    for (const auto& c : cases) {
        fs::remove(DataRoot() + "quorvex.cfg");  // each start a first start
        CMainFrame frame;
        RecordsOf(frame).m_CommandLine = ParseCommandLine({c.file});
        ASSERT_TRUE(frame.CreateFrameWindow());
        // A width that differs from the stored one tells the cases apart: reopening applies the
        // stored placement and gives 1280, while loading a configuration leaves 640.
        frame.MainWindow()->resize(640, 400);
        frame.MainWindow()->show();
        QApplication::processEvents();
        // Compares two truth values, so a window that reopens when it should not fails as well as
        // one that does not reopen.
        EXPECT_EQ(frame.MainWindow()->size().width() == 1280, c.reopened) << c.file;
        EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pMacro != nullptr, c.macro) << c.file;
        frame.OnClose();
        EXPECT_EQ(RecordsOf(frame).m_Utilities.m_pMacro, nullptr);
    }
}

TEST_F(FrameWindowTest, LiveAutomationClientIsAskedAboutAndNoKeepsTheProgram) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto frame = StartedFrame();
    g_LiveAutomationObjects = 1;
    // Queued before OnClose, because the box is shown and answered inside that call.
    boxes.QueueAnswer(MessageBoxAnswer::No);
    frame->OnClose();
    ASSERT_EQ(boxes.Count(), 1u);
    const platform::MessageBoxRequest box = boxes.Boxes()[0];
    EXPECT_EQ(box.text,
              "There is an Quorvia-KV automation client still connected.  Close anyway?Quorvia-KV Tesmara could "
              "cause that client to crash.  \n\nAre you sure you want to exit?");
    EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(box.icon, platform::MessageBoxIcon::Warning);
    EXPECT_EQ(box.buttons, platform::MessageBoxButtons::YesNo);
    // After No the window must still be there and visible, so the close has to ask before it takes
    // anything down.
    ASSERT_NE(frame->MainWindow(), nullptr);
    EXPECT_TRUE(frame->MainWindow()->isVisible());

    boxes.QueueAnswer(MessageBoxAnswer::Yes);
    frame->OnClose();
    EXPECT_EQ(frame->MainWindow(), nullptr);

    // Without a live client nothing is asked.
    g_LiveAutomationObjects = 0;
    auto second = StartedFrame();
    second->OnCommand(kCmdAppExit);
    EXPECT_EQ(second->MainWindow(), nullptr);
    // Still the two boxes of the first frame, one answered No and one Yes; the exit command added
    // none.
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(FrameWindowTest, CloseRecordsEveryOpenWindowsPlacementAndClosesTheUtilities) {
    auto frame = StartedFrame();
    // A first start has one channel. The second argument makes it two here, before the phase scope
    // is opened and a right-channel view is added.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->OnPhaseScope();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
    // The phase scope is a real window, so it is moved through its own registered placement, and
    // the close must pick up the new rectangle.
    platform::FindPlacedWindow(RecordsOf(*frame).m_Utilities.m_pPhaseScope)
        ->SetPlacement({0, 1, {-1, -1}, {-1, -1}, {20, 440, 180, 600}});
    // The frame owns its views: this one goes with the main window.
    auto* spectrum = new StandInSpectrum({0, 3, {-1, -1}, {-1, -1}, {5, 6, 700, 500}});
    RecordsOf(*frame).m_Views.m_pSpectraPlot[1] = spectrum;
    RecordsOf(*frame).m_Utilities.m_pMacro = new TMacro;
    StandInWindow macroPlace({0, 1, {-1, -1}, {-1, -1}, {600, 600, 1000, 750}});
    // Registered under the macro processor's pointer, so that a lookup for that pointer finds
    // macroPlace. It is a local that must stay alive through OnClose, which reads the placement.
    platform::RegisterPlacedWindow(RecordsOf(*frame).m_Utilities.m_pMacro, &macroPlace);

    frame->OnClose();
    EXPECT_EQ(frame->MainWindow(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);
    // Reads the stored text after the windows are gone. PlacementIndex turns a slot and a channel
    // (0 left, 1 right) into the position in the placement array.
    auto text = [&](WindowSlot slot, int channel) {
        return std::string(FixedText(RecordsOf(*frame).m_WindowPlacements[PlacementIndex(slot, channel)].Text));
    };
    // The pointers are already null here, so a right text shows that the placement was recorded
    // before the window was deleted.
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotPhaseScope, 0));
    EXPECT_EQ(text(kSlotPhaseScope, 0), "0, 1, {-1,-1}, {-1,-1}, {20,440,180,600}");
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotMacro, 0));
    EXPECT_EQ(text(kSlotMacro, 0), "0, 1, {-1,-1}, {-1,-1}, {600,600,1000,750}");
    // The views go with the main window; their placements are recorded first: the right view,
    // and the left one the first start opened.
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[1], nullptr);
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotSpectrum, 1));
    EXPECT_EQ(text(kSlotSpectrum, 1), "0, 3, {-1,-1}, {-1,-1}, {5,6,700,500}");
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotSpectrum, 0));
    // The counterpart: a window that was not opened must not be stored as open, or the next start
    // would bring it up.
    EXPECT_FALSE(frame->IsWindowStoredOpen(kSlotReverb, 0));
}

TEST_F(FrameWindowTest, HiddenBarsGiveTheirRoomToTheMdiArea) {
    auto frame = StartedFrame();
    platform::FrameWindow* window = frame->MainWindow();
    window->resize(1000, 700);
    QApplication::processEvents();
    // Measured once and used for the checks below, since hiding bars changes the layout inside the
    // window and not its size.
    const platform::ScreenSize client = window->ClientAreaSize();
    // The toolbars take 36 and 32 pixels at the top, together 68, and the status bar 26 at the
    // bottom. A client height of 700, for example, would leave 700 - 26 - 68 = 606 for the MDI
    // area.
    EXPECT_EQ(window->MdiArea()->geometry(), QRect(0, 68, client.width, client.height - 26 - 68));
    EXPECT_EQ(window->Bar(kMainToolbarId)->geometry(), QRect(0, 0, client.width, 36));
    EXPECT_EQ(window->Bar(kSecondaryToolbarId)->geometry(), QRect(0, 36, client.width, 32));
    EXPECT_EQ(window->Bar(kStatusbarId)->geometry(), QRect(0, client.height - 26, client.width, 26));

    window->ShowBar(kSecondaryToolbarId, false);
    // Called after ShowBar to lay the bars out again. Without the 32 pixels of the second toolbar
    // the area starts at 36.
    frame->RecalcLayout();
    EXPECT_EQ(window->MdiArea()->geometry(), QRect(0, 36, client.width, client.height - 26 - 36));
    window->ShowBar(kMainToolbarId, false);
    window->ShowBar(kStatusbarId, false);
    frame->RecalcLayout();
    EXPECT_EQ(window->MdiArea()->geometry(), QRect(0, 0, client.width, client.height));
}

TEST_F(FrameWindowTest, TheToolbarsTakeTheirPlacesShowTheStateAndFollowTheMode) {
    auto frame = StartedFrame();
    platform::FrameWindow* window = frame->MainWindow();
    CToolbar* toolbar = RecordsOf(*frame).m_pToolbar;
    CToolbar2* toolbar2 = RecordsOf(*frame).m_pToolbar2;
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(toolbar2, nullptr);
    EXPECT_EQ(window->Bar(kMainToolbarId), toolbar);
    EXPECT_EQ(window->Bar(kSecondaryToolbarId), toolbar2);
    EXPECT_TRUE(toolbar->IsCreated());
    EXPECT_TRUE(toolbar2->IsCreated());
    EXPECT_EQ(toolbar2->Buttons().size(), 31u);

    // From the start the lists and the buttons show the settings and the run state.
    EXPECT_EQ(toolbar->AveragingList()->currentText(), "1");
    EXPECT_EQ(toolbar->ConfigurationList()->count(), 2);  // "Load Configuration" and the shipped one
    EXPECT_EQ(toolbar->ConfigurationList()->itemText(1), "shipped");
    EXPECT_EQ(toolbar->ConfigurationList()->currentIndex(), 0);
    EXPECT_TRUE(toolbar->Button(CToolbar::kStopButton)->IsLatched());
    EXPECT_FALSE(toolbar->Button(CToolbar::kRunButton)->IsLatched());
    EXPECT_TRUE(toolbar->Button(CToolbar::kRewindButton)->isHidden());

    // Writing the mode into the records does not touch the toolbar; RefreshBarsForMode carries it
    // over and shows the rewind button and position bar.
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    frame->RefreshBarsForMode();
    EXPECT_EQ(toolbar->GetLayoutMode(), kModePostProcess);
    EXPECT_FALSE(toolbar->Button(CToolbar::kRewindButton)->isHidden());
    EXPECT_FALSE(toolbar->PositionBar()->isHidden());

    // A setting the status bar changes makes the configuration the toolbar names no longer true.
    toolbar->SetConfigurationName("shipped");
    // The name is held twice, in the toolbar and in the frame's records, and setting it on the
    // toolbar must update both.
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "shipped");
    RecordsOf(*frame).m_pStatusbar->OnQuickSetting(101);
    EXPECT_STREQ(toolbar->GetConfigurationName(), "");
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
    // Index 0 is the "Load Configuration" entry, so the list no longer names a configuration
    // either.
    EXPECT_EQ(toolbar->ConfigurationList()->currentIndex(), 0);
}

TEST_F(FrameWindowTest, MenusGreyWhatIsNotBuiltAndAcceleratorTablesSwap) {
    auto frame = StartedFrame();
    platform::FrameWindow* window = frame->MainWindow();
    EXPECT_TRUE(window->IsMenuItemEnabled(kCmdAppExit));
    EXPECT_TRUE(window->IsMenuItemEnabled(kCmdWindowCascade));
    // Every menu command has its handler now: an edit command greys without a wave to edit,
    // and an id without a handler is refused and does nothing.
    EXPECT_FALSE(window->IsMenuItemEnabled(kCmdEditGainAdjust));
    // The menu and the frame must agree, as the same command can also arrive without the menu,
    // through OnCommand.
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdEditGainAdjust));
    EXPECT_FALSE(frame->IsCommandEnabled(57999));
    frame->OnCommand(57999);

    EXPECT_EQ(window->AcceleratorCommand("Ctrl+A"), 57780);
    // 0 means that the current table has no command for the key. Space has one in the spacebar
    // table, so it shows which table is active.
    EXPECT_EQ(window->AcceleratorCommand("Space"), 0);
    frame->SelectAcceleratorTable(kAcceleratorTableSpacebar);
    EXPECT_EQ(window->AcceleratorCommand("Space"), 57922);
    EXPECT_EQ(window->AcceleratorCommand("F2"), 57919);
    frame->SelectAcceleratorTable(kAcceleratorTableNormal);
    EXPECT_EQ(window->AcceleratorCommand("Space"), 0);
}

TEST_F(FrameWindowTest, KeyReleaseAfterPlotOptionsIsNotAStep) {
    auto frame = StartedFrame();
    RecordsOf(*frame).m_Run.m_bSkipNextKeyUp = 1;  // as the Plot Options command leaves it
    // The flag covers a single release: the first one takes it from 1 to 0, and the second finds 0
    // and must leave it there.
    QTest::keyRelease(frame->MainWindow(), Qt::Key_Return);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bSkipNextKeyUp, 0);
    QTest::keyRelease(frame->MainWindow(), Qt::Key_Return);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bSkipNextKeyUp, 0);
}

TEST_F(FrameWindowTest, BurstOfDeviceNoticesRefreshesOnce500MsAfterTheLast) {
    // Created before the frame, so that the timers the frame sets run on this clock and the test
    // needs no real waiting.
    testing_support::FakeTimerClock clock;
    CMainFrame frame;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(frame.OnDeviceChange(0x8000, 0));
        // No advance after the tenth notice: they come at 0, 100 and so on up to 900, and the
        // clock stands at 900 when the loop ends.
        if (i < 9) clock.Advance(100);
    }
    // Brings the clock to 1399. Had the notices not restarted the timer, the one set at 0 would
    // have fired at 500, in the middle of the burst.
    clock.Advance(499);
    EXPECT_TRUE(clock.Fired().empty());
    clock.Advance(1);
    ASSERT_EQ(clock.Fired().size(), 1u);
    // The timer's id and the time it fired: 500 ms after the last notice at 900, so 1400.
    EXPECT_EQ(clock.Fired()[0], (std::pair<int, long long>{105, 900 + 500}));

    // While a run or a playback goes on, notices are let pass.
    frame.KillTimer(105);
    RecordsOf(frame).m_Run.m_bRunning = 1;
    frame.OnDeviceChange(7, 0);
    // The flags are tried one at a time, which shows that either alone is enough to hold the
    // refresh back.
    RecordsOf(frame).m_Run.m_bRunning = 0;
    RecordsOf(frame).m_Run.m_bPlaybackRunning = 1;
    frame.OnDeviceChange(7, 0);
    EXPECT_FALSE(frame.IsTimerSet(105));
    clock.Advance(1000);
    // Still the one firing from the burst, though the clock has moved on by twice the delay.
    EXPECT_EQ(clock.Fired().size(), 1u);
}

}  // namespace
