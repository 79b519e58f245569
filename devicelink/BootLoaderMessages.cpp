// The boot loader's messages: identification, the file table, the file messages and the run
// message (the exports whose names begin with XMOSBoot_), over the boot SPI channel.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "devicelink/BootFileRecord.h"
#include "devicelink/BootFileTable.h"
#include "devicelink/BootSpiChannel.h"
#include "devicelink/LinkLastError.h"
#include "devicelink/LinkMessageBox.h"
#include "devicelink/LinkTrace.h"
#include "devicelink/ModuleCommands.h"
#include "devicelink/Trevlink.h"
#include "devicelink/VariantDate.h"
#include "devicelink/WideText.h"

namespace devicelink {

// Built on first use and shared by the exports here: BuildFileTable fills the table, and
// XMOSBoot_SetFileNameDate reads and edits its slots.
BootLoaderState& TheBootLoaderState() {
    static BootLoaderState state;
    return state;
}

namespace {

std::function<platform::LocalTime()> g_FileDateClock;

}  // namespace

void SetFileDateClock(std::function<platform::LocalTime()> now) { g_FileDateClock = std::move(now); }

platform::LocalTime FileDateNow() { return g_FileDateClock ? g_FileDateClock() : platform::LocalTimeNow(); }

bool BootLinkOpen() { return ModuleCommand::RequireLink() != nullptr; }

}  // namespace devicelink

using namespace devicelink;

namespace {

constexpr uint16_t kSlowFourth = 100;
constexpr uint16_t kFastFourth = 50;
// Where an answer repeats the command code it acknowledges; the code itself sits at index 4 of the
// message. An answer buffer handed to Accepted or Identify needs at least 7 bytes.
constexpr size_t kAckAt = 6;

const BootSpiChannel& Channel() { return BootSpiChannel::Instance(); }

// The tag "BOOT" fills bytes 0 to 3 and the code byte 4, so the parameters begin at byte 5.
Bytes BootMessage(uint8_t code, std::initializer_list<uint8_t> parameters) {
    Bytes message = {'B', 'O', 'O', 'T', code};
    message.insert(message.end(), parameters);
    return message;
}

uint8_t High(uint32_t value) { return static_cast<uint8_t>(value >> 8); }
uint8_t Low(uint32_t value) { return static_cast<uint8_t>(value); }
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
bool AllCc(const uint8_t* p) { return p[0] == 0xCC && p[1] == 0xCC && p[2] == 0xCC && p[3] == 0xCC; }

// The wire number of a file slot (slot + 1), or with `bootFile` also 300 for the boot file;
// false with last error 87 when it does not fit `limit`.
bool WireFileNumber(int slot, bool bootFile, uint32_t limit, uint32_t& number) {
    if (bootFile && slot == kBootFileNumber) {
        number = kBootFileNumber;
        return true;
    }
    // The sum is made in 64 bits so that the largest int does not overflow. Slot -1 passes and
    // becomes number 0; with a limit of 0xFFFF the highest slot is 65534.
    if (slot < -1 || static_cast<int64_t>(slot) + 1 > limit) {
        SetLinkLastError(kErrorInvalidParameter);
        return false;
    }
    number = static_cast<uint32_t>(slot + 1);
    return true;
}

std::string HexBytes(const uint8_t* bytes, size_t length) {
    std::string text;
    char hex[8];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "0x%02X ", bytes[i]);
        text += hex;
    }
    return text + "\n";
}

// A message as the traces quote it: its four-letter tag, then every byte as \xHH.
std::string MessageText(const Bytes& message) {
    std::string text;
    char hex[8];
    for (size_t i = 0; i < message.size(); ++i) {
        if (i < 4) {
            text.push_back(static_cast<char>(message[i]));
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", message[i]);
            text += hex;
        }
    }
    return text;
}

void TraceCommandResponse(uint8_t code, const uint8_t* answer, size_t length) {
    char head[64];
    std::snprintf(head, sizeof head, "Command 0x%02X: expected 0x%02X at byte %u, answer: ", code, code,
                  unsigned(kAckAt));
    LinkTrace(head + HexBytes(answer, length));
}

