#include "devicelink/HidPacketLink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "devicelink/DeviceDiscovery.h"
#include "devicelink/LinkLastError.h"
#include "devicelink/LinkMessageBox.h"
#include "devicelink/LinkTrace.h"

namespace devicelink {

namespace {

// A read waits in slices of this length, so that a stop request ends it.
constexpr uint32_t kReadSliceMs = 100;
constexpr uint32_t kReopenPauseMs = 1000;
constexpr uint32_t kCloseWaitMs = 1000;
// Reopens without a complete report in between before the warning box.
constexpr uint32_t kReopensBeforeWarning = 30;
// Longest pause between passes while writes or reads keep failing.
constexpr uint32_t kMaxBackOffMs = 100;

// A removed hidraw device reports ENODEV or EIO; those mean the handle is gone.
bool IsInvalidHandleError(int error) { return error == ENODEV || error == EIO || error == EBADF; }

}  // namespace

uint16_t ReportChecksum(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return static_cast<uint16_t>(~static_cast<uint16_t>(a + b + c + d));
}

LinkSession::LinkSession(LinkClock& clock_, std::string path_, std::unique_ptr<platform::HidConnection> connection_)
    : clock(clock_),
      path(std::move(path_)),
      stop(clock_),
      threadExit(clock_),
      reply(clock_),
      report(clock_),
      pending(clock_),
      connection(std::move(connection_)) {}

HidPacketLink& HidPacketLink::Instance() {
    static HidPacketLink link;
    return link;
}

std::shared_ptr<LinkSession> HidPacketLink::Session() {
    std::lock_guard<std::mutex> guard(m_SessionLock);
    return m_Session;
}

bool HidPacketLink::IsOpen() { return Session() != nullptr; }

bool HidPacketLink::IsOnline() {
    auto session = Session();
    return session && session->online.load();
}

std::shared_ptr<LinkSession> HidPacketLink::ReadySession() {
    auto session = Session();
    if (session && session->reportReady.load()) return session;
    return nullptr;
}

bool HidPacketLink::Open(const std::string& path) {
    if (IsOpen()) Close();
    LinkTrace("Opening HID.\n");
    uint32_t error = 0;
    auto connection = OpenHidDevicePath(path, error);
    if (!connection) {
        SetLinkLastError(error);
        return false;
    }
    platform::HidReportLengths lengths;
    if (connection->GetReportLengths(lengths) && lengths.input != 0 && lengths.input < kMinInputReportLength) {
        // The poll thread clears and reads replies up to byte 513: a shorter report cannot work.
        LinkTracef("HID: Input report of %u bytes is too short.\n", unsigned(lengths.input));
        SetLinkLastError(kErrorNotSupported);
        return false;
    }
    LinkClock& clock = CurrentLinkClock();
    auto session = std::make_shared<LinkSession>(clock, path, std::move(connection));
    session->online = true;
    {
        std::lock_guard<std::mutex> guard(m_SessionLock);
        m_Session = session;
    }
    clock.AddParticipant();
    try {
        session->thread = std::thread(&HidPacketLink::PollThread, this, session);
    } catch (const std::system_error& e) {
        clock.RemoveParticipant();
        LinkTrace(std::string("CreateThread Error: ") + FormatSystemError(e.code().value()) + "\n");
        SetLinkLastError(static_cast<uint32_t>(e.code().value()));
        return true;
    }
    // Commands look for the shared output report that the poll thread makes first: wait for it
    // (or for the thread's end), so that a command issued right after the open finds the link.
    for (uint32_t waited = 0; !session->reportReady.load() && !session->threadExit.IsSet() && waited < kCloseWaitMs;
         ++waited)
        clock.SleepMs(1);
    SetLinkLastError(kErrorSuccess);
    return true;
}

bool HidPacketLink::Close() {
    std::shared_ptr<LinkSession> session;
    {
        std::lock_guard<std::mutex> guard(m_SessionLock);
        session = std::move(m_Session);
    }
    if (!session) {
        SetLinkLastError(kErrorNoLinkToClose);
        return false;
    }
    LinkTrace("Closing HID.\n");
    session->stop.Set();
    bool ended = true;
    if (session->thread.joinable()) {
        if (session->threadExit.Wait(kCloseWaitMs)) {
            session->thread.join();
        } else {
            // Killing a thread would leave its locks and the device in an unknown state: the
            // thread is left to end by itself (it sees the stop event) and frees its session.
            LinkTrace("Forcably terminating HID thread.\n");
            session->thread.detach();
            ended = false;
        }
    }
    session->online = false;
    if (ended) session->connection.reset();
    SetLinkLastError(kErrorSuccess);
    return true;
}

void HidPacketLink::SendCommand(uint16_t code) {
    if (auto session = Session()) Stamp(*session, code);
}

bool HidPacketLink::SendCommandOn(LinkSession& session, uint16_t code) { return Stamp(session, code); }

bool HidPacketLink::Stamp(LinkSession& session, uint16_t code) {
    {
        std::lock_guard<std::mutex> guard(session.commandLock);
        if (session.sharedReport.empty()) return false;
        session.reply.Reset();
        session.report.Reset();
        session.pending.Reset();
        uint8_t* report = session.sharedReport.data();
        uint16_t output = m_DigitalOut.load();
        const uint16_t reserved = 0;
        PutU16(report + 7, output);
        PutU16(report + 5, reserved);
        PutU16(report + 9, code);
        PutU16(report + 1, kReportMagic);
        PutU16(report + 11, ReportChecksum(output, reserved, code, kReportMagic));
        uint16_t sequence = m_Counter.fetch_add(1);
        report[3] = static_cast<uint8_t>(sequence);
        report[4] = 0;
    }
    session.pending.Set();
    return true;
}

void HidPacketLink::Reopen(LinkSession& session, uint32_t& reopenCount) {
    LinkTrace("HID::Reopening HID\n");
    uint32_t error = 0;
    session.connection = OpenHidDevicePath(session.path, error);
    session.online = session.connection != nullptr;
    if (++reopenCount > kReopensBeforeWarning) {
        // Shown from the poll thread; it blocks this thread only.
        ShowLinkMessageBox("Error on HID", "XMOS", platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::Ok);
        reopenCount = 0;
    }
}

void HidPacketLink::TakeReply(LinkSession& session, const uint8_t* input) {
    uint16_t code = GetU16(input + 10);
    std::string productName;
    bool taken = true;
    {
        std::lock_guard<std::mutex> guard(m_RepliesLock);
        LinkReplies& r = m_Replies;
        auto takeCounted = [&](size_t countAt, size_t dataAt, size_t limit,
                               std::array<uint8_t, kReplyBufferSize>& buffer, uint16_t& length,
                               const char* corruptTrace) {
            uint16_t count = GetU16(input + countAt);
            if (count > limit) {
                LinkTracef(corruptTrace, unsigned(count));
                return;
            }
            std::memcpy(buffer.data(), input + dataAt, count);
            length = count;
        };
        switch (code) {
        case 0xF000:
            std::memcpy(r.productName.data(), input + kPayloadOffset, kProductNameSize);
            productName.assign(
                reinterpret_cast<const char*>(r.productName.data() + 16),
                strnlen(reinterpret_cast<const char*>(r.productName.data() + 16), kProductNameSize - 16));
            break;
        case 0xF020:
            takeCounted(276, 20, 256, r.replyBuffer, r.replyLength, "HID: Corrupted Data Length (0x%04X)\n");
            break;
        case 0xF030:
        case 0xF031:
            takeCounted(24, 28, 485, r.replyBuffer, r.replyLength, "HID: Corrupted Data Length (0x%04X)\n");
            break;
        case 0xF100:
            r.halvorin[0] = GetU32(input + 14);
            r.halvorin[1] = GetU32(input + 18);
            break;
        case 0xF201: std::memcpy(r.pins.data(), input + kPayloadOffset, kPayloadSize); break;
        case 0xF225: std::memcpy(r.calibration.data(), input + kPayloadOffset, kCalibrationSize); break;
        case 0xF330:
            takeCounted(16, 20, 485, r.tedsBuffer, r.tedsLength, "TEDS: Corrupted Data Length (0x%04X)\n");
            break;
        default: taken = false; break;
        }
    }
    if (!taken) return;
    // Named by the reply code, so that a command waiting for its own reply is not released by
    // the reply to an earlier command (the link's own INIT at start among them).
    session.reply.Set(code);
    if (code == 0xF000) LinkTrace("HID: ProductName: " + productName);
}

void HidPacketLink::PollThread(std::shared_ptr<LinkSession> sessionPointer) {
    LinkSession& s = *sessionPointer;
    s.clock.BindParticipant();
    auto finish = [&](bool cleanUp) {
        if (cleanUp) {
            LinkTrace("HID: Cleaning up Poll Thread.\n");
            std::lock_guard<std::mutex> guard(s.commandLock);
            s.reportReady = false;
            s.sharedReport.clear();
            s.sharedReport.shrink_to_fit();
            LinkTrace("HID: Exiting HID Poll Thread.\n");
        }
        s.threadExit.Set();
        s.clock.RemoveParticipant();
    };

    platform::HidReportLengths lengths;
    if (!s.connection || !s.connection->GetReportLengths(lengths) || lengths.input == 0 || lengths.output == 0) {
        LinkTrace("HID:: HID Init Error: Cancelling Thread.\n");
        finish(false);
        return;
    }
    const size_t inputLength = lengths.input;
    const size_t outputLength = lengths.output;
    std::vector<uint8_t> input(std::max(inputLength, kMinInputReportLength) + 2, 0);
    std::vector<uint8_t> privateReport(std::max(outputLength, kMinOutputBuffer) + 2, 0);
    {
        std::lock_guard<std::mutex> guard(s.commandLock);
        s.sharedReport.assign(privateReport.size(), 0);
        s.outputLength = outputLength;
        s.reportReady = true;
    }
    uint8_t lastSequence = 0xFF;
    bool firstReport = true;
    uint32_t reopenCount = 0;
    uint32_t failures = 0;  // failed writes and reads in a row
    Stamp(s, kCommandInit);
    LinkTrace("HID: Starting Poll Loop.\n");

    auto backOff = [&] {
        ++failures;
        if (failures >= 2) s.stop.Wait(std::min<uint32_t>(1u << std::min<uint32_t>(failures - 2, 16), kMaxBackOffMs));
    };

    while (!s.stop.IsSet()) {
        s.clock.Yield();
        if (s.pending.IsSet()) {
            std::lock_guard<std::mutex> guard(s.commandLock);
            std::memcpy(privateReport.data(), s.sharedReport.data(), outputLength);
            s.pending.Reset();
        }
        if (!s.connection) {
            if (s.stop.Wait(kReopenPauseMs)) break;
            Reopen(s, reopenCount);
            continue;
        }
        input[0] = 0;
        int error = 0;
        if (!s.connection->WriteReport(privateReport.data(), outputLength, error)) {
            if (IsInvalidHandleError(error)) {
                s.connection.reset();
                s.online = false;
                Reopen(s, reopenCount);
            } else {
                backOff();
            }
            continue;
        }
        size_t got = 0;
        bool failed = false;
        while (got < inputLength) {
            int n = s.connection->ReadReport(input.data() + got, inputLength - got, kReadSliceMs, error);
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0 && s.stop.IsSet()) break;
            got += static_cast<size_t>(n);
        }
        if (failed) {
            LinkTrace("HID::HID Read Error\n");
            std::memset(input.data(), 0, 4);
            backOff();
            continue;
        }
        if (got < inputLength) break;  // stopped while waiting for the report

        reopenCount = 0;
        failures = 0;
        if (firstReport) {
            // Stamped before the report event releases a waiting command, so that the command
            // is stamped after this INIT and not overwritten by it.
            firstReport = false;
            LinkTrace("HID: Sending INIT Command.\n");
            Stamp(s, kCommandInit);
        }
        TakeInputReport(s, input.data(), lastSequence);
    }
    finish(true);
}

void HidPacketLink::TakeInputReport(LinkSession& s, uint8_t* in, uint8_t& lastSequence) {
    m_Status = in[5];
    const uint16_t magic = GetU16(in + 2);
    const uint16_t digital = GetU16(in + 8);
    const uint16_t analog = GetU16(in + 6);
    if (magic == kReportMagic) {
        // Stored before the report event wakes a command, so that a command reading the
        // digital inputs after its report (the boot loader's handshake line) sees this
        // report's word and not the one before.
        m_DigitalIn = digital;
        m_Analog[analog >> 14] = static_cast<uint16_t>(analog & 0x3FFF);
    }
    s.report.Set();
    if (magic != kReportMagic) return;
    const uint16_t replyCode = GetU16(in + 10);
    if (GetU16(in + 12) != ReportChecksum(analog, replyCode, magic, digital)) return;
    if (in[4] == lastSequence) return;
    lastSequence = in[4];
    if (in[5] & kStatusReply) TakeReply(s, in);
    std::memset(in + kPayloadOffset, 0, kPayloadSize);
}

}  // namespace devicelink
