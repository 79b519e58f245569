/*
 * Runs the module's commands over the open link and reads their outcome from the reports and
 * replies that come back. A typical command takes the ready session, checks its arguments, waits
 * until the module is idle, fills its parameters into the output report and sends its code. Writes
 * end at the next report and its error bit, while reads and transfers go on to the reply that
 * answers their code. The output report and the reply buffers are shared by the commands, so the
 * order of reset, fill, send and wait matters.
 */
#include "devicelink/ModuleCommands.h"

#include <algorithm>
#include <cstring>

#include "devicelink/LinkLastError.h"
#include "devicelink/LinkMessageBox.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/Trevlink.h"

namespace devicelink {

namespace {

HidPacketLink& Link() { return HidPacketLink::Instance(); }

// The status is that of the last report received and only as fresh as that report, which is why
// WaitWhileBusy waits for a new one by default.
bool ModuleBusy() { return (Link().LastStatus() & kStatusBusyMask) != 0; }
bool ModuleError() { return (Link().LastStatus() & kStatusError) != 0; }

// A command whose link closed while it waited (its shared output report is gone): last
// error 6 and result 0, as without a link.
int LinkClosed() {
    SetLinkLastError(kErrorInvalidHandle);
    return 0;
}

}  // namespace

// The returned pointer shares ownership, so the session object outlives a close that happens while
// the command waits.
std::shared_ptr<LinkSession> ModuleCommand::RequireLink() {
    auto session = Link().ReadySession();
    if (!session) SetLinkLastError(kErrorInvalidHandle);
    return session;
}

// `end` is exclusive: a report of 64 bytes accepts an end of 64 and refuses 65. The SPI and TEDS
// transfers depend on this check before Fill, because their fill functions copy as many bytes as
// the caller asked for.
bool ModuleCommand::FitsOutputReport(LinkSession& session, size_t end) {
    size_t length;
    {
        std::lock_guard<std::mutex> guard(session.commandLock);
        length = session.outputLength;
    }
    if (end <= length) return true;
    SetLinkLastError(kErrorInvalidParameter);
    return false;
}

void ModuleCommand::WaitWhileBusy(LinkSession& session, uint32_t limitMs, bool timeoutTrace, bool freshReport) {
    if (freshReport) {
        // Reset first, so that the wait is for a report that arrives from now on. If none comes
        // within 1000 ms, the busy test below goes by the last known status.
        session.report.Reset();
        session.report.Wait(kFreshReportWaitMs);
    }
    if (!ModuleBusy()) return;
    LinkTrace("Waiting for previous command to complete...");
    const uint64_t start = session.clock.NowMs();
    while (ModuleBusy()) {
        // Running out of time is not reported to the caller, which sends its command either way.
        // With a limit of 1000 and a start at 5000, the loop gives up once the clock reads 6000.
        if (session.clock.NowMs() - start >= limitMs) {
            LinkTrace(timeoutTrace ? "Done.  (timeout)\n" : "Done.\n");
            return;
        }
        session.clock.SleepMs(1);
    }
    LinkTrace("Done.\n");
}

// An empty `fill` stands for a command without parameters. When the shared report is gone nothing
// is written, and the caller learns of the closed link from the send that follows.
void ModuleCommand::Fill(LinkSession& session, const ParameterFill& fill) {
    if (!fill) return;
    std::lock_guard<std::mutex> guard(session.commandLock);
    if (!session.sharedReport.empty()) fill(session.sharedReport.data());
}

void ModuleCommand::ReportCommandError(const char* name) {
    LinkTrace("Command Error...");
    ShowLinkMessageBox(std::string("Error in ") + name + "\n", "Error", platform::MessageBoxIcon::None,
                       platform::MessageBoxButtons::Ok);
    // Set after the box: a message box handler runs on this thread and could change the thread's
    // last error while the box is open.
    SetLinkLastError(kErrorInternal);
}

int ModuleCommand::Write(LinkSession& session, const char* name, uint16_t code, const ParameterFill& fill) {
    WaitWhileBusy(session, kBusyLimitMs, true);
    session.reply.Reset();
    Fill(session, fill);
    if (!Link().SendCommandOn(session, code)) return LinkClosed();
    if (!session.report.Wait(kFreshReportWaitMs)) {
        // Without any report the command cannot have been seen, let alone done.
        SetLinkLastError(kErrorInternal);
        return 0;
    }
    // Looked at only after the wait above, since before it the status may still date from before
    // the command.
    if (ModuleError()) {
        ReportCommandError(name);
        return 0;
    }
    // Only a successful write pauses; the failure paths return at once.
    session.clock.SleepMs(kSettleMs);
    SetLinkLastError(kErrorSuccess);
    return 1;
}

}  // namespace devicelink