// The result of a message that is accepted when answer byte 6 holds its code: 1 with last
// error 0; 0 with 1359 when not acknowledged; 0 with the transfer's code when it failed.
int Accepted(bool transferred, const uint8_t* answer, uint8_t code) {
    // Tested before the answer, which a failed transfer may not have filled; the last error stays
    // as the transfer left it.
    if (!transferred) return 0;
    if (answer[kAckAt] != code) {
        SetLinkLastError(kErrorInternal);
        return 0;
    }
    SetLinkLastError(kErrorSuccess);
    return 1;
}

// An identification exchange: the answer, with last error 1359 when it lacks its
// acknowledgement (the text is still made of it).
void Identify(const Bytes& message, uint16_t fourth, uint8_t* answer, size_t length, bool flushFirst = true) {
    // message[4] is the command code. When the exchange fails, the last error is not touched here.
    if (Channel().Exchange(message, fourth, answer, length, flushFirst))
        SetLinkLastError(answer[kAckAt] == message[4] ? kErrorSuccess : kErrorInternal);
}

// The returned pointer is into `buffer`, so it holds until the same export is called again; each
// export therefore keeps a static text of its own.
const char16_t* Keep(std::u16string& buffer, const std::string& text) {
    buffer = Utf8ToUtf16(text);
    return buffer.c_str();
}

std::string FourBytes(const uint8_t* p) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", p[0], p[1], p[2], p[3]);
    return text;
}

// An identification whose answer bytes 8 to 11 are the text, traced after `label`.
std::string IdentifyFourBytes(std::u16string_view message, const char* label) {
    uint8_t answer[12];
    Identify(UnescapeMessage(message), kSlowFourth, answer, sizeof answer);
    const std::string text = FourBytes(answer + 8);
    LinkTrace(label + text + "\n");
    return text;
}

struct BoardModel {
    uint32_t code;
    const char* name;
};

// The board models of the module family that the boot loader reports by product code.
constexpr BoardModel kBoardModels[] = {
    {0x4F530001, "Ostrafin Stage DSP"},          {0x4F530002, "Ostrafin Line DSP"},
    {0x4F530003, "Ostrafin Filter Board"},       {0x48560001, "Halvorin Instrument Board"},
    {0x48560002, "Halvorin Dual Channel Board"}, {0x544D0001, "Tormelin-200 Expansion Board"},
    {0x544D0002, "Tormelin-200 DSP Board"},
};

// Memory sizes in KiB by memory code; 0 for no chip (255) or a code not listed.
uint32_t MemoryKiB(uint8_t code) {
    switch (code) {
    case 4:
    case 68:
    case 72:
    case 141: return 512;
    case 32:
    case 64:
    case 65:
    case 70:
    case 97: return 2048;
    case 67: return 256;
    case 71: return 4096;
    case 73: return 128;
    case 128:
    case 142:
    case 199: return 1024;
    default: return 0;
    }
}

// Sixteen bytes a line, in hex and then as text with a blank for whatever is no letter or digit.
// The 168-byte table gives 11 lines, the last with 8 bytes.
void TraceAllocationData(const uint8_t* answer, size_t length) {
    LinkTrace("FAI Data: \n");
    for (size_t line = 0; line < length; line += 16) {
        char text[16];
        std::snprintf(text, sizeof text, "%3u:   ", unsigned(line));
        std::string out = text;
        const size_t end = std::min(length, line + 16);
        for (size_t i = line; i < end; ++i) {
            std::snprintf(text, sizeof text, "%02X ", answer[i]);
            out += text;
        }
        for (size_t i = line; i < end; ++i) out.push_back(std::isalnum(answer[i]) ? static_cast<char>(answer[i]) : ' ');
        LinkTrace(out + "\n");
    }
}

// Eight leading bytes, 15 slots of 10 bytes each (158 in all) and 10 more that are not decoded.
constexpr size_t kTableAnswerBytes = 168;
constexpr size_t kSlotAnswerBytes = 278;
constexpr size_t kSlotRecordAt = 138;
constexpr size_t kSlotTypeAt = 17;
constexpr size_t kPacketBytes = 256;

enum class SlotAnswer { Empty, Present, Other };

