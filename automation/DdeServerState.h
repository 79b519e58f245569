#pragma once
// The command server's state inside CMainFrame: the server on the session bus (none while it is
// not started), the service name, the conversations it keeps a record of, and the three fields
// the execute commands write and the request items read. GUI thread only.
#include <cstdint>
#include <functional>

namespace platform {
class BusTopicServer;
}
class DdeCommandBindings;

inline constexpr int kDdeConversationSlots = 20;
inline constexpr const char* kDdeTopicName = "Data";
inline constexpr const char* kDdeDefaultServerName = "Quorvex";

struct DdeServerState {
    // The server, owned; null: not started (no bus, or it was stopped or lost).
    platform::BusTopicServer* pServer = nullptr;
    // [DDE] ServerName of the program ini; empty: the service has no name on the bus.
    char ServiceName[80] = {};
    // Conversations by their number; 0 marks a free slot. A 21st conversation is served but
    // not recorded, and so gets no Disconnected when the server stops.
    uint32_t Conversations[kDdeConversationSlots] = {};
    // The band the peak items search, Hz; a start sets 0 .. 9999999.
    float PeakSearchLowHz = 0.0f;
    float PeakSearchHighHz = 9999999.0f;
    // The time segment of the segment items, seconds; a start sets 0 .. 0.
    float TimeSegmentStart = 0.0f;
    float TimeSegmentEnd = 0.0f;
    // The last closed macro output file, emptied when a client reads "File Closed"; the text
    // one client passes to the others, emptied when read. A start keeps both.
    char FileClosedText[260] = {};
    char PassStringText[260] = {};
    // The actions of the command language; null: the program's (a test may give its own).
    const DdeCommandBindings* pCommands = nullptr;
    // Called after every post of all items, which ends each step of the acquisition and of a
    // Post Process run: a test follows the steps by it.
    std::function<void()> AfterPostAll;
};
