// Runs the packet link and a few commands against a module whose every answer comes from the
// fuzzer: the report lengths it declares, short, long and garbled input reports, well-formed
// reports with arbitrary replies, failing reads and writes. All waits run on the simulated
// clock, so a run costs no real time; once the input is used up the module is gone (writes and
// opens fail), which ends every command after its time-out.
//
// Input: u16 input length, u16 output length, flags (bit 0: lengths unreadable; bit 1: the boot
// loader's turn, below), then records of one kind byte each:
//   0 raw      n, n bytes: read as they are (cut to what the link asks for)
//   1 report   status, reply code index, words: a well-formed report whose payload is the
//              next 2*words bytes (repeated when the input runs short)
//   2 fail     error index: the read fails
//   3 silence  the read times out
//   4 nowrite  error index: the next write fails
//
// With flag bit 1 the link runs on the simulated module instead, and the fuzzer's bytes after
// the flags are what the boot loader and DSP program behind its SPI port answer (see
// FuzzSpiDevice). BootLoader_Init (memory, identification, the file table with its records and
// dates), BootLoader_GetFileDesc of every slot, Ostrafin_LoadFilename and XMOS_DSP_STAT run on
// those answers, with the read prefix on or off (flag bit 2).
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/HidPacketLink.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"
#include "devicelink/sim/SimulatedModule.h"
#include "devicelink/sim/VirtualLinkClock.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using devicelink::sim::VirtualLinkClock;

constexpr std::array<uint16_t, 12> kReplyCodes = {0xF000, 0xF020, 0xF030, 0xF031, 0xF100, 0xF201,
                                                  0xF225, 0xF330, 0xF001, 0xFFFF, 0x0000, 0xF010};
constexpr std::array<int, 5> kErrors = {EIO, ENODEV, EAGAIN, EBADF, EPIPE};

const std::string kPath = "/dev/hidraw0#vid_20b1&pid_0101&mi_03#1-1";

// The module's side: the fuzzer's bytes, read under the clock's mutex by the poll thread.
struct Script {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    bool lengthsReadable = true;
    uint8_t sequence = 0;
    bool gone = false;  // the input is used up: the module is unplugged

    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() {
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
};

class FuzzConnection : public platform::HidConnection {
public:
    FuzzConnection(VirtualLinkClock& clock, Script& script) : m_Clock(clock), m_Script(script) {}

    bool GetReportLengths(platform::HidReportLengths& lengths) override {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        if (!m_Script.lengthsReadable) return false;
        lengths = {m_Script.inputLength, m_Script.outputLength, 0};
        return true;
    }

    bool WriteReport(const uint8_t* data, size_t length, int& error) override {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        Script& s = m_Script;
        // The link must never hand over more than it has; touching every byte lets the
        // sanitizer see it.
        for (size_t i = 0; i < length; ++i) m_Sum += data[i];
        if (s.gone || !s.More()) {
            s.gone = true;
            error = ENODEV;
            return false;
        }
        if (s.data[s.at] % 5 == 4) {
            ++s.at;
            error = kErrors[s.Byte() % kErrors.size()];
            return false;
        }
        return true;
    }

    int ReadReport(uint8_t* data, size_t capacity, uint32_t timeoutMs, int& error) override {
        std::unique_lock<std::mutex> lock(m_Clock.Mutex());
        Script& s = m_Script;
        if (s.gone || !s.More()) {
            s.gone = true;
            error = ENODEV;
            return -1;
        }
        std::vector<uint8_t> report;
        switch (s.Byte() % 5) {
        case 0: {
            size_t n = s.Byte();
            for (size_t i = 0; i < n && s.More(); ++i) report.push_back(s.Byte());
            break;
        }
        case 1: {
            uint8_t status = s.Byte();
            uint16_t code = kReplyCodes[s.Byte() % kReplyCodes.size()];
            size_t words = s.Byte();
            std::vector<uint8_t> payload;
            const size_t from = s.at;
            for (size_t i = 0; i < 2 * words; ++i) {
                if (!s.More()) s.at = from;
                payload.push_back(s.More() ? s.Byte() : 0);
            }
            report = devicelink::sim::SimulatedModule::MakeInputReport(s.inputLength, ++s.sequence, status,
                                                                        static_cast<uint16_t>(s.sequence * 977),
                                                                        0x0400, code, payload);
            break;
        }
        case 2: error = kErrors[s.Byte() % kErrors.size()]; return -1;
        case 4: ++s.at; [[fallthrough]];
        case 3: m_Clock.WaitFor(lock, timeoutMs, [] { return false; }); return 0;
        }
        size_t n = std::min(report.size(), capacity);
        if (n) std::memcpy(data, report.data(), n);
        return static_cast<int>(n);
    }

private:
    VirtualLinkClock& m_Clock;
    Script& m_Script;
    unsigned m_Sum = 0;
};

class FuzzBackend : public platform::HidBackend {
public:
    FuzzBackend(VirtualLinkClock& clock, Script& script) : m_Clock(clock), m_Script(script) {}

