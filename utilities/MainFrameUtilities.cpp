// The frame's side of the utility windows: the Leq viewer's toggle command, the per-block feed
// and the refresh of every open utility window in their fixed orders, closing them all,
// destroying one, and what the windows are handed and ask of the frame.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "automation/TMacro.h"
#include "platform/core/FixedText.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "utilities/CAlertsView.h"
#include "utilities/CAnalysisView.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/CSELView.h"
#include "utilities/TDelayFinder.h"
#include "utilities/TPhaseScope.h"
#include "utilities/TReverb.h"
#include "utilities/TTHDFreq.h"
#include "utilities/UtilityWindowContext.h"

namespace {

// What makes the window of a tool window whose class makes it with Create(rect, hidden).
template <class View>
std::function<void(const platform::ScreenRect&, bool)> CreateWith(View* view) {
    // The lambda holds a bare pointer, so it must run while the view lives; OpenToolWindow calls
    // it before returning and doesn't keep it.
    return [view](const platform::ScreenRect& rect, bool hidden) { view->Create(rect, hidden); };
}

// The single-value viewers, peak frequency to SINAD, in the order the feed and refresh take them.
constexpr WindowSlot kAnalysisViewSlots[kAnalysisViewCount] = {
    kSlotPeakFrequency, kSlotPeakAmplitude, kSlotTotalPower, kSlotThd, kSlotThdN, kSlotImd, kSlotSnr, kSlotSinad};

// The windows that close together, in order; the macro processor comes last, on its own terms.
constexpr WindowSlot kCloseAllOrder[] = {
    kSlotSignalGenerator,
    kSlotPeakFrequency,
    kSlotPeakAmplitude,
    kSlotTotalPower,
    kSlotThd,
    kSlotThdN,
    kSlotImd,
    kSlotSnr,
    kSlotSinad,
    kSlotLeq,
    kSlotThdVsFrequency,
    kSlotReverb,
    kSlotNoiseFigure,
    kSlotDelayFinder,
    kSlotPhaseScope,
    kSlotCsel,
    kSlotAlerts,
};

}  // namespace

// Gives a new view its window. The caller has already stored the view in the frame; the stored
// rectangle is read first, the window created from it and the placement then restored.
void CMainFrame::OpenToolWindow(WindowSlot slot, QWidget& view,
                                const std::function<void(const platform::ScreenRect&, bool)>& create) {
    platform::ScreenRect rect;
    GetStoredWindowRect(rect, slot, 0);
    const bool minimized = platform::IsMainWindowMinimized();
    create(rect, minimized);
    RestoreWindowPlacement(slot);
    // The creation callback was already told to stay hidden; hiding again after the restore makes
    // sure that step didn't show the window.
    if (minimized) view.hide();
}

// Stores the placement before the window goes. It doesn't ask the view whether it may close, so
// callers with a view that can refuse must ask first, as the reverberation and THD commands do.
void CMainFrame::CloseToolWindow(WindowSlot slot) {
    StoreWindowPlacement(slot, 0);
    DestroyUtilityWindow(slot);
}

// The caller works out isOpen beforehand, and open must both create the view and set its pointer.
// The toolbar and menu updates follow either branch, so they see the new state.
void CMainFrame::ToggleToolWindow(WindowSlot slot, bool isOpen, const std::function<void()>& open) {
    if (isOpen)
        CloseToolWindow(slot);
    else
        open();
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}

void CMainFrame::OnLeq() {
    ToggleToolWindow(kSlotLeq, m_Utilities.m_pLeqView != nullptr, [this] {
        // The order matters: the pointer is set first, since the next line dereferences it.
        m_Utilities.m_pLeqView = new CLeqAnalysisView(UtilityContext(), m_LeqSettings);
        OpenToolWindow(kSlotLeq, *m_Utilities.m_pLeqView, CreateWith(m_Utilities.m_pLeqView));
    });
}

void CMainFrame::OnCsel() {
    ToggleToolWindow(kSlotCsel, m_Utilities.m_pCselView != nullptr, [this] {
        m_Utilities.m_pCselView = new CSELView(UtilityContext(), m_CselSettings);
        OpenToolWindow(kSlotCsel, *m_Utilities.m_pCselView, CreateWith(m_Utilities.m_pCselView));
    });
}