// Bytes 6 and 7 decide: 0x2F, the command's own code, with 0x81 is a slot in use; 0xAF, that code
// with its top bit set, with 0x01 is an empty one.
SlotAnswer ReadSlotAnswer(const Bytes& message, uint8_t* answer) {
    Channel().Exchange(message, kSlowFourth, answer, kSlotAnswerBytes, true);
    if (answer[6] == 0xAF && answer[7] == 0x01) return SlotAnswer::Empty;
    if (answer[6] == 0x2F && answer[7] == 0x81) return SlotAnswer::Present;
    return SlotAnswer::Other;
}

}  // namespace

// Works in two stages: one message fetches the allocation words of all slots, then one message per
// slot fetches its type, name and dates. Only the first stage can make the call fail; a slot that
// does not read as present is passed over.
int devicelink::BuildFileTable(bool showBox) {
    for (int i = 0; i < 3; ++i) Channel().Flush();
    BootLoaderState& state = TheBootLoaderState();
    // Cleared before anything is read, so a failed call leaves an empty table rather than the
    // previous one.
    state.table = {};
    uint8_t table[kTableAnswerBytes];
    const Bytes request = BootMessage(0x2B, {0x00});
    bool accepted = false;
    for (int attempt = 0; attempt < 2 && !accepted; ++attempt) {
        // Zeroed on each attempt so that a failed transfer cannot pass the check on bytes of an
        // earlier one.
        std::memset(table, 0, sizeof table);
        if (Channel().Write(request, 0, kFastFourth)) Channel().Read(table, sizeof table, 0, kFastFourth, true);
        accepted = table[6] == 0x2B && table[7] == 0x4B;
        if (!accepted) {
            LinkTrace("Send SPI Command: " + MessageText(request) + "\n");
            LinkTrace(HexBytes(table, sizeof table));
        }
    }
    if (!accepted) {
        // A transfer that failed keeps its own code; a wrong answer is the module's error.
        if (GetLinkLastError() == kErrorSuccess) SetLinkLastError(kErrorInternal);
        if (showBox)
            ShowLinkMessageBox("FAI Error", "Error", platform::MessageBoxIcon::Warning,
                               platform::MessageBoxButtons::Ok);
        return 0;
    }
    TraceAllocationData(table, sizeof table);
    // Ten bytes per slot after the first eight: slot 2 starts at byte 28, and its start address,
    // word 1, at byte 30.
    for (int slot = 0; slot < kBootFileSlots; ++slot)
        for (int w = 0; w < 5; ++w) state.table[slot].words[w] = BigEndian16(table + 8 + 10 * slot + 2 * w);

    uint8_t answer[kSlotAnswerBytes];
    for (int slot = 0; slot < kBootFileSlots; ++slot) {
        const Bytes message = BootMessage(0x2F, {0x01, 0x00, static_cast<uint8_t>(slot + 1)});
        SlotAnswer read = ReadSlotAnswer(message, answer);
        // Empty at the first read needs no retry. The slot keeps the words stored above, with type
        // 0, no name and dates of 0.
        if (read == SlotAnswer::Empty) continue;
        if (read == SlotAnswer::Other) read = ReadSlotAnswer(message, answer);
        if (read != SlotAnswer::Present) {
            LinkTrace("Send SPI Command: " + MessageText(message) + "\n");
            LinkTrace(HexBytes(answer, sizeof answer));
            continue;
        }
        BootFileSlot& s = state.table[slot];
        FileRecordFields record = DecodeFileRecord(answer + kSlotRecordAt);
        s.name = record.name.substr(0, kFileNameMaxChars);
        s.modified = record.modified;
        s.created = record.created;
        s.type = answer[kSlotTypeAt];
    }
    // Clears an error that a slot's failed exchange may have left, since the table as a whole was
    // read.
    SetLinkLastError(kErrorSuccess);
    return 1;
}

extern "C" {

void XMOSSPI_SetReadPrefix(int mode) { BootSpiChannel::Instance().SetReadPrefix(mode == 1); }

int XMOSSPI_GetReadPrefix(void) { return BootSpiChannel::Instance().ReadPrefix() ? 1 : 0; }

void XMOSBoot_Flush(void) { Channel().Flush(); }

const char16_t* XMOSBoot_GetVersionType(void) {
    static std::u16string text;
    Channel().Flush();
    uint8_t answer[14];
    const Bytes message = UnescapeMessage(u"BOOT\\x0B\\x00");
    // Asked once more if the version bytes come back as 0xCC; the second answer is used whatever
    // it holds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Identify(message, kSlowFourth, answer, sizeof answer);
        if (!AllCc(answer + 8)) break;
    }
    const unsigned version = BigEndian16(answer + 8);
    char out[16];
    // The number is in hundredths: 213 gives "2.13" and 105 gives "1.05".
    std::snprintf(out, sizeof out, "%u.%02u", version / 100, version % 100);
    return Keep(text, out);
}

