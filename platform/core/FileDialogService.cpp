/*
 * Forwards each dialog request to the installed presenter, or answers with an empty name when
 * there is none. A mutex guards the shared pointer alone, not the presenter's own work.
 */
#include "platform/core/FileDialogService.h"

#include <mutex>

namespace platform {
namespace {
std::mutex g_lock;
FileDialogPresenter* g_presenter = nullptr;

FileDialogPresenter* Current() {
    // Released before the dialog is shown, so an open dialog does not hold up
    // SetFileDialogPresenter. A presenter must therefore outlive the calls already running in it.
    std::lock_guard<std::mutex> guard(g_lock);
    return g_presenter;
}
}  // namespace

FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter) {
    std::lock_guard<std::mutex> guard(g_lock);
    FileDialogPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

std::string AskSaveFileName(const FileDialogRequest& request) {
    FileDialogPresenter* presenter = Current();
    return presenter ? presenter->AskSaveFileName(request) : std::string();
}

std::string AskOpenFileName(const FileDialogRequest& request) {
    FileDialogPresenter* presenter = Current();
    return presenter ? presenter->AskOpenFileName(request) : std::string();
}

std::string AskFolderName(const std::string& title, const std::string& initialFolder) {
    FileDialogPresenter* presenter = Current();
    return presenter ? presenter->AskFolderName(title, initialFolder) : std::string();
}

}  // namespace platform
