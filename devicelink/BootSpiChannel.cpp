/*
 * Carries messages to the boot loader and DSP programs over SPI, with the selector, mask and mode
 * held in one shared channel object. Exchange does a whole message: in read-prefix mode it chains
 * Write and Read, with the handshake line pacing the second half, and otherwise it makes one
 * combined transfer. UnescapeMessage turns text templates into the Bytes form that Write and
 * Exchange take.
 */
#include "devicelink/BootSpiChannel.h"

#include <cstring>

#include "devicelink/HidPacketLink.h"
#include "devicelink/Trevlink.h"

namespace devicelink {

namespace {

constexpr uint32_t kFlushPauseMs = 100;
constexpr uint16_t kFlushFourthWord = 100;
constexpr size_t kFlushBytes = 16;
constexpr uint32_t kFlushMaxRounds = 60;
constexpr uint32_t kAnswerWaitMs = 3000;

int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes UnescapeMessage(std::u16string_view text) {
    Bytes out;
    for (size_t i = 0; i < text.size() && out.size() < kMaxMessageBytes; ++i) {
        char16_t c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char16_t next = text[i + 1];
            if (next == 'n' || next == 'r') {
                out.push_back(next == 'n' ? 10 : 13);
                ++i;
                continue;
            }
            // Both digits must lie inside the text, hence i + 3. For \x1B the byte is 1 * 16 + 11
            // = 27; with a digit missing, the backslash goes out as itself and the x follows as an
            // ordinary character.
            if (next == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
                out.push_back(static_cast<uint8_t>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
                i += 3;
                continue;
            }
        }
        out.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    return out;
}

BootSpiChannel& BootSpiChannel::Instance() {
    static BootSpiChannel channel;
    return channel;
}

// The stored input word, not GetGPIOIn: polling the line must not change the last error.
bool BootSpiChannel::HandshakeHigh() const { return (HidPacketLink::Instance().DigitalInput() & m_Mask.load()) != 0; }

// The line is tested before each pause, so a line that is already low returns 0 without sleeping.
uint32_t BootSpiChannel::WaitWhileHigh(uint32_t stepMs, uint32_t maxSteps) const {
    uint32_t steps = 0;
    while (steps < maxSteps && HandshakeHigh()) {
        Clock().SleepMs(stepMs);
        ++steps;
    }
    return steps;
}

void BootSpiChannel::Flush() const {
    Clock().SleepMs(kFlushPauseMs);
    uint8_t write[kFlushBytes] = {};
    if (m_ReadPrefix) write[0] = 'R', write[1] = 'D';
    uint8_t read[kFlushBytes];
    WriteSPIEx(m_Selector, 0, 1, kSpiThirdWord, kFlushFourthWord, write, kFlushBytes, read, kFlushBytes);
    // In read-prefix mode the buffer still starts with RD, so each short round repeats it;
    // otherwise the rounds send zeros.
    for (uint32_t round = 0; round < kFlushMaxRounds && !HandshakeHigh(); ++round)
        WriteSPIEx(m_Selector, 0, 1, kSpiThirdWord, kFlushFourthWord, write, 2, read, 2);
}

bool BootSpiChannel::Write(const Bytes& message, uint16_t selector2, uint16_t fourth) const {
    return WriteSPIEx(m_Selector, selector2, 0, kSpiThirdWord, fourth, message.data(),
                      static_cast<uint32_t>(message.size()), nullptr, 0) != 0;
}

bool BootSpiChannel::Read(uint8_t* answer, size_t length, uint16_t selector2, uint16_t fourth,
                          bool handshakeWait) const {
    if (length) std::memset(answer, 0, length);
    if (m_ReadPrefix) {
        // The count is not used: after 3000 pauses of 1 ms the read goes ahead even if the line is
        // still high.
        if (handshakeWait) WaitWhileHigh(1, kAnswerWaitMs);
        static const uint8_t kReadPrefix[2] = {'R', 'D'};
        return WriteSPIEx(m_Selector, selector2, 0, kSpiThirdWord, fourth, kReadPrefix, 2, answer,
                          static_cast<uint32_t>(length)) != 0;
    }
    return WriteSPIEx(m_Selector, selector2, 0, kSpiThirdWord, fourth, nullptr, 0, answer,
                      static_cast<uint32_t>(length)) != 0;
}

bool BootSpiChannel::Exchange(const Bytes& message, uint16_t fourth, uint8_t* answer, size_t answerLength,
                              bool flushFirst) const {
    if (answerLength) std::memset(answer, 0, answerLength);
    // Loaded once, so that both halves of a message use the same mask even if Configure runs in
    // between.
    const uint16_t selector2 = m_Mask;
    if (m_ReadPrefix) {
        if (!Write(message, selector2, fourth)) return false;
        // A message without an answer ends after the write, with no handshake wait.
        return answerLength == 0 || Read(answer, answerLength, selector2, fourth, true);
    }
    if (flushFirst) Flush();
    return WriteSPIEx(m_Selector, selector2, 0, kSpiThirdWord, fourth, message.data(),
                      static_cast<uint32_t>(message.size()), answer, static_cast<uint32_t>(answerLength)) != 0;
}

}  // namespace devicelink
