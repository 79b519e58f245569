#pragma once
// Message boxes on screen. "\r" in a text breaks the line. Esc answers Cancel where the box has
// it, and OK on a box with only OK; other boxes (Yes/No, Abort/Retry/Ignore) must be answered
// with a button, so neither Esc nor the window's close button does anything there. A box whose
// asker does not wait for it (one that informs, shown while a remote call is served) is left
// on the screen, not modal, until the user closes it; the same text is not shown twice at once.
//
// A box asked for on another thread (the device link's poll thread, a build thread) is shown on
// the GUI thread while the asking thread waits; boxes already open stay answerable. Once the
// window the boxes belong to is gone, or the presenter shuts down, every box takes its default
// answer at once and is written to stderr, and waiting threads are released with it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/MessageBoxService.h"

#include <QWidget>

class QMessageBox;
class QPushButton;

namespace platform {

class QtMessageBoxPresenter : public QObject, public MessageBoxPresenter {
public:
    // Must be made on the GUI thread, with a QApplication.
    QtMessageBoxPresenter();
    ~QtMessageBoxPresenter() override;

    // The window boxes are shown over; when it is destroyed the presenter shuts down.
    void SetWindow(QWidget* window);
    // From now on every box takes its default answer; threads that wait are released.
    void Shutdown();
    // The program ends without asking (a termination signal): as Shutdown, but every box, and a
    // box that is up now once its loop has been ended, takes the answer that lets nothing happen
    // (DeclineAnswer), not its default: no question is answered for the user.
    void EndWithoutAnswers();

    MessageBoxAnswer Present(const MessageBoxRequest& request) override;

    // The text as the box shows it: "\r\n" and "\r" become line breaks.
    static QString BoxText(const std::string& text);

private:
    struct Pending {
        MessageBoxRequest request;
        MessageBoxAnswer answer = MessageBoxAnswer::Ok;
        bool done = false;
    };

    MessageBoxAnswer ShowOnGuiThread(const MessageBoxRequest& request);
    // Parents `box` to `over` (the main window when null), fills it and gives it its buttons,
    // returned in the order of the request's set. A box that waits goes over the box that is up,
    // if any, so that a second box is never hidden behind the first.
    std::vector<QPushButton*> Build(QMessageBox& box, const MessageBoxRequest& request, QWidget* over);
    MessageBoxAnswer LeaveOnScreen(const MessageBoxRequest& request);
    MessageBoxAnswer Refuse(const MessageBoxRequest& request);
    // The answer of a box nobody answered: its default, or its decline once the program ends.
    MessageBoxAnswer Unasked(const MessageBoxRequest& request) const;
    void Finish(const std::shared_ptr<Pending>& pending, MessageBoxAnswer answer);

    QPointer<QWidget> m_Window;
    QList<QPointer<QMessageBox>> m_LeftOnScreen;  // boxes nobody waits for, deleted when closed
    bool m_HadWindow = false;

    std::mutex m_Lock;  // guards m_Closed and the pending list; never held while a box is up
    std::condition_variable m_Answered;
    bool m_Closed = false;
    std::atomic<bool> m_Declining{false};  // EndWithoutAnswers: boxes decline
    std::list<std::shared_ptr<Pending>> m_Pending;
};

}  // namespace platform