using namespace devicelink;

namespace {

// The callers answer these outcomes differently: for a closed link GetPIN and ReadCalibrate both
// return 0, for a rejected command 0xFFFF and -1.
enum class ReadSent { Sent, LinkClosed, CommandError };

// The read pattern up to the reply: busy wait, send, wait for the next report, error bit.
// CommandError after the error box (last error 1359); LinkClosed with last error 6.
ReadSent SendReadCommand(LinkSession& s, const char* name, uint16_t code) {
    ModuleCommand::WaitWhileBusy(s, kBusyLimitMs, true);
    // The reset has to come before the send. After it, a quick reply could be wiped out and
    // WaitForReadReply would wait its full 10 s for nothing.
    s.reply.Reset();
    // LinkClosed is called for the last error it sets; the comma drops its 0.
    if (!Link().SendCommandOn(s, code)) return LinkClosed(), ReadSent::LinkClosed;
    // Unlike in Write, a wait that runs out does not end the command: the last known error bit and
    // then the reply decide.
    s.report.Wait(kFreshReportWaitMs);
    if (ModuleError()) {
        ModuleCommand::ReportCommandError(name);
        return ReadSent::CommandError;
    }
    return ReadSent::Sent;
}

// The reply of GetPIN and ReadCalibrate (the one that answers `code`); false with last error
// 1359 when none came.
bool WaitForReadReply(LinkSession& s, uint16_t code) {
    if (s.reply.WaitFor(code, kReplyWaitMs)) return true;
    LinkTrace("Invalid SPI Response.\n");
    LinkTrace("SPI Complete.\n");
    SetLinkLastError(kErrorInternal);
    return false;
}

enum class TransferKind { Spi, BatchSpi, Teds };

// One transfer as RunTransfer takes it. The pointers are borrowed and the fill functions capture
// by reference, so it must not be used after the exported function that built it returns.
struct Transfer {
    TransferKind kind;
    uint16_t code;
    // An SPI write of 4 bytes starts at offset 27, so its end is 31 and the output report must
    // have at least 31 bytes.
    size_t end;  // the last output report byte the parameters reach, plus one
    ParameterFill fill;
    // RunTransfer only tests this pair for a null pointer with a length; the copying is done by
    // `fill`. BatchSPI passes null and 0 because it has checked its two blocks itself.
    const uint8_t* writeData;
    uint32_t writeLength;
    uint8_t* readBuffer;
    uint32_t readLength;
};

// The transfer pattern shared by the SPI and TEDS commands.
int RunTransfer(const Transfer& t) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    // A null pointer is accepted with length 0. The limit on readLength bounds the copy out of the
    // reply buffer further down.
    if ((t.writeLength > 0 && !t.writeData) || (t.readLength > 0 && !t.readBuffer) || t.readLength > kReplyBufferSize) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    if (!ModuleCommand::FitsOutputReport(*s, t.end)) return 0;
    const bool teds = t.kind == TransferKind::Teds;
    LinkTrace(t.kind == TransferKind::Spi        ? "Writing to SPI...\n"
              : t.kind == TransferKind::BatchSpi ? "Writing to Batch SPI...\n"
                                                 : "Writing to TEDS...\n");
    // With timeoutTrace false, a wait that runs out traces the plain "Done." and the transfer goes
    // ahead.
    ModuleCommand::WaitWhileBusy(*s, kBusyLimitMs, false);
    s->reply.Reset();
    ModuleCommand::Fill(*s, t.fill);
    // Bytes the module does not send read as zero.
    Link().WithReplies([&](LinkReplies& r) {
        (teds ? r.tedsBuffer : r.replyBuffer).fill(0);
        return 0;
    });
    if (!Link().SendCommandOn(*s, t.code)) return LinkClosed();
    // Decides only for transfers without a read; one with a read goes by its reply.
    const bool reported = s->report.Wait(kFreshReportWaitMs);
    const char* complete = teds ? "TEDS Complete.\n" : "SPI Complete.\n";
    if (t.readLength == 0) {
        // The error bit is not looked at here: a plain transfer succeeds once the module
        // reported back at all.
        if (!reported) {
            SetLinkLastError(kErrorInternal);
            return 0;
        }
        LinkTrace(complete);
        SetLinkLastError(kErrorSuccess);
        return 1;
    }
    if (t.kind == TransferKind::BatchSpi) LinkTrace("Command Sent.  Waiting for SPI Response...\n");
    const bool replied = s->reply.WaitFor(t.code, kReplyWaitMs);
    // The copy comes before the reply is judged, so a failed read still overwrites the caller's
    // buffer, with zeros where nothing arrived. The error bit is not consulted on this path
    // either.
    Link().WithReplies([&](LinkReplies& r) {
        std::memcpy(t.readBuffer, (teds ? r.tedsBuffer : r.replyBuffer).data(), t.readLength);
        return 0;
    });
    if (!replied) {
        LinkTrace(teds ? "Invalid TEDS Response.\n" : "Invalid SPI Response.\n");
        LinkTrace(complete);
        SetLinkLastError(kErrorInternal);
        return 0;
    }
    LinkTrace(teds ? "Valid TEDS Response.\n" : "Valid SPI Response.\n");
    LinkTrace(complete);
    SetLinkLastError(kErrorSuccess);
    return 1;
}

