// The frame's side of the utility windows: the Leq viewer's toggle command, the per-block feed
// and the refresh of every open utility window in their fixed orders, closing them all, and
// destroying one.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "app/CMainFrame.h"
#include "automation/TMacro.h"
#include "platform/core/MainWindow.h"
#include "utilities/CAlertsView.h"
#include "utilities/CLeqAnalysisView.h"

namespace {

bool FrameMinimized() {
    const platform::MainWindowService* window = platform::GetMainWindowService();
    return window && window->IsMinimized();
}

// The single-value viewers, peak frequency to SINAD, in the order the feed and refresh take them.
constexpr WindowSlot kAnalysisViewSlots[kAnalysisViewCount] = {
    kSlotPeakFrequency, kSlotPeakAmplitude, kSlotTotalPower, kSlotThd, kSlotThdN, kSlotImd, kSlotSnr, kSlotSinad};

// The windows that close together, in order; the macro processor comes last, on its own terms.
constexpr WindowSlot kCloseAllOrder[] = {
    kSlotSignalGenerator, kSlotPeakFrequency, kSlotPeakAmplitude, kSlotTotalPower, kSlotThd, kSlotThdN,
    kSlotImd, kSlotSnr, kSlotSinad, kSlotLeq, kSlotThdVsFrequency, kSlotReverb, kSlotNoiseFigure,
    kSlotDelayFinder, kSlotPhaseScope, kSlotCsel, kSlotAlerts,
};

}  // namespace

void CMainFrame::OnLeq() {
    if (m_pLeqView) {
        StoreWindowPlacement(kSlotLeq, 0);
        DestroyUtilityWindow(kSlotLeq);
    } else {
        platform::ScreenRect rect;
        GetStoredWindowRect(rect, kSlotLeq, 0);
        m_pLeqView = new CLeqAnalysisView(*this);
        const bool minimized = FrameMinimized();
        m_pLeqView->Create(rect, minimized);
        RestoreWindowPlacement(kSlotLeq);
        if (minimized) m_pLeqView->hide();
    }
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}

void CMainFrame::RefreshLeqView() {
    if (m_pLeqView) m_pLeqView->Refresh();
}

void CMainFrame::UpdateLeqView(bool final) {
    if (m_pLeqView) m_pLeqView->Update(final);
}

void CMainFrame::UpdateUtilityWindows() {
    for (WindowSlot slot : kAnalysisViewSlots)
        if (SlotWindowExists(slot, 0)) FeedUtilityWindow(slot);
    if (m_pLeqView) m_pLeqView->Update(false);
    for (WindowSlot slot : {kSlotNoiseFigure, kSlotDelayFinder, kSlotPhaseScope, kSlotCsel})
        if (SlotWindowExists(slot, 0)) FeedUtilityWindow(slot);
    if (m_pAlertsView) m_pAlertsView->UpdateGrid();
}

void CMainFrame::RefreshUtilityWindows() {
    for (WindowSlot slot : kAnalysisViewSlots)
        if (SlotWindowExists(slot, 0)) RelayoutUtilityWindow(slot);
    if (m_pLeqView) m_pLeqView->Refresh();
    for (WindowSlot slot : {kSlotNoiseFigure, kSlotDelayFinder, kSlotPhaseScope, kSlotCsel})
        if (SlotWindowExists(slot, 0)) RelayoutUtilityWindow(slot);
    if (m_pAlertsView) m_pAlertsView->LayoutGrid();
}

void CMainFrame::OnCloseAllUtilities() {
    for (WindowSlot slot : kCloseAllOrder)
        if (SlotWindowExists(slot, 0)) ToggleUtilityWindow(slot);
    // A macro that runs keeps its window: closing it would end the macro midway.
    if (m_pMacro && !m_pMacro->m_bRunning) OnMacroProcessor();
}

void CMainFrame::DestroyUtilityWindow(WindowSlot slot) {
    switch (slot) {
    case kSlotSignalGenerator: DestroySignalGenerator(); break;
    case kSlotLeq: {
        CLeqAnalysisView* view = m_pLeqView;
        m_pLeqView = nullptr;
        delete view;
        break;
    }
    case kSlotAlerts: {
        CAlertsView* view = m_pAlertsView;
        m_pAlertsView = nullptr;
        delete view;
        break;
    }
    default: DestroyOtherUtilityWindow(slot); break;
    }
}

void CMainFrame::PostUtilityCloseNotice(QObject* window) {
    QPointer<QObject> self(window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, this] {
            if (self) OnClosingUtility(self.data());
        },
        Qt::QueuedConnection);
}
