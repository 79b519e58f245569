#pragma once
// A session bus of the test's own: dbus-daemon --session on a socket in `folder`, started with
// the test's environment plus `environment` (which the services it starts inherit), ended by
// its pid when the object goes. With `anyUser` the bus admits connections of every Unix user
// (a session bus admits only its own user), for tests of what a program refuses to others;
// `folder` and its parents must then be open to them.
#include <map>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace testing_support {

class PrivateSessionBus {
public:
    PrivateSessionBus(const std::string& folder, const std::map<std::string, std::string>& environment,
                      bool anyUser = false);
    bool Running() const { return m_Ready; }
    // Ends the daemon (by its pid), as a bus that dies under its clients.
    void Stop() {
        if (m_Daemon) m_Daemon->Stop();
        m_Ready = false;
    }
    // The value for DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return m_Address; }

    // Calls a method of the bus itself with dbus-send and gives its printed reply ("" on failure),
    // e.g. Call("StartServiceByName", {"string:org.x.Y", "uint32:0"}).
    std::string Call(const std::string& method, const std::vector<std::string>& arguments) const;

private:
    std::string m_Folder;
    std::string m_Address;
    std::unique_ptr<ChildProcess> m_Daemon;
    bool m_Ready = false;
};

}  // namespace testing_support