// Writes offsets 13 to 24. What follows is up to the caller: WriteSPIEx puts its write length at
// 25, BatchSPI its first block.
void FillSpiHeader(uint8_t* r, uint16_t selector, uint16_t selector2, int flag, uint16_t third, uint16_t fourth,
                   uint32_t readLength) {
    PutU16(r + 13, flag ? 0x0303 : 0x0101);
    PutU16(r + 15, third);
    PutU16(r + 17, fourth);
    PutU16(r + 19, selector);
    PutU16(r + 21, selector2);
    PutU16(r + 23, static_cast<uint16_t>(readLength));
}

}  // namespace

extern "C" {

// Asks the module only when a link is ready and the kept record still starts with 0. The last
// error tells whether there was a link, not whether the module answered within 1000 ms.
void GetProductNameStruct(ProductNameStruct* record) {
    auto s = Link().ReadySession();
    bool empty = Link().WithReplies([](LinkReplies& r) { return r.productName[0] == 0; });
    if (s && empty && Link().SendCommandOn(*s, kCommandInit)) s->reply.WaitFor(kCommandInit, 1000);
    // The record is kept across links: it is copied with or without one.
    if (record)
        Link().WithReplies([&](LinkReplies& r) { return std::memcpy(record, r.productName.data(), kProductNameSize); });
    SetLinkLastError(s ? kErrorSuccess : kErrorInvalidHandle);
}

// Sends the request and returns without waiting; the wait is in GetLayoutStruct.
void RequestLayoutStruct(void) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return;
    SetLinkLastError(Link().SendCommandOn(*s, 0xF001) ? kErrorSuccess : kErrorInvalidHandle);
}

// Returns a wait result, not the usual 1 or 0. Without a link that is 258 at once, with last error
// 6. With a link the last error is 0 even when the 10 s run out, so callers must go by the
// returned value.
uint32_t GetLayoutStruct(LayoutStruct* record) {
    uint32_t result = kWaitTimedOut;
    auto s = ModuleCommand::RequireLink();
    // This wait names no reply code, unlike those of the read commands.
    if (s) result = s->reply.Wait(kReplyWaitMs) ? 0 : kWaitTimedOut;
    // No reply fills the layout record.
    if (record) std::memset(record, 0, sizeof *record);
    if (s) SetLinkLastError(kErrorSuccess);
    return result;
}

