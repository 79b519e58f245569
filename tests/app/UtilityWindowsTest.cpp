// The frame's handling of its utility windows with every one of them open at once: the per-block
// feed and the refresh reach them all and close none in stereo, Close All closes them in its
// order (the macro processor last), and a refresh in mono closes the two that need two channels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UtilityViewerFixture.h"
#include "audio/CSigGen.h"
#include "automation/TMacro.h"
#include "platform/ui/PlotWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CAlertsView.h"
#include "utilities/CAnalysisView.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/CSELView.h"
#include "utilities/TDelayFinder.h"
#include "utilities/TPhaseScope.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"

namespace {

// Each utility window: its toggle command and the Qt object that goes when it closes (for the
// MDI windows their sub-window, which is hidden at once and deleted later).
struct UtilityWindow {
    // Besides showing up in failure output, the names are what the tests compare to check which
    // windows are open and in what order they closed.
    const char* name;
    int command;
    // Reads the frame's records afresh at each call, so a null result means the window is closed
    // at that moment.
    std::function<QObject*(CMainFrame&)> object;
};

// Null when the view is closed or has no window yet, so callers can treat a plot-based utility
// like the others.
QObject* SubWindow(const TPlotBase* view) { return view && view->Window() ? view->Window()->OuterWindow() : nullptr; }

// Notes a window's name when it is hidden.
class HideWatch : public QObject {
public:
    // The watch has no Qt parent and belongs to whoever creates it. It keeps a reference to
    // `closed`, so that list must outlive any hiding of the watched window.
    HideWatch(QObject* watched, std::vector<std::string>& closed, const char* name)
        : QObject(nullptr), m_Closed(closed), m_Name(name) {
        watched->installEventFilter(this);
    }
    // Returns false so that the event still reaches the window; the watch observes the closing and
    // does not alter it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) m_Closed.push_back(m_Name);
        return false;
    }

private:
    std::vector<std::string>& m_Closed;
    const char* m_Name;
};

// The order of the rows matters: the Close All test compares the order of closing with this table,
// so a row moved here changes what that test demands. The macro processor therefore stands last.
const std::vector<UtilityWindow>& EveryWindow() {
    static const std::vector<UtilityWindow> windows = {
        {"generator", 57811, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pSigGen; }},
        {"peak frequency", 57813,
         [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[0]; }},
        {"peak amplitude", 57814,
         [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[1]; }},
        {"total power", 57815, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[2]; }},
        {"THD", 57816, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[3]; }},
        {"THD+N", 57817, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[4]; }},
        {"IMD", 57819, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[5]; }},
        {"SNR", 57820, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[6]; }},
        {"SINAD", 57821, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAnalysisView[7]; }},
        {"Leq", 57855, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pLeqView; }},
        {"THD vs frequency", 57818,
         [](CMainFrame& f) -> QObject* { return SubWindow(RecordsOf(f).m_Utilities.m_pThdFreq); }},
        {"reverb", 57823, [](CMainFrame& f) -> QObject* { return SubWindow(RecordsOf(f).m_Utilities.m_pReverb); }},
        {"noise figure", 57899, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pNoiseFigureView; }},
        {"delay finder", 57822, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pDelayFinder; }},
        {"phase scope", 57904,
         [](CMainFrame& f) -> QObject* { return SubWindow(RecordsOf(f).m_Utilities.m_pPhaseScope); }},
        {"cSEL", 57925, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pCselView; }},
        {"alerts", 57928, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pAlertsView; }},
        {"macro", 57879, [](CMainFrame& f) -> QObject* { return RecordsOf(f).m_Utilities.m_pMacro; }},
    };
    return windows;
}

