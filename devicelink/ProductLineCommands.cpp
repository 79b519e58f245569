// The DSP program's status query ("STAT") and the Ostrafin product line's "USER" commands, over
// the boot SPI channel (never resynchronised first, except by the echo test).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "devicelink/BootFileRecord.h"
#include "devicelink/BootSpiChannel.h"
#include "devicelink/LinkLastError.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/Trevlink.h"
#include "devicelink/WideText.h"

using namespace devicelink;

namespace {

constexpr uint16_t kUserFourth = 50;
constexpr uint16_t kEchoFourth = 10;
constexpr uint32_t kEchoMaxBytes = 400;
constexpr size_t kEchoDataAt = 8;
constexpr size_t kFileNameAnswerBytes = 136;
constexpr uint64_t kStatusTimeLimitMs = 2500;
// Six bytes ahead of the status words plus sixteen words of 4 bytes make 70. The answer in
// read-prefix mode is longer by one filler pair.
constexpr size_t kStatusAnswerBytes = 70;
constexpr size_t kStatusPrefixAnswerBytes = 72;
constexpr size_t kStatusWordsAt = 6;

const BootSpiChannel& Channel() { return BootSpiChannel::Instance(); }

// The tag lies at offsets 2 to 5, so `answer` must hold at least 6 bytes.
bool Tagged(const uint8_t* answer, const char* tag) { return std::memcmp(answer + 2, tag, 4) == 0; }

// A short "USER" command with one number byte: the answer's 16-bit result, or 0xFFFF when the
// answer does not carry "USER" (last error 1359), the transfer failed (its code) or the number
// does not fit a byte (87, nothing sent).
uint16_t ShortUserCommand(uint8_t code, int number) {
    if (number < 0 || number > 0xFF) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0xFFFF;
    }
    const Bytes message = {'U', 'S', 'E', 'R', code, 0x01, 0x00, static_cast<uint8_t>(number)};
    uint8_t answer[16] = {};
    if (!Channel().Exchange(message, kUserFourth, answer, 10)) return 0xFFFF;
    if (!Tagged(answer, "USER")) {
        SetLinkLastError(kErrorInternal);
        return 0xFFFF;
    }
    SetLinkLastError(kErrorSuccess);
    // High byte first: 0x12 and 0x34 give 0x1234. A genuine result of 0xFFFF differs from a
    // failure only by last error 0.
    return static_cast<uint16_t>((answer[8] << 8) | answer[9]);
}

// Traces at most 20 bytes from offset `from` on; the last line of the data may be shorter.
void TraceEchoLine(const char* label, const uint8_t* bytes, size_t from, size_t length) {
    char text[16];
    std::snprintf(text, sizeof text, "%3u: ", unsigned(from));
    std::string line = std::string(label) + text;
    for (size_t i = from; i < std::min(length, from + 20); ++i) {
        std::snprintf(text, sizeof text, "%02X ", bytes[i]);
        line += text;
    }
    LinkTrace(line + "\n");
}

}  // namespace

