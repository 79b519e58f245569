/*
 * Simulates the USB module on a thread of its own, driven by the link clock. A Connection puts
 * written reports in the inbox; Run takes each one a report period later, has Answer execute its
 * command and build one input report, and puts that in the outbox for ReadReport. Commands go to a
 * scripted handler or to DefaultResponse, which keeps registers, flash and attached SPI devices.
 * Core holds the state shared by module, connections and tests, and the clock's mutex guards it.
 * SimulatedHidBackend lists such modules by path and opens them.
 */
#include "devicelink/sim/SimulatedModule.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devicelink/HidPacketLink.h"

namespace devicelink::sim {

namespace {
// 1 MiB. Flash addresses are taken modulo this size, so none falls outside the array.
constexpr size_t kFlashSize = 1 << 20;
constexpr uint16_t kStartedBit = 1 << 10;
}  // namespace

// Module state; guarded by the clock's mutex, since the waits look at it.
struct SimulatedModule::Core {
    // Not owned. Connections share the Core and lock through this pointer even in their
    // destructor, so the clock must outlive them as well as the module.
    LinkClock* clock = nullptr;
    bool stopping = false;
    bool plugged = true;
    uint64_t connectionId = 0;  // the open connection, 0 when none
    // Numbers are not reused, so a connection from before an unplug cannot be mistaken for the
    // current one.
    uint64_t nextConnectionId = 1;
    int failWrites = 0, writeError = 0;
    int failReads = 0, readError = 0;
    std::deque<std::vector<uint8_t>> rawReports;
    std::deque<std::vector<uint8_t>> inbox;  // written, not yet answered
    struct Answered {
        std::vector<uint8_t> bytes;
        bool raw;
    };
    std::deque<Answered> outbox;  // answered, not yet read
    size_t rawPending = 0;        // raw reports queued or answered, not yet read
    // The length of `writes` when the last raw report was read; WaitForRawReportsTaken compares
    // against it.
    size_t writesAtLastRawRead = 0;
    std::map<uint16_t, CommandHandler> handlers;
    std::map<uint16_t, SimulatedSpiDevice*> spiDevices;

    // The module itself.
    uint8_t lastSequence = 0xFF;
    // Needed because the first command may itself carry sequence 0xFF, the initial value of
    // lastSequence.
    bool seenCommand = false;
    uint8_t reportSequence = 0;
    uint64_t busyUntil = 0;
    bool error = false;
    std::deque<ModuleReply> replies;  // to send, one a report, once the module is idle
    uint16_t digitalIn = 0;
    uint16_t digitalOut = 0;
    std::array<uint16_t, 4> analog{};
    int nextChannel = 0;
    uint16_t configWord = 0;
    bool adcEnabled = false;
    std::map<uint8_t, uint32_t> registers;
    std::vector<uint8_t> flash = std::vector<uint8_t>(kFlashSize, 0xFF);
    std::array<uint8_t, 40> calibration{};
    std::array<uint8_t, 188> productName{};

    std::vector<ReceivedCommand> commands;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<uint64_t> openAttempts;
    std::vector<uint64_t> writeAttempts;
    uint64_t now = 0;  // the clock's time, read without taking its mutex again
};

class SimulatedModule::Connection : public platform::HidConnection {
public:
    Connection(std::shared_ptr<Core> core, uint64_t id, SimulatedModuleOptions options)
        : m_Core(std::move(core)), m_Id(id), m_Options(options) {}
    ~Connection() override {
        std::lock_guard<std::mutex> guard(m_Core->clock->Mutex());
        // Only the current connection frees the module. If connection 1 was cut by an unplug and
        // connection 2 is open, destroying 1 late must not close 2.
        if (m_Core->connectionId == m_Id) m_Core->connectionId = 0;
    }

    bool GetReportLengths(platform::HidReportLengths& lengths) override {
        if (!m_Options.lengthsReadable) return false;
        lengths = {m_Options.inputLength, m_Options.outputLength, m_Options.featureLength};
        return true;
    }

