/*
 * Wraps one private QDBusConnection together with the object served on it, the name requested for
 * it and a watcher for departing clients. Connect has to come first: it creates the connection and
 * the watcher that the other methods use, and without them those methods do nothing or report
 * failure. A Connect that fails can leave a connection behind, so Close, which the destructor also
 * calls, undoes just the steps that were reached. Calls that wait for the bus block the thread
 * without running its event loop.
 */
#include "platform/ipc/BusServerConnection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <atomic>

#include <dbus/dbus.h>

#include "platform/ipc/SessionBusAccess.h"

namespace platform {
namespace {

// The longest that a name request or a question about a caller's user may block the GUI thread,
// five seconds.
constexpr int kBusCallTimeoutMs = 5000;

}  // namespace

BusServerConnection::BusServerConnection(QString label) : m_Label(std::move(label)) {}

BusServerConnection::~BusServerConnection() { Close(); }

bool BusServerConnection::Connect(const std::string& address, const QString& root, QDBusVirtualObject* object,
                                  std::function<void(const QString& client)> left) {
    // Shared by all instances, because Qt looks connections up by name throughout the process and
    // would hand out the existing one for a name used twice. The second connection made in a
    // process, with label "quorvex-topics", becomes "quorvex-topics-2".
    static std::atomic<int> made{0};
    m_ConnectionName = QStringLiteral("%1-%2").arg(m_Label).arg(++made);
    m_Bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(address), m_ConnectionName));
    if (!m_Bus->isConnected()) return false;
    // SubPath sends calls on paths below the root to the same object. On failure m_Registered
    // stays false, so that Close does not unregister a path that this connection did not get.
    if (!m_Bus->registerVirtualObject(root, object, QDBusConnection::SubPath)) return false;
    m_Root = root;
    m_Registered = true;
    m_Watcher = std::make_unique<QDBusServiceWatcher>();
    m_Watcher->setConnection(*m_Bus);
    m_Watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // The watcher is also the context of the lambda, so resetting it in Close ends the notices and
    // frees the captured callback.
    QObject::connect(m_Watcher.get(), &QDBusServiceWatcher::serviceUnregistered, m_Watcher.get(),
                     [left = std::move(left)](const QString& name) {
                         if (left) left(name);
                     });
    return true;
}

bool BusServerConnection::RequestName(const QString& name, std::string& error, bool queue) {
    if (!Connected()) {
        error = "not connected to the session bus";
        return false;
    }
    // The flag and the reply code have the values that the D-Bus specification gives them for
    // RequestName.
    constexpr uint kDoNotQueue = 4;
    constexpr uint kPrimaryOwner = 1;
    QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << name << (queue ? uint(0) : kDoNotQueue);
    const QDBusReply<uint> reply = m_Bus->call(request, QDBus::Block, kBusCallTimeoutMs);
    if (!reply.isValid()) {
        error = reply.error().name().toStdString() + ": " + reply.error().message().toStdString();
        return false;
    }
    // A queued request counts as a success even while another connection owns the name; only the
    // unqueued form insists on being the owner at once.
    if (!queue && reply.value() != kPrimaryOwner) {
        error = "the name " + name.toStdString() + " has another owner";
        return false;
    }
    // Records the name asked for, which may still be waiting in the queue. That is why OwnsName
    // asks the bus and does not rely on this field.
    m_Name = name;
    return true;
}

void BusServerConnection::ReleaseName() {
    if (m_Name.isEmpty() || !Connected()) return;
    m_Bus->unregisterService(m_Name);
    m_Name.clear();
}

bool BusServerConnection::OwnsName() const {
    if (m_Name.isEmpty() || !Connected() || !m_Bus->interface()) return false;
    const QDBusReply<QString> owner = m_Bus->interface()->serviceOwner(m_Name);
    // The bus reports an owner by its unique name, so ownership is a comparison with this
    // connection's own unique name.
    return owner.isValid() && owner.value() == m_Bus->baseService();
}

bool BusServerConnection::Connected() const { return m_Bus && m_Bus->isConnected(); }

std::string BusServerConnection::UniqueName() const {
    return Connected() ? m_Bus->baseService().toStdString() : std::string();
}

void BusServerConnection::Watch(const QString& client) {
    // Without a watcher, before Connect or after Close, there is nothing to add to and the request
    // is dropped.
    if (m_Watcher) m_Watcher->addWatchedService(client);
}

void BusServerConnection::Unwatch(const QString& client) {
    if (m_Watcher) m_Watcher->removeWatchedService(client);
}

bool BusServerConnection::IsThisUser(const QString& sender) const {
    return m_Bus && IsCallerThisUser(*m_Bus, sender, kBusCallTimeoutMs);
}

void BusServerConnection::Send(const QDBusMessage& message) {
    // Queues the message without waiting for the bus to take it; UnsentBytes shows how much is
    // still waiting.
    if (m_Bus) m_Bus->send(message);
}

QDBusMessage BusServerConnection::Call(const QDBusMessage& call, int timeoutMs) const {
    if (!Connected())
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                     QStringLiteral("not connected to the session bus"));
    return m_Bus->call(call, QDBus::Block, timeoutMs);
}

std::size_t BusServerConnection::UnsentBytes() const {
    if (!Connected()) return 0;
    // Qt's connection is one of the bus library's, which counts what it still has to write.
    auto* connection = static_cast<DBusConnection*>(m_Bus->internalPointer());
    return connection ? std::size_t(dbus_connection_get_outgoing_size(connection)) : 0;
}

void BusServerConnection::Close() {
    // The watcher goes first so that no departure is reported during the rest. Name and object are
    // given up while the connection still exists, then the handle is dropped before Qt is told to
    // forget the connection by name. A second Close returns at the null check.
    m_Watcher.reset();
    if (!m_Bus) return;
    ReleaseName();
    if (m_Registered) m_Bus->unregisterObject(m_Root, QDBusConnection::UnregisterTree);
    m_Registered = false;
    m_Bus.reset();
    QDBusConnection::disconnectFromBus(m_ConnectionName);
}

}  // namespace platform