// Hands out the words already kept; it sends nothing, needs no link and sets no last error.
void GetHalvorinStruct(HalvorinStruct* record) {
    if (!record) return;
    Link().WithReplies([&](LinkReplies& r) {
        record->Word1 = r.halvorin[0];
        record->Word2 = r.halvorin[1];
        return 0;
    });
}

int WriteHalvorin(uint32_t value32, uint16_t value16, uint8_t value8) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    // The last argument skips the wait for a fresh report, so the busy test uses the status
    // already received.
    ModuleCommand::WaitWhileBusy(*s, kBusyLimitMs, false, false);
    ModuleCommand::Fill(*s, [&](uint8_t* r) {
        PutU32(r + 13, value32);
        PutU16(r + 17, value16);
        // The 8-bit value travels as a 16-bit word, 0x7F as 0x007F, so the parameters end with
        // offset 20.
        PutU16(r + 19, value8);
    });
    if (!Link().SendCommandOn(*s, 0xF101)) return LinkClosed();
    return 0;
}

// The digital output word is kept without a link too; it goes out with the next report.
void SetGPIOOut(uint16_t word) {
    Link().SetDigitalOutput(word);
    auto s = ModuleCommand::RequireLink();
    if (!s) return;
    SetLinkLastError(Link().SendCommandOn(*s, kCommandNone) ? kErrorSuccess : kErrorInvalidHandle);
}

// The readings below are the last report's; without a link they are stale or 0, and last
// error 6 says so.
uint16_t GetGPIOIn(void) {
    SetLinkLastError(Link().ReadySession() ? kErrorSuccess : kErrorInvalidHandle);
    return Link().DigitalInput();
}

uint16_t GetADCIn(int channel) {
    // Tested before the link, so a bad channel gives 87 even when no link is open.
    if (channel < 0 || channel >= 4) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0xFFFF;
    }
    SetLinkLastError(Link().ReadySession() ? kErrorSuccess : kErrorInvalidHandle);
    return Link().AnalogSample(channel);
}

uint32_t XMOS_EnableADC(int enable) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return kWaitTimedOut;
    if (!Link().SendCommandOn(*s, enable ? 0xF00B : 0xF00C)) return LinkClosed(), kWaitTimedOut;
    // Set before the wait: a report that does not come is told by the returned 258, not by an
    // error code set here.
    SetLinkLastError(kErrorSuccess);
    return s->report.Wait(kFreshReportWaitMs) ? 0 : kWaitTimedOut;
}

int IsDeviceInitialized(void) {
    if (!Link().ReadySession()) {
        SetLinkLastError(kErrorInvalidHandle);
        return 0;
    }
    SetLinkLastError(kErrorSuccess);
    // Bit 10 of the digital input word: 0x0400 gives 1, 0x03FF gives 0. A 0 returned with last
    // error 6 means that there was no link to ask.
    return (Link().DigitalInput() >> 10) & 1;
}

void BootDevice(int mode) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return;
    LinkTrace("BootDevice()\r\n");
    // Mode 0 sends 0xF013, any other mode 0xF011. The result of Write is dropped, so the last
    // error is the caller's only sign of failure.
    ModuleCommand::Write(*s, "BootDevice", mode == 0 ? 0xF013 : 0xF011, nullptr);
}

void SuspendDevice(void) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return;
    LinkTrace("SuspendDevice()\r\n");
    ModuleCommand::Write(*s, "SuspendDevice", 0xF012, nullptr);
}

int SetPIN(uint16_t /*mask*/, uint16_t word) {
    auto s = ModuleCommand::RequireLink();
    // The word takes offsets 15 and 16, hence the end of 17.
    if (!s || !ModuleCommand::FitsOutputReport(*s, 17)) return 0;
    LinkTracef("Setting PINs %04X...\n", unsigned(word));
    return ModuleCommand::Write(*s, "SetPIN", 0xF200, [&](uint8_t* r) { PutU16(r + 15, word); });
}

