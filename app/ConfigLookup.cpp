#include "app/ConfigLookup.h"

#include <algorithm>
#include <cctype>

namespace {

char FoldedChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string_view Compared(std::string_view name) { return name.substr(0, std::min(name.size(), kConfigNameChars)); }

bool SameName(std::string_view a, std::string_view b) {
    a = Compared(a);
    b = Compared(b);
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // the usual case, in one comparison
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldedChar(a[i]) != FoldedChar(b[i])) return false;
    return true;
}

// A power of two with room for twice `count` names, so that probes stay short.
std::size_t TableSize(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    return size;
}

std::string_view SectionName(const ConfigRow& row) { return row.section; }
std::string_view KeyName(const ConfigRow& row) { return row.key; }

}  // namespace

std::string ConfigLookup::FoldedName(std::string_view name) {
    std::string folded(Compared(name));
    for (char& c : folded) c = FoldedChar(c);
    return folded;
}

uint64_t ConfigLookup::Hash(std::size_t section, std::string_view name) {
    // FNV-1a over the folded name, started from the section's row.
    uint64_t hash = 14695981039346656037ull ^ (uint64_t(section) * 0x9E3779B97F4A7C15ull);
    for (char c : Compared(name)) {
        hash ^= static_cast<unsigned char>(FoldedChar(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

template <class Name>
std::size_t ConfigLookup::Probe(const std::vector<Slot>& table, std::size_t section, std::string_view name,
                                Name rowName) const {
    const uint64_t hash = Hash(section, name);
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = table[at];
        if (slot.rowPlusOne == 0) return 0;
        if (slot.hash == hash && slot.section == section && SameName(rowName(m_Rows[slot.rowPlusOne - 1]), name))
            return slot.rowPlusOne;
    }
}

template <class Name>
bool ConfigLookup::Insert(std::vector<Slot>& table, std::size_t section, std::size_t row, Name rowName) {
    const std::string_view name = rowName(m_Rows[row]);
    const uint64_t hash = Hash(section, name);
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = table[at];
        if (slot.rowPlusOne == 0) {
            slot = Slot{hash, section, row + 1};
            return true;
        }
        if (slot.hash == hash && slot.section == section && SameName(rowName(m_Rows[slot.rowPlusOne - 1]), name))
            return false;
    }
}

ConfigLookup::ConfigLookup(const std::vector<ConfigRow>& rows) : m_Rows(rows) {
    std::size_t sectionRows = 0;
    for (const ConfigRow& row : rows) sectionRows += row.flag != 0 ? 1 : 0;
    m_Sections.resize(TableSize(sectionRows));
    m_Keys.resize(TableSize(rows.size() - sectionRows));
    std::size_t section = kNoSection;  // the first section being read, if any
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ConfigRow& row = rows[i];
        if (row.flag != 0) {
            // Only the first section of a name is ever searched; a later one adds nothing.
            section = Insert(m_Sections, 0, i, SectionName) ? i : kNoSection;
            continue;
        }
        if (section != kNoSection && !row.key.empty()) Insert(m_Keys, section, i, KeyName);  // the first key wins
    }
}

std::size_t ConfigLookup::FindSection(std::string_view section) const {
    const std::size_t found = Probe(m_Sections, 0, section, SectionName);
    return found == 0 ? kNoSection : found - 1;
}

std::string_view ConfigLookup::ValueView(std::size_t section, std::string_view key, std::string_view defaultText,
                                         std::size_t outSize) const {
    const std::size_t limit = outSize > 0 ? outSize - 1 : 0;
    std::string_view found = defaultText;
    if (section != kNoSection)
        if (const std::size_t row = Probe(m_Keys, section, key, KeyName); row != 0) found = m_Rows[row - 1].value;
    return found.substr(0, std::min(found.size(), limit));
}
