#include "platform/ui/ProgramLauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "platform/core/SystemFolders.h"

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    QStringList list;
    for (const std::string& argument : arguments) list.append(QString::fromStdString(argument));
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
    const std::string program = ProgramFilePath();
    return program.empty() ? std::string() : program + ".html";
}

std::string HelpTopicUrl(int contextId) {
    const std::string file = HelpFilePath();
    if (file.empty()) return "";
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    url.setFragment(QString::number(contextId));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

bool OpenHelpTopic(int contextId) { return OpenWithDesktop(HelpTopicUrl(contextId)); }

}  // namespace platform
