/*
 * Serves bus method calls by turning each into a BusCall for one handler and sending back its
 * BusReply as a message or an error. A call enters at handleMessage, waits in m_Held while input
 * is held back, and reaches the handler in Serve once the bus has confirmed the sender's user.
 * Departures of watched clients take the same route through Leave and LeaveNow, so they keep their
 * place among waiting calls. The BusObjectServer methods forward to the endpoint, which outlives
 * them: Retire marks it stopped, and Finish runs once m_Depth shows that no handler call is still
 * on the stack.
 */
#include "platform/ipc/BusObjectServer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <map>

#include "platform/core/RemoteCallScope.h"
#include "platform/ipc/BusServerConnection.h"
#include "platform/ipc/HeldBusCalls.h"

namespace platform {
namespace {

// These interfaces are left to Qt, so the handler never sees a call on them, whatever the path.
bool IsStandardInterface(const QString& interface) {
    return interface == QLatin1String("org.freedesktop.DBus.Introspectable") ||
           interface == QLatin1String("org.freedesktop.DBus.Peer") ||
           interface == QLatin1String("org.freedesktop.DBus.Properties");
}

// The message's arguments as plain values; false for a type none of them is.
bool ToBusValues(const QDBusMessage& message, std::vector<BusValue>& values) {
    // The loop stops at the first unsupported type and leaves the values before it in place. For a
    // call with signature "iu" the vector holds the int when the unsigned one makes the result
    // false.
    for (const QVariant& argument : message.arguments()) {
        switch (argument.metaType().id()) {
        case QMetaType::Int: values.emplace_back(int32_t(argument.toInt())); break;
        case QMetaType::Short: values.emplace_back(int16_t(argument.value<short>())); break;
        case QMetaType::Double: values.emplace_back(argument.toDouble()); break;
        case QMetaType::Bool: values.emplace_back(argument.toBool()); break;
        case QMetaType::QString: values.emplace_back(argument.toString().toStdString()); break;
        default: return false;
        }
    }
    return true;
}

// The reply's values as the bus's, each as its part of `signature` says.
QVariantList ToBusArguments(const BusReply& reply) {
    QVariantList arguments;
    // A position in the signature, not an index of values: an array takes two characters there,
    // the 'a' and its element type. With signature "iado" the three values are read at 0 ('i'), 1
    // ('a') and 3 ('o').
    std::size_t at = 0;
    for (const BusValue& value : reply.values) {
        // A signature shorter than the values gives '?', which leaves the C++ type alone to
        // decide.
        const char code = at < reply.signature.size() ? reply.signature[at] : '?';
        at += code == 'a' ? 2 : 1;
        if (const auto* v = std::get_if<int32_t>(&value)) {
            arguments << QVariant::fromValue(int(*v));
        } else if (const auto* v = std::get_if<int16_t>(&value)) {
            arguments << QVariant::fromValue(short(*v));
        } else if (const auto* v = std::get_if<double>(&value)) {
            arguments << QVariant::fromValue(*v);
        } else if (const auto* v = std::get_if<bool>(&value)) {
            arguments << QVariant::fromValue(*v);
        } else if (const auto* v = std::get_if<std::string>(&value)) {
            // A string and an object path are both held as std::string, so only the signature
            // tells them apart, and the bus treats them as different types.
            if (code == 'o')
                arguments << QVariant::fromValue(QDBusObjectPath(QString::fromStdString(*v)));
            else
                arguments << QVariant::fromValue(QString::fromStdString(*v));
        } else if (const auto* v = std::get_if<std::vector<double>>(&value)) {
            arguments << QVariant::fromValue(QList<double>(v->begin(), v->end()));
        }
    }
    return arguments;
}

}  // namespace

// The object Qt hands the calls to. It is kept apart from BusObjectServer because a handler may
// delete the server while Serve or LeaveNow is still running here, and these go on to use the
// members once the handler returns.
class ObjectEndpoint : public QDBusVirtualObject {
public:
    // m_Held is given m_Handlers.holding, which works because m_Handlers is declared, and so
    // initialised, before it. Its callbacks lead back into Serve and LeaveNow, the steps that come
    // after the waiting.
    ObjectEndpoint(std::string root, BusObjectServer::Handlers handlers)
        : m_Root(QString::fromStdString(root)),
          m_Handlers(std::move(handlers)),
          m_Connection(QStringLiteral("quorvex-objects")),
          m_Held(
              this, m_Handlers.holding, [this](const QDBusMessage& message) { Serve(message); },
              [this](const QString& client) { LeaveNow(client); }, [this] { return m_Retired; }) {}

    bool Connect(const std::string& address) {
        return m_Connection.Connect(address, m_Root, this, [this](const QString& name) { Leave(name); });
    }

    bool RequestName(const std::string& name, std::string& error) {
        return m_Connection.RequestName(QString::fromStdString(name), error);
    }

    void ReleaseName() { m_Connection.ReleaseName(); }

    bool OwnsName() const { return m_Connection.OwnsName(); }

    void WatchClient(const std::string& client) { m_Connection.Watch(QString::fromStdString(client)); }

    std::string UniqueName() const { return m_Connection.UniqueName(); }

    // With a handler call on the stack only the flag is set, and the outermost Serve or LeaveNow
    // finishes. If a handler deletes its server at depth 1, its reply is still sent, then the
    // depth is 0 and Finish closes the connection.
    void Retire() {
        m_Retired = true;
        if (m_Depth == 0) Finish();
    }