    bool WriteReport(const uint8_t* data, size_t length, int& error) override {
        std::lock_guard<std::mutex> guard(m_Core->clock->Mutex());
        Core& c = *m_Core;
        // Recorded before the checks, so refused and failed writes count as attempts, while
        // `writes` holds only the accepted ones.
        c.writeAttempts.push_back(c.clock->NowMsLocked());
        if (c.connectionId != m_Id || !c.plugged) {
            error = ENODEV;
            return false;
        }
        // A scripted failure uses up one count and keeps the report from the module.
        if (c.failWrites > 0) {
            --c.failWrites;
            error = c.writeError;
            return false;
        }
        c.writes.emplace_back(data, data + length);
        c.inbox.emplace_back(data, data + length);
        c.clock->NotifyAll();
        return true;
    }

    int ReadReport(uint8_t* data, size_t capacity, uint32_t timeoutMs, int& error) override {
        std::unique_lock<std::mutex> lock(m_Core->clock->Mutex());
        Core& c = *m_Core;
        auto gone = [&] { return c.connectionId != m_Id || !c.plugged; };
        // A lost connection and a scripted failure also end the wait. They are tested in that
        // order below, so an unplug wins over a scripted error, and both win over a report that is
        // ready.
        c.clock->WaitFor(lock, timeoutMs, [&] { return gone() || c.failReads > 0 || !c.outbox.empty(); });
        if (gone()) {
            error = ENODEV;
            return -1;
        }
        if (c.failReads > 0) {
            --c.failReads;
            error = c.readError;
            return -1;
        }
        // Neither an error nor a report: the timeout passed.
        if (c.outbox.empty()) return 0;
        std::vector<uint8_t> report = std::move(c.outbox.front().bytes);
        // Only the bytes were moved out, so the entry's raw flag can still be read; the entry must
        // not be popped before that.
        if (c.outbox.front().raw) {
            --c.rawPending;
            c.writesAtLastRawRead = c.writes.size();
        }
        c.outbox.pop_front();
        // A report longer than the caller's buffer is cut, and the rest is lost with the popped
        // entry.
        size_t n = std::min(capacity, report.size());
        std::memcpy(data, report.data(), n);
        return static_cast<int>(n);
    }

private:
    std::shared_ptr<Core> m_Core;
    uint64_t m_Id;
    SimulatedModuleOptions m_Options;
};

SimulatedModule::SimulatedModule(LinkClock& clock, std::string path, SimulatedModuleOptions options)
    : m_Clock(clock), m_Path(std::move(path)), m_Options(options), m_Core(std::make_shared<Core>()) {
    m_Core->clock = &clock;
    SetProductName("Tormelin-200");
    m_Clock.AddParticipant();
    // Started last, because the thread uses the core, its clock pointer and the product name at
    // once.
    m_Thread = std::thread(&SimulatedModule::Run, this);
}

SimulatedModule::~SimulatedModule() {
    {
        // The flag is set under the mutex that Run's waits use, so Run cannot miss it between
        // testing its condition and going to sleep. The inner scope releases the mutex before the
        // join; Run needs it to leave its wait, and joining while holding it would deadlock.
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        m_Core->stopping = true;
        m_Clock.NotifyAll();
    }
    m_Thread.join();
}

void SimulatedModule::Run() {
    m_Clock.BindParticipant();
    std::unique_lock<std::mutex> lock(m_Clock.Mutex());
    Core& c = *m_Core;
    for (;;) {
        m_Clock.WaitFor(lock, kWaitForever, [&] { return c.stopping || !c.inbox.empty(); });
        if (c.stopping) break;
        // The module answers one report period after the output report arrived.
        m_Clock.WaitFor(lock, m_Options.reportPeriodMs, [&] { return c.stopping; });
        // Stopping during the report period leaves the written report unanswered.
        if (c.stopping) break;
        std::vector<uint8_t> written = std::move(c.inbox.front());
        c.inbox.pop_front();
        c.now = m_Clock.NowMsLocked();
        // Must be read before Answer, which removes the raw report from its queue.
        bool raw = !c.rawReports.empty();
        std::vector<uint8_t> answer = Answer(written);
        c.outbox.push_back({std::move(answer), raw});
        m_Clock.NotifyAll();
    }
    lock.unlock();
    m_Clock.RemoveParticipant();
}

// With the clock's mutex held: takes one output report and builds the report that answers it.
std::vector<uint8_t> SimulatedModule::Answer(const std::vector<uint8_t>& out) {
    Core& c = *m_Core;
    // The length test comes first because the fields behind it reach up to byte 12. A report that
    // fails here runs no command but is still answered with an input report.
    bool wellFormed =
        out.size() >= 13 && GetU16(&out[1]) == kReportMagic &&
        GetU16(&out[11]) == ReportChecksum(GetU16(&out[7]), GetU16(&out[5]), GetU16(&out[9]), kReportMagic);
    if (wellFormed) {
        // Taken from each well-formed report, also from one that repeats a sequence number.
        c.digitalOut = GetU16(&out[7]);
        uint8_t sequence = out[3];
        // A repeated sequence number asks for another input report without running the command
        // again: sequences 5, 5, 6 run two commands.
        if (!c.seenCommand || sequence != c.lastSequence) {
            c.seenCommand = true;
            c.lastSequence = sequence;
            uint16_t code = GetU16(&out[9]);
            // Reports with kCommandNone are recorded as well, so they count in WaitForCommands.
            c.commands.push_back({c.now, code, sequence, out});
            if (code != kCommandNone) {
                auto handler = c.handlers.find(code);
                ModuleResponse response;
                if (handler != c.handlers.end()) {
                    CommandHandler h = handler->second;
                    // Runs on the module's thread with the clock's mutex held. A handler must not
                    // call the methods that lock it; DefaultResponse takes no lock and can be used
                    // from there.
                    response = h(out);
                } else {
                    response = DefaultResponse(out);
                }
                // A command the module takes ends whatever kept it busy before.
                c.busyUntil = c.now + response.busyMs;
                c.error = response.error;
                // Replaces the queue, so replies still unsent from an earlier command are dropped.
                // Owed replies go out before the command's own.
                c.replies.assign(response.owedReplies.begin(), response.owedReplies.end());
                if (response.reply) c.replies.push_back({response.replyCode, response.payload});
            }
        }
    }
    // A raw report takes the place of the built one; the command above has still run, and its
    // replies wait for a later report.
    if (!c.rawReports.empty()) {
        std::vector<uint8_t> raw = std::move(c.rawReports.front());
        c.rawReports.pop_front();
        return raw;
    }
    bool busy = c.now < c.busyUntil;
    uint8_t status = static_cast<uint8_t>((busy ? 0x01 : 0) | (c.error ? kStatusError : 0));
    uint16_t replyCode = 0;
    std::vector<uint8_t> payload;
    // One reply per report, and none while busy: a command at 100 ms with busyMs 20 gets its reply
    // in the first report built at 120 or later.
    if (!busy && !c.replies.empty()) {
        status |= kStatusReply;
        replyCode = c.replies.front().code;
        payload = std::move(c.replies.front().payload);
        c.replies.pop_front();
    }
    int channel = c.nextChannel;
    c.nextChannel = (c.nextChannel + 1) & 3;
    // The top two bits name the channel and the low 14 hold its value: channel 2 with 0x0123 gives
    // 0x8123. Successive reports go round channels 0 to 3.
    uint16_t analog = static_cast<uint16_t>((channel << 14) | (c.analog[channel] & 0x3FFF));
    uint16_t digital = c.digitalIn;
    // Devices can only add set bits to the scripted input word. The simulated boot loader takes
    // its own lock here while the clock's mutex is held, so code holding that lock must not wait
    // for the clock's.
    for (const auto& [selector, device] : c.spiDevices) digital |= device->InputLines(c.now);
    // Incremented before use, so the first report carries 1; after 255 comes 0.
    return MakeInputReport(m_Options.inputLength, ++c.reportSequence, status, analog, digital, replyCode, payload);
}

ModuleResponse SimulatedModule::DefaultResponse(const std::vector<uint8_t>& out) {
    // Called with the clock's mutex held from the module thread, or by a handler there.
    Core& c = *m_Core;
    std::vector<uint8_t> report = out;
    // Padding with zeros lets the cases below read their fixed offsets, with missing fields
    // reading as 0.
    report.resize(std::max<size_t>(report.size(), kMinOutputBuffer), 0);
    const uint8_t* r = report.data();
    ModuleResponse response;
    uint16_t code = GetU16(r + 9);
    response.replyCode = code;
    auto replyWith = [&](std::vector<uint8_t> payload) {
        response.reply = true;
        response.payload = std::move(payload);
    };
    switch (code) {
    case 0xF000: replyWith(std::vector<uint8_t>(c.productName.begin(), c.productName.end())); break;
    case 0xF001: replyWith(std::vector<uint8_t>(212, 0)); break;  // a code the link does not take
    case 0xF00B: c.adcEnabled = true; break;
    case 0xF00C: c.adcEnabled = false; break;
    case 0xF010: {
        uint32_t address = GetU32(r + 13);
        // The data area is bytes 19 to 274, right before the length word at 275, so 256 is the
        // most it can hold.
        uint16_t length = std::min<uint16_t>(GetU16(r + 275), 256);
        // Bytes are overwritten without an erase step. A write of two bytes at 0xFFFFF fills the
        // last byte and then byte 0.
        for (uint16_t i = 0; i < length; ++i) c.flash[(address + i) % kFlashSize] = r[19 + i];
        break;
    }
    case 0xF011:
    case 0xF013: c.digitalIn |= kStartedBit; break;
    case 0xF012: c.digitalIn &= static_cast<uint16_t>(~kStartedBit); break;
    case 0xF020: {
        uint32_t address = GetU32(r + 13);
        uint16_t length = std::min<uint16_t>(GetU16(r + 275), 256);
        std::vector<uint8_t> payload(kPayloadSize, 0);
        for (uint16_t i = 0; i < length; ++i) payload[6 + i] = c.flash[(address + i) % kFlashSize];
        // The length follows the 256-byte data area that starts at byte 6, so its place does not
        // depend on how much was read.
        PutU16(&payload[262], length);
        replyWith(std::move(payload));
        break;
    }
    case 0xF030:
    case 0xF031: {
        uint16_t readLength = GetU16(r + 23);
        // Zeros of the requested length are the answer when nothing below replaces them; for
        // 0xF031 nothing does.
        std::vector<uint8_t> data(std::min<uint16_t>(readLength, 485), 0);
        std::optional<std::vector<uint8_t>> device;
        if (code == 0xF030) {
            auto attached = c.spiDevices.find(GetU16(r + 19));
            if (attached != c.spiDevices.end()) {
                SpiTransfer t;
                t.timeMs = c.now;
                t.selector = GetU16(r + 19);
                t.selector2 = GetU16(r + 21);
                t.flag = GetU16(r + 13) == 0x0303;
                t.third = GetU16(r + 15);
                t.fourth = GetU16(r + 17);
                // The stated length is limited to the bytes that follow offset 27, so a wrong
                // length cannot read past the report.
                const size_t writeLength = std::min<size_t>(GetU16(r + 25), report.size() - 27);
                t.write.assign(r + 27, r + 27 + writeLength);
                // The device sees the requested length without the limit of 485; its answer is cut
                // afterwards.
                t.readLength = readLength;
                device = attached->second->Transfer(t);
            }
        }
        if (device) {
            // Shortens the device's answer where needed but does not pad it, so an empty one gives
            // a reply with data length 0.
            device->resize(std::min(device->size(), data.size()));
            data = std::move(*device);
        } else if (code == 0xF030 && GetU16(r + 25) >= 2 && r[27] == 3) {
            // A register read: write bytes 3 and the register number; the reply is its 32-bit value.
            uint32_t value = c.registers.count(r[28]) ? c.registers[r[28]] : 0;
            data.assign(4, 0);
            PutU32(data.data(), value);
        }
        std::vector<uint8_t> payload(kPayloadSize, 0);
        // The reply states how many data bytes are valid; the rest of the payload stays 0.
        PutU16(&payload[10], static_cast<uint16_t>(data.size()));
        std::copy(data.begin(), data.end(), payload.begin() + 14);
        replyWith(std::move(payload));
        break;
    }
    case 0xF101: {
        std::vector<uint8_t> payload(8, 0);
        PutU32(&payload[0], GetU32(r + 13));
        // Joins two words, low one first: 0x2222 at 17 and 0x1111 at 19 give 0x11112222.
        PutU32(&payload[4], uint32_t(GetU16(r + 17)) | (uint32_t(GetU16(r + 19)) << 16));
        replyWith(std::move(payload));
        // The one case whose reply carries a code other than the command's.
        response.replyCode = 0xF100;
        break;
    }
    case 0xF200: c.configWord = GetU16(r + 15); break;
    case 0xF201: {
        std::vector<uint8_t> payload(kPayloadSize, 0);
        PutU16(&payload[2], c.configWord);
        replyWith(std::move(payload));
        break;
    }
    case 0xF224: std::memcpy(c.calibration.data(), r + 13, 40); break;
    case 0xF225: replyWith(std::vector<uint8_t>(c.calibration.begin(), c.calibration.end())); break;
    case 0xF330: {
        uint16_t readLength = std::min<uint16_t>(GetU16(r + 15), 485);
        std::vector<uint8_t> payload(kPayloadSize, 0);
        // Reports the limited length; the data itself is left as zeros.
        PutU16(&payload[2], readLength);
        replyWith(std::move(payload));
        break;
    }
    default: break;
    }
    return response;
}

std::vector<uint8_t> SimulatedModule::MakeInputReport(uint16_t length, uint8_t sequence, uint8_t status,
                                                      uint16_t analog, uint16_t digital, uint16_t replyCode,
                                                      const std::vector<uint8_t>& payload) {
    // At least 14 bytes, so the header written below fits even when a shorter report length is
    // configured.
    std::vector<uint8_t> report(std::max<size_t>(length, 14), 0);
    PutU16(&report[2], kReportMagic);
    report[4] = sequence;
    report[5] = status;
    PutU16(&report[6], analog);
    PutU16(&report[8], digital);
    PutU16(&report[10], replyCode);
    PutU16(&report[12], ReportChecksum(analog, replyCode, kReportMagic, digital));
    // A payload too long for the report is cut without any mark in the header.
    size_t n = std::min(payload.size(), report.size() - kPayloadOffset);
    std::copy(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n), report.begin() + kPayloadOffset);
    return report;
}

