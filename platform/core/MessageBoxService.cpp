/*
 * Routes a message box to whoever can show it: the calling thread's presenter first, then the
 * process-wide one, and with neither the text goes to stderr and DefaultAnswer replies. The other
 * ShowMessageBox and ShowErrorMessage both end in the overload that takes a request, which settles
 * on its own copy whether to wait. The mutex guards only the process-wide pointer. Neither
 * presenter is owned, so each must be taken out before it is destroyed.
 */
#include "platform/core/MessageBoxService.h"

#include <cstdio>
#include <mutex>

#include "platform/core/RemoteCallScope.h"

namespace platform {
namespace {

std::mutex g_lock;
MessageBoxPresenter* g_presenter = nullptr;
// Null at the start of every thread, so a presenter set here redirects the boxes of its own thread
// and no other.
thread_local MessageBoxPresenter* t_presenter = nullptr;

const char* IconName(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Error: return "error";
    case MessageBoxIcon::Warning: return "warning";
    case MessageBoxIcon::Information: return "information";
    case MessageBoxIcon::Question: return "question";
    case MessageBoxIcon::None: break;
    }
    return "message";
}

}  // namespace

MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons, int defaultButton) {
    // defaultButton counts from 0 through these arrays, so their order decides the answer.
    static const MessageBoxAnswer kOk[] = {MessageBoxAnswer::Ok};
    static const MessageBoxAnswer kOkCancel[] = {MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel};
    static const MessageBoxAnswer kYesNo[] = {MessageBoxAnswer::Yes, MessageBoxAnswer::No};
    static const MessageBoxAnswer kYesNoCancel[] = {MessageBoxAnswer::Yes, MessageBoxAnswer::No,
                                                    MessageBoxAnswer::Cancel};
    static const MessageBoxAnswer kRetryCancel[] = {MessageBoxAnswer::Retry, MessageBoxAnswer::Cancel};
    static const MessageBoxAnswer kAbortRetryIgnore[] = {MessageBoxAnswer::Abort, MessageBoxAnswer::Retry,
                                                         MessageBoxAnswer::Ignore};
    const MessageBoxAnswer* set = kOk;
    int count = 1;
    switch (buttons) {
    case MessageBoxButtons::Ok: break;
    case MessageBoxButtons::OkCancel:
        set = kOkCancel;
        count = 2;
        break;
    case MessageBoxButtons::YesNo:
        set = kYesNo;
        count = 2;
        break;
    case MessageBoxButtons::YesNoCancel:
        set = kYesNoCancel;
        count = 3;
        break;
    case MessageBoxButtons::RetryCancel:
        set = kRetryCancel;
        count = 2;
        break;
    case MessageBoxButtons::AbortRetryIgnore:
        set = kAbortRetryIgnore;
        count = 3;
        break;
    }
    // An index outside the set falls back to the first button: for YesNo, 1 gives No, while 2 and
    // -1 become 0 and give Yes.
    if (defaultButton < 0 || defaultButton >= count) defaultButton = 0;
    return set[defaultButton];
}

// Picks the answer that refuses: Cancel where the set offers it, otherwise No or Abort. A box with
// Ok alone can only give Ok.
MessageBoxAnswer DeclineAnswer(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::Ok: return MessageBoxAnswer::Ok;
    case MessageBoxButtons::OkCancel:
    case MessageBoxButtons::YesNoCancel:
    case MessageBoxButtons::RetryCancel: return MessageBoxAnswer::Cancel;
    case MessageBoxButtons::YesNo: return MessageBoxAnswer::No;
    case MessageBoxButtons::AbortRetryIgnore: return MessageBoxAnswer::Abort;
    }
    return MessageBoxAnswer::Cancel;
}

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter) {
    std::lock_guard<std::mutex> guard(g_lock);
    MessageBoxPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

MessageBoxPresenter* SetThreadMessageBoxPresenter(MessageBoxPresenter* presenter) {
    MessageBoxPresenter* previous = t_presenter;
    t_presenter = presenter;
    return previous;
}

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& asked) {
    MessageBoxRequest request = asked;
    // A question always waits for its answer. A caller on the bus gets its answer at once; the
    // box stays for the user to read.
    if (request.buttons != MessageBoxButtons::Ok) request.waitForAnswer = true;
    // Only a box with Ok alone can be answered without the user. Outside a remote call it keeps
    // the wait the caller asked for.
    if (request.buttons == MessageBoxButtons::Ok && ServingRemoteCall()) request.waitForAnswer = false;
    if (t_presenter) return t_presenter->Present(request);
    MessageBoxPresenter* presenter = nullptr;
    {
        // The lock covers the copy of the pointer, not the call to Present below. A box may stay
        // open for long, and a presenter that shows another box or swaps presenters would
        // otherwise block on g_lock.
        std::lock_guard<std::mutex> guard(g_lock);
        presenter = g_presenter;
        if (!presenter) {
            std::fprintf(stderr, "[%s] %s: %s\n", IconName(request.icon), request.caption.c_str(),
                         request.text.c_str());
            return DefaultAnswer(request.buttons, request.defaultButton);
        }
    }
    return presenter->Present(request);
}

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon,
                                MessageBoxButtons buttons, int defaultButton) {
    return ShowMessageBox(MessageBoxRequest{text, caption, icon, buttons, defaultButton});
}

void ShowErrorMessage(const std::string& text) {
    ShowMessageBox(text, kProductTitle, MessageBoxIcon::Error, MessageBoxButtons::Ok);
}

}  // namespace platform
