// The frame's side of the THD-versus-frequency window: its toggle command (57818).
#include <QMdiArea>

#include "app/CMainFrame.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "utilities/TTHDFreq.h"
#include "utilities/UtilityWindowContext.h"

void CMainFrame::OnThdNVsFrequency() {
    if (m_Utilities.m_pThdFreq) {
        // A refusal leaves everything untouched, and the toolbar and menu need no update because
        // the window stays open.
        if (!m_Utilities.m_pThdFreq->QueryClose()) return;
        CloseToolWindow(kSlotThdVsFrequency);
    } else {
        platform::ScreenRect rect;
        GetStoredWindowRect(rect, kSlotThdVsFrequency, 0);
        auto* view = new TTHDFreq(UtilityContext(), m_ThdFreqSettings);
        // Recorded before the window is made, so the frame counts the view as open from here on.
        m_Utilities.m_pThdFreq = view;
        if (platform::FrameWindow* window = MainWindow(); window && window->MdiArea())
            view->CreatePlotWindow(*window->MdiArea(), view->TitleText(), rect,
                                   platform::ResourceIcon(TTHDFreq::kIconResource));
        // Runs even when no MDI area was there to hold a plot window; the hide below therefore
        // tests view->Window() first.
        view->OnCreatePlot();
        RestoreWindowPlacement(kSlotThdVsFrequency);
        if (platform::IsMainWindowMinimized() && view->Window()) view->Window()->OuterWindow()->hide();
    }
    // Reached after opening and closing alike, once m_pThdFreq has its new value.
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}
