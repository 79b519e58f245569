#pragma once
// The packet link to the module: one per process. Opening it opens the HID device and starts
// the poll thread, which in every pass writes the current output report and reads one input
// report; commands stamp the shared output report under the command lock and wait on the
// link's five manual-reset events (stop, thread exit, reply, report, pending).
//
// Threads: Open, Close and the commands run on the caller's thread (one caller thread);
// the poll thread alone writes the status byte, the digital input word, the analogue samples
// and the reply records. Every wait goes through the LinkClock that was current at Open.
// A poll thread that does not end within Close's wait is abandoned: it keeps its own session
// (device, buffers, events) alive until it ends, so nothing it touches is freed under it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/LinkClock.h"
#include "devicelink/LinkEvent.h"
#include "platform/hid/HidBackend.h"

namespace devicelink {

inline constexpr uint16_t kReportMagic = 0x4452;
inline constexpr uint16_t kCommandInit = 0xF000;
inline constexpr uint16_t kCommandNone = 0xFFFF;
// Replies and the clearing of the payload reach byte 513 of the input report.
inline constexpr size_t kMinInputReportLength = 512;
inline constexpr size_t kPayloadOffset = 14;
inline constexpr size_t kPayloadSize = 500;
inline constexpr size_t kReplyBufferSize = 1024;
inline constexpr size_t kProductNameSize = 188;
inline constexpr size_t kCalibrationSize = 40;
// The shared output report is never smaller than this, so that every command's parameters
// fit it whatever the device's output report length (only that length is written).
inline constexpr size_t kMinOutputBuffer = 1024;

inline constexpr uint8_t kStatusBusyMask = 0x03;
inline constexpr uint8_t kStatusReply = 0x04;
inline constexpr uint8_t kStatusError = 0x80;

// The ones' complement of the 16-bit sum of four words.
uint16_t ReportChecksum(uint16_t a, uint16_t b, uint16_t c, uint16_t d);

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) { return uint32_t(GetU16(p)) | (uint32_t(GetU16(p + 2)) << 16); }
inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, static_cast<uint16_t>(v));
    PutU16(p + 2, static_cast<uint16_t>(v >> 16));
}

// The records the poll thread stores from replies (module-wide; they outlive a link).
struct LinkReplies {
    std::array<uint8_t, kProductNameSize> productName{};
    std::array<uint8_t, kReplyBufferSize> replyBuffer{};
    uint16_t replyLength = 0;
    std::array<uint8_t, kReplyBufferSize> tedsBuffer{};
    uint16_t tedsLength = 0;
    std::array<uint8_t, kPayloadSize> pins{};
    std::array<uint8_t, kCalibrationSize> calibration{};
    uint32_t halvorin[2] = {0, 0};
};

// One open link: the device, its events, the command lock and the report buffers.
class LinkSession {
public:
    LinkSession(LinkClock& clock, std::string path, std::unique_ptr<platform::HidConnection> connection);

    LinkClock& clock;
    const std::string path;  // by which the poll thread reopens the device
    LinkEvent stop, threadExit, reply, report, pending;

    std::mutex commandLock;
    std::vector<uint8_t> sharedReport;  // guarded by commandLock; empty until the thread made it
    size_t outputLength = 0;            // the device's output report length (guarded likewise)
    std::atomic<bool> reportReady{false};
    std::atomic<bool> online{false};

    std::unique_ptr<platform::HidConnection> connection;  // the poll thread's, once started
    std::thread thread;
};

class HidPacketLink {
public:
    static HidPacketLink& Instance();

    // Opens the link on `path` (closing an open one first). False with the system's code as
    // last error when the device does not open, or with 50 when its input report is shorter
    // than 512 bytes.
    bool Open(const std::string& path);
    // False with last error 55 when no link is open.
    bool Close();
    bool IsOpen();
    bool IsOnline();

    // Stamps `code` into the shared output report and wakes the poll thread; nothing happens
    // while no shared output report exists.
    void SendCommand(uint16_t code);
    // Stamps `code` into `session`'s shared output report, the one a command filled; false
    // when that report is gone (the link closed meanwhile), so the command is not sent.
    bool SendCommandOn(LinkSession& session, uint16_t code);

    // The open link whose poll thread has made its shared output report, or nullptr.
    std::shared_ptr<LinkSession> ReadySession();

    // One complete input report (at least kMinInputReportLength bytes) as the poll thread takes
    // it: the status, the digital and analogue inputs of a report with the link's magic, the
    // report event, and the reply of one whose checksum holds and whose sequence number is new
    // (`lastSequence` carries it from report to report); the payload is cleared after a reply.
    // Poll thread; the fuzz target of the module's replies calls it on reports of its own.
    void TakeInputReport(LinkSession& session, uint8_t* report, uint8_t& lastSequence);

    void SetDigitalOutput(uint16_t word) { m_DigitalOut.store(word); }
    uint8_t LastStatus() const { return m_Status.load(); }
    uint16_t DigitalInput() const { return m_DigitalIn.load(); }
    uint16_t AnalogSample(int channel) const { return m_Analog[channel & 3].load(); }

    // Runs `f(replies)` under the replies lock.
    template <typename F>
    auto WithReplies(F&& f) {
        std::lock_guard<std::mutex> guard(m_RepliesLock);
        return f(m_Replies);
    }

private:
    HidPacketLink() = default;
    std::shared_ptr<LinkSession> Session();
    bool Stamp(LinkSession& session, uint16_t code);
    void PollThread(std::shared_ptr<LinkSession> session);
    void Reopen(LinkSession& session, uint32_t& reopenCount);
    void TakeReply(LinkSession& session, const uint8_t* input);

    std::mutex m_SessionLock;
    std::shared_ptr<LinkSession> m_Session;  // guarded by m_SessionLock

    std::atomic<uint16_t> m_Counter{0};  // runs on across links
    std::atomic<uint16_t> m_DigitalOut{0};
    std::atomic<uint8_t> m_Status{0};
    std::atomic<uint16_t> m_DigitalIn{0};
    std::array<std::atomic<uint16_t>, 4> m_Analog{};

    std::mutex m_RepliesLock;
    LinkReplies m_Replies;
};

}  // namespace devicelink
