// The command server's start and stop, its advise posts and its item lookup.
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "automation/DdeCallback.h"
#include "automation/DdeCommandTable.h"
#include "automation/DdeItemNames.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ipc/BusTopicServer.h"
#include "platform/ipc/SessionBusAccess.h"
#include "platform/ui/CancelPoll.h"

namespace {

void ServerMessage(const char* text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::None);
}

}  // namespace

void CMainFrame::StartDdeServer() {
    if (m_DdeServer.pServer) {
        RestartDdeServer();
        return;
    }
    ResetDdeServerState();

    // Without a session bus the program runs without its server, as it does without DDE.
    const std::string address = platform::SessionBusAddress();
    if (address.empty()) return;
    auto server = std::make_unique<platform::BusTopicServer>(
        [this](const platform::TopicTransaction& t) { return DdeCallback(*this, t); },
        [this] { return platform::HoldingUserInput() || m_bStartingUp; });
    if (!server->Connect(address)) {
        ServerMessage("DdeInitialize failed.");
        return;
    }
    m_DdeServer.pServer = server.release();
    RegisterDdeService();
}

void CMainFrame::RestartDdeServer() {
    platform::BusTopicServer* server = m_DdeServer.pServer;
    if (!server) {
        StartDdeServer();
        return;
    }
    // The conversations end as at a stop, the 21st and later ones too, as they would with the
    // connection; the connection and the name stay.
    server->DisconnectAll();
    ResetDdeServerState();
    RegisterDdeService();
}

void CMainFrame::ResetDdeServerState() {
    DdeServerState& state = m_DdeServer;
    for (uint32_t& slot : state.Conversations) slot = 0;
    state.ServiceName[0] = '\0';
    state.PeakSearchLowHz = 0.0f;
    state.PeakSearchHighHz = 9999999.0f;
    state.TimeSegmentStart = 0.0f;
    state.TimeSegmentEnd = 0.0f;
}

void CMainFrame::RegisterDdeService() {
    DdeServerState& state = m_DdeServer;
    SetFixedText(state.ServiceName,
                 platform::IniFile(m_ProgramIniPath).ReadString("DDE", "ServerName", kDdeDefaultServerName));
    // No name, as an empty service handle registers none.
    if (state.ServiceName[0] == '\0') {
        state.pServer->ReleaseService();
        return;
    }
    std::string error;
    if (!state.pServer->RegisterService(state.ServiceName, error)) {
        ServerMessage("DDE setup failed.");
        platform::DebugOutput("DDEML Error code = " + error + "\n");
    }
}

void CMainFrame::StopDdeServer() {
    DdeServerState& state = m_DdeServer;
    platform::BusTopicServer* server = state.pServer;
    if (!server) return;
    state.pServer = nullptr;
    for (uint32_t& slot : state.Conversations) {
        if (slot != 0) server->Disconnect(slot);
        slot = 0;
    }
    delete server;
}

void CMainFrame::PostDdeAdvise(int item) {
    if (item < 0 || item >= kDdeItemCount || !m_DdeServer.pServer) return;
    m_DdeServer.pServer->PostAdvise(kDdeTopicName, kDdeItemNames[std::size_t(item)]);
}

void CMainFrame::PostAllDdeAdvise() {
    // A post that finds the bus gone stops the server: the rest are not posted.
    for (int item = 0; item < kDdeItemCount && m_DdeServer.pServer; ++item) PostDdeAdvise(item);
    if (m_DdeServer.AfterPostAll) m_DdeServer.AfterPostAll();
}

bool CMainFrame::IsDdeTopicItem(const std::string& topic, const std::string& item) const {
    return EqualIgnoringAsciiCase(topic, kDdeTopicName) && FindDdeItemNumber(item) >= 0;
}

uint16_t CMainFrame::FindDdeItem(const std::string& item) const {
    const int number = FindDdeItemNumber(item);
    return number < 0 ? 0 : uint16_t(number);
}
