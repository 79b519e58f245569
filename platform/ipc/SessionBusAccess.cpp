/*
 * Finds the session bus's address from the environment, and asks the bus which Unix user is behind
 * a connection. An empty environment variable counts as unset.
 */
#include "platform/ipc/SessionBusAccess.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <cstdlib>

namespace platform {

std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + socket;
    }
    return "";
}

bool IsCallerThisUser(const QDBusConnection& bus, const QString& sender, int timeoutMs) {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    ask << sender;
    const QDBusReply<uint> reply = bus.call(ask, QDBus::Block, timeoutMs);
    // Validity is tested first: the value of a failed reply may look like 0, which is root's user
    // id, and would wrongly match in a process run by root.
    return reply.isValid() && reply.value() == uint(::getuid());
}

}  // namespace platform
