#pragma once
// The analyzer's automation server on the session bus for as long as this object lives: the
// class factory in the class table, its objects served on a connection of their own, and the
// analyzer's well-known name asked for, queued behind an instance that holds it (so instances
// started by hand offer their factories in turn). Calls wait while the user's input is held
// back, as the command server's do. GUI thread.
#include <memory>

class AxnBusObjects;
class AnalyzerCommands;

namespace platform {
class BusObjectServer;
}

class AutomationServer {
public:
    AutomationServer();
    // The objects still held are released, then the name, the connection and the factory go.
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // Offers the class for objects that drive `analyzer`. False, with nothing offered, without a
    // session bus or when the bus refuses the connection or the name.
    bool Start(AnalyzerCommands* analyzer);

private:
    std::unique_ptr<platform::BusObjectServer> m_Server;
    std::unique_ptr<AxnBusObjects> m_Objects;
};