    std::vector<std::string> ListInterfacePaths() override { return {kPath}; }
    std::unique_ptr<platform::HidConnection> OpenExclusive(const std::string& path, int& error) override {
        std::lock_guard<std::mutex> guard(m_Clock.Mutex());
        if (path != kPath || m_Script.gone) {
            error = ENODEV;
            return nullptr;
        }
        return std::make_unique<FuzzConnection>(m_Clock, m_Script);
    }
    std::vector<platform::SerialPortInfo> ListSerialPorts() override { return {}; }

private:
    VirtualLinkClock& m_Clock;
    Script& m_Script;
};

class Silence : public devicelink::LinkTraceSink {
public:
    void Trace(const std::string&) override {}
};

// The boot loader's side: answers from the fuzzer. Each message takes one control byte: bits 0
// to 2 how long the handshake line stays high after it, bit 3 a wrong acknowledgement, bit 4 the
// other answer form (an empty slot, a file name query without a file), bit 5 a filler pair
// before the answer. The answer's bytes are the fuzzer's, with its tag and acknowledgement put
// in unless bit 3 is set, so the records and dates behind them are reached. The line also rises
// after a resynchronising round, so that flushes end.
class FuzzSpiDevice : public devicelink::sim::SimulatedSpiDevice {
public:
    FuzzSpiDevice(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    std::optional<std::vector<uint8_t>> Transfer(const devicelink::sim::SpiTransfer& t) override {
        const std::vector<uint8_t>& w = t.write;
        m_SyncHigh = t.flag && w.size() == 2;
        if (t.flag) return std::vector<uint8_t>(t.readLength, 0);
        if (w.size() >= 4 && (Tagged(w, "BOOT") || Tagged(w, "USER") || Tagged(w, "STAT"))) {
            m_Message.assign(w.begin(), w.begin() + std::min<size_t>(w.size(), 5));
            m_Message.resize(5, 0);
            m_Control = Next();
            m_BusyUntil = t.timeMs + (m_Control & 7);
            if (t.readLength == 0) return std::vector<uint8_t>{};
        }
        return Answer(t.readLength);
    }
    uint16_t InputLines(uint64_t nowMs) override { return m_SyncHigh || nowMs < m_BusyUntil ? 2 : 0; }

private:
    static bool Tagged(const std::vector<uint8_t>& m, const char* tag) { return std::memcmp(m.data(), tag, 4) == 0; }

    std::vector<uint8_t> Answer(size_t length) {
        std::vector<uint8_t> a(length);
        for (auto& b : a) b = Next();
        if (m_Message.empty() || (m_Control & 8)) return a;
        std::vector<uint8_t> head(m_Message.begin(), m_Message.begin() + 4);
        head.insert(head.begin(), 2, 0);
        const uint8_t code = m_Message[4];
        const bool other = (m_Control & 16) != 0;
        if (Tagged(m_Message, "STAT")) {
            // the status words follow the tag
        } else if (Tagged(m_Message, "USER")) {
            head.push_back(code);
            head.push_back(code == 0x39 && !other ? 'A' : 0);
        } else if (code == 0x2F) {
            head.push_back(other ? 0xAF : 0x2F);
            head.push_back(other ? 0x01 : 0x81);
        } else {
            head.push_back(code);
            head.push_back(code == 0x2B ? 0x4B : 0);
        }
        if (m_Control & 32) head.insert(head.begin(), 2, 0xAA);
        std::copy_n(head.begin(), std::min(head.size(), a.size()), a.begin());
        m_Message.clear();
        return a;
    }
    uint8_t Next() { return m_At < m_Size ? m_Data[m_At++] : 0; }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_SyncHigh = false;
    uint64_t m_BusyUntil = 0;
    std::vector<uint8_t> m_Message;  // tag and code of the message awaiting its answer
    uint8_t m_Control = 0;
};

void RunBootLoader(const uint8_t* data, size_t size, bool readPrefix) {
    VirtualLinkClock clock;
    Silence silence;
    testing_support::ScriptedMessageBoxPresenter boxes;
    devicelink::LinkClock* previousClock = devicelink::SetLinkClock(&clock);
    devicelink::LinkTraceSink* previousSink = devicelink::SetLinkTraceSink(&silence);
    {
        VirtualLinkClock::Participant participant(clock);
        // A slow report period: the link's pauses (100 ms before each flush, 500 ms after a
        // file name) then take few passes of the poll thread.
        devicelink::sim::SimulatedModuleOptions options;
        options.reportPeriodMs = 20;
        devicelink::sim::SimulatedModule module(clock, kPath, options);
        FuzzSpiDevice device(data, size);
        module.AttachSpiDevice(2, &device);
        devicelink::sim::SimulatedHidBackend backend;
        backend.AddModule(module);
        platform::HidBackend* previousBackend = platform::SetHidBackend(&backend);
        std::u16string path = devicelink::Utf8ToUtf16(kPath);
        if (InitializeHIDUSBPacketPath(path.c_str()) && module.WaitForCommands(2, 1000)) {
            XMOSSPI_SetReadPrefix(readPrefix ? 1 : 0);
            BootLoader_Init(2, 2);
            for (int slot = 0; slot <= 15; ++slot) {
                uint16_t type;
                uint32_t start, end, third;
                char16_t name[64];
                double created, modified;
                BootLoader_GetFileDesc(slot, &type, &start, &end, &third, name, 1 + slot * 4, &created, &modified);
            }
            char16_t name[70];
            double created, modified;
            Ostrafin_LoadFilename(size > 0 ? data[0] : 0, name, 70, &created, &modified);
            uint32_t status[16];
            XMOS_DSP_STAT(status);
        }
        DestroyHIDUSBPacket();
        platform::SetHidBackend(previousBackend);
    }
    devicelink::SetLinkTraceSink(previousSink);
    devicelink::SetLinkClock(previousClock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    if (data[4] & 2) {
        RunBootLoader(data + 5, size - 5, (data[4] & 4) == 0);
        return 0;
    }
    VirtualLinkClock clock;
    Script script;
    script.inputLength = static_cast<uint16_t>(data[0] | (data[1] << 8));
    script.outputLength = static_cast<uint16_t>(data[2] | (data[3] << 8));
    script.lengthsReadable = (data[4] & 1) == 0;
    script.data = data + 5;
    script.size = size - 5;
    // Command parameters come from the end of the input, so that they vary apart from the
    // reports at its start.
    const uint8_t last = data[size - 1];
    const uint32_t flashLength = static_cast<uint32_t>(last) * 2;
    const uint32_t spiReadLength = static_cast<uint32_t>(data[size - 2]) * 5;

    FuzzBackend backend(clock, script);
    Silence silence;
    testing_support::ScriptedMessageBoxPresenter boxes;
    devicelink::LinkClock* previousClock = devicelink::SetLinkClock(&clock);
    platform::HidBackend* previousBackend = platform::SetHidBackend(&backend);
    devicelink::LinkTraceSink* previousSink = devicelink::SetLinkTraceSink(&silence);
    {
        VirtualLinkClock::Participant participant(clock);
        std::u16string path = devicelink::Utf8ToUtf16(kPath);
        if (InitializeHIDUSBPacketPath(path.c_str())) {
            // The commands need the poll thread's output report; a module whose lengths do not
            // work never gets one, and then the commands must fail cleanly.
            for (int i = 0; i < 20 && !devicelink::HidPacketLink::Instance().ReadySession(); ++i) clock.SleepMs(1);
            ProductNameStruct name;
            GetProductNameStruct(&name);
            GetPIN();
            std::vector<uint8_t> flash(flashLength);
            ReadFLASH(0x1000, flash.data(), flashLength);
            const uint8_t command[3] = {0x80, 0x01, 0x02};
            std::vector<uint8_t> spi(spiReadLength);
            WriteSPIEx(1, 2, 1, 0, 0, command, sizeof command, spi.data(), spiReadLength);
            LayoutStruct layout;
            GetLayoutStruct(&layout);
            DeviceCalibrationRecord calibration;
            ReadCalibrate(&calibration);
            DestroyHIDUSBPacket();
        }
    }
    devicelink::SetLinkTraceSink(previousSink);
    platform::SetHidBackend(previousBackend);
    devicelink::SetLinkClock(previousClock);
    return 0;
}
