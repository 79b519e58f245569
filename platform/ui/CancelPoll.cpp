#include "platform/ui/CancelPoll.h"

#include <poll.h>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/core/BufferHandOver.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ui/HandOverWatch.h"

namespace platform {
namespace {

int g_pollDepth = 0;  // polls delivering events: timers skip their ticks
int g_holdDepth = 0;  // polls and waits delivering events: the user's input is held back

struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;  // nullptr: a held close request of a window
};

std::vector<HeldEvent>& Held() {
    static std::vector<HeldEvent> held;
    return held;
}

void ScheduleRelease();

// Delivers the held input, unless a poll or a wait is running (a job is not over) or a modal
// window has come up meanwhile (the input was meant for the windows under it); then it waits
// again.
void ReleaseHeld() {
    if (g_holdDepth > 0 || QApplication::activeModalWidget()) {
        ScheduleRelease();
        return;
    }
    std::vector<HeldEvent> held = std::move(Held());
    Held().clear();
    for (HeldEvent& h : held) {
        if (!h.receiver) continue;
        if (h.event) {
            QCoreApplication::postEvent(h.receiver, h.event.release());
        } else if (auto* widget = qobject_cast<QWidget*>(h.receiver.data())) {
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        }
    }
}

void ScheduleRelease() {
    // A zero timer fires inside the next poll (and waits again) or in the event loop once the
    // job has returned there.
    QTimer::singleShot(0, qApp, ReleaseHeld);
}

class InputHold : public QObject {
public:
    bool escape = false;
    bool leftPress = false;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepted, so no shortcut fires; the key press that follows is dropped below.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut: return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) leftPress = true;
            Hold(receiver, event);
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: Hold(receiver, event); return true;
        case QEvent::Close:
            if (event->spontaneous() && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
                event->ignore();
                bool already = false;
                for (const HeldEvent& h : Held()) already |= !h.event && h.receiver == receiver;
                if (!already) Held().push_back({receiver, nullptr});
                ScheduleRelease();
                return true;
            }
            return false;
        default: return false;
        }
    }

private:
    static void Hold(QObject* receiver, QEvent* event) {
        // Only the widget that was to receive the event gets it again (not its parents, to which
        // Qt propagates an ignored event by itself).
        if (!receiver->isWidgetType()) return;
        Held().push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        ScheduleRelease();
    }
};

}  // namespace

bool InCancelPoll() { return g_pollDepth > 0; }

bool HoldingUserInput() { return g_holdDepth > 0; }

namespace {

bool OnApplicationThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Delivers the waiting events (after waiting for one, with `wait`) with the input held back.
void DeliverHoldingInput(InputHold& hold, bool wait) {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(&hold);
    ++g_holdDepth;
    QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                         : QEventLoop::AllEvents);
    --g_holdDepth;
    app->removeEventFilter(&hold);
}

}  // namespace

bool PollForCancel(CancelKind kind) {
    if (!OnApplicationThread()) return false;
    InputHold hold;
    ++g_pollDepth;
    DeliverHoldingInput(hold, false);
    --g_pollDepth;
    // A program asked to end stops its long job as the user's Esc would.
    return hold.escape || (kind == CancelKind::EscapeOrLeftClick && hold.leftPress) || EndRequested();
}

void WaitForEventsHoldingInput(unsigned maxWaitMs) {
    if (!OnApplicationThread()) {
        pollfd handOvers{HandOverEventFd(), POLLIN, 0};
        ::poll(&handOvers, 1, int(maxWaitMs));
        // The hand-overs belong to the application's thread, when there is an application.
        if (!QCoreApplication::instance()) PumpHandOvers();
        return;
    }
    WatchBufferHandOvers();
    QTimer wake;  // ends the wait when nothing else does
    wake.setSingleShot(true);
    wake.start(int(maxWaitMs));
    InputHold hold;
    DeliverHoldingInput(hold, true);
}

void InstallCancelPoll(bool install) {
    if (install) {
        SetCancelPoll(PollForCancel);
    } else {
        SetCancelPoll({});
    }
}

}  // namespace platform
