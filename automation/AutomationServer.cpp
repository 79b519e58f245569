/*
 * Runs the bus side of automation through two objects that call each other: the server passes
 * calls, introspection and client departures to the object table, which has the server release the
 * name or watch a client. Both are built before connecting, and the table goes first at teardown.
 */
#include "automation/AutomationServer.h"

#include "automation/AnalyzerCommands.h"
#include "automation/AxnBusObjects.h"
#include "automation/CFactory.h"
#include "automation/ClassTableEntry.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/ipc/BusObjectServer.h"
#include "platform/ipc/SessionBusAccess.h"
#include "platform/ui/CancelPoll.h"

AutomationServer::AutomationServer() = default;

AutomationServer::~AutomationServer() {
    // Dropped while the server still exists, because the table's actions call through m_Server.
    m_Objects.reset();
    m_Server.reset();
    ClassTableEntry& entry = g_ClassTable[0];
    // Null when Start was never called or failed.
    if (entry.factory) entry.factory->Release();
    entry.factory = nullptr;
    entry.cookie = 0;
}

bool AutomationServer::Start(AnalyzerCommands* analyzer) {
    const std::string address = platform::SessionBusAddress();
    if (address.empty()) return false;
    ClassTableEntry& entry = g_ClassTable[0];
    entry.create = CreateAutomationObject;
    TQuorviaAxnClass::s_pMainFrame = analyzer;
    auto* factory = new CFactory(&entry);

    platform::BusObjectServer::Handlers handlers;
    // m_Objects is read at call time, so the handlers can be set before the table exists.
    handlers.call = [this](const platform::BusCall& call) { return m_Objects->Handle(call); };
    handlers.introspect = [this](const std::string& path) { return m_Objects->Introspect(path); };
    handlers.clientLeft = [this](const std::string& client) { m_Objects->ClientLeft(client); };
    // As the command server's: no call meets a frame still starting up.
    handlers.holding = [analyzer] { return platform::HoldingUserInput() || (analyzer && analyzer->IsStartingUp()); };
    m_Server = std::make_unique<platform::BusObjectServer>(kAxnFactoryPath, std::move(handlers));
    m_Objects = std::make_unique<AxnBusObjects>(
        factory, AxnBusObjects::Actions{[this] { m_Server->ReleaseName(); },
                                        [this](const std::string& client) { m_Server->WatchClient(client); }});
    std::string error;
    // The name is requested only once the connection succeeds.
    if (!m_Server->Connect(address) || !m_Server->RequestName(entry.classId, error)) {
        m_Objects.reset();
        m_Server.reset();
        factory->Release();
        return false;
    }
    // The reference released on failure passes to the class table here; the destructor gives it
    // up.
    entry.factory = factory;
    entry.cookie = 1;
    return true;
}
