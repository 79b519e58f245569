#pragma once
// The connection a bus server of the analyzer (the command server, the automation objects) has to
// itself: a connection of its own to the bus at the address it is given, one QDBusVirtualObject
// served at a root path and every path under it, a well-known name asked for queued behind
// another owner, the bus's word on the Unix user behind a caller, and a watch that tells the
// server when a client leaves the bus. GUI thread.
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QDBusConnection;
class QDBusMessage;
class QDBusServiceWatcher;
class QDBusVirtualObject;

namespace platform {

class BusServerConnection {
public:
    // `label` names the connection within this process, numbered: "quorvex-objects-3".
    explicit BusServerConnection(QString label);
    // Close().
    ~BusServerConnection();
    BusServerConnection(const BusServerConnection&) = delete;
    BusServerConnection& operator=(const BusServerConnection&) = delete;

    // Connects to the bus at `address`, serves `object` at `root` and under it, and tells `left`
    // (may be empty) the unique name of each watched client that leaves the bus. False when the bus cannot be
    // reached or the path is taken; a connection that was made stays (HasConnection) until Close.
    bool Connect(const std::string& address, const QString& root, QDBusVirtualObject* object,
                 std::function<void(const QString& client)> left);
    // Asks for the well-known name `name`, queued behind another owner (who hands it on when it
    // gives it up), or with `queue` false only if no one owns it. False with the bus's error in
    // `error` when there is no connection or the bus refuses, or (not queued) another owns it.
    bool RequestName(const QString& name, std::string& error, bool queue = true);
    // Gives the name up (the next in the queue gets it); calls on the connection go on.
    void ReleaseName();
    // Whether this connection owns the name asked for now (asks the bus).
    bool OwnsName() const;

    // Connect made a connection (which may have been lost since), and Close has not dropped it.
    bool HasConnection() const { return m_Bus != nullptr; }
    bool Connected() const;
    std::string UniqueName() const;  // "" when not connected

    // `left` is told when `client` (a unique name) leaves the bus; Unwatch stops that.
    void Watch(const QString& client);
    void Unwatch(const QString& client);
    // Whether the bus reports the caller `sender` (a unique name) as this process's user; false
    // without a connection or an answer.
    bool IsThisUser(const QString& sender) const;
    // Sends `message` on the connection, while there is one.
    void Send(const QDBusMessage& message);
    // Calls and waits for the reply at most `timeoutMs`, dispatching nothing meanwhile (a call to
    // this process waits until the caller is back in the event loop); an error reply without a
    // connection.
    QDBusMessage Call(const QDBusMessage& call, int timeoutMs) const;
    // The bytes sent on the connection that the bus has not taken yet; 0 without a connection.
    std::size_t UnsentBytes() const;

    // Stops watching, gives up the name, stops serving the object and drops the connection.
    void Close();

private:
    QString m_Label;
    QString m_ConnectionName;
    QString m_Root;
    std::unique_ptr<QDBusConnection> m_Bus;
    std::unique_ptr<QDBusServiceWatcher> m_Watcher;
    QString m_Name;  // the well-known name asked for; empty: none
    bool m_Registered = false;
};

}  // namespace platform