void CMainFrame::RefreshLeqView() {
    if (m_Utilities.m_pLeqView) m_Utilities.m_pLeqView->Refresh();
}

// Does nothing while the viewer is closed. The per-block feed passes false for final; callers of
// this method can pass true.
void CMainFrame::UpdateLeqView(bool final) {
    if (m_Utilities.m_pLeqView) m_Utilities.m_pLeqView->Update(final);
}

// Feeds new data to the open windows, whereas RefreshUtilityWindows has them lay out or set up
// again. Each pointer is tested separately, so any combination of windows may be open.
void CMainFrame::UpdateUtilityWindows() {
    for (WindowSlot slot : kAnalysisViewSlots)
        if (CAnalysisView* view = AnalysisViewPointer(slot)) view->UpdateValues();
    if (m_Utilities.m_pLeqView) m_Utilities.m_pLeqView->Update(false);
    if (m_Utilities.m_pNoiseFigureView) m_Utilities.m_pNoiseFigureView->UpdateValues();
    if (m_Utilities.m_pDelayFinder) m_Utilities.m_pDelayFinder->Update();
    if (m_Utilities.m_pPhaseScope) m_Utilities.m_pPhaseScope->UpdateDisplay();
    if (m_Utilities.m_pCselView) m_Utilities.m_pCselView->Update();
    if (m_Utilities.m_pAlertsView) m_Utilities.m_pAlertsView->UpdateGrid();
}

void CMainFrame::RefreshUtilityWindows() {
    for (WindowSlot slot : kAnalysisViewSlots)
        if (CAnalysisView* view = AnalysisViewPointer(slot)) view->LayoutGrid();
    if (m_Utilities.m_pLeqView) m_Utilities.m_pLeqView->Refresh();
    if (m_Utilities.m_pNoiseFigureView) m_Utilities.m_pNoiseFigureView->LayoutGrid();
    if (m_Utilities.m_pDelayFinder) m_Utilities.m_pDelayFinder->Setup();
    // Since this call can destroy the scope, its pointer must be read afresh by anything added
    // after it.
    if (m_Utilities.m_pPhaseScope) m_Utilities.m_pPhaseScope->RefreshPlot();  // closes the scope in mono
    if (m_Utilities.m_pCselView) m_Utilities.m_pCselView->LayoutGrid();
    if (m_Utilities.m_pAlertsView) m_Utilities.m_pAlertsView->LayoutGrid();
}

void CMainFrame::OnCloseAllUtilities() {
    // The existence test is essential: toggling a slot whose window is closed would open it.
    for (WindowSlot slot : kCloseAllOrder)
        if (SlotWindowExists(slot, 0)) ToggleUtilityWindow(slot);
    // A macro that runs keeps its window: closing it would end the macro midway.
    if (m_Utilities.m_pMacro && !m_Utilities.m_pMacro->m_bRunning) OnMacroProcessor();
}

// Deletes the view of a slot without storing its placement or asking it. The frame's pointer is
// cleared before the delete, so code reached from the destructor finds the window already gone. An
// empty slot is harmless, as deleting null does nothing.
void CMainFrame::DestroyUtilityWindow(WindowSlot slot) {
    switch (slot) {
    case kSlotSignalGenerator: DestroySignalGenerator(); break;
    case kSlotLeq: {
        CLeqAnalysisView* view = m_Utilities.m_pLeqView;
        m_Utilities.m_pLeqView = nullptr;
        delete view;
        break;
    }
    case kSlotCsel: {
        CSELView* view = m_Utilities.m_pCselView;
        m_Utilities.m_pCselView = nullptr;
        delete view;
        break;
    }
    case kSlotAlerts: {
        CAlertsView* view = m_Utilities.m_pAlertsView;
        m_Utilities.m_pAlertsView = nullptr;
        delete view;
        break;
    }
    case kSlotDelayFinder: {
        TDelayFinder* view = m_Utilities.m_pDelayFinder;
        m_Utilities.m_pDelayFinder = nullptr;
        delete view;
        break;
    }
    case kSlotPhaseScope: {
        TPhaseScope* view = m_Utilities.m_pPhaseScope;
        m_Utilities.m_pPhaseScope = nullptr;
        // The plot window is taken down while the scope is still a whole object. Unlike the
        // delete, this call needs the null test.
        if (view) view->DestroyPlotWindow();
        delete view;
        break;
    }
    case kSlotReverb: {
        TReverb* view = m_Utilities.m_pReverb;
        m_Utilities.m_pReverb = nullptr;
        delete view;
        break;
    }
    case kSlotThdVsFrequency: {
        TTHDFreq* view = m_Utilities.m_pThdFreq;
        m_Utilities.m_pThdFreq = nullptr;
        delete view;
        break;
    }
    default:
        // The range test keeps AnalysisViewPointer from indexing its array with a slot that isn't
        // a single-value viewer; other slots are left alone.
        if (slot == kSlotNoiseFigure || (slot >= kSlotPeakFrequency && slot <= kSlotSinad)) {
            // A reference to the frame's own pointer, so that setting it to null clears the member
            // and not a copy.
            CAnalysisView*& pointer = AnalysisViewPointer(slot);
            CAnalysisView* view = pointer;
            pointer = nullptr;
            delete view;
        }
        break;
    }
}

