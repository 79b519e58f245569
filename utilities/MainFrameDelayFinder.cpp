// The delay finder's toggle command: it opens only with two channels.
#include "app/CMainFrame.h"
#include "platform/core/MessageBoxService.h"
#include "utilities/TDelayFinder.h"
#include "utilities/UtilityWindowToggle.h"

void CMainFrame::OnDelayFinder() {
    if (!m_pDelayFinder && m_FftSettings.Format.NumChannels == 1) {
        platform::ShowMessageBox("The Delay Finder utility requires stereo operation.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Information, platform::MessageBoxButtons::Ok);
        RefreshSecondaryToolbar();
        UpdateUtilityMenuChecks();
        return;
    }
    ToggleToolWindow(*this, m_pDelayFinder, kSlotDelayFinder);
}