extern "C" {

uint16_t Ostrafin_Mute(int on) { return ShortUserCommand(0x3C, on ? 1 : 0); }
uint16_t Ostrafin_LineOut(int on) { return ShortUserCommand(0x3B, on ? 1 : 0); }
uint16_t Ostrafin_Source(int number) { return ShortUserCommand(0x3A, number); }
uint16_t Ostrafin_LoadFilter(int number) { return ShortUserCommand(0x3D, number); }
uint16_t Ostrafin_LoadAlgorithm(int number) { return ShortUserCommand(0x3E, number); }

// Reads no answer, so last error 0 means only that the message went out.
void Ostrafin_Reset(void) {
    if (Channel().Exchange(UnescapeMessage(u"USER\\x3F\\x00"), kUserFourth, nullptr, 0))
        SetLinkLastError(kErrorSuccess);
}

int Ostrafin_LoadFilename(int number, char16_t* name, uint32_t capacity, double* created, double* modified) {
    // Gives the outputs their failure values. With capacity 0 the name is left alone, as there is
    // no room even for the ending 0.
    auto clear = [&] {
        if (created) *created = 0;
        if (modified) *modified = 0;
        if (name && capacity > 0) name[0] = 0;
    };
    if (number < 0 || number > 0xFF) {
        clear();
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    const Bytes message = {'U', 'S', 'E', 'R', 0x39, 0x01, 0x00, static_cast<uint8_t>(number)};
    // The answer ends two bytes before the record does: its last (unused) bytes read as zero.
    uint8_t answer[10 + kFileRecordSize] = {};
    const bool sent = Channel().Exchange(message, kUserFourth, answer, kFileNameAnswerBytes);
    // The pause is made after a failed transfer too.
    Channel().Clock().SleepMs(500);
    clear();
    if (!sent) return 0;
    if (!Tagged(answer, "USER")) {
        SetLinkLastError(kErrorInternal);
        return 0;
    }
    SetLinkLastError(kErrorSuccess);
    // The last error stays 0 here, which tells a missing file from a failed exchange.
    if (answer[7] != 'A') return 0;  // the program holds no such file
    const FileRecordFields record = DecodeFileRecord(answer + 10);
    if (name && capacity > 0) CopyWideText(name, capacity, record.name);
    if (created) *created = record.created;
    if (modified) *modified = record.modified;
    return 1;
}

int Ostrafin_Echo(const uint8_t* data, uint32_t length) {
    if (length > kEchoMaxBytes || (length > 0 && !data)) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    // The message head counts byte pairs, so an odd last byte is dropped: 7 becomes 6. The limit
    // of 400 bytes keeps that count at 200 or less, which fits its single byte.
    const uint32_t even = length & ~1u;
    Channel().Flush();
    LinkTrace("Echo:\r\n");
    Bytes message(6 + even);
    const uint8_t head[6] = {'U', 'S', 'E', 'R', '8', static_cast<uint8_t>(even / 2)};
    std::memcpy(message.data(), head, sizeof head);
    if (even) std::memcpy(message.data() + 6, data, even);
    Bytes answer(even + kEchoDataAt);
    if (!Channel().Exchange(message, kEchoFourth, answer.data(), answer.size())) return 0;
    const uint8_t* received = answer.data() + kEchoDataAt;
    // Only the echoed data is compared, not the 8 bytes ahead of it. For a length of 0 or 1 the
    // range is empty, `data` is not read and the test succeeds once the exchange has.
    const auto differ = std::mismatch(received, received + even, data);
    if (differ.first == received + even) {
        SetLinkLastError(kErrorSuccess);
        return 1;
    }
    // Rounds down to the start of a 20-byte line: a first difference at 47 gives 40, and both
    // traces show offsets 40 to 59, or fewer where the data ends.
    const size_t line = static_cast<size_t>(differ.first - received) / 20 * 20;
    TraceEchoLine("byteRecv: ", received, line, even);
    TraceEchoLine("  lpData: ", data, line, even);
    SetLinkLastError(kErrorInternal);
    return 0;
}

int XMOS_DSP_STAT(uint32_t* status) {
    // Taken before the transfer. The limit does not cut a slow exchange short; it makes the check
    // below refuse an answer that took too long.
    const uint64_t start = Channel().Clock().NowMs();
    uint8_t answer[kStatusPrefixAnswerBytes] = {};
    size_t remaining;
    if (Channel().ReadPrefix()) {
        if (!Channel().Exchange({'S', 'T', 'A', 'T', 0, 0, 0, 0}, kUserFourth, answer, kStatusPrefixAnswerBytes))
            return 0;
        remaining = kStatusPrefixAnswerBytes;
        // The program may send filler pairs before its answer.
        while ((answer[2] == 0 || answer[2] == 0xAA || answer[2] == 0x33) && remaining >= 3) {
            std::memmove(answer, answer + 2, remaining - 2);
            remaining -= 2;
            std::memset(answer + remaining, 0, 2);
        }
    } else {
        if (!Channel().Exchange({'S', 'T', 'A', 'T'}, kUserFourth, answer, kStatusAnswerBytes)) return 0;
        remaining = kStatusAnswerBytes;
    }
    // After more than one filler pair the status words would run past the bytes received.
    if (Channel().Clock().NowMs() - start > kStatusTimeLimitMs || remaining < kStatusAnswerBytes ||
        !Tagged(answer, "STAT")) {
        SetLinkLastError(kErrorInternal);
        return 0;
    }
    if (status) {
        // The caller's array must have room for 16 words. The last byte read is at 6 + 63 = 69,
        // the end of a 70-byte answer.
        for (size_t w = 0; w < 16; ++w) {
            const uint8_t* p = answer + kStatusWordsAt + 4 * w;
            // High byte first: the bytes 00 00 01 02 give 258.
            status[w] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        }
    }
    SetLinkLastError(kErrorSuccess);
    return 1;
}

}  // extern "C"
