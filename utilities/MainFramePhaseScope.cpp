// The phase scope's toggle command: an MDI child of the main window that opens only with two
// channels.
#include "app/CMainFrame.h"
#include "platform/core/MainWindow.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "utilities/TPhaseScope.h"
#include "utilities/UtilityWindowContext.h"

namespace {

constexpr int kPhaseScopeIcon = 106;

}  // namespace

void CMainFrame::OnPhaseScope() {
    // Tested before the channel count, so a scope that is open in mono can still be closed.
    if (m_Utilities.m_pPhaseScope) {
        // The placement has to be stored while the window still exists.
        StoreWindowPlacement(kSlotPhaseScope, 0);
        DestroyUtilityWindow(kSlotPhaseScope);
    } else if (m_FftSettings.Format.NumChannels == 1) {
        platform::ShowMessageBox("The Phase Scope utility requires stereo operation.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information, platform::MessageBoxButtons::Ok);
    } else {
        platform::ScreenRect rect;
        GetStoredWindowRect(rect, kSlotPhaseScope, 0);
        auto* scope = new TPhaseScope(UtilityContext(), m_PhaseScopeSettings);
        m_Utilities.m_pPhaseScope = scope;
        scope->SetTitle("Stereo Phase Scope");
        // Without a main window or its MDI area no plot window is made here, which is why
        // scope->Window() is tested below.
        if (platform::FrameWindow* window = MainWindow(); window && window->MdiArea())
            scope->CreatePlotWindow(*window->MdiArea(), scope->Title(), rect, platform::ResourceIcon(kPhaseScopeIcon));
        scope->OnCreatePlot();
        // A scope opened while the main window is minimized, by a command that needs no click,
        // must not appear alone on the desktop.
        if (platform::IsMainWindowMinimized() && scope->Window()) scope->Window()->OuterWindow()->hide();
    }
    // Reached on all three paths, so a refused opening also sets the button and menu check back.
    RefreshSecondaryToolbar();
    UpdateUtilityMenuChecks();
}
