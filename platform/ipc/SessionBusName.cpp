/*
 * Claims and gives up a well-known name on the process's shared session bus connection, with
 * m_Owned recording the outcome. Acquire may be tried again after a failure, and Release does
 * nothing unless the name is held.
 */
#include "platform/ipc/SessionBusName.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace platform {

bool SessionBusName::SessionBusAvailable() { return QDBusConnection::sessionBus().isConnected(); }

bool SessionBusName::Acquire() {
    if (m_Owned) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // Without queueing, a name already taken fails at once and is not handed over later unnoticed.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QString::fromStdString(m_Name), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    m_Owned = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_Owned;
}

void SessionBusName::Release() {
    if (!m_Owned) return;
    m_Owned = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) bus.unregisterService(QString::fromStdString(m_Name));
}

}  // namespace platform
