/*
 * Plays the board's side of the boot loader protocol in memory. Transfer sorts each SPI transfer
 * into a resynchronising exchange, a read or a message; for a message it has Answer build the
 * reply and change the slots, then either returns it at once or keeps it in m_Pending for a later
 * read. InputLines derives the handshake line from the busy time and resynchronising state that
 * Transfer leaves behind. One mutex guards all of this, because tests script the board while the
 * module's thread drives it.
 */
#include "devicelink/sim/SimulatedBootLoader.h"

#include <algorithm>
#include <cstring>

namespace devicelink::sim {

namespace {

constexpr uint32_t kDefaultProcessingMs = 2;
constexpr uint32_t kDefaultFormatMs = 1500;
constexpr size_t kAnswerBytes = 512;

// Message words are big-endian: bytes 0x01 0x2C give 300, which is kBootFile. A word that is not
// wholly inside the message reads as 0, so short messages need no separate length check.
uint16_t Word(const std::vector<uint8_t>& m, size_t at) {
    return at + 1 < m.size() ? static_cast<uint16_t>((m[at] << 8) | m[at + 1]) : 0;
}
uint8_t ByteAt(const std::vector<uint8_t>& m, size_t at) { return at < m.size() ? m[at] : 0; }

// No bounds check: the caller's buffer must reach at + 1. Answer allocates at least 512 bytes for
// this reason.
void PutWord(std::vector<uint8_t>& a, size_t at, uint16_t v) {
    a[at] = static_cast<uint8_t>(v >> 8);
    a[at + 1] = static_cast<uint8_t>(v);
}
void PutLong(std::vector<uint8_t>& a, size_t at, uint32_t v) {
    PutWord(a, at, static_cast<uint16_t>(v >> 16));
    PutWord(a, at + 2, static_cast<uint16_t>(v));
}

bool StartsWith(const std::vector<uint8_t>& m, const char* tag) {
    return m.size() >= 4 && std::memcmp(m.data(), tag, 4) == 0;
}

// The sum is cut to 16 bits, so it wraps at 65536. Data no longer than `from` gives 0.
uint16_t Sum(const std::vector<uint8_t>& data, size_t from) {
    uint32_t sum = 0;
    for (size_t i = from; i < data.size(); ++i) sum += data[i];
    return static_cast<uint16_t>(sum);
}

}  // namespace

SimulatedBootLoader::SimulatedBootLoader(uint16_t handshakeMask) : m_Mask(handshakeMask) {
    m_ProcessingMs[0x30] = kDefaultFormatMs;
}

// The guard lives to the end of the method that uses the macro. The mutex is not recursive, so
// these methods must not call each other.
#define LOADER_LOCKED std::lock_guard<std::mutex> guard(m_Lock)

void SimulatedBootLoader::SetVersion(uint16_t version) {
    LOADER_LOCKED;
    m_Version = version;
}
void SimulatedBootLoader::SetProductCode(uint32_t code) {
    LOADER_LOCKED;
    m_ProductCode = code;
}
void SimulatedBootLoader::SetDspId(uint32_t id) {
    LOADER_LOCKED;
    m_DspId = id;
}
void SimulatedBootLoader::SetMemoryId(uint32_t id) {
    LOADER_LOCKED;
    m_MemoryId = id;
}
SimulatedBootLoader::Slot SimulatedBootLoader::GetSlot(int slot) {
    LOADER_LOCKED;
    // Counts slots from 0 to 14, while messages number files from 1; at() throws for an index
    // outside that range.
    return m_Slots.at(slot);
}
void SimulatedBootLoader::SetSlot(int slot, const Slot& contents) {
    LOADER_LOCKED;
    m_Slots.at(slot) = contents;
}
std::vector<uint8_t> SimulatedBootLoader::BootFileData() {
    LOADER_LOCKED;
    return m_BootFile;
}
int SimulatedBootLoader::Commits() {
    LOADER_LOCKED;
    return m_Commits;
}
int SimulatedBootLoader::Runs() {
    LOADER_LOCKED;
    return m_Runs;
}
void SimulatedBootLoader::SetUserResult(uint8_t code, uint16_t result) {
    LOADER_LOCKED;
    m_UserResults[code] = result;
}
void SimulatedBootLoader::SetUserFile(uint8_t number, const std::array<uint8_t, 128>& record) {
    LOADER_LOCKED;
    m_UserFiles[number] = record;
}
void SimulatedBootLoader::SetStatus(const std::array<uint32_t, 16>& words) {
    LOADER_LOCKED;
    m_Status = words;
}
void SimulatedBootLoader::SetLine(Line line) {
    LOADER_LOCKED;
    m_Line = line;
}
void SimulatedBootLoader::SetProcessingMs(uint16_t key, uint32_t ms) {
    LOADER_LOCKED;
    m_ProcessingMs[key] = ms;
}
void SimulatedBootLoader::SetResyncRounds(int rounds) {
    LOADER_LOCKED;
    m_ResyncRounds = rounds;
}
void SimulatedBootLoader::AlterAnswers(uint16_t key, int count, std::function<void(std::vector<uint8_t>&)> alter) {
    LOADER_LOCKED;
    // Replaces an earlier alteration of the same key, together with what was left of its count.
    m_Alterations[key] = {count, std::move(alter)};
}
std::vector<SpiTransfer> SimulatedBootLoader::Transfers() {
    LOADER_LOCKED;
    return m_Transfers;
}
void SimulatedBootLoader::ClearTransfers() {
    LOADER_LOCKED;
    m_Transfers.clear();
}

uint16_t SimulatedBootLoader::Checksum(int file) {
    LOADER_LOCKED;
    // 300 is outside the slot range, so it can stand for the boot file. Other values are slot
    // indexes from 0, not file numbers.
    if (file == kBootFile) return Sum(m_BootFile, 256);
    return Sum(m_Slots.at(file).data, 0);
}

#undef LOADER_LOCKED

uint16_t SimulatedBootLoader::InputLines(uint64_t nowMs) {
    std::lock_guard<std::mutex> guard(m_Lock);
    switch (m_Line) {
    case Line::StuckHigh: return m_Mask;
    case Line::StuckLow: return 0;
    case Line::Driven: break;
    }
    // A message at 100 ms with 2 ms of processing holds the line high at 100 and 101 and lets it
    // fall at 102, unless a finished resynchronisation keeps it high.
    return m_SyncHigh || nowMs < m_BusyUntil ? m_Mask : 0;
}

SimulatedBootLoader::Slot* SimulatedBootLoader::SlotOfFile(unsigned file) {
    // File 1 is m_Slots[0] and file 15 is m_Slots[14]; 0 and numbers above 15 give null, which
    // most callers answer by clearing the acknowledgement.
    return file >= 1 && file <= kSlots ? &m_Slots[file - 1] : nullptr;
}

std::optional<std::vector<uint8_t>> SimulatedBootLoader::Transfer(const SpiTransfer& t) {
    std::lock_guard<std::mutex> guard(m_Lock);
    const std::vector<uint8_t>& w = t.write;
    const bool message = StartsWith(w, "BOOT") || StartsWith(w, "USER") || StartsWith(w, "STAT");
    const bool read = !t.flag && t.readLength > 0 && (w.empty() || (w.size() == 2 && w[0] == 'R' && w[1] == 'D'));
    // Having no value tells the module that the transfer is not for this device, so it can fall
    // back to its own register read. Such a transfer is not recorded either.
    if (!t.flag && !message && !read) return std::nullopt;
    m_Transfers.push_back(t);
    std::vector<uint8_t> out(t.readLength, 0);
    if (t.flag) {
        // Resynchronising: the 16-byte exchange starts it, then 2-byte rounds until in step.
        if (w.size() >= 16) {
            m_RoundsSeen = 0;
            // An answer still waiting from before the resynchronisation is dropped.
            m_Pending.reset();
        } else {
            ++m_RoundsSeen;
        }
        // With one round required, the 16-byte exchange leaves 0 >= 1 false and the first 2-byte
        // round makes it true. With 0 rounds it is true at once.
        m_SyncHigh = m_RoundsSeen >= m_ResyncRounds;
        return out;
    }
    if (read) {
        // A read that comes too early returns zeros and leaves the answer waiting. A read in time
        // takes it once: what does not fit the read length is lost, and the next read gets zeros.
        if (t.timeMs >= m_BusyUntil && m_Pending) {
            std::copy_n(m_Pending->begin(), std::min(m_Pending->size(), out.size()), out.begin());
            m_Pending.reset();
        }
        return out;
    }
    m_SyncHigh = false;
    // The offsets keep the three kinds apart: "USER" with code 0x3A becomes 0x13A, and the highest
    // possible "USER" key, 0x1FF, is still below kStat.
    uint16_t key = StartsWith(w, "BOOT") ? ByteAt(w, 4) : StartsWith(w, "USER") ? kUser + ByteAt(w, 4) : kStat;
    std::vector<uint8_t> answer = Answer(key, w);
    auto alteration = m_Alterations.find(key);
    if (alteration != m_Alterations.end() && alteration->second.count > 0) {
        // Runs with m_Lock held, so `alter` must not call back into this object's locking methods.
        alteration->second.alter(answer);
        --alteration->second.count;
    }
    auto processing = m_ProcessingMs.find(key);
    m_BusyUntil = t.timeMs + (processing != m_ProcessingMs.end() ? processing->second : kDefaultProcessingMs);
    if (t.readLength == 0) {
        // Overwrites an earlier answer that nobody read.
        m_Pending = std::move(answer);
        // An empty vector, unlike no value, tells the module that the message was taken.
        return std::vector<uint8_t>{};
    }
    std::copy_n(answer.begin(), std::min(answer.size(), out.size()), out.begin());
    return out;
}

// With the lock held: the board's answer to one message; byte 6 acknowledges its code.
std::vector<uint8_t> SimulatedBootLoader::Answer(uint16_t key, const std::vector<uint8_t>& m) {
    // The size covers the fixed offsets used below and, through m.size() + 8, the echo of a long
    // message. The four tag bytes copied next exist because Transfer has matched them.
    std::vector<uint8_t> a(std::max(kAnswerBytes, m.size() + 8), 0);
    std::memcpy(a.data() + 2, m.data(), 4);
    a[6] = ByteAt(m, 4);
    if (key == kStat) {
        // The status words start at byte 6 and take the place of an acknowledgement; sixteen of 4
        // bytes each end at byte 69.
        a[6] = 0;
        for (size_t i = 0; i < 16; ++i) PutLong(a, 6 + 4 * i, m_Status[i]);
        return a;
    }
    if (key >= kUser) {
        const uint8_t code = static_cast<uint8_t>(key - kUser);
        if (code == '8') {
            // Byte 5 counts words, so 3 echoes six bytes, or fewer when the message ends earlier.
            const size_t count = 2 * size_t(ByteAt(m, 5));
            for (size_t i = 0; i < count && 6 + i < m.size(); ++i) a[8 + i] = m[6 + i];
        } else if (code == 0x39) {
            auto file = m_UserFiles.find(ByteAt(m, 7));
            if (file != m_UserFiles.end()) {
                // Set only for a stored record; for an unknown number byte 7 stays 0.
                a[7] = 'A';
                std::copy(file->second.begin(), file->second.end(), a.begin() + 10);
            }
        } else if (code >= 0x3A && code <= 0x3E) {
            auto result = m_UserResults.find(code);
            // Without a scripted result, code 0x3B sent with number 5 answers 0x3B05.
            PutWord(a, 8,
                    result != m_UserResults.end() ? result->second : static_cast<uint16_t>((code << 8) | ByteAt(m, 7)));
        }
        return a;
    }
    const uint8_t code = static_cast<uint8_t>(key);
    const uint16_t file16 = Word(m, 6);
    switch (code) {
    case 0x03: ++m_Runs; break;
    case 0x08: PutLong(a, 8, m_ProductCode); break;
    case 0x09: PutLong(a, 8, m_DspId); break;
    case 0x0A: PutLong(a, 8, m_MemoryId); break;
    case 0x0B: PutWord(a, 8, m_Version); break;
    case 0x28:
        if (Slot* s = SlotOfFile(ByteAt(m, 7)))
            s->type = ByteAt(m, 9);
        else
            a[6] = 0;
        break;
    case 0x29:
        PutWord(a, 10,
                file16 == kBootFile  ? Sum(m_BootFile, 256)
                : SlotOfFile(file16) ? Sum(SlotOfFile(file16)->data, 0)
                                     : 0);
        break;
    case 0x2A:
        if (Slot* s = SlotOfFile(file16)) {
            // Start 0x10 and size 4 give end 0x14, with the data's end equal to the start because
            // nothing is written yet. Data and record already in the slot are kept.
            const uint16_t start = Word(m, 8), size = Word(m, 10);
            // An allocated slot is a file of the table, with no record until it is named.
            s->words = {file16, start, static_cast<uint16_t>(start + size), 0, start};
            s->present = true;
        } else {
            a[6] = 0;
        }
        break;
    case 0x2B:
        a[7] = 0x4B;
        // Each slot takes ten bytes, so slot 2 begins at byte 28. Slots that were not allocated
        // are listed too, with the words they hold.
        for (int i = 0; i < kSlots; ++i)
            for (int k = 0; k < 5; ++k) PutWord(a, 8 + 10 * i + 2 * k, m_Slots[i].words[k]);
        break;
    case 0x2C:
        // The record needs its full 128 bytes after the 8-byte header; a shorter message changes
        // nothing and is not acknowledged.
        if (Slot* s = SlotOfFile(ByteAt(m, 7)); s && m.size() >= 8 + 128) {
            std::copy_n(m.begin() + 8, 128, s->record.begin());
            s->present = true;
        } else {
            a[6] = 0;
        }
        break;
    case 0x2D:
        if (Slot* s = SlotOfFile(file16))
            *s = Slot();
        else
            a[6] = 0;
        break;
    case 0x2F:
        if (Slot* s = SlotOfFile(ByteAt(m, 7)); s && s->present) {
            a[7] = 0x81;
            a[17] = s->type;
            std::copy(s->record.begin(), s->record.end(), a.begin() + 138);
        } else {
            a[6] = 0xAF;
            a[7] = 0x01;
        }
        break;
    case 0x30:
        if (Slot* s = SlotOfFile(file16)) {
            // Only the data is erased; words, type and record stay. Data packets that follow go to
            // this file until a close or another format.
            s->data.clear();
            m_Open = &s->data;
        } else {
            a[6] = 0;
        }
        break;
    case 0x31:
        // Only the packet's words are data: an odd last byte beyond them is not kept.
        if (m_Open) {
            const size_t bytes = std::min<size_t>(2 * size_t(ByteAt(m, 5)), m.size() > 6 ? m.size() - 6 : 0);
            // Swaps the bytes of each word: 01 02 03 04 is stored as 02 01 04 03.
            for (size_t i = 0; i < bytes; i += 2) {
                m_Open->push_back(ByteAt(m, 6 + i + 1));
                m_Open->push_back(ByteAt(m, 6 + i));
            }
        }
        break;
    case 0x32:
        if (file16 == kBootFile) {
            // The boot file keeps its data; it has no slot.
        } else if (Slot* s = SlotOfFile(file16)) {
            s->present = true;
            // Counts 4096-byte blocks, rounded up: 4097 bytes from start 0x10 need two blocks, so
            // the data ends at 0x12.
            s->words[4] = static_cast<uint16_t>(s->words[1] + (s->data.size() + 4095) / 4096);
        } else {
            a[6] = 0;
        }
        // Closes whatever file is open, even when the message names another or an unknown one.
        m_Open = nullptr;
        break;
    case 0x33: ++m_Commits; break;
    case 0x3A:
        m_BootFile.clear();
        m_Open = &m_BootFile;
        break;
    default: a[6] = 0; break;
    }
    return a;
}

}  // namespace devicelink::sim