const char16_t* XMOSBoot_GetProductType(void) {
    static std::u16string text;
    uint8_t answer[12];
    Identify(UnescapeMessage(u"BOOT\\x08\\x00"), kSlowFourth, answer, sizeof answer);
    const uint32_t code =
        (uint32_t(answer[8]) << 24) | (uint32_t(answer[9]) << 16) | (uint32_t(answer[10]) << 8) | answer[11];
    for (const BoardModel& model : kBoardModels)
        if (model.code == code) return Keep(text, model.name);
    char out[40];
    std::snprintf(out, sizeof out, "%s [%08X]", FourBytes(answer + 8).c_str(), unsigned(code));
    return Keep(text, out);
}

const char16_t* XMOSBoot_GetDSPType(void) {
    static std::u16string text;
    return Keep(text, IdentifyFourBytes(u"BOOT\\x09\\x00", "GetDSPType() :: "));
}

const char16_t* XMOSBoot_GetMemoryType(void) {
    static std::u16string text;
    return Keep(text, IdentifyFourBytes(u"BOOT\\x0A\\x00", "GetMemoryType() :: "));
}

uint32_t XMOSBoot_GetMemorySize(void) {
    for (int i = 0; i < 3; ++i) Channel().Flush();
    uint8_t answer[22];
    const Bytes message = BootMessage(0x0A, {0x00});
    // Up to three tries for a memory code from 1 to 254, without a flush before each, as the three
    // above have been done. If none brings one, the last answer is used, and code 0 or 255 returns
    // 0 below.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Identify(message, kFastFourth, answer, sizeof answer, false);
        if (!AllCc(answer + 8) && answer[10] >= 1 && answer[10] <= 254) break;
    }
    const uint8_t code = answer[10];
    const uint32_t kib = MemoryKiB(code);
    if (kib == 0) {
        LinkTrace(code == 255 ? "Memory: No Chip!\n" : "Memory: Unknown Chip\n");
        LinkTrace(HexBytes(answer, sizeof answer));
        return 0;
    }
    const uint32_t size = kib * 1024;
    LinkTracef("GetMemorySize() :: %lu\n", static_cast<unsigned long>(size));
    return size;
}

int XMOSBoot_BuildFAI(void) { return BuildFileTable(true); }

// Slot 4 goes out as file 5, the bytes 00 05 after a leading 01. The table kept in the library is
// not changed; XMOSBoot_BuildFAI has to read it again.
int XMOSBoot_EraseFile(int slot) {
    uint32_t file;
    if (!WireFileNumber(slot, false, 0xFFFF, file)) return 0;
    uint8_t answer[12];
    const bool sent =
        Channel().Exchange(BootMessage(0x2D, {0x01, High(file), Low(file)}), kSlowFourth, answer, sizeof answer, true);
    return Accepted(sent, answer, 0x2D);
}

int XMOSBoot_AllocateFile(int slot, uint32_t start, uint32_t end) {
    uint32_t file;
    if (!WireFileNumber(slot, false, 0xFFFF, file)) return 0;
    // Both addresses round down to whole units, and the board gets a start and a size: 0x10000 to
    // 0x30000 goes out as start 0x10 and size 0x20. Two addresses in the same unit give size 0,
    // which is let through.
    const uint32_t startUnits = start / kBootUnitBytes;
    const uint32_t endUnits = end / kBootUnitBytes;
    // An end before the start would wrap to a huge size on the board.
    if (startUnits > 0xFFFF || endUnits < startUnits || endUnits - startUnits > 0xFFFF) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    const uint32_t sizeUnits = endUnits - startUnits;
    uint8_t answer[12];
    const bool sent = Channel().Exchange(BootMessage(0x2A, {0x03, High(file), Low(file), High(startUnits),
                                                            Low(startUnits), High(sizeUnits), Low(sizeUnits)}),
                                         kSlowFourth, answer, sizeof answer, true);
    return Accepted(sent, answer, 0x2A);
}

