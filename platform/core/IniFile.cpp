#include "platform/core/IniFile.h"

#include "platform/core/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace platform {
namespace {

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The file's lines without their line ends. False when the file exists but cannot be read:
// a writer must then leave it alone rather than replace it with its own keys only.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::access(path.c_str(), F_OK) != 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return !in.bad();
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    ReadLines(path, lines);
    return lines;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    return ReplaceFileSafely(path, [&](const std::string& file) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) out << line << "\r\n";
        out.flush();
        return static_cast<bool>(out);
    });
}

// The section name of a "[name]" line, if it is one.
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Splits a "key=value" line; false for comments and lines without '='.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

struct SectionRange {
    size_t header = 0;  // index of the "[name]" line
    size_t end = 0;     // one past the section's last line
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = SectionOf(lines[i]);
        if (!name || !EqualNoCase(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !SectionOf(lines[end])) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<std::string>& lines, const SectionRange& range,
                              const std::string& key) {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        std::string k, v;
        if (SplitEntry(lines[i], k, v) && EqualNoCase(k, key)) return i;
    }
    return std::nullopt;
}

// Sets one key in the lines held in memory.
void SetEntry(std::vector<std::string>& lines, const IniEntry& e) {
    std::string entry = e.key + "=" + e.value;
    auto range = FindSection(lines, e.section);
    if (!range) {
        lines.push_back("[" + e.section + "]");
        lines.push_back(entry);
        return;
    }
    if (auto at = FindKey(lines, *range, e.key)) {
        lines[*at] = entry;
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    size_t insert = range->end;
    while (insert > range->header + 1 && Trim(lines[insert - 1]).empty()) --insert;
    lines.insert(lines.begin() + static_cast<long>(insert), entry);
}

}  // namespace

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    auto lines = ReadLines(m_Path);
    auto range = FindSection(lines, section);
    if (!range) return defaultValue;
    auto at = FindKey(lines, *range, key);
    if (!at) return defaultValue;
    std::string k, v;
    SplitEntry(lines[*at], k, v);
    // A value is a C text: a zero byte in a damaged file ends it (what came before it is
    // trimmed like a whole value), so that the value read is the one a write gives back.
    if (const size_t zero = v.find('\0'); zero != std::string::npos) v = Trim(v.substr(0, zero));
    return Unquote(v);
}

int IniFile::ReadInt(const std::string& section, const std::string& key, int defaultValue) const {
    if (!HasKey(section, key)) return defaultValue;
    std::string v = ReadString(section, key);
    return static_cast<int>(std::strtol(v.c_str(), nullptr, 10));
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    auto lines = ReadLines(m_Path);
    auto range = FindSection(lines, section);
    return range && FindKey(lines, *range, key);
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    return WriteEntries({{section, key, value}});
}

bool IniFile::WriteEntries(const std::vector<IniEntry>& entries) {
    std::vector<std::string> lines;
    if (!ReadLines(m_Path, lines)) return false;
    for (const auto& e : entries) SetEntry(lines, e);
    return WriteLines(m_Path, lines);
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    std::vector<std::string> lines;
    if (!ReadLines(m_Path, lines)) return false;
    auto range = FindSection(lines, section);
    if (!range) return true;
    auto at = FindKey(lines, *range, key);
    if (!at) return true;
    lines.erase(lines.begin() + static_cast<long>(*at));
    return WriteLines(m_Path, lines);
}

bool IniFile::DeleteSection(const std::string& section) {
    std::vector<std::string> lines;
    if (!ReadLines(m_Path, lines)) return false;
    auto range = FindSection(lines, section);
    if (!range) return true;
    lines.erase(lines.begin() + static_cast<long>(range->header), lines.begin() + static_cast<long>(range->end));
    return WriteLines(m_Path, lines);
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& line : ReadLines(m_Path))
        if (auto name = SectionOf(line)) names.push_back(*name);
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::SectionEntries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    auto lines = ReadLines(m_Path);
    auto range = FindSection(lines, section);
    if (!range) return entries;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        std::string k, v;
        if (SplitEntry(lines[i], k, v)) entries.emplace_back(k, Unquote(v));
    }
    return entries;
}

}  // namespace platform