// Only asks and closes nothing. A slot whose window isn't open answers true, as do all slots other
// than these two.
bool CMainFrame::QueryCloseUtility(WindowSlot slot) {
    switch (slot) {
    case kSlotReverb: return !m_Utilities.m_pReverb || m_Utilities.m_pReverb->QueryClose();
    case kSlotThdVsFrequency: return !m_Utilities.m_pThdFreq || m_Utilities.m_pThdFreq->QueryClose();
    default: return true;
    }
}

bool CMainFrame::GetMeasuringUtilityLevel(int channel, int& level) const {
    // The THD-versus-frequency run publishes each channel's level while it acquires.
    if (m_Utilities.m_pThdFreq && m_Utilities.m_pThdFreq->IsMeasuring() && m_Run.m_bRunning) {
        // The THD measurement takes precedence: while it runs, the reverberation view isn't
        // consulted.
        level = m_Utilities.m_pThdFreq->LevelMeterValue(channel);
        return true;
    }
    // The RT-60 run measures one input, whose level both channels' meters show.
    if (m_Utilities.m_pReverb && m_Utilities.m_pReverb->IsMeasuring() && m_Utilities.m_pReverb->LevelMeterValue() >= 0) {
        // Only reached with a level of 0 or more; a negative one counts as no level and falls
        // through to false.
        level = m_Utilities.m_pReverb->LevelMeterValue();
        return true;
    }
    // The caller's level is left unchanged in this case.
    return false;
}

// Defers the closing to the event loop. The window may send this from inside its own event
// handling, where deleting it at once would pull the object from under the running code.
void CMainFrame::PostUtilityCloseNotice(QObject* window) {
    // QPointer turns null when the object is destroyed, so a notice still waiting for a window
    // that has gone is dropped.
    QPointer<QObject> self(window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, this] {
            if (self) OnClosingUtility(self.data());
        },
        Qt::QueuedConnection);
}

UtilityWindowContext CMainFrame::UtilityContext() {
    // The members are filled by position, so this order must match the struct's declaration; the
    // frame is passed twice, for two separate members.
    return {*this,   *this,       MainWindow(),  m_SoundPorts,       m_Chain,
            m_FftSettings, m_Scaling, m_Calibration, m_DataPaths, m_WorkingDataPaths};
}

std::string CMainFrame::ProgramBaseName() const { return std::string(FixedText(m_ProgramBaseName)); }

// Stops the run before the generator, and touches each only if it is there to stop.
void CMainFrame::StopRunAndGenerator() {
    if (m_Run.m_bRunning) OnStop();
    if (m_Utilities.m_pSigGen) StopSignalGenerator();
}

void CMainFrame::RefreshStatusbar(int part) {
    if (m_pStatusbar) m_pStatusbar->Refresh(part);
}

void CMainFrame::SendStatusbarProgress(int message, unsigned value, bool queued) {
    // Without a status bar the message is dropped, so callers needn't check for one.
    if (m_pStatusbar == nullptr) return;
    if (queued)
        m_pStatusbar->PostProgressMessage(message, value);
    else
        m_pStatusbar->OnProgressMessage(message, value);
}
