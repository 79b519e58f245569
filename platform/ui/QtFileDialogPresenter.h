#pragma once
// File-name dialogs on screen (Qt's own dialog, the same on every desktop). The filter is a list
// of "Name (*.ext)" entries separated by ";;" or "|"; the initial name is pre-selected in the
// initial folder; a name typed without extension gets the default one. GUI thread only: from
// another thread every dialog is cancelled.
#include <QPointer>

#include "platform/core/FileDialogService.h"

#include <QWidget>

namespace platform {

class QtFileDialogPresenter : public FileDialogPresenter {
public:
    void SetWindow(QWidget* window) { m_Window = window; }

    std::string AskSaveFileName(const FileDialogRequest& request) override;
    std::string AskOpenFileName(const FileDialogRequest& request) override;
    // Qt's folder dialog, which also lets the user make a new folder.
    std::string AskFolderName(const std::string& title, const std::string& initialFolder) override;

    // The request's filter as Qt's dialog takes it.
    static QString FilterText(const std::string& filter);

private:
    std::string Ask(const FileDialogRequest& request, bool save);

    QPointer<QWidget> m_Window;
};

}  // namespace platform
