/*
 * Shows message boxes on the GUI thread and returns the button pressed as an answer. A call from
 * another thread puts a Pending record on the list, queues the showing and sleeps until Finish
 * marks the record done. Shutdown finishes the waiting records itself, so a record can be answered
 * from two sides and the first one counts. m_Lock guards the records and m_Closed, and is released
 * before a box opens.
 */
#include "platform/ui/QtMessageBoxPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <cstdio>

#include "platform/core/RemoteCallScope.h"

namespace platform {
namespace {

struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, MessageBoxAnswer>> buttons;
    int escape = -1;  // index of the button Esc presses; -1: none
};

// The order of the buttons matters: defaultButton and escape are indexes into it. For YesNoCancel,
// escape is 2, the Cancel button; YesNo has no button that Esc could stand for, hence -1.
ButtonSet ButtonsOf(MessageBoxButtons kind) {
    using B = QMessageBox;
    using A = MessageBoxAnswer;
    switch (kind) {
    case MessageBoxButtons::Ok: return {{{B::Ok, A::Ok}}, 0};
    case MessageBoxButtons::OkCancel: return {{{B::Ok, A::Ok}, {B::Cancel, A::Cancel}}, 1};
    case MessageBoxButtons::YesNo: return {{{B::Yes, A::Yes}, {B::No, A::No}}, -1};
    case MessageBoxButtons::YesNoCancel: return {{{B::Yes, A::Yes}, {B::No, A::No}, {B::Cancel, A::Cancel}}, 2};
    case MessageBoxButtons::RetryCancel: return {{{B::Retry, A::Retry}, {B::Cancel, A::Cancel}}, 1};
    case MessageBoxButtons::AbortRetryIgnore:
        return {{{B::Abort, A::Abort}, {B::Retry, A::Retry}, {B::Ignore, A::Ignore}}, -1};
    }
    return {{{B::Ok, A::Ok}}, 0};
}

QMessageBox::Icon IconOf(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Error: return QMessageBox::Critical;
    case MessageBoxIcon::Warning: return QMessageBox::Warning;
    case MessageBoxIcon::Information: return QMessageBox::Information;
    case MessageBoxIcon::Question: return QMessageBox::Question;
    case MessageBoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A message box that Esc and the close button leave alone unless the box has an escape answer.
class AnswerBox : public QMessageBox {
public:
    bool hasEscape = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Accepting the key without acting on it ends its handling here, so neither the box nor a
        // parent reacts to Esc.
        if (!hasEscape && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!hasEscape) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

void WriteToStderr(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[message] %s: %s\n", request.caption.c_str(), request.text.c_str());
}

}  // namespace

QtMessageBoxPresenter::QtMessageBoxPresenter() = default;

QtMessageBoxPresenter::~QtMessageBoxPresenter() {
    Shutdown();
    // A box the user has closed, or that went with its parent window, has left a null QPointer,
    // and deleting null does nothing.
    for (const QPointer<QMessageBox>& open : m_LeftOnScreen) delete open.data();
}

void QtMessageBoxPresenter::SetWindow(QWidget* window) {
    m_Window = window;
    // Tells a window that is gone from one that was never set: without a window boxes are still
    // shown, after its loss they are refused.
    m_HadWindow = window != nullptr;
    if (window) connect(window, &QObject::destroyed, this, [this] { Shutdown(); });
}

void QtMessageBoxPresenter::Shutdown() {
    std::list<std::shared_ptr<Pending>> pending;
    {
        // Closing and taking the list happen under one lock, so no record can slip in between and
        // wait forever. Finish takes the lock itself and therefore runs after it is released.
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Closed = true;
        pending.swap(m_Pending);
    }
    for (auto& p : pending) Finish(p, Unasked(p->request));
}

void QtMessageBoxPresenter::EndWithoutAnswers() {
    // Set before Shutdown, because Unasked reads it to choose the answers the waiting threads get.
    m_Declining = true;
    Shutdown();
}

MessageBoxAnswer QtMessageBoxPresenter::Unasked(const MessageBoxRequest& request) const {
    return m_Declining ? DeclineAnswer(request.buttons) : DefaultAnswer(request.buttons, request.defaultButton);
}

QString QtMessageBoxPresenter::BoxText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Must not take m_Lock: Present and ShowOnGuiThread call it while they hold that lock, and
// std::mutex is not recursive.
MessageBoxAnswer QtMessageBoxPresenter::Refuse(const MessageBoxRequest& request) {
    WriteToStderr(request);
    return Unasked(request);
}

void QtMessageBoxPresenter::Finish(const std::shared_ptr<Pending>& pending, MessageBoxAnswer answer) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // The first answer stands. When Shutdown has answered for a box that is still up, the
        // button pressed later changes nothing.
        if (pending->done) return;
        pending->answer = answer;
        pending->done = true;
        m_Pending.remove(pending);
    }
    // Several threads may wait on this one condition, each for its own record, so all are woken
    // and each checks its own done flag.
    m_Answered.notify_all();
}

