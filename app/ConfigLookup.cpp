#include "app/ConfigLookup.h"

#include <algorithm>
#include <cctype>

std::string ConfigLookup::Folded(std::string_view name) {
    std::string folded(name.substr(0, std::min(name.size(), kConfigNameChars)));
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

ConfigLookup::ConfigLookup(const std::vector<ConfigRow>& rows) : m_Rows(rows) {
    std::unordered_map<std::string, std::size_t>* keys = nullptr;  // of the section being read
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ConfigRow& row = rows[i];
        if (row.flag != 0) {
            // Only the first section of a name is ever searched; a later one adds nothing.
            auto [at, first] = m_Sections.try_emplace(Folded(row.section));
            keys = first ? &at->second : nullptr;
            continue;
        }
        if (keys && !row.key.empty()) keys->try_emplace(Folded(row.key), i);  // the first key wins
    }
}

std::string ConfigLookup::Value(std::string_view section, std::string_view key, std::string_view defaultText,
                                std::size_t outSize) const {
    const std::size_t limit = outSize > 0 ? outSize - 1 : 0;
    std::string_view found = defaultText;
    if (auto s = m_Sections.find(Folded(section)); s != m_Sections.end())
        if (auto k = s->second.find(Folded(key)); k != s->second.end()) found = m_Rows[k->second].value;
    return std::string(found.substr(0, std::min(found.size(), limit)));
}