int XMOSBoot_FormatFile(int slot) {
    uint32_t file;
    if (!WireFileNumber(slot, false, 0xFFFF, file)) return 0;
    Channel().Flush();
    const Bytes message = BootMessage(0x30, {0x01, High(file), Low(file)});
    LinkTrace("Send SPI Command: " + MessageText(message) + "\n");
    // Zeroed because it is traced even when the write fails and nothing is read.
    uint8_t answer[22] = {};
    // Write and read are separate calls here so that the wait for the board can come between them.
    bool sent = Channel().Write(message, 0, kFastFourth);
    if (sent) {
        // The wait's result is only traced; whether the format worked is decided by the answer
        // read next.
        const uint32_t seconds = Channel().WaitWhileHigh(1000, 60);
        LinkTracef("Format took %u seconds...\n", unsigned(seconds));
        sent = Channel().Read(answer, sizeof answer, 0, kFastFourth, false);
    }
    const int result = Accepted(sent, answer, 0x30);
    if (!result) TraceCommandResponse(0x30, answer, sizeof answer);
    return result;
}

int XMOSBoot_FormatBootFile(uint16_t value) {
    Channel().Flush();
    uint8_t answer[22];
    const bool sent =
        Channel().Exchange(BootMessage(0x3A, {0x01, High(value), Low(value)}), kFastFourth, answer, sizeof answer);
    const int result = Accepted(sent, answer, 0x3A);
    if (!result) TraceCommandResponse(0x3A, answer, sizeof answer);
    return result;
}

int XMOSBoot_CloseFile(int file) {
    uint32_t number;
    // The number is checked first, so a bad one gives error 87 even without a link; the link check
    // has to come before the two-second pause to spare the caller that wait.
    if (!WireFileNumber(file, true, 0xFFFF, number) || !BootLinkOpen()) return 0;
    Channel().Flush();
    Channel().Clock().SleepMs(2000);
    Channel().Flush();
    const Bytes message = BootMessage(0x32, {0x01, High(number), Low(number)});
    LinkTrace("Send SPI Command: " + MessageText(message) + "\n");
    uint8_t answer[22];
    int result = 0;
    // The answer goes to Accepted as a pointer, so it is looked at after Exchange has returned,
    // whichever argument is evaluated first.
    for (int attempt = 0; attempt < 2 && !result; ++attempt)
        result = Accepted(Channel().Exchange(message, kFastFourth, answer, sizeof answer), answer, 0x32);
    if (!result) TraceCommandResponse(0x32, answer, sizeof answer);
    return result;
}

int XMOSBoot_SetFileType(int slot, int type) {
    uint32_t file;
    // Only the low byte of the number is sent, hence the limit of 0xFF, which makes 254 the
    // highest slot.
    if (!WireFileNumber(slot, false, 0xFF, file)) return 0;
    if (type < 0 || type > 0xFF) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    uint8_t answer[14];
    const bool sent = Channel().Exchange(BootMessage(0x28, {0x02, 0x00, Low(file), 0x00, static_cast<uint8_t>(type)}),
                                         kSlowFourth, answer, sizeof answer, true);
    const int result = Accepted(sent, answer, 0x28);
    if (!result) TraceCommandResponse(0x28, answer, sizeof answer);
    return result;
}

int XMOSBoot_Commit(void) {
    uint8_t answer[8];
    const bool sent = Channel().Exchange(UnescapeMessage(u"BOOT\\x33\\x00"), kSlowFourth, answer, sizeof answer, true);
    const int result = Accepted(sent, answer, 0x33);
    if (!result) TraceCommandResponse(0x33, answer, sizeof answer);
    return result;
}

