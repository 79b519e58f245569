#pragma once
// The steps that the module's commands share: the check for a link, the wait while the module
// is busy, filling parameters under the command lock, and the three command patterns (write,
// read, transfer). The exported functions in ModuleCommands.cpp are built from them.
// Called on the link's caller thread; every wait goes through the link's clock.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devicelink/HidPacketLink.h"

namespace devicelink {

// Output report offsets of the command parameters.
inline constexpr size_t kParamsOffset = 13;
inline constexpr size_t kFlashDataOffset = 19;
inline constexpr size_t kFlashLengthOffset = 275;
inline constexpr size_t kFlashMaxBytes = 256;
inline constexpr size_t kSpiDataOffset = 27;
inline constexpr size_t kBatchFirstOffset = 25;
inline constexpr size_t kBatchFirstMaxBytes = 99;
inline constexpr size_t kBatchSecondOffset = 125;
inline constexpr size_t kTedsDataOffset = 19;

inline constexpr uint32_t kFreshReportWaitMs = 1000;
inline constexpr uint32_t kBusyLimitMs = 1000;
inline constexpr uint32_t kFlashReadBusyLimitMs = 500;
inline constexpr uint32_t kReplyWaitMs = 10000;
inline constexpr uint32_t kSettleMs = 200;

// Fills command parameters into the shared output report; `report` holds at least
// kMinOutputBuffer bytes, of which the device gets its output report length.
using ParameterFill = std::function<void(uint8_t* report)>;

class ModuleCommand {
public:
    // The open link with its shared output report; or nullptr with last error 6.
    static std::shared_ptr<LinkSession> RequireLink();

    // False, with last error 87, when parameters up to `end` do not fit the output report.
    static bool FitsOutputReport(LinkSession& session, size_t end);

    // Waits while the module reports itself busy, up to `limitMs`. `freshReport` first waits
    // for a new report; `timeoutTrace` traces the "(timeout)" form when the limit runs out.
    static void WaitWhileBusy(LinkSession& session, uint32_t limitMs, bool timeoutTrace, bool freshReport = true);

    static void Fill(LinkSession& session, const ParameterFill& fill);

    // Write pattern: busy wait, fill, send, wait for the next report, error box or 200 ms pause.
    // 1 on success; 0 with last error 1359 after the error bit or when no report came, or with
    // last error 6 when the link closed while the command waited.
    static int Write(LinkSession& session, const char* name, uint16_t code, const ParameterFill& fill);

    // The box of a command the module rejected, and last error 1359.
    static void ReportCommandError(const char* name);
};

}  // namespace devicelink
