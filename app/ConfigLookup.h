#pragma once
// The lookup of LookupConfigValue over one row table, indexed once: the first section row of
// each name and, within that section, the first row of each key, both compared as the lookup
// compares them (without case, on at most 40 characters). Each value then costs a hash lookup
// instead of a pass over the table, with the same result as LookupConfigValue. Pure code; it
// refers to the rows, which must outlive it unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ConfigFile.h"

class ConfigLookup {
public:
    explicit ConfigLookup(const std::vector<ConfigRow>& rows);

    // As LookupConfigValue(section, key, defaultText, rows, outSize).
    std::string Value(std::string_view section, std::string_view key, std::string_view defaultText,
                      std::size_t outSize = 256) const;

private:
    // Lower case, cut to the compared length.
    static std::string Folded(std::string_view name);

    const std::vector<ConfigRow>& m_Rows;
    // Section name → (key → row of its value), for the first section of each name.
    std::unordered_map<std::string, std::unordered_map<std::string, std::size_t>> m_Sections;
};
