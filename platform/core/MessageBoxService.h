#pragma once
// Modal message boxes for pure code. The program binds a presenter that shows a real dialog;
// the default presenter writes the box to stderr and answers its default button, so nothing
// ever blocks without a screen. Any thread may call ShowMessageBox. The service's lock guards
// only the choice of presenter and is not held while a box is up, so a box raised on another
// thread can be answered while one is open on the GUI thread; a presenter is thread-safe and
// stays installed until every box it shows has been answered. A thread may install a presenter
// of its own (a worker that collects its boxes for the GUI thread to show later); its boxes then
// go only to that one.
#include <string>

namespace platform {

enum class MessageBoxIcon { None, Error, Warning, Information, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageBoxIcon icon = MessageBoxIcon::None;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    int defaultButton = 0;  // index of the default button within `buttons`, 0 = first
    // False: the asker does not wait. A box that only informs (OK alone) is then left on the
    // screen and answered OK at once. ShowMessageBox sets it so for every such box shown while
    // a remote call is being served (RemoteCallScope).
    bool waitForAnswer = true;
};

// The caption of the analyzer's own error boxes.
inline constexpr const char* kProductTitle = "Quorvia-KV Tesmara";

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual MessageBoxAnswer Present(const MessageBoxRequest& request) = 0;
};

// The answer a box gives when nobody is asked: its default button.
MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons, int defaultButton);
// The answer that lets nothing happen, for a program that ends without asking: Cancel where the
// box has it, else No, else Abort; OK on a box of OK alone.
MessageBoxAnswer DeclineAnswer(MessageBoxButtons buttons);

// Installs `presenter` (not owned; nullptr restores the stderr default). Returns the previous one.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// Installs `presenter` for the calling thread only (not owned; nullptr removes it): boxes shown
// on this thread go to it, without the process-wide lock. Returns the thread's previous one.
MessageBoxPresenter* SetThreadMessageBoxPresenter(MessageBoxPresenter* presenter);

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);
MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxIcon icon = MessageBoxIcon::Error,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok, int defaultButton = 0);

// The usual error report: the product title as caption, the error icon, one OK button.
void ShowErrorMessage(const std::string& text);

}  // namespace platform
