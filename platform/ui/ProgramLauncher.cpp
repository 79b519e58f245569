/*
 * Turns help topics and pages into file URLs and hands them to a detached xdg-open. A topic number
 * becomes a page name, the page becomes the URL's fragment, and OpenWithDesktop passes the result
 * on. The plain functions do not test whether the help file exists; DesktopHelpPresenter does so
 * before it opens anything.
 */
#include "platform/ui/ProgramLauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "platform/core/MessageBoxService.h"
#include "platform/core/SystemFolders.h"

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    QStringList list;
    for (const std::string& argument : arguments) list.append(QString::fromStdString(argument));
    // True means only that the process started; its exit code is not seen here.
    return QProcess::startDetached(QString::fromStdString(program), list);
}

bool ProgramOnPath(const std::string& program) {
    return !program.empty() && !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

bool OpenWithDesktop(const std::string& target) {
    if (target.empty() || target[0] == '-') return false;
    return StartProgram("xdg-open", {target});
}

std::string HelpFilePath() {
    const std::string shared = CommonDataFolder();
    return shared.empty() ? std::string() : shared + "/doc/quorvex/quorvex.html";
}

std::string HelpPageUrl(const std::string& page) {
    const std::string file = HelpFilePath();
    // OpenWithDesktop refuses an empty URL, so OpenHelpPage then returns false and starts nothing.
    if (file.empty()) return "";
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    // Topic 12 ends the URL in "#12"; a "#" in the file's own path stays percent-encoded.
    url.setFragment(QString::fromStdString(page));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string HelpTopicUrl(int contextId) { return HelpPageUrl(std::to_string(contextId)); }

bool OpenHelpPage(const std::string& page) { return OpenWithDesktop(HelpPageUrl(page)); }

bool OpenHelpTopic(int contextId) { return OpenHelpPage(std::to_string(contextId)); }

void DesktopHelpPresenter::ShowTopic(int contextId) { ShowPage(std::to_string(contextId)); }

void DesktopHelpPresenter::ShowPage(const std::string& page) {
    const std::string file = HelpFilePath();
    // With an error code, a failed lookup counts as a missing file instead of throwing.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        // No help text ships with the program yet; say where it is looked for.
        ShowErrorMessage("Help is not installed: " + (file.empty() ? std::string("the help file") : file) +
                         " is missing (topic " + page + ").");
        return;
    }
    OpenHelpPage(page);
}

}  // namespace platform
