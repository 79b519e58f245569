/*
 * Drops user input for the whole program through one event filter on the application object, which
 * Qt asks before an event reaches its receiver. The constructor installs the filter; Lift, which
 * the destructor also calls, takes it off again. In between, the filter sorts events by type and
 * by the window their receiver lies in: returning true ends an event there, returning false lets
 * it go on.
 */
#include "platform/ui/UserInputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace platform {

class UserInputBlock::Filter : public QObject {
public:
    explicit Filter(QWidget* measuring) : m_Measuring(measuring) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (InModalWindow(receiver)) return false;
            // Reached only for receivers outside a modal window or pop-up, whose keys have passed
            // already. Esc presses and releases go on to the receiver; the override is accepted
            // and then ends here, like every other key.
            if (IsEscape(event) && InMeasuringWindow(receiver)) {
                if (event->type() != QEvent::ShortcutOverride) return false;
                // Accepted as an override, the Esc press reaches the window's focus widget
                // instead of any shortcut.
                event->accept();
            }
            return true;
        // An override dropped above without being accepted still lets Qt look for a shortcut, and
        // the match arrives as this event of its own.
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: return !InModalWindow(receiver);
        case QEvent::Close:
            // Only the window system's requests, as they reach a widget: the program's own closes
            // (a message box that was answered) pass through its window unhindered.
            if (event->spontaneous() && receiver->isWidgetType() && !InModalWindow(receiver)) {
                // Returning true alone would leave the event accepted, which Qt takes as consent
                // to close.
                event->ignore();
                return true;
            }
            return false;
        default: return false;
        }
    }

private:
    // The cast holds only for key presses, key releases and shortcut overrides, the types that
    // reach it.
    static bool IsEscape(QEvent* event) { return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape; }

    static bool Inside(QObject* receiver, const QWidget* window) {
        if (!window || !receiver || !receiver->isWidgetType()) return false;
        const auto* widget = static_cast<const QWidget*>(receiver);
        // isAncestorOf stops at window borders, so a separate dialog parented to `window` does not
        // count as inside it.
        return widget == window || window->isAncestorOf(widget);
    }
    bool InMeasuringWindow(QObject* receiver) const { return Inside(receiver, m_Measuring.data()); }
    // A modal window or a pop-up that came up during the block.
    static bool InModalWindow(QObject* receiver) {
        return Inside(receiver, QApplication::activeModalWidget()) ||
               Inside(receiver, QApplication::activePopupWidget());
    }

    // Turns null if the window is destroyed during the block; Esc is then dropped like other keys.
    QPointer<QWidget> m_Measuring;
};

UserInputBlock::UserInputBlock(QWidget* measuring) : m_pFilter(std::make_unique<Filter>(measuring)) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(m_pFilter.get());
}

UserInputBlock::~UserInputBlock() { Lift(); }

void UserInputBlock::Lift() {
    if (!m_pFilter) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(m_pFilter.get());
    m_pFilter.reset();
}

}  // namespace platform
