#include "app/ConfigLookup.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/ConfigFileCoverage.h"

namespace {

constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The ASCII capitals of the eight characters in lower case, the others as they are.
CONFIG_NO_FUZZ_COVERAGE uint64_t AsciiLower(uint64_t word) {
    const uint64_t low7 = word & ~kHighBits;
    const uint64_t fromA = low7 + kEachByte * (0x80 - 'A');  // high bit set from 'A' on
    const uint64_t pastZ = low7 + kEachByte * (0x7F - 'Z');  // high bit set past 'Z'
    const uint64_t capitals = (fromA ^ pastZ) & ~word & kHighBits;
    return word | (capitals >> 2);  // 0x80 >> 2 is the 0x20 between 'A' and 'a'
}

// The eight characters of `text` from `first` as they lie in memory in a word, zeros past
// `size`. A whole word is one load, the last part of one a character at a time: a copy of a
// variable length is a call that a sanitizing build checks at length.
CONFIG_NO_FUZZ_COVERAGE uint64_t WordAt(const char* text, std::size_t size, std::size_t first) {
    uint64_t word = 0;
    if (first + 8 <= size) {
        std::memcpy(&word, text + first, 8);
        return word;
    }
    for (std::size_t i = first; i < size; ++i) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        const unsigned shift = 56 - 8 * unsigned(i - first);
#else
        const unsigned shift = 8 * unsigned(i - first);
#endif
        word |= uint64_t(static_cast<unsigned char>(text[i])) << shift;
    }
    return word;
}

// min(a, b) for sizes below 2^63, without a comparison.
CONFIG_NO_FUZZ_COVERAGE std::size_t ShorterOf(std::size_t a, std::size_t b) {
    const std::size_t difference = a - b;
    const std::size_t aIsLess = static_cast<std::size_t>(static_cast<int64_t>(difference) >> 63);
    return b + (difference & aIsLess);
}

CONFIG_NO_FUZZ_COVERAGE uint64_t Mix(uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A power of two with room for twice `count` names, so that probes stay short.
CONFIG_NO_FUZZ_COVERAGE std::size_t TableSize(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    return size;
}

CONFIG_NO_FUZZ_COVERAGE std::size_t SectionRowCount(const std::vector<ConfigRowView>& rows) {
    std::size_t count = 0;
    for (const ConfigRowView& row : rows) count += row.flag != 0 ? 1 : 0;
    return count;
}

std::string_view SectionName(const ConfigRowView& row) { return row.section; }
std::string_view KeyName(const ConfigRowView& row) { return row.key; }

}  // namespace

// The words are handled one by one, without loops or branches: names are folded, hashed and
// compared for every row and every key read, and a fuzzing build traces each comparison.
static_assert(sizeof(ConfigLookup::FoldedName) == 6 * 8 && kConfigNameChars == 5 * 8,
              "the compared characters fill the five words");

CONFIG_NO_FUZZ_COVERAGE bool ConfigLookup::FoldedName::operator==(const FoldedName& other) const {
    return ((size ^ other.size) | (word0 ^ other.word0) | (word1 ^ other.word1) | (word2 ^ other.word2) |
            (word3 ^ other.word3) | (word4 ^ other.word4)) == 0;
}

CONFIG_NO_FUZZ_COVERAGE uint64_t ConfigLookup::FoldedName::Hash(std::size_t seed) const {
    // A multiply a word, and one mix of the whole at the end, whose low bits pick the slot.
    uint64_t hash = (uint64_t(seed) * 0x9E3779B97F4A7C15ull) ^ uint64_t(size);
    hash = (hash ^ word0) * 0xC2B2AE3D27D4EB4Full;
    hash = (hash ^ word1) * 0x165667B19E3779F9ull;
    hash = (hash ^ word2) * 0xD6E8FEB86659FD93ull;
    hash = (hash ^ word3) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ word4) * 0xC4CEB9FE1A85EC53ull;
    return Mix(hash);
}

