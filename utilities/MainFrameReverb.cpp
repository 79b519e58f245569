// The frame's side of the reverberation-time window: its toggle command (57823) and the
// measurement of a selected segment of the current wave.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/CMainFrame.h"
#include "platform/core/MainWindow.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "utilities/TReverb.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/TWaveFile.h"

void CMainFrame::OnReverberationTime() {
    if (m_Utilities.m_pReverb) {
        // The view can refuse to close. Leaving here keeps its window, its stored placement and
        // the toolbar state as they were.
        if (!m_Utilities.m_pReverb->QueryClose()) return;
        CloseToolWindow(kSlotReverb);
    } else {
        platform::ScreenRect rect;
        GetStoredWindowRect(rect, kSlotReverb, 0);
        auto* view = new TReverb(UtilityContext(), m_ReverbSettings);
        // Recorded before the window is made, so the frame already knows the view during the steps
        // that follow.
        m_Utilities.m_pReverb = view;
        if (platform::FrameWindow* window = MainWindow(); window && window->MdiArea())
            view->CreatePlotWindow(*window->MdiArea(), TReverb::kTitle, rect,
                                   platform::ResourceIcon(TReverb::kIconResource));
        view->OnCreatePlot();
        // The saved placement is applied to the window just made; hiding comes last, so the
        // restore can't undo it.
        RestoreWindowPlacement(kSlotReverb);
        if (platform::IsMainWindowMinimized() && view->Window()) view->Window()->OuterWindow()->hide();
    }
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}

// True means that the segment was handed to the view, not that a reverberation time was found.
// False means no wave, no selection or no view.
bool CMainFrame::ComputeReverbFromSegment(float startSeconds, float endSeconds) {
    TWaveFile* wave = m_pWaveFile;
    if (!wave) return false;
    // Only exactly equal ends count as an empty selection; a reversed segment goes on to the view
    // unchanged.
    if (startSeconds == endSeconds) {
        platform::ShowMessageBox("You must first select a time segment.", platform::kProductTitle,
                                 platform::MessageBoxIcon::None);
        return false;
    }
    // The command is a toggle, so it may be called only when no view exists; otherwise it would
    // close the view needed here.
    if (!m_Utilities.m_pReverb) OnReverberationTime();
    TReverb* view = m_Utilities.m_pReverb;
    if (!view) return false;
    if (platform::PlotWindow* window = view->Window()) {
        // Brings the measurement window to the front of the MDI area, as it may have been open
        // behind others.
        if (QMdiSubWindow* sub = window->SubWindow(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        window->setFocus();
    }
    platform::WaitCursor wait;
    // The wave is shared with the frame, so its read position is saved and put back in case
    // measuring moves it.
    const uint32_t position = wave->GetPosition();
    view->MeasureSegment(startSeconds, endSeconds, wave);
    wave->SetPosition(position);
    return true;
}
