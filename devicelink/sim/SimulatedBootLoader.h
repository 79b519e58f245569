#pragma once
// A simulated boot loader and DSP program behind the module's SPI port, for tests of the boot
// loader's file protocol and the product-line commands. Attach it to a SimulatedModule under
// its SPI selector (2).
//
// It answers "BOOT", "USER" and "STAT" messages in both read modes: a message whose transfer
// reads answers at once; a message written alone is answered by the next transfer that writes
// "RD" or nothing. It holds the handshake line high for a set time after each message (a
// reading transfer before then gets zeros) and, after a resynchronising exchange, low until it
// saw a set number of 2-byte rounds, then high until the next message. It keeps the board's
// identification, memory, the 15 file slots (allocation words, type, record, data) and the boot
// file (a slot is listed once allocated), and answers the program's "USER" and "STAT" messages. Tests can change answers (0xCC,
// missing or wrong acknowledgements, filler, a changed echo byte) and the line (stuck high or
// low), and see every transfer it took.
//
// Scripting and observing methods may be called from any thread.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "devicelink/sim/SimulatedModule.h"

namespace devicelink::sim {

class SimulatedBootLoader : public SimulatedSpiDevice {
public:
    // Keys of messages: a "BOOT" message by its code, "USER" messages and "STAT" by these.
    static constexpr uint16_t kUser = 0x100;  // + the "USER" message's code
    static constexpr uint16_t kStat = 0x200;
    static constexpr int kSlots = 15;
    static constexpr int kBootFile = 300;

    struct Slot {
        std::array<uint16_t, 5> words{};  // allocation words: file, start, end, 0, end of the data
        uint8_t type = 0;
        bool present = false;
        std::array<uint8_t, 128> record;  // as received: pairs swapped, "*" for empty bytes
        std::vector<uint8_t> data;
        Slot() { record.fill(0xFF); }
    };

    enum class Line { Driven, StuckHigh, StuckLow };

    explicit SimulatedBootLoader(uint16_t handshakeMask = 2);

    // ---- The board ----
    void SetVersion(uint16_t version);
    void SetProductCode(uint32_t code);
    void SetDspId(uint32_t id);
    void SetMemoryId(uint32_t id);  // its third byte is the memory code
    Slot GetSlot(int slot);
    void SetSlot(int slot, const Slot& contents);
    std::vector<uint8_t> BootFileData();
    uint16_t Checksum(int file);  // of slot 0 to 14's data, or of the boot file after byte 256
    int Commits();
    int Runs();

    // ---- The DSP program ----
    void SetUserResult(uint8_t code, uint16_t result);  // default: code * 256 + the number sent
    void SetUserFile(uint8_t number, const std::array<uint8_t, 128>& record);
    void SetStatus(const std::array<uint32_t, 16>& words);

    // ---- Timing and faults ----
    void SetLine(Line line);
    // How long the line stays high after a message of this key (default 2 ms, format 1500 ms).
    void SetProcessingMs(uint16_t key, uint32_t ms);
    void SetResyncRounds(int rounds);  // 2-byte rounds before the line goes high (default 1)
    // The next `count` answers to messages of `key` pass through `alter` (before they are cut
    // to the transfer's read length).
    void AlterAnswers(uint16_t key, int count, std::function<void(std::vector<uint8_t>&)> alter);

    // ---- Observation ----
    std::vector<SpiTransfer> Transfers();
    void ClearTransfers();

    std::optional<std::vector<uint8_t>> Transfer(const SpiTransfer& transfer) override;
    uint16_t InputLines(uint64_t nowMs) override;

private:
    std::vector<uint8_t> Answer(uint16_t key, const std::vector<uint8_t>& m);
    Slot* SlotOfFile(unsigned file);

    const uint16_t m_Mask;
    std::mutex m_Lock;
    uint16_t m_Version = 1234;
    uint32_t m_ProductCode = 0x4F530001;
    uint32_t m_DspId = 0x00A3B2C1;
    uint32_t m_MemoryId = 0x00EFC700;  // code 0xC7: 1 MiB
    std::array<Slot, kSlots> m_Slots;
    std::vector<uint8_t> m_BootFile;
    std::vector<uint8_t>* m_Open = nullptr;  // the data of the file last formatted
    int m_Commits = 0;
    int m_Runs = 0;
    std::map<uint8_t, uint16_t> m_UserResults;
    std::map<uint8_t, std::array<uint8_t, 128>> m_UserFiles;
    std::array<uint32_t, 16> m_Status{};

    Line m_Line = Line::Driven;
    std::map<uint16_t, uint32_t> m_ProcessingMs;
    int m_ResyncRounds = 1;
    int m_RoundsSeen = 0;
    bool m_SyncHigh = false;
    uint64_t m_BusyUntil = 0;
    std::optional<std::vector<uint8_t>> m_Pending;
    struct Alteration {
        int count;
        std::function<void(std::vector<uint8_t>&)> alter;
    };
    std::map<uint16_t, Alteration> m_Alterations;
    std::vector<SpiTransfer> m_Transfers;
};

}  // namespace devicelink::sim
