#pragma once
// A simulated module for tests of the device link and of the programs that use it. It sits
// behind the same HID backend interface as hidraw (SimulatedHidBackend) and runs a thread that
// answers every output report written to it, one report period later, with one input report,
// as the module does: status byte (busy bits, reply bit, error bit), digital inputs, one
// analogue channel a report in turn, and the replies to its commands.
//
// It keeps the module's state (configuration word, digital lines, analogue samples, SPI
// registers, flash memory, calibration record, product name) and lets a test inject faults:
// a busy module, the error bit, missing or short replies, unplugging, failing writes and reads,
// raw reports of its own. It records what it received, with the simulated time.
//
// All waits go through the LinkClock given at construction (a VirtualLinkClock in tests). The
// scripting and observing methods may be called from any thread.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/LinkClock.h"
#include "platform/hid/HidBackend.h"

namespace devicelink::sim {

struct SimulatedModuleOptions {
    uint16_t inputLength = 512;  // report lengths, report id byte included
    uint16_t outputLength = 512;
    uint16_t featureLength = 0;
    bool lengthsReadable = true;  // false: the device's report description cannot be read
    uint32_t reportPeriodMs = 1;  // time from an output report to its answer
};

// One report with the reply bit: its reply code and its bytes from input report offset 14.
struct ModuleReply {
    uint16_t code = 0;
    std::vector<uint8_t> payload;  // at most 500 bytes
};

// What the module does with one command.
struct ModuleResponse {
    uint32_t busyMs = 0;           // busy bits set in the reports of this time after the command
    bool error = false;            // the error bit in the reports after the command
    bool reply = false;            // one report with the reply bit, once the module is idle
    uint16_t replyCode = 0;        // the reply code of that report
    std::vector<uint8_t> payload;  // the reply's bytes from input report offset 14 (at most 500)
    // Replies to earlier commands that the module still owes when this one arrives: sent first,
    // one report each once the module is idle, before this command's own reply.
    std::vector<ModuleReply> owedReplies;
};

// One output report the module took as a new command (its sequence byte changed).
struct ReceivedCommand {
    uint64_t timeMs = 0;
    uint16_t code = 0;
    uint8_t sequence = 0;
    std::vector<uint8_t> report;
};

// One SPI transfer (command 0xF030) as the module received it.
struct SpiTransfer {
    uint64_t timeMs = 0;
    uint16_t selector = 0;
    uint16_t selector2 = 0;
    bool flag = false;  // the flag word was 0x0303
    uint16_t third = 0;
    uint16_t fourth = 0;
    std::vector<uint8_t> write;
    uint16_t readLength = 0;
};

// A part behind the module's SPI port, attached under its selector. Both methods are called on
// the module's thread with the module locked (they must not call the module).
class SimulatedSpiDevice {
public:
    virtual ~SimulatedSpiDevice() = default;
    // The bytes the transfer reads (the module sends at most its read length and at most 485),
    // or nothing to leave the transfer to the module's own handling (register reads).
    virtual std::optional<std::vector<uint8_t>> Transfer(const SpiTransfer& transfer) = 0;
    // The bits the device drives high in the module's digital input word at `nowMs`.
    virtual uint16_t InputLines(uint64_t nowMs) = 0;
};

class SimulatedModule {
public:
    using CommandHandler = std::function<ModuleResponse(const std::vector<uint8_t>& outputReport)>;

    SimulatedModule(LinkClock& clock, std::string path, SimulatedModuleOptions options = {});
    ~SimulatedModule();
    SimulatedModule(const SimulatedModule&) = delete;
    SimulatedModule& operator=(const SimulatedModule&) = delete;

    const std::string& Path() const { return m_Path; }

    // The device side, for SimulatedHidBackend: an exclusive open (EBUSY while open, ENODEV
    // while unplugged). Every attempt is recorded.
    std::unique_ptr<platform::HidConnection> Open(int& error);

