/*
 * Lets the running instances of one user pass Run and Stop requests to each other over the session
 * bus, with no central registry: the bus's own list of names shows who is there. Start builds the
 * endpoint, which first exports its object and then claims the process's name, and keeps it only
 * if both succeed. Incoming calls pass the checks in handleMessage before the handler's number
 * goes back as the reply. Outgoing requests use the same connection, so nothing is listed or sent
 * until Start has succeeded.
 */
#include "platform/ipc/PeerInstances.h"

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QStringList>
#include <algorithm>

#include "platform/ipc/BusServerConnection.h"
#include "platform/ipc/SessionBusAccess.h"

namespace platform {
namespace {

constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kBusInterface = "org.freedesktop.DBus";

// Only describes the interface to introspecting clients. handleMessage matches the member names
// and the signature by hand, so a change to a method has to be made in both places.
const char* const kInstanceXml =
    "  <interface name=\"org.quorvia_kv.Quorvex.Instance\">\n"
    "    <method name=\"Run\"><arg name=\"deviceIndex\" type=\"i\" direction=\"in\"/>"
    "<arg type=\"i\" direction=\"out\"/></method>\n"
    "    <method name=\"Stop\"><arg name=\"deviceIndex\" type=\"i\" direction=\"in\"/>"
    "<arg type=\"i\" direction=\"out\"/></method>\n"
    "  </interface>\n";

QDBusMessage BusCall(const char* method) {
    return QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, method);
}

}  // namespace

// The object on the bus, served as the other servers of the program are (a virtual object on a
// connection of its own, which Qt's bus thread hands calls from without touching the object
// itself): its two methods reach the handler once the caller's user is checked. GUI thread.
class PeerEndpoint : public QDBusVirtualObject {
public:
    PeerEndpoint(const PeerInstances::Handler& handler, QString name)
        : m_Handler(handler), m_Name(std::move(name)), m_Connection(QStringLiteral("quorvex-instances")) {}
    ~PeerEndpoint() override { m_Connection.Close(); }

    bool Serve(const std::string& address) {
        if (!m_Connection.Connect(address, QString::fromUtf8(kInstanceObjectPath), this, {})) {
            m_Connection.Close();
            return false;
        }
        // The name is asked for after the object is in place, so a peer that finds the name in the
        // bus's list also finds something to call. The error text is dropped; callers learn only
        // true or false.
        std::string error;
        m_bServing = m_Connection.RequestName(m_Name, error, false);
        if (!m_bServing) m_Connection.Close();
        return m_bServing;
    }
    bool IsServing() const { return m_bServing; }
    const QString& Name() const { return m_Name; }
    QDBusMessage Call(const QDBusMessage& call) const { return m_Connection.Call(call, kInstanceCallTimeoutMs); }

    QString introspect(const QString& path) const override {
        return path == QLatin1String(kInstanceObjectPath) ? QString::fromUtf8(kInstanceXml) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString interface = message.interface();
        // Qt answers introspection and the peer's ping itself.
        if (interface == QLatin1String("org.freedesktop.DBus.Introspectable") ||
            interface == QLatin1String("org.freedesktop.DBus.Peer") ||
            interface == QLatin1String("org.freedesktop.DBus.Properties"))
            return false;
        const QString member = message.member();
        const bool run = member == QLatin1String("Run");
        // An empty interface is let through because D-Bus allows a method call to leave it out;
        // path and member then decide alone.
        if (message.path() != QLatin1String(kInstanceObjectPath) ||
            (!interface.isEmpty() && interface != QLatin1String(kInstanceInterface)) ||
            (!run && member != QLatin1String("Stop"))) {
            Refuse(message, "org.freedesktop.DBus.Error.UnknownMethod", QStringLiteral("No method %1 here").arg(member));
        } else if (message.signature() != QLatin1String("i")) {
            Refuse(message, "org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("%1 takes (i)").arg(member));
        } else if (!m_Connection.IsThisUser(message.service())) {
            // For a received message, service() is the sender's bus name, so the user check
            // applies to the caller and not to this instance.
            Refuse(message, "org.freedesktop.DBus.Error.AccessDenied",
                   QStringLiteral("Run and Stop are taken from the same user only"));
        } else {
            // The signature check above guarantees exactly one int32 here. Without a handler the
            // answer is 0, the same as an ignored request.
            const int32_t device = message.arguments().value(0).toInt();
            const int32_t answer = m_Handler ? m_Handler(run ? InstanceRequest::Run : InstanceRequest::Stop, device) : 0;
            m_Connection.Send(message.createReply(QVariantList{QVariant::fromValue(int(answer))}));
        }
        // A refused call counts as handled too, since its error reply has already been sent.
        return true;
    }

private:
    void Refuse(const QDBusMessage& message, const char* error, const QString& text) {
        m_Connection.Send(message.createErrorReply(QString::fromUtf8(error), text));
    }

    const PeerInstances::Handler& m_Handler;
    QString m_Name;
    BusServerConnection m_Connection;
    bool m_bServing = false;
};

// The prefix ends in "pid" and the number follows directly, so the last element starts with a
// letter; D-Bus does not allow an element of a well-known name to start with a digit.
std::string InstanceBusName(long pid) { return std::string(kInstanceNamePrefix) + std::to_string(pid); }

PeerInstances::PeerInstances(Handler handler) : m_Handler(std::move(handler)) {}

// Defined here because the unique_ptr needs the complete PeerEndpoint to delete it, and the header
// only declares that class.
PeerInstances::~PeerInstances() = default;

bool PeerInstances::Start() {
    if (m_Connection) return m_Connection->IsServing();
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    // The endpoint stays local until it serves. A failed attempt leaves m_Connection null, so a
    // later Start tries again from the beginning and reads the address anew.
    auto peer = std::make_unique<PeerEndpoint>(m_Handler, QString::fromStdString(OwnName()));
    if (!peer->Serve(address)) return false;
    m_Connection = std::move(peer);
    return true;
}

bool PeerInstances::IsServing() const { return m_Connection && m_Connection->IsServing(); }

std::string PeerInstances::OwnName() const { return InstanceBusName(long(::getpid())); }

std::vector<std::string> PeerInstances::OtherInstances() const {
    std::vector<std::string> names;
    if (!IsServing()) return names;
    const QDBusReply<QStringList> reply = m_Connection->Call(BusCall("ListNames"));
    if (!reply.isValid()) return names;
    const QString prefix = QString::fromUtf8(kInstanceNamePrefix);
    // The list also holds unique names such as ":1.5" and other programs' names, which the prefix
    // drops. Our own name must go as well: a call to ourselves would block the very thread that
    // has to answer it.
    for (const QString& name : reply.value())
        if (name.startsWith(prefix) && name != m_Connection->Name()) names.push_back(name.toStdString());
    // Sorted as text, not by number: "pid1000" comes before "pid999".
    std::sort(names.begin(), names.end());
    return names;
}

void PeerInstances::SendToOthers(InstanceRequest request, int32_t deviceIndex) const {
    const QString method = request == InstanceRequest::Run ? QStringLiteral("Run") : QStringLiteral("Stop");
    // When not serving, the list is empty, so the null m_Connection is never used. Waits add up:
    // three peers that don't answer can hold the caller for about 3 seconds.
    for (const std::string& name : OtherInstances()) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromStdString(name), QString::fromUtf8(kInstanceObjectPath),
                                           QString::fromUtf8(kInstanceInterface), method);
        // Sent as a plain int to give the signature "i", the only one the receiving handleMessage
        // accepts.
        call << int(deviceIndex);
        m_Connection->Call(call);
    }
}

}  // namespace platform
