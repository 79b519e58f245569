#pragma once
// File-name and folder dialogs for pure code. The program binds a presenter that shows the real dialog;
// without one every dialog is cancelled, so nothing blocks without a screen. Tests install a
// presenter that records the request and answers with a chosen name.
#include <string>

namespace platform {

struct FileDialogRequest {
    std::string title;             // e.g. "Save Text File"
    std::string filter;            // e.g. "Text Files (*.txt)"
    std::string initialName;       // e.g. "*.txt"
    std::string defaultExtension;  // without the dot, e.g. "txt"
    std::string initialFolder;
    bool promptOverwrite = false;  // ask before an existing file is replaced
    bool createPrompt = false;     // ask before a new file is created (false: new names accepted)
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // The chosen full path, or "" when the user cancelled.
    virtual std::string AskSaveFileName(const FileDialogRequest& request) = 0;
    virtual std::string AskOpenFileName(const FileDialogRequest& request) = 0;
    // An existing folder chosen under `title`, starting in `initialFolder`; "" when cancelled.
    // A presenter without folder dialogs cancels.
    virtual std::string AskFolderName(const std::string& /*title*/, const std::string& /*initialFolder*/) { return ""; }
};

// Installs `presenter` (not owned; nullptr restores the cancelling default); returns the previous.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);

std::string AskSaveFileName(const FileDialogRequest& request);
std::string AskOpenFileName(const FileDialogRequest& request);
std::string AskFolderName(const std::string& title, const std::string& initialFolder = "");

}  // namespace platform