class UtilityWindowsTest : public UtilityViewerFixture {
protected:
    void SetUp() override {
        UtilityViewerFixture::SetUp();
        // From here on, message boxes go to the scripted presenter, whose texts the tests read.
        // The former presenter is kept for TearDown.
        previousBoxes = platform::SetMessageBoxPresenter(&boxes);
        // Two channels, because the delay finder and the phase scope close themselves in mono.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        frame->ApplySettings();
    }
    void TearDown() override {
        // Close All spares a macro processor that is running a macro, and the base TearDown relies
        // on Close All. The flag is cleared first so that the window goes too.
        if (RecordsOf(*frame).m_Utilities.m_pMacro) RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning = 0;
        UtilityViewerFixture::TearDown();
        // Put back after the base has closed the windows, so a box raised while closing still goes
        // to `boxes`, and before `boxes` itself is destroyed.
        platform::SetMessageBoxPresenter(previousBoxes);
    }
    // Opens every utility window through its command; the names of those that did not open.
    std::vector<std::string> OpenEveryWindow() {
        // The commands are toggles, so this expects every window to be closed at the start; one
        // already open would be closed and reported as missing.
        std::vector<std::string> missing;
        for (const UtilityWindow& w : EveryWindow()) {
            frame->OnCommand(w.command);
            if (!w.object(*frame)) missing.push_back(w.name);
        }
        // The generator's build is waited for here, so that the steps that follow do not run
        // alongside it.
        if (RecordsOf(*frame).m_Utilities.m_pSigGen) RecordsOf(*frame).m_Utilities.m_pSigGen->WaitForBuild();
        QApplication::processEvents();
        return missing;
    }
    // Records the names of the windows in the order they go: the MDI sub-windows when they are
    // hidden, the others when they are deleted.
    void WatchClosing(std::vector<std::string>& closed) {
        for (const UtilityWindow& w : EveryWindow()) {
            QObject* object = w.object(*frame);
            if (!object) continue;
            // A sub-window is deleted some time after it is hidden, so its `destroyed` signal
            // would place it behind windows that closed after it. The others have no such gap and
            // are noted on deletion.
            if (qobject_cast<QMdiSubWindow*>(object))
                watches.push_back(std::make_unique<HideWatch>(object, closed, w.name));
            else
                QObject::connect(object, &QObject::destroyed, [&closed, name = w.name] { closed.push_back(name); });
        }
    }
    // Lists the names in table order, so the result can be compared directly with AllNames.
    std::vector<std::string> OpenNames() {
        std::vector<std::string> open;
        for (const UtilityWindow& w : EveryWindow())
            if (w.object(*frame)) open.push_back(w.name);
        return open;
    }
    std::vector<std::string> AllNames() {
        std::vector<std::string> names;
        for (const UtilityWindow& w : EveryWindow()) names.push_back(w.name);
        return names;
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    platform::MessageBoxPresenter* previousBoxes = nullptr;
    // Keeps the event filters alive until the fixture goes; Qt drops a filter as soon as its
    // object is deleted.
    std::vector<std::unique_ptr<HideWatch>> watches;
};

TEST_F(UtilityWindowsTest, FeedAndRefreshKeepEveryWindowOpenAndCloseAllTakesThemInOrder) {
    ASSERT_EQ(OpenEveryWindow(), std::vector<std::string>{});
    // Several blocks are fed, so that a window closing only on a later one would be noticed too.
    for (int block = 0; block < 3; ++block) frame->UpdateUtilityWindows();
    frame->RefreshUtilityWindows();
    QApplication::processEvents();
    EXPECT_EQ(OpenNames(), AllNames());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});

    std::vector<std::string> closed;
    // The watches must be in place before Close All, as they look up the objects of windows that
    // are still open.
    WatchClosing(closed);
    frame->OnCloseAllUtilities();
    QApplication::processEvents();
    EXPECT_EQ(closed, AllNames());
    EXPECT_EQ(OpenNames(), std::vector<std::string>{});
    // Close All leaves the stored state of these slots marked open. The cast is needed because
    // adding 1 to the enum value gives an int.
    for (WindowSlot slot = kSlotSignalGenerator; slot <= kSlotAlerts; slot = WindowSlot(slot + 1))
        EXPECT_TRUE(frame->IsWindowStoredOpen(slot, 0)) << slot;
}

TEST_F(UtilityWindowsTest, CloseAllKeepsAMacroProcessorThatRunsAMacro) {
    ASSERT_EQ(OpenEveryWindow(), std::vector<std::string>{});
    // Only the flag is set and no macro is started; the flag alone makes Close All keep the
    // window. TearDown clears it again.
    RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning = 1;
    frame->OnCloseAllUtilities();
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"macro"});
}

TEST_F(UtilityWindowsTest, ARefreshInMonoClosesTheDelayFinderAndThePhaseScope) {
    ASSERT_EQ(OpenEveryWindow(), std::vector<std::string>{});
    // ApplySettings is not called after this change, so it is the refresh that has to find the
    // single channel.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    frame->RefreshUtilityWindows();
    QApplication::processEvents();
    // The whole list is compared, so the delay finder has to report first and no other window may
    // raise a box.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                                 "The Delay Finder utility requires stereo operation.  It will now be shutdown",
                                 "The Phase Scope utility requires stereo operation.  It will now be shutdown"}));
    // Built from AllNames to keep the table's order, which OpenNames follows as well.
    std::vector<std::string> expected;
    for (const std::string& name : AllNames())
        if (name != "delay finder" && name != "phase scope") expected.push_back(name);
    EXPECT_EQ(OpenNames(), expected);
}

}  // namespace
