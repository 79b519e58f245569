#pragma once
// Binds the platform services that pure code calls to Qt, for the lifetime of this object:
// message boxes, file dialogs, the clipboard, the desktop size (the primary screen), the wait
// cursor, the cancel poll of long jobs and the repeating timers of code below the window layer.
// The program makes one after its QApplication and before its frame; everything is restored to
// the headless defaults when it goes. GUI thread only.
#include <memory>

class QWidget;

namespace platform {

class QtMessageBoxPresenter;
class QtFileDialogPresenter;
class QtClipboard;

class QtUiServices {
public:
    QtUiServices();
    ~QtUiServices();
    QtUiServices(const QtUiServices&) = delete;
    QtUiServices& operator=(const QtUiServices&) = delete;

    // The main window, over which boxes and dialogs are shown; once it is destroyed, boxes take
    // their default answers.
    void SetMainWindow(QWidget* window);

    QtMessageBoxPresenter& MessageBoxes() { return *m_MessageBoxes; }

private:
    std::unique_ptr<QtMessageBoxPresenter> m_MessageBoxes;
    std::unique_ptr<QtFileDialogPresenter> m_FileDialogs;
    std::unique_ptr<QtClipboard> m_Clipboard;
};

}  // namespace platform