std::unique_ptr<platform::HidConnection> SimulatedModule::Open(int& error) {
    std::lock_guard<std::mutex> guard(m_Clock.Mutex());
    Core& c = *m_Core;
    // Recorded before the checks, so refused openings are seen too.
    c.openAttempts.push_back(m_Clock.NowMsLocked());
    if (!c.plugged) {
        error = ENODEV;
        return nullptr;
    }
    // Exclusive access: a second opening fails until the first connection is destroyed or the
    // module is unplugged.
    if (c.connectionId != 0) {
        error = EBUSY;
        return nullptr;
    }
    // From here on a connection with an older number gets ENODEV from its reads and writes.
    c.connectionId = c.nextConnectionId++;
    c.inbox.clear();
    // Raw reports thrown away with the outbox are taken off the count; otherwise
    // WaitForRawReportsTaken would wait for reports nobody can read. Those still in rawReports
    // stay queued for the new connection.
    for (const auto& answered : c.outbox)
        if (answered.raw) --c.rawPending;
    c.outbox.clear();
    error = 0;
    return std::make_unique<Connection>(m_Core, c.connectionId, m_Options);
}

// Holds the clock's mutex to the end of the method and names the core `c`. Methods using it must
// not be called with that mutex already held.
#define SIM_LOCKED                                      \
    std::lock_guard<std::mutex> guard(m_Clock.Mutex()); \
    Core& c = *m_Core

