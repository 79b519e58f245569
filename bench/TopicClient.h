#pragma once
// A client of the analyzer's command server in a benchmark: a private session bus that the
// frame's server finds through DBUS_SESSION_BUS_ADDRESS while the object lives (with the Qt
// application the bus needs), and one topic call from a client connection of this process,
// answered by the server on this thread's event loop (so the call is made asynchronously and
// the loop runs until the answer).
#include <stdlib.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QString>
#include <string>

#include "support/CoreTestApp.h"
#include "support/PrivateSessionBus.h"
#include "support/TestTempDir.h"

namespace bench {

class BenchBus {
public:
    BenchBus() : m_Bus(m_Dir.File("bus"), {}, false) {
        testing_support::CoreTestApp();
        if (m_Bus.Running()) ::setenv("DBUS_SESSION_BUS_ADDRESS", m_Bus.Address().c_str(), 1);
    }
    ~BenchBus() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    BenchBus(const BenchBus&) = delete;
    BenchBus& operator=(const BenchBus&) = delete;

    bool Running() const { return m_Bus.Running(); }
    const std::string& Address() const { return m_Bus.Address(); }

private:
    testing_support::TestTempDir m_Dir;
    testing_support::PrivateSessionBus m_Bus;
};

// `method` of the topic "Data" with `item`; false when the call failed. With `text`, the reply's
// text. `service`: the bus name called, the analyzer's server when empty.
inline bool CallTopic(QDBusConnection& client, const char* method, const char* item, QString* text = nullptr,
                      const QString& service = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service.isEmpty() ? QStringLiteral("org.quorvia_kv.Quorvex.Dde.quorvex") : service,
        "/org/quorvia_kv/Quorvex/Dde/Data", "org.quorvia_kv.Quorvex.Dde", method);
    call << QString::fromLatin1(item);
    QDBusPendingCall pending = client.asyncCall(call, 60000);
    // The watcher's signal wakes the loop, which sleeps meanwhile instead of taking a core.
    QDBusPendingCallWatcher watcher(pending);
    while (!pending.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (pending.isError()) return false;
    if (text) {
        const QList<QVariant> arguments = pending.reply().arguments();
        *text = arguments.isEmpty() ? QString() : arguments.first().toString();
    }
    return true;
}

}  // namespace bench
