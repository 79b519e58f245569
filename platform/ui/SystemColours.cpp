/*
 * Reads button colours from the application palette on each call, keeping no copy, and reports
 * palette changes through one shared watcher. The watcher filters the application's events and
 * emits a signal, to which each registered handler is connected.
 */
#include "platform/ui/SystemColours.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

#include "platform/ui/RgbColour.h"

namespace platform {

namespace {

// Watches the application object for its palette-change event and passes it on as a signal.
class PaletteWatcher : public QObject {
    Q_OBJECT
public:
    static PaletteWatcher& Instance() {
        static PaletteWatcher* watcher = new PaletteWatcher();
        return *watcher;
    }

signals:
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application object sees events for other objects too, so the receiver is
        // tested as well as the type.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) emit Changed();
        // False lets the event go on to its receiver.
        return false;
    }

private:
    // The application must exist before the first registration, which creates the watcher as its
    // child.
    PaletteWatcher() : QObject(qApp) { qApp->installEventFilter(this); }
};

}  // namespace

uint32_t SystemColour(SystemColourRole role) {
    const QPalette palette = QApplication::palette();
    switch (role) {
    case SystemColourRole::ButtonFace: return FromQColor(palette.color(QPalette::Active, QPalette::Button));
    case SystemColourRole::ButtonHighlight: return FromQColor(palette.color(QPalette::Active, QPalette::Light));
    case SystemColourRole::ButtonShadow: return FromQColor(palette.color(QPalette::Active, QPalette::Dark));
    case SystemColourRole::ButtonText: return FromQColor(palette.color(QPalette::Active, QPalette::ButtonText));
    }
    return 0;
}

void OnSystemColoursChanged(QObject* owner, std::function<void()> handler) {
    // The owner is the connection's context, so its destruction ends the calls.
    QObject::connect(&PaletteWatcher::Instance(), &PaletteWatcher::Changed, owner,
                     [handler = std::move(handler)] { handler(); });
}

}  // namespace platform

#include "SystemColours.moc"