void SimulatedModule::Unplug() {
    SIM_LOCKED;
    c.plugged = false;
    // Clearing the number keeps the old connection dead even after Plug; the program has to open a
    // new one. The notification wakes a read that is waiting, which then fails.
    c.connectionId = 0;
    m_Clock.NotifyAll();
}
void SimulatedModule::Plug() {
    SIM_LOCKED;
    c.plugged = true;
}
void SimulatedModule::FailNextWrites(int count, int error) {
    SIM_LOCKED;
    c.failWrites = count;
    c.writeError = error;
}
void SimulatedModule::FailNextReads(int count, int error) {
    SIM_LOCKED;
    c.failReads = count;
    c.readError = error;
    // Wakes a read already waiting, so that it fails now and not at its timeout.
    m_Clock.NotifyAll();
}
void SimulatedModule::QueueRawReport(std::vector<uint8_t> report) {
    SIM_LOCKED;
    c.rawReports.push_back(std::move(report));
    // Counted until a connection reads it, so a report already moved to the outbox still counts as
    // pending. It goes out only as the answer to a written report.
    ++c.rawPending;
}
void SimulatedModule::SetBusyFor(uint32_t ms) {
    SIM_LOCKED;
    // Counts from the present time. The next command that runs sets its own busy time in its
    // place.
    c.busyUntil = m_Clock.NowMsLocked() + ms;
}
void SimulatedModule::SetCommandHandler(uint16_t code, CommandHandler handler) {
    SIM_LOCKED;
    if (handler)
        c.handlers[code] = std::move(handler);
    else
        c.handlers.erase(code);
}
void SimulatedModule::AttachSpiDevice(uint16_t selector, SimulatedSpiDevice* device) {
    SIM_LOCKED;
    // The pointer is kept but not owned, so the device must be detached with null, or outlive its
    // use by the module.
    if (device)
        c.spiDevices[selector] = device;
    else
        c.spiDevices.erase(selector);
}
void SimulatedModule::SetDigitalInput(uint16_t word) {
    SIM_LOCKED;
    // Replaces the whole word, including the bit that Started reads.
    c.digitalIn = word;
}
uint16_t SimulatedModule::DigitalOutput() {
    SIM_LOCKED;
    return c.digitalOut;
}
void SimulatedModule::SetAnalog(int channel, uint16_t value) {
    SIM_LOCKED;
    // The channel is masked, so 5 addresses channel 1. Bits above the low 14 of the value are
    // dropped when a report is built.
    c.analog[channel & 3] = value;
}
void SimulatedModule::SetConfigWord(uint16_t word) {
    SIM_LOCKED;
    c.configWord = word;
}
uint16_t SimulatedModule::ConfigWord() {
    SIM_LOCKED;
    return c.configWord;
}
void SimulatedModule::SetRegister(uint8_t reg, uint32_t value) {
    SIM_LOCKED;
    c.registers[reg] = value;
}
void SimulatedModule::SetProductName(const std::string& name) {
    SIM_LOCKED;
    c.productName.fill(0);
    c.productName[0] = 1;  // the record's header is never all zero
    // The name starts at byte 16 and takes at most 171 bytes, which ends at 186 and leaves the
    // last byte of the 188 as a terminating zero.
    std::memcpy(c.productName.data() + 16, name.data(), std::min<size_t>(name.size(), 171));
}
std::vector<uint8_t> SimulatedModule::Flash(uint32_t address, size_t length) {
    SIM_LOCKED;
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = c.flash[(address + i) % kFlashSize];
    return bytes;
}
void SimulatedModule::SetFlash(uint32_t address, const std::vector<uint8_t>& bytes) {
    SIM_LOCKED;
    for (size_t i = 0; i < bytes.size(); ++i) c.flash[(address + i) % kFlashSize] = bytes[i];
}
std::array<uint8_t, 40> SimulatedModule::Calibration() {
    SIM_LOCKED;
    return c.calibration;
}
void SimulatedModule::SetCalibration(const std::array<uint8_t, 40>& record) {
    SIM_LOCKED;
    c.calibration = record;
}
bool SimulatedModule::Started() {
    SIM_LOCKED;
    return (c.digitalIn & kStartedBit) != 0;
}
std::vector<ReceivedCommand> SimulatedModule::Commands() {
    SIM_LOCKED;
    return c.commands;
}
std::vector<std::vector<uint8_t>> SimulatedModule::Writes() {
    SIM_LOCKED;
    return c.writes;
}
size_t SimulatedModule::WriteCount() {
    SIM_LOCKED;
    return c.writes.size();
}
uint8_t SimulatedModule::LastReportSequence() {
    SIM_LOCKED;
    return c.reportSequence;
}
std::vector<uint64_t> SimulatedModule::WriteAttempts() {
    SIM_LOCKED;
    return c.writeAttempts;
}
std::vector<uint64_t> SimulatedModule::OpenAttempts() {
    SIM_LOCKED;
    return c.openAttempts;
}

