// The delay finder's toggle command: it opens only with two channels.
#include "app/CMainFrame.h"
#include "platform/core/MessageBoxService.h"
#include "utilities/TDelayFinder.h"
#include "utilities/UtilityWindowContext.h"

void CMainFrame::OnDelayFinder() {
    // Mono blocks opening only. A finder that is already open passes this test and is closed by
    // the toggle below.
    if (!m_Utilities.m_pDelayFinder && m_FftSettings.Format.NumChannels == 1) {
        platform::ShowMessageBox("The Delay Finder utility requires stereo operation.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information, platform::MessageBoxButtons::Ok);
        // ToggleToolWindow does these two updates itself; this early return skips it, so they are
        // repeated to keep the button and menu check in step with the closed window.
        RefreshSecondaryToolbar();
        UpdateUtilityMenuChecks();
        return;
    }
    ToggleToolWindow(kSlotDelayFinder, m_Utilities.m_pDelayFinder != nullptr, [this] {
        // Set before OpenToolWindow, whose callback creates the window through this pointer.
        m_Utilities.m_pDelayFinder = new TDelayFinder(UtilityContext(), m_DelayFinderSettings, m_FftSettings);
        OpenToolWindow(kSlotDelayFinder, *m_Utilities.m_pDelayFinder,
                       [this](const platform::ScreenRect& rect, bool hidden) { m_Utilities.m_pDelayFinder->Create(rect, hidden); });
    });
}