CONFIG_NO_FUZZ_COVERAGE ConfigLookup::NameFold::NameFold() : m_bAsciiOnly(true) {
    for (int c = 0; c < 256; ++c) {
        m_Lower[c] = static_cast<unsigned char>(std::tolower(c));
        m_bAsciiOnly = m_bAsciiOnly && m_Lower[c] == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
}

CONFIG_NO_FUZZ_COVERAGE ConfigLookup::FoldedName ConfigLookup::NameFold::operator()(std::string_view name) const {
    const std::size_t size = ShorterOf(name.size(), kConfigNameChars);
    FoldedName folded{WordAt(name.data(), size, 0),  WordAt(name.data(), size, 8),  WordAt(name.data(), size, 16),
                      WordAt(name.data(), size, 24), WordAt(name.data(), size, 32), size};
    if (m_bAsciiOnly) {
        folded.word0 = AsciiLower(folded.word0);
        folded.word1 = AsciiLower(folded.word1);
        folded.word2 = AsciiLower(folded.word2);
        folded.word3 = AsciiLower(folded.word3);
        folded.word4 = AsciiLower(folded.word4);
    } else {
        unsigned char* c = reinterpret_cast<unsigned char*>(&folded);
        for (std::size_t i = 0; i < folded.size; ++i) c[i] = m_Lower[c[i]];
    }
    return folded;
}

thread_local ConfigLookup::SlotTable::SpareRooms ConfigLookup::SlotTable::t_SpareRooms;
thread_local bool ConfigLookup::SlotTable::t_bSpareRoomsGone = false;

CONFIG_NO_FUZZ_COVERAGE ConfigLookup::SlotTable::SlotTable(std::size_t size) : capacity(0), mask(size - 1) {
    // The smallest spare room that holds the table, else a new one.
    Room* best = nullptr;
    if (!t_bSpareRoomsGone)
        for (Room& room : t_SpareRooms.rooms)
            if (room.capacity >= size && (best == nullptr || room.capacity < best->capacity)) best = &room;
    if (best != nullptr) {
        slots = std::move(best->slots);
        capacity = best->capacity;
        best->capacity = 0;
        std::memset(static_cast<void*>(slots.get()), 0, size * sizeof(Slot));
    } else {
        slots.reset(new Slot[size]());
        capacity = size;
    }
}

CONFIG_NO_FUZZ_COVERAGE ConfigLookup::SlotTable::~SlotTable() {
    if (t_bSpareRoomsGone) return;
    // In place of the smallest spare room, when larger.
    Room* smallest = &t_SpareRooms.rooms[0];
    for (Room& room : t_SpareRooms.rooms)
        if (room.capacity < smallest->capacity) smallest = &room;
    if (capacity > smallest->capacity) {
        smallest->slots = std::move(slots);
        smallest->capacity = capacity;
    }
}

template <class Name>
CONFIG_NO_FUZZ_COVERAGE std::size_t ConfigLookup::Probe(const SlotTable& table, std::size_t section,
                                                        const FoldedName& name, Name rowName) const {
    const uint64_t hash = name.Hash(section);
    const std::size_t mask = table.mask;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = table.slots.get()[at];
        if (slot.rowPlusOne == 0) return 0;
        if (((slot.hash ^ hash) | (slot.section ^ section)) == 0 &&
            m_Fold(rowName(m_Rows[slot.rowPlusOne - 1])) == name)
            return slot.rowPlusOne;
    }
}

template <class Name>
CONFIG_NO_FUZZ_COVERAGE bool ConfigLookup::Insert(SlotTable& table, std::size_t section, std::size_t row,
                                                  Name rowName) {
    const FoldedName name = m_Fold(rowName(m_Rows[row]));
    const uint64_t hash = name.Hash(section);
    const std::size_t mask = table.mask;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = table.slots.get()[at];
        if (slot.rowPlusOne == 0) {
            slot = Slot{hash, static_cast<uint32_t>(section), static_cast<uint32_t>(row + 1)};
            return true;
        }
        if (((slot.hash ^ hash) | (slot.section ^ section)) == 0 &&
            m_Fold(rowName(m_Rows[slot.rowPlusOne - 1])) == name)
            return false;
    }
}

