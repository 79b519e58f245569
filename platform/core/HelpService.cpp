/*
 * Keeps one process-wide presenter pointer behind a mutex and passes help requests to it, or
 * prints them when there is none. The pointer is copied under the lock and called after its
 * release, so a presenter may itself ask for help or install another without deadlock. A presenter
 * being replaced must outlive calls already under way.
 */
#include "platform/core/HelpService.h"

#include <mutex>

#include "platform/core/DebugOutput.h"

namespace platform {
namespace {
std::mutex g_lock;
HelpPresenter* g_presenter = nullptr;
}  // namespace

HelpPresenter* SetHelpPresenter(HelpPresenter* presenter) {
    std::lock_guard<std::mutex> guard(g_lock);
    HelpPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void ShowHelpTopic(int contextId) {
    HelpPresenter* presenter = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        presenter = g_presenter;
    }
    if (presenter) {
        presenter->ShowTopic(contextId);
    } else {
        DebugPrintf("Help topic %d\n", contextId);
    }
}

void ShowHelpPage(const std::string& page) {
    HelpPresenter* presenter = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        presenter = g_presenter;
    }
    if (presenter) {
        presenter->ShowPage(page);
    } else {
        DebugPrintf("Help page %s\n", page.c_str());
    }
}

}  // namespace platform