MessageBoxAnswer QtMessageBoxPresenter::Present(const MessageBoxRequest& request) {
    if (QThread::currentThread() == thread()) return ShowOnGuiThread(request);

    // Shared with the queued call: after a Shutdown the asking thread may return before that call
    // runs, and the record must still exist then.
    auto pending = std::make_shared<Pending>();
    pending->request = request;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Closed) return Refuse(request);
        m_Pending.push_back(pending);
    }
    QMetaObject::invokeMethod(
        this,
        [this, pending] {
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                // Shutdown answered while the call was queued, so no box is shown.
                if (pending->done) return;
            }
            Finish(pending, ShowOnGuiThread(pending->request));
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(m_Lock);
    m_Answered.wait(lock, [&] { return pending->done; });
    return pending->answer;
}

MessageBoxAnswer QtMessageBoxPresenter::ShowOnGuiThread(const MessageBoxRequest& request) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Closed) return Refuse(request);
    }
    if (m_HadWindow && !m_Window) return Refuse(request);

    if (!request.waitForAnswer && request.buttons == MessageBoxButtons::Ok) return LeaveOnScreen(request);

    const ButtonSet set = ButtonsOf(request.buttons);
    AnswerBox box;
    std::vector<QPushButton*> buttons = Build(box, request, QApplication::activeModalWidget());
    {
        // The user answers here; calls served meanwhile hold scopes of their own.
        RemoteCallPause pause;
        box.exec();
    }
    QAbstractButton* clicked = box.clickedButton();
    // Build returns the buttons in the order of the set, so the position of the clicked one also
    // finds its answer.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return set.buttons[i].second;
    // The loop was ended from outside (the program ends): nobody answered.
    return Unasked(request);
}

std::vector<QPushButton*> QtMessageBoxPresenter::Build(QMessageBox& box, const MessageBoxRequest& request,
                                                       QWidget* over) {
    const ButtonSet set = ButtonsOf(request.buttons);
    QWidget* parent = over ? over : m_Window.data();
    // setParent alone would embed the box in the parent as a child widget; the Dialog flag keeps
    // it a window of its own.
    if (parent) box.setParent(parent, Qt::Dialog);
    box.setIcon(IconOf(request.icon));
    box.setWindowTitle(QString::fromStdString(request.caption));
    box.setText(BoxText(request.text));
    // Text that looks like HTML is shown as written instead of being rendered.
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (const auto& [standard, answer] : set.buttons) buttons.push_back(box.addButton(standard));
    int defaultIndex = request.defaultButton;
    // An index outside the set falls back to the first button: 2 on a Yes/No box, which has 0 and
    // 1, gives Yes.
    if (defaultIndex < 0 || defaultIndex >= int(buttons.size())) defaultIndex = 0;
    box.setDefaultButton(buttons[defaultIndex]);
    if (auto* answerBox = dynamic_cast<AnswerBox*>(&box)) answerBox->hasEscape = set.escape >= 0;
    if (set.escape >= 0) box.setEscapeButton(buttons[set.escape]);
    return buttons;
}

// Returns Ok without waiting, so it only suits a box whose sole answer is Ok. The comparison uses
// BoxText because an open box holds the converted text, not the request's.
MessageBoxAnswer QtMessageBoxPresenter::LeaveOnScreen(const MessageBoxRequest& request) {
    // The same message again while it is still up adds nothing (a client repeating a failing
    // call would pile them up).
    const QString text = BoxText(request.text);
    const QString caption = QString::fromStdString(request.caption);
    for (const QPointer<QMessageBox>& open : m_LeftOnScreen)
        if (open && open->isVisible() && open->text() == text && open->windowTitle() == caption)
            return MessageBoxAnswer::Ok;
    // Closed boxes have deleted themselves and left null pointers; dropping them keeps the list
    // from growing.
    m_LeftOnScreen.removeAll(nullptr);
    auto* box = new AnswerBox;
    // On the main window, not on a box that is up: that one may go before this one is read.
    Build(*box, request, nullptr);
    // The box outlives this call and nobody holds it, so closing it has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    m_LeftOnScreen.push_back(box);
    return MessageBoxAnswer::Ok;
}

}  // namespace platform