#undef SIM_LOCKED

bool SimulatedModule::WaitUntil(uint32_t timeoutMs, const std::function<bool(const Core&)>& done) {
    std::unique_lock<std::mutex> lock(m_Clock.Mutex());
    const Core& c = *m_Core;
    // The condition runs with the clock's mutex held, so it must look only at the core it is given
    // and not call the locking methods.
    return m_Clock.WaitFor(lock, timeoutMs, [&] { return done(c); });
}

bool SimulatedModule::WaitForCommands(size_t count, uint32_t timeoutMs) {
    return WaitUntil(timeoutMs, [count](const Core& c) { return c.commands.size() >= count; });
}

// Reading the last raw report is not enough: a further accepted write must follow, which shows
// that the reader went on after it. If five writes were recorded at that read, the wait ends with
// the sixth.
bool SimulatedModule::WaitForRawReportsTaken(uint32_t timeoutMs) {
    return WaitUntil(timeoutMs,
                     [](const Core& c) { return c.rawPending == 0 && c.writes.size() > c.writesAtLastRawRead; });
}

bool SimulatedModule::WaitForWrites(size_t count, uint32_t timeoutMs) {
    return WaitUntil(timeoutMs, [count](const Core& c) { return c.writes.size() >= count; });
}

void SimulatedHidBackend::AddInterface(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // A path added alone is listed, but OpenExclusive answers ENOENT for it because no module
    // belongs to it.
    m_Paths.push_back(path);
}

void SimulatedHidBackend::AddModule(SimulatedModule& module) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Paths.push_back(module.Path());
    // Not owned: the module must stay alive while the backend can still open it.
    m_Modules[module.Path()] = &module;
}

void SimulatedHidBackend::AddSerialPort(const platform::SerialPortInfo& port) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Ports.push_back(port);
}

std::vector<std::string> SimulatedHidBackend::ListInterfacePaths() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Paths;
}

std::unique_ptr<platform::HidConnection> SimulatedHidBackend::OpenExclusive(const std::string& path, int& error) {
    SimulatedModule* module = nullptr;
    {
        // The lock covers only the lookup. It is released before Open takes the clock's mutex, so
        // the two are not held together.
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_Modules.find(path);
        if (found != m_Modules.end()) module = found->second;
    }
    if (!module) {
        error = ENOENT;
        return nullptr;
    }
    return module->Open(error);
}

std::vector<platform::SerialPortInfo> SimulatedHidBackend::ListSerialPorts() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Ports;
}

}  // namespace devicelink::sim
