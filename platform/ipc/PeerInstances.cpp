#include "platform/ipc/PeerInstances.h"

#include "platform/ipc/SessionBusAccess.h"

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <atomic>

namespace platform {
namespace {

constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kBusInterface = "org.freedesktop.DBus";

QDBusMessage BusCall(const char* method) {
    return QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, method);
}

}  // namespace

// The object on the bus: its two methods reach the handler once the caller's user is checked.
class PeerEndpoint : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvia_kv.Quorvex.Instance")

public:
    PeerEndpoint(const PeerInstances::Handler& handler, QDBusConnection bus, QString name)
        : m_Handler(handler), m_Bus(std::move(bus)), m_Name(std::move(name)) {}
    ~PeerEndpoint() override {
        if (m_bServing) {
            m_Bus.unregisterObject(QString::fromUtf8(kInstanceObjectPath));
            m_Bus.unregisterService(m_Name);
        }
        QDBusConnection::disconnectFromBus(m_Bus.name());
    }

    bool Serve() {
        if (!m_Bus.isConnected()) return false;
        if (!m_Bus.registerObject(QString::fromUtf8(kInstanceObjectPath), this, QDBusConnection::ExportAllSlots))
            return false;
        QDBusMessage request = BusCall("RequestName");
        request << m_Name << uint(4);  // DBUS_NAME_FLAG_DO_NOT_QUEUE
        const QDBusReply<uint> reply = m_Bus.call(request, QDBus::Block, kInstanceCallTimeoutMs);
        m_bServing = reply.isValid() && reply.value() == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
        if (!m_bServing) m_Bus.unregisterObject(QString::fromUtf8(kInstanceObjectPath));
        return m_bServing;
    }
    bool IsServing() const { return m_bServing; }
    QDBusConnection& Bus() { return m_Bus; }
    const QString& Name() const { return m_Name; }

public slots:
    int Run(int deviceIndex) { return Answer(InstanceRequest::Run, deviceIndex); }
    int Stop(int deviceIndex) { return Answer(InstanceRequest::Stop, deviceIndex); }

private:
    int Answer(InstanceRequest request, int deviceIndex) {
        if (!FromThisUser()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Run and Stop are taken from the same user only"));
            return 0;
        }
        return m_Handler ? m_Handler(request, deviceIndex) : 0;
    }
    bool FromThisUser() { return IsCallerThisUser(connection(), message().service(), kInstanceCallTimeoutMs); }

    const PeerInstances::Handler& m_Handler;
    QDBusConnection m_Bus;
    QString m_Name;
    bool m_bServing = false;
};

std::string InstanceBusName(long pid) { return std::string(kInstanceNamePrefix) + std::to_string(pid); }

PeerInstances::PeerInstances(Handler handler) : m_Handler(std::move(handler)) {}

PeerInstances::~PeerInstances() = default;

bool PeerInstances::Start() {
    if (m_Connection) return m_Connection->IsServing();
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    // Each object has a connection of its own, named so that no other user of the bus shares it.
    static std::atomic<int> made{0};
    const QString connection = QStringLiteral("quorvex-instances-%1").arg(++made);
    auto peer = std::make_unique<PeerEndpoint>(
        m_Handler, QDBusConnection::connectToBus(QString::fromStdString(address), connection),
        QString::fromStdString(OwnName()));
    if (!peer->Serve()) return false;
    m_Connection = std::move(peer);
    return true;
}

bool PeerInstances::IsServing() const { return m_Connection && m_Connection->IsServing(); }

std::string PeerInstances::OwnName() const { return InstanceBusName(long(::getpid())); }

std::vector<std::string> PeerInstances::OtherInstances() const {
    std::vector<std::string> names;
    if (!IsServing()) return names;
    const QDBusReply<QStringList> reply =
        m_Connection->Bus().call(BusCall("ListNames"), QDBus::Block, kInstanceCallTimeoutMs);
    if (!reply.isValid()) return names;
    const QString prefix = QString::fromUtf8(kInstanceNamePrefix);
    for (const QString& name : reply.value())
        if (name.startsWith(prefix) && name != m_Connection->Name()) names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

void PeerInstances::SendToOthers(InstanceRequest request, int32_t deviceIndex) const {
    const QString method = request == InstanceRequest::Run ? QStringLiteral("Run") : QStringLiteral("Stop");
    for (const std::string& name : OtherInstances()) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromStdString(name), QString::fromUtf8(kInstanceObjectPath),
                                           QString::fromUtf8(kInstanceInterface), method);
        call << int(deviceIndex);
        m_Connection->Bus().call(call, QDBus::Block, kInstanceCallTimeoutMs);
    }
}

}  // namespace platform

#include "PeerInstances.moc"
