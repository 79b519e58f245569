#pragma once
// The SPI channel to the boot loader and the DSP programs behind the module's SPI port: its
// settings (selector, handshake-line mask, read-prefix mode; module-wide, from library load to
// unload), the resynchronising flush and the message exchange in both modes. Every transfer
// goes through WriteSPIEx with third word 3.
//
// The handshake line is the module's digital input word under the mask; the boot loader holds
// it high while it works on a message. Waits on it test it in steps on the link's clock.
// Called on the link's caller thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "devicelink/LinkClock.h"

namespace devicelink {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kMaxMessageBytes = 511;
inline constexpr uint16_t kSpiThirdWord = 3;

// Turns a message template into bytes: "\n" gives 10, "\r" 13, "\x" with two hexadecimal digits
// that byte; a backslash before anything else stays a backslash; every other character gives
// its low byte. At most 511 bytes.
Bytes UnescapeMessage(std::u16string_view text);

class BootSpiChannel {
public:
    static BootSpiChannel& Instance();

    void SetReadPrefix(bool on) { m_ReadPrefix = on; }
    bool ReadPrefix() const { return m_ReadPrefix; }
    void Configure(uint16_t selector, uint16_t mask) {
        m_Selector = selector;
        m_Mask = mask;
    }
    uint16_t Selector() const { return m_Selector; }
    uint16_t Mask() const { return m_Mask; }

    LinkClock& Clock() const { return CurrentLinkClock(); }
    bool HandshakeHigh() const;
    // Waits while the handshake line is high: up to `maxSteps` pauses of `stepMs`. Returns the
    // pauses taken.
    uint32_t WaitWhileHigh(uint32_t stepMs, uint32_t maxSteps) const;

    // Resynchronises the channel: a 16-byte exchange with the flag set, then 2-byte rounds
    // while the handshake line is low, at most 60.
    void Flush() const;

    // One message and, when `answerLength` is not 0, its answer (cleared first, so what a
    // failed transfer leaves reads as zero). Read-prefix mode: the write, the wait while the
    // line is high (up to 3000 ms), then a read that writes "RD". Otherwise one transfer that
    // writes and reads, after a flush when `flushFirst`. False with the transfer's last error
    // when a transfer failed.
    bool Exchange(const Bytes& message, uint16_t fourth, uint8_t* answer, size_t answerLength,
                  bool flushFirst = false) const;

    // The halves of the messages that always take two transfers. Write: the message alone.
    // Read: in read-prefix mode "RD" (after the handshake wait when `handshakeWait`), else a
    // transfer that writes nothing. The answer is cleared first.
    bool Write(const Bytes& message, uint16_t selector2, uint16_t fourth) const;
    bool Read(uint8_t* answer, size_t length, uint16_t selector2, uint16_t fourth, bool handshakeWait) const;

private:
    BootSpiChannel() = default;

    std::atomic<uint16_t> m_Selector{2};
    std::atomic<uint16_t> m_Mask{2};
    std::atomic<bool> m_ReadPrefix{true};
};

}  // namespace devicelink