int WriteFLASH(uint32_t address, uint16_t word, const uint8_t* data, uint32_t length) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    if (length > 0 && !data) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    // The length word lies behind the full data field (19 + 256 = 275), so even a short write
    // needs an output report of 277 bytes.
    if (!ModuleCommand::FitsOutputReport(*s, kFlashLengthOffset + 2)) return 0;
    // One call writes at most 256 bytes and still returns 1 for a longer request: of 300 bytes the
    // first 256 go out, and the caller must send the rest itself. The minimum is taken before the
    // narrowing, which would turn 65536 into 0.
    const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(length, kFlashMaxBytes));
    LinkTracef("Writing to FLASH at %08X...\n", unsigned(address));
    return ModuleCommand::Write(*s, "WriteFLASH", 0xF010, [&](uint8_t* r) {
        PutU32(r + 13, address);
        PutU16(r + 17, word);
        if (count) std::memcpy(r + kFlashDataOffset, data, count);
        PutU16(r + kFlashLengthOffset, count);
    });
}

int WriteCalibrate(const DeviceCalibrationRecord* record) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    // Tested after the link, so a null record without a link gives 6, not 87.
    if (!record) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    if (!ModuleCommand::FitsOutputReport(*s, kParamsOffset + kCalibrationSize)) return 0;
    LinkTrace("Setting Calibrate...\n");
    return ModuleCommand::Write(*s, "WriteCalibrate", 0xF224,
                                [&](uint8_t* r) { std::memcpy(r + kParamsOffset, record, kCalibrationSize); });
}

// 0 also stands for a closed link or a missing reply, and 0xFFFF for a rejected command; the last
// error tells these from a configuration word of the same value.
uint16_t GetPIN(void) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    switch (SendReadCommand(*s, "GetPIN", 0xF201)) {
    case ReadSent::LinkClosed: return 0;
    case ReadSent::CommandError: return 0xFFFF;
    case ReadSent::Sent: break;
    }
    if (!WaitForReadReply(*s, 0xF201)) return 0;
    // The configuration word is at input report offset 16, two bytes into the payload.
    uint16_t word = Link().WithReplies([](LinkReplies& r) { return GetU16(r.pins.data() + 2); });
    s->clock.SleepMs(kSettleMs);
    SetLinkLastError(kErrorSuccess);
    return word;
}

// Callers must compare the result with 1, because a rejected command gives -1, which also counts
// as true. The record is written only once its reply has come.
int ReadCalibrate(DeviceCalibrationRecord* record) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    if (!record) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    switch (SendReadCommand(*s, "ReadCalibrate", 0xF225)) {
    case ReadSent::LinkClosed: return 0;
    case ReadSent::CommandError: return -1;
    case ReadSent::Sent: break;
    }
    if (!WaitForReadReply(*s, 0xF225)) return 0;
    Link().WithReplies([&](LinkReplies& r) { return std::memcpy(record, r.calibration.data(), kCalibrationSize); });
    s->clock.SleepMs(kSettleMs);
    SetLinkLastError(kErrorSuccess);
    return 1;
}

// Keeps its own sequence beside SendReadCommand: it has parameters to fill, a busy limit of 500 ms
// and a second report to wait for before the error bit counts. One call reads at most 256 bytes;
// the rest of a longer buffer is left untouched.
int ReadFLASH(uint32_t address, uint8_t* buffer, uint32_t length) {
    auto s = ModuleCommand::RequireLink();
    if (!s) return 0;
    if (length > 0 && !buffer) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    if (!ModuleCommand::FitsOutputReport(*s, kFlashLengthOffset + 2)) return 0;
    const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(length, kFlashMaxBytes));
    LinkTrace("Reading from FLASH...\n");
    ModuleCommand::WaitWhileBusy(*s, kFlashReadBusyLimitMs, true);
    ModuleCommand::Fill(*s, [&](uint8_t* r) {
        PutU32(r + 13, address);
        // Takes the place of the word that WriteFLASH sends, so that no value left in the shared
        // report goes out with the read.
        PutU16(r + 17, 0);
        PutU16(r + kFlashLengthOffset, count);
    });
    if (!Link().SendCommandOn(*s, 0xF020)) return LinkClosed();
    s->report.Wait(kFreshReportWaitMs);
    LinkTrace("Command Sent.  Waiting for FLASH Response...\n");
    s->clock.SleepMs(100);
    // The error bit should come from a report that arrives after the pause, so the earlier one is
    // discarded before waiting again.
    s->report.Reset();
    s->report.Wait(kFreshReportWaitMs);
    if (ModuleError()) {
        ModuleCommand::ReportCommandError("ReadFLASH");
        return 0;
    }
    if (!s->reply.WaitFor(0xF020, kReplyWaitMs)) {
        // The buffer would hold an earlier reply's bytes: report the missing reply instead.
        SetLinkLastError(kErrorInternal);
        return 0;
    }
    // A read of no bytes may come without a buffer: copy nothing then.
    if (count) Link().WithReplies([&](LinkReplies& r) { return std::memcpy(buffer, r.replyBuffer.data(), count); });
    SetLinkLastError(kErrorSuccess);
    return 1;
}