    QString introspect(const QString& path) const override {
        return m_Handlers.introspect ? QString::fromStdString(m_Handlers.introspect(path.toStdString())) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        // False passes the message back to Qt; true means that it has been dealt with here,
        // including when it was only put in the queue.
        if (IsStandardInterface(message.interface())) return false;  // Qt answers those itself
        if (m_Retired) {
            Refuse(message, "org.freedesktop.DBus.Error.NoServer", QStringLiteral("The analyzer's server has stopped"));
            return true;
        }
        // HoldCall returning true means the message is now queued and comes to Serve later through
        // the callback given to m_Held.
        if (!m_Held.HoldCall(message)) Serve(message);
        return true;
    }

private:
    void Leave(const QString& name) {
        if (!m_Held.HoldLeave(name)) LeaveNow(name);
    }
    void LeaveNow(const QString& name) {
        // The watch and the cached answer go even when the server has retired or no clientLeft
        // handler is set; only the notice depends on those.
        m_Connection.Unwatch(name);
        m_Allowed.erase(name);
        if (m_Retired || !m_Handlers.clientLeft) return;
        // The depth is raised here as in Serve, since clientLeft may delete the server as well.
        ++m_Depth;
        m_Handlers.clientLeft(name.toStdString());
        --m_Depth;
        if (m_Retired && m_Depth == 0) Finish();
    }

    bool Allowed(const QString& sender) {
        // The bus is asked once per sender and the answer is kept, whether yes or no, until the
        // sender leaves the bus.
        const auto found = m_Allowed.find(sender);
        if (found != m_Allowed.end()) return found->second;
        const bool allowed = m_Connection.IsThisUser(sender);
        m_Allowed[sender] = allowed;
        // Its entry goes when it leaves the bus, so that callers that come and go leave nothing.
        m_Connection.Watch(sender);
        return allowed;
    }

    void Serve(const QDBusMessage& message) {
        // A box that only informs does not hold the caller's answer.
        RemoteCallScope remote;
        if (!Allowed(message.service())) {
            Refuse(message, "org.freedesktop.DBus.Error.AccessDenied",
                   QStringLiteral("The analyzer takes calls from its own user only"));
            return;
        }
        BusCall call;
        call.sender = message.service().toStdString();
        call.path = message.path().toStdString();
        call.interface = message.interface().toStdString();
        call.member = message.member().toStdString();
        call.signature = message.signature().toStdString();
        // The '?' keeps a call with missing arguments from passing for a shorter valid one: "iu"
        // arrives at the handler as "?iu".
        if (!ToBusValues(message, call.args)) call.signature = "?" + call.signature;  // no method takes it
        // Calls can nest when the handler runs an event loop, for example for a message box, so
        // this is a count and not a flag.
        ++m_Depth;
        const BusReply reply = m_Handlers.call ? m_Handlers.call(call) : BusReply{};
        --m_Depth;
        if (!reply.error.empty())
            Refuse(message, reply.error.c_str(), QString::fromStdString(reply.errorText));
        else
            m_Connection.Send(message.createReply(ToBusArguments(reply)));
        // Comes after the answer has been sent, because Finish closes the connection it goes out
        // on.
        if (m_Retired && m_Depth == 0) Finish();
    }

    void Refuse(const QDBusMessage& message, const char* error, const QString& text) {
        m_Connection.Send(message.createErrorReply(QString::fromUtf8(error), text));
    }

    void Finish() {
        // Keeps the closing and the deleteLater to one run, however often the endpoint is found
        // retired at depth 0.
        if (m_Finished) return;
        m_Finished = true;
        // Waiting calls are refused before Close, as Send does nothing once the connection is
        // dropped. An entry with a leaver is a departure and has nobody to answer.
        for (const HeldBusCalls::Held& held : m_Held.TakeAll())
            if (held.leaver.isEmpty())
                Refuse(held.message, "org.freedesktop.DBus.Error.NoServer",
                       QStringLiteral("The analyzer's server has stopped"));
        m_Connection.Close();
        // Deletion is left to the event loop because Finish can run inside a member function that
        // Qt or m_Held has called on this object.
        deleteLater();
    }

    QString m_Root;
    BusObjectServer::Handlers m_Handlers;
    BusServerConnection m_Connection;
    std::map<QString, bool> m_Allowed;  // the bus's word on each caller's user
    HeldBusCalls m_Held;
    // Handler calls now on the stack, nested ones included.
    int m_Depth = 0;
    bool m_Retired = false;
    bool m_Finished = false;
};

BusObjectServer::BusObjectServer(std::string root, Handlers handlers)
    : m_Endpoint(new ObjectEndpoint(std::move(root), std::move(handlers))) {}

// The endpoint is not deleted here, since this destructor may itself be running inside one of its
// handler calls.
BusObjectServer::~BusObjectServer() { m_Endpoint->Retire(); }

bool BusObjectServer::Connect(const std::string& address) { return m_Endpoint->Connect(address); }

bool BusObjectServer::RequestName(const std::string& name, std::string& error) {
    return m_Endpoint->RequestName(name, error);
}

void BusObjectServer::ReleaseName() { m_Endpoint->ReleaseName(); }

bool BusObjectServer::OwnsName() const { return m_Endpoint->OwnsName(); }

void BusObjectServer::WatchClient(const std::string& client) { m_Endpoint->WatchClient(client); }

std::string BusObjectServer::UniqueName() const { return m_Endpoint->UniqueName(); }

}  // namespace platform
