// The Help menu: the help pages, the About box (also the start-up splash), the documents shipped
// with the program and the web site of the install ini.
#include <filesystem>
#include <string>

#include "app/CAboutDialog.h"
#include "app/CMainFrame.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/SystemFolders.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ProgramLauncher.h"

std::string CMainFrame::DocumentsFolderPath() const { return platform::CommonDataFolder() + "/doc/quorvex"; }

void CMainFrame::ShowSplash() {
    if (!m_bShowSplash) return;
    CAboutDialog splash([this] { RestartDdeServer(); }, CAboutDialog::kSplash, m_pFrameWindow);
    splash.DoModal();
}

void CMainFrame::OnAbout() {
    CAboutDialog about([this] { RestartDdeServer(); }, CAboutDialog::kAbout, m_pFrameWindow);
    about.DoModal();
}

void CMainFrame::OnHelpContents() { platform::ShowHelpPage("index"); }
void CMainFrame::OnGettingStarted() { platform::ShowHelpTopic(CAboutDialog::kGettingStartedTopic); }
void CMainFrame::OnHelpSearch() { platform::ShowHelpPage("search"); }

namespace {

// The target is xdg-open's one argument, whatever blanks it holds. Where the desktop's opener
// cannot be started the user is told, rather than the command doing nothing.
void OpenOnDesktop(const std::string& what, const std::string& target) {
    if (!platform::OpenWithDesktop(target))
        platform::ShowErrorMessage(what + " " + target + " could not be opened: xdg-open could not be started.");
}

}  // namespace

void CMainFrame::OpenShippedDocument(const std::string& name) {
    OpenOnDesktop("The document", DocumentsFolderPath() + "/" + name);
}

void CMainFrame::OnReleaseNotes() { OpenShippedDocument("readme.txt"); }
void CMainFrame::OnLicenseAgreement() { OpenShippedDocument("disclaim.txt"); }

void CMainFrame::OnWebSite() {
    const std::string ini(FixedText(m_InstallIniPath));
    const std::string address =
        ini.empty() ? std::string() : platform::IniFile(ini).ReadString("Install", "WebSite", "");
    if (address.empty()) {
        platform::ShowMessageBox("No web site address is set in " + ini + ".", platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        return;
    }
    OpenOnDesktop("The web site", address);
}
