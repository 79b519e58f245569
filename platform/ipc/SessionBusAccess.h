#pragma once
// What every server of the analyzer on the session bus needs: the bus's address, found as the
// bus library finds it but never by launching a bus, and the bus's word on the Unix user behind a
// calling connection, so that a server takes calls from its own user only. GUI thread.
#include <string>

class QDBusConnection;
class QString;

namespace platform {

// DBUS_SESSION_BUS_ADDRESS, else the user's bus socket "$XDG_RUNTIME_DIR/bus" when it is a
// socket; "" when there is neither.
std::string SessionBusAddress();

// Whether the bus reports the connection `sender` (a unique name) as this process's user. Asks
// the bus and waits at most `timeoutMs` for it; false when it does not answer.
bool IsCallerThisUser(const QDBusConnection& bus, const QString& sender, int timeoutMs);

}  // namespace platform