    // ---- Faults ----
    // Unplugging fails every write and read of the open connection and every open with ENODEV.
    void Unplug();
    void Plug();
    void FailNextWrites(int count, int error);
    void FailNextReads(int count, int error);
    // The next answers are these raw reports instead of the module's own (one a write).
    void QueueRawReport(std::vector<uint8_t> report);
    // Busy bits in the reports of the next `ms` milliseconds, or until the next command.
    void SetBusyFor(uint32_t ms);
    // Replaces the module's handling of one command code (an empty handler restores the
    // module's own). The handler runs on the module's thread with the module locked: it may
    // call DefaultResponse, no other method.
    void SetCommandHandler(uint16_t code, CommandHandler handler);
    // Attaches `device` (not owned; nullptr detaches) to SPI transfers whose first selector is
    // `selector`.
    void AttachSpiDevice(uint16_t selector, SimulatedSpiDevice* device);
    // The module's own handling of a command (for handlers that change only part of it).
    ModuleResponse DefaultResponse(const std::vector<uint8_t>& outputReport);

    // ---- State ----
    void SetDigitalInput(uint16_t word);
    uint16_t DigitalOutput();
    void SetAnalog(int channel, uint16_t value);
    void SetConfigWord(uint16_t word);
    uint16_t ConfigWord();
    void SetRegister(uint8_t reg, uint32_t value);
    void SetProductName(const std::string& name);
    std::vector<uint8_t> Flash(uint32_t address, size_t length);
    void SetFlash(uint32_t address, const std::vector<uint8_t>& bytes);
    std::array<uint8_t, 40> Calibration();
    void SetCalibration(const std::array<uint8_t, 40>& record);
    bool Started();  // bit 10 of the digital input word

    // ---- Observation ----
    std::vector<ReceivedCommand> Commands();     // every new command, in order
    std::vector<std::vector<uint8_t>> Writes();  // every output report written
    size_t WriteCount();
    std::vector<uint64_t> OpenAttempts();  // simulated times of every open
    std::vector<uint64_t> WriteAttempts();
    uint8_t LastReportSequence();  // of the module's own reports              // times of every write, failed ones too
    // Waits on the clock until `count` commands have arrived; false after `timeoutMs`.
    bool WaitForCommands(size_t count, uint32_t timeoutMs);
    bool WaitForWrites(size_t count, uint32_t timeoutMs);
    // Waits until every queued raw report was read and the link wrote its next report (so it
    // has acted on them); false after `timeoutMs`.
    bool WaitForRawReportsTaken(uint32_t timeoutMs);

    // A well-formed input report (magic, checksum) of `length` bytes.
    static std::vector<uint8_t> MakeInputReport(uint16_t length, uint8_t sequence, uint8_t status, uint16_t analog,
                                                uint16_t digital, uint16_t replyCode,
                                                const std::vector<uint8_t>& payload = {});

private:
    class Connection;
    struct Core;
    void Run();
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& outputReport);
    bool WaitUntil(uint32_t timeoutMs, const std::function<bool(const Core&)>& done);

    LinkClock& m_Clock;
    const std::string m_Path;
    const SimulatedModuleOptions m_Options;
    std::shared_ptr<Core> m_Core;
    std::thread m_Thread;
};

// A HID backend of simulated modules and plain interface paths (other devices that only show
// in the list). Install it with platform::SetHidBackend.
class SimulatedHidBackend : public platform::HidBackend {
public:
    // An interface that is listed but cannot be opened.
    void AddInterface(const std::string& path);
    // A module, listed at its path (not owned).
    void AddModule(SimulatedModule& module);
    void AddSerialPort(const platform::SerialPortInfo& port);

    std::vector<std::string> ListInterfacePaths() override;
    std::unique_ptr<platform::HidConnection> OpenExclusive(const std::string& path, int& error) override;
    std::vector<platform::SerialPortInfo> ListSerialPorts() override;

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Paths;
    std::map<std::string, SimulatedModule*> m_Modules;
    std::vector<platform::SerialPortInfo> m_Ports;
};

}  // namespace devicelink::sim
