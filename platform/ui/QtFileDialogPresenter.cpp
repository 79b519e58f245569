/*
 * Runs modal file and folder dialogs and returns the chosen path, or an empty string when there is
 * no choice. Save and open requests share Ask, which turns the request into dialog settings and
 * then repeats the dialog until a name is accepted or the user cancels. Both it and AskFolderName
 * return at once without an application, off the GUI thread or when the program is ending.
 */
#include "platform/ui/QtFileDialogPresenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <filesystem>

#include "platform/core/TerminationSignals.h"

namespace platform {

// Splits at either separator, drops empty entries and joins the rest with the ";;" Qt expects:
// "Text (*.txt)|All (*)|" becomes "Text (*.txt);;All (*)".
QString QtFileDialogPresenter::FilterText(const std::string& filter) {
    QString text = QString::fromStdString(filter);
    QStringList parts = text.split(QRegularExpression(QStringLiteral(";;|\\|")), Qt::SkipEmptyParts);
    return parts.join(QStringLiteral(";;"));
}

std::string QtFileDialogPresenter::AskSaveFileName(const FileDialogRequest& request) { return Ask(request, true); }

std::string QtFileDialogPresenter::AskOpenFileName(const FileDialogRequest& request) { return Ask(request, false); }

std::string QtFileDialogPresenter::AskFolderName(const std::string& title, const std::string& initialFolder) {
    QCoreApplication* app = QCoreApplication::instance();
    // A program that ends asks nothing more: no name, as a cancelled dialog.
    if (!app || QThread::currentThread() != app->thread() || EndRequested()) return "";
    // A dialog parented to the main window while another modal one is up could end up behind it,
    // so the modal one comes first. m_Window is a QPointer and turns null with its window; the
    // dialog then has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = m_Window;
    QFileDialog dialog(parent, QString::fromStdString(title));
    // Qt wants this option set before the dialog's other properties.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!initialFolder.empty()) dialog.setDirectory(QString::fromStdString(initialFolder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    return dialog.selectedFiles().first().toStdString();
}

std::string QtFileDialogPresenter::Ask(const FileDialogRequest& request, bool save) {
    QCoreApplication* app = QCoreApplication::instance();
    // A program that ends asks nothing more: no name, as a cancelled dialog.
    if (!app || QThread::currentThread() != app->thread() || EndRequested()) return "";

    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = m_Window;
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !request.promptOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A name that may not exist yet is asked for like a save name; Qt's open dialog would
    // refuse it.
    if (!save && request.createPrompt) dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    const QString filter = FilterText(request.filter);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    // The folder goes in before the name, because a relative name is looked up in the dialog's
    // current folder.
    if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
    // A pattern such as "*.txt" is no name to pre-select.
    if (!request.initialName.empty() && request.initialName.find('*') == std::string::npos)
        dialog.selectFile(QString::fromStdString(request.initialName));

    // The same dialog object is run again after a "No", so the user goes on from the settings and
    // folder already there.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
        const std::string chosen = dialog.selectedFiles().first().toStdString();
        std::error_code ec;
        // The overload with an error code does not throw; a path that cannot be checked counts as
        // missing, so the user is asked.
        if (request.createPrompt && !std::filesystem::exists(chosen, ec)) {
            const QString question =
                QStringLiteral("%1 does not exist.\nDo you want to create it?").arg(QString::fromStdString(chosen));
            if (QMessageBox::question(&dialog, dialog.windowTitle(), question) != QMessageBox::Yes) continue;
        }
        return chosen;
    }
}

}  // namespace platform