int WriteSPIEx(uint16_t selector, uint16_t selector2, int flag, uint16_t third, uint16_t fourth,
               const uint8_t* writeData, uint32_t writeLength, uint8_t* readBuffer, uint32_t readLength) {
    // The length is widened before the addition, so with a 64-bit size_t a huge length cannot wrap
    // round to a small end and pass the size check.
    Transfer t{TransferKind::Spi, 0xF030,    kSpiDataOffset + size_t(writeLength), nullptr, writeData, writeLength,
               readBuffer,        readLength};
    t.fill = [&](uint8_t* r) {
        FillSpiHeader(r, selector, selector2, flag, third, fourth, readLength);
        PutU16(r + 25, static_cast<uint16_t>(writeLength));
        if (writeLength) std::memcpy(r + kSpiDataOffset, writeData, writeLength);
    };
    return RunTransfer(t);
}

int WriteSPI(uint16_t selector, int flag, uint16_t third, uint16_t fourth, const uint8_t* writeData,
             uint32_t writeLength, uint8_t* readBuffer, uint32_t readLength) {
    return WriteSPIEx(selector, 0, flag, third, fourth, writeData, writeLength, readBuffer, readLength);
}

int BatchSPI(uint16_t selector, uint16_t selector2, int flag, uint16_t third, uint16_t fourth, const uint8_t* block1,
             uint32_t length1, const uint8_t* block2, uint32_t length2, uint8_t* readBuffer, uint32_t readLength) {
    // The first block starts at 25 and is followed by a 0xFF byte. With 99 bytes that byte lands
    // on 124, the last offset before the second block at 125.
    if (length1 > kBatchFirstMaxBytes || (length1 > 0 && !block1) || (length2 > 0 && !block2)) {
        // Looks for the link first, so that last error 6 goes before 87 as in RunTransfer.
        if (!ModuleCommand::RequireLink()) return 0;
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    Transfer t{TransferKind::BatchSpi,
               0xF031,
               kBatchSecondOffset + size_t(length2),
               nullptr,
               nullptr,
               0,
               readBuffer,
               readLength};
    t.fill = [&](uint8_t* r) {
        FillSpiHeader(r, selector, selector2, flag, third, fourth, readLength);
        if (length1) std::memcpy(r + kBatchFirstOffset, block1, length1);
        // Neither block's length is put in the report; this byte follows the first block, at
        // offset 35 for 10 bytes and at 25 for none.
        r[kBatchFirstOffset + length1] = 0xFF;
        if (length2) std::memcpy(r + kBatchSecondOffset, block2, length2);
    };
    return RunTransfer(t);
}

int WriteTEDS(uint16_t selector, const uint8_t* writeData, uint32_t writeLength, uint8_t* readBuffer,
              uint32_t readLength) {
    // The TEDS header is shorter than the SPI one and has the read length ahead of the write
    // length. Data starts at 19, so 8 bytes give an end of 27.
    Transfer t{TransferKind::Teds, 0xF330,    kTedsDataOffset + size_t(writeLength), nullptr, writeData, writeLength,
               readBuffer,         readLength};
    t.fill = [&](uint8_t* r) {
        PutU16(r + 13, selector);
        PutU16(r + 15, static_cast<uint16_t>(readLength));
        PutU16(r + 17, static_cast<uint16_t>(writeLength));
        if (writeLength) std::memcpy(r + kTedsDataOffset, writeData, writeLength);
    };
    return RunTransfer(t);
}

}  // extern "C"
