#pragma once
// Ownership of a well-known name on the session bus, for as long as this object holds it. A
// process without a session bus (none running, no address) simply holds nothing. GUI thread.
#include <string>

namespace platform {

class SessionBusName {
public:
    explicit SessionBusName(std::string name) : m_Name(std::move(name)) {}
    ~SessionBusName() { Release(); }
    SessionBusName(const SessionBusName&) = delete;
    SessionBusName& operator=(const SessionBusName&) = delete;

    // False when there is no session bus or another connection owns the name.
    bool Acquire();
    void Release();
    bool IsOwned() const { return m_Owned; }

    // Whether a session bus is reachable at all.
    static bool SessionBusAvailable();

private:
    std::string m_Name;
    bool m_Owned = false;
};

}  // namespace platform