ConfigLookup::ConfigLookup(const std::vector<ConfigRow>& rows)
    : m_ViewsOfRows(ConfigRowViews(rows)),
      m_Rows(m_ViewsOfRows),
      m_SectionRowCount(SectionRowCount(m_Rows)),
      m_Sections(TableSize(m_SectionRowCount)),
      m_Keys(TableSize(m_Rows.size() - m_SectionRowCount)),
      m_IndexedSection(new uint32_t[m_Rows.size()]) {
    Index();
}

ConfigLookup::ConfigLookup(const std::vector<ConfigRowView>& rows)
    : m_Rows(rows),
      m_SectionRowCount(SectionRowCount(m_Rows)),
      m_Sections(TableSize(m_SectionRowCount)),
      m_Keys(TableSize(m_Rows.size() - m_SectionRowCount)),
      m_IndexedSection(new uint32_t[m_Rows.size()]) {
    Index();
}

CONFIG_NO_FUZZ_COVERAGE void ConfigLookup::Index() {
    std::size_t section = kNoSection;  // the first section being read, if any
    uint32_t* const indexedSection = m_IndexedSection.get();
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        const ConfigRowView& row = m_Rows[i];
        indexedSection[i] = kNotIndexed;
        if (row.flag != 0) {
            // Only the first section of a name is ever searched; a later one adds nothing.
            section = Insert(m_Sections, 0, i, SectionName) ? i : kNoSection;
            continue;
        }
        // The first key wins.
        if (section != kNoSection && !row.key.empty() && Insert(m_Keys, section, i, KeyName))
            indexedSection[i] = static_cast<uint32_t>(section);
    }
}

CONFIG_NO_FUZZ_COVERAGE bool ConfigLookup::IsFirstOfKey(std::size_t row, std::size_t section,
                                                        std::string_view key) const {
    if (row >= m_Rows.size() || m_IndexedSection.get()[row] != section) return false;
    // The same characters are the same name; compared a word at a time, as far as names compare.
    const std::string_view name = m_Rows[row].key;
    if (name.size() != key.size()) return false;
    const std::size_t size = ShorterOf(key.size(), kConfigNameChars);
    uint64_t difference = 0;
    for (std::size_t first = 0; first < size; first += 8)
        difference |= WordAt(name.data(), size, first) ^ WordAt(key.data(), size, first);
    return difference == 0;
}

CONFIG_NO_FUZZ_COVERAGE std::size_t ConfigLookup::FindSection(std::string_view section) const {
    const std::size_t found = Probe(m_Sections, 0, m_Fold(section), SectionName);
    return found == 0 ? kNoSection : found - 1;
}

CONFIG_NO_FUZZ_COVERAGE std::string_view ConfigLookup::ValueView(std::size_t section, std::string_view key,
                                                                 std::string_view defaultText,
                                                                 std::size_t outSize) const {
    // A cursor past the last row never names the key's row, so the lookup always probes.
    Cursor probeOnly{m_Rows.size()};
    return ValueView(probeOnly, section, key, defaultText, outSize);
}

CONFIG_NO_FUZZ_COVERAGE std::string_view ConfigLookup::ValueView(Cursor& cursor, std::size_t section,
                                                                 std::string_view key, std::string_view defaultText,
                                                                 std::size_t outSize) const {
    const std::size_t limit = outSize > 0 ? outSize - 1 : 0;
    std::string_view found = defaultText;
    if (section != kNoSection) {
        std::size_t row = cursor.next;
        if (IsFirstOfKey(row, section, key)) {
            found = m_Rows[row].value;
            cursor.next = row + 1;
        } else if ((row = Probe(m_Keys, section, m_Fold(key), KeyName)) != 0) {
            found = m_Rows[row - 1].value;
            cursor.next = row;
        }
    }
    return std::string_view(found.data(), std::min(found.size(), limit));
}