int XMOSBoot_SetFileNameDate(int slot, const char16_t* name, double date) {
    // Stricter than the other slot checks because the slot indexes the table: 0 to 14.
    if (slot < 0 || slot >= kBootFileSlots) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    BootFileSlot& s = TheBootLoaderState().table[slot];
    // A null name keeps the slot's present one. The table is changed before the message goes out
    // and stays changed if the board does not accept it.
    if (name) s.name = std::u16string(name, WideLength(name)).substr(0, kFileNameMaxChars);
    // The creation date is filled in while it is still 0 and then kept; the modification date
    // follows any date above 1.0, so passing 0 renames without touching it.
    if (s.created == 0) s.created = date;
    if (date > 1.0) s.modified = date;
    const auto record = EncodeFileRecord({s.name, s.modified, s.created});
    Bytes message = BootMessage(0x2C, {0x3F, 0x00, static_cast<uint8_t>(slot + 1)});
    message.insert(message.end(), record.begin(), record.end());
    uint8_t answer[22];
    int result = 0;
    for (int attempt = 0; attempt < 2 && !result; ++attempt)
        result = Accepted(Channel().Exchange(message, kSlowFourth, answer, sizeof answer, true), answer, 0x2C);
    return result;
}

int XMOSBoot_SendFile(int /*slot*/, const uint8_t* data, uint32_t length, int progressStart, int progressEnd,
                      BootLoaderProgress callback, void* value) {
    // Null data is accepted for length 0, which with a link open sends no packet, reports
    // progressEnd and returns 1.
    if (length > 0 && !data) {
        SetLinkLastError(kErrorInvalidParameter);
        return 0;
    }
    if (!BootLinkOpen()) return 0;
    uint8_t answer[8];
    auto send = [&](const uint8_t* bytes, size_t count, uint8_t words) {
        Bytes message = BootMessage(0x31, {words});
        // The message keeps its full size, a 6-byte head and 256 bytes, even for a short rest;
        // zeros fill what the data does not reach.
        message.resize(message.size() + kPacketBytes, 0);
        uint8_t* packet = message.data() + 6;
        // Each 16-bit word goes high byte first; an odd last byte is paired with a zero.
        for (size_t i = 0; i < count; i += 2) {
            packet[i] = i + 1 < count ? bytes[i + 1] : 0;
            packet[i + 1] = bytes[i];
        }
        return Channel().Exchange(message, kFastFourth, answer, sizeof answer);
    };
    uint32_t offset = 0;
    int packetNumber = 1;
    // Strictly greater, so the last packet, full or not, is left for the code after the loop: 600
    // bytes go as 256, 256 and 88, and 512 as 256 and 256.
    for (; length - offset > kPacketBytes; offset += kPacketBytes, ++packetNumber) {
        LinkTracef("XMOSBoot_SendFile::Packet %d::%08X/%08X\n", packetNumber, unsigned(offset), unsigned(length));
        if (!send(data + offset, kPacketBytes, kPacketBytes / 2)) return 0;
        // Taken from the packet's start: for 600 bytes and a range of 0 to 100 the callbacks
        // report 0, 42 and finally 100.
        const double done = static_cast<double>(offset) / length;
        if (callback) callback(progressStart + static_cast<int>(done * (progressEnd - progressStart)), value);
        Channel().Clock().SleepMs(10);
    }
    if (length > offset) {
        const uint32_t remaining = length - offset;
        if (!send(data + offset, remaining, static_cast<uint8_t>(remaining / 2))) return 0;
    }
    if (callback) callback(progressEnd, value);
    SetLinkLastError(kErrorSuccess);
    return 1;
}

int XMOSBoot_Run(void) {
    // No answer is asked for, so success means just that the message was sent.
    if (!Channel().Exchange(UnescapeMessage(u"BOOT\\x03\\x00"), kSlowFourth, nullptr, 0, true)) return 0;
    SetLinkLastError(kErrorSuccess);
    return 1;
}

uint16_t XMOSBoot_GetChecksum(int file) {
    uint32_t number;
    // A checksum could have this value too, so the last error, 87 here, tells the two apart.
    if (!WireFileNumber(file, true, 0xFFFF, number)) return 0xFFFF;
    const Bytes message = BootMessage(0x29, {0x01, High(number), Low(number)});
    LinkTrace("Send SPI Command: " + MessageText(message) + "\n");
    // Zeroed so that a write that fails returns 0.
    uint8_t answer[12] = {};
    bool sent = Channel().Write(message, 0, kFastFourth);
    if (sent) {
        Channel().WaitWhileHigh(100, 30);
        sent = Channel().Read(answer, sizeof answer, 0, kFastFourth, false);
    }
    // Called for the last error alone: bytes 10 and 11 are returned whether or not the answer is
    // acknowledged.
    Accepted(sent, answer, 0x29);
    return BigEndian16(answer + 10);
}

}  // extern "C"
