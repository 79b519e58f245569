#include "platform/ui/HandOverWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/core/BufferHandOver.h"

namespace platform {

void WatchBufferHandOvers() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    static QSocketNotifier* watch = nullptr;
    if (watch != nullptr) return;
    watch = new QSocketNotifier(HandOverEventFd(), QSocketNotifier::Read, application);
    QObject::connect(watch, &QSocketNotifier::activated, watch, [] { PumpHandOvers(); });
    // The application deletes the watch with itself; a later application makes a new one.
    QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
}

}  // namespace platform
