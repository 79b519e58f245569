/*
 * Turns ini text into a list of parsed lines and back, so that an edit touches only the lines it
 * names and the others keep their text. The constructor splits the text, and ParseLine marks each
 * line as section, entry or other and notes where its name and value lie. Lookups go from
 * FindSection, which yields a range of lines, to FindKey within it. m_Sections holds the positions
 * of the section lines in rising order, so an edit that moves, adds or removes such lines must
 * update it before the next lookup.
 */
#include "platform/core/IniDocument.h"

#include "platform/core/FileSystem.h"

#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// The cast matters: isspace is undefined for a negative char, which bytes above 127 are where char
// is signed.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The part [begin, end) of `text` without the blanks around it.
void TrimRange(const std::string& text, std::size_t& begin, std::size_t& end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Takes off one pair only, and a lone quote character stays, since it cannot be both the opening
// and the closing one.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // For "a\r\nb" the first pass finds end 2 and next 3 and drops the CR, giving "a"; the
        // second finds no line feed, so end and next become 4, giving "b". A text that ends in a
        // line feed adds no empty line after it.
        std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::size_t length = end - at;
        if (length > 0 && text[at + length - 1] == '\r') --length;
        m_Lines.push_back(ParseLine(std::string(text.substr(at, length))));
        at = next;
    }
    RebuildSectionIndex();
}

void IniDocument::RebuildSectionIndex() {
    m_Sections.clear();
    for (std::size_t i = 0; i < m_Lines.size(); ++i)
        if (m_Lines[i].kind == LineKind::Section) m_Sections.push_back(i);
}

// Cheaper than a rebuild, but right only when the line added or removed is not itself a section
// line, as the index gains and loses no element here.
void IniDocument::ShiftSections(std::size_t from, long by) {
    for (std::size_t& line : m_Sections)
        if (line >= from) line = std::size_t(long(line) + by);
}

bool IniDocument::Load(const std::string& path, IniDocument& document, bool* notAFile) {
    document.m_Lines.clear();
    std::string text;
    bool refused = false;
    const bool read = ReadRegularFile(path, text, &refused);
    if (notAFile) *notAFile = refused;
    if (!read) {
        // The access call may overwrite errno, so the value from the failed read is kept and put
        // back for the caller, which builds its message from it.
        const int error = errno;
        const bool missing = !refused && ::access(path.c_str(), F_OK) != 0;
        errno = error;
        return missing;
    }
    document = IniDocument(text);
    return true;
}

std::string IniDocument::Text() const {
    std::size_t size = 0;
    // The 2 is for the CR LF added to each line, so the text is built in one allocation.
    for (const Line& line : m_Lines) size += line.text.size() + 2;
    std::string text;
    text.reserve(size);
    for (const Line& line : m_Lines) {
        text += line.text;
        text += "\r\n";
    }
    return text;
}

IniDocument::Line IniDocument::ParseLine(std::string text) {
    Line line;
    line.text = std::move(text);
    const std::string& t = line.text;
    std::size_t begin = 0, end = t.size();
    TrimRange(t, begin, end);
    // The name ends at the first closing bracket and what follows it is ignored: "[ Net ] x" is
    // section "Net", and "[a]=b" is section "a", not an entry. Without a closing bracket the line
    // falls through, so "[a=b" is an entry with key "[a".
    if (end - begin >= 2 && t[begin] == '[') {
        const std::size_t close = t.find(']', begin);
        if (close != std::string::npos && close < end) {
            line.kind = LineKind::Section;
            line.nameBegin = begin + 1;
            line.nameEnd = close;
            TrimRange(t, line.nameBegin, line.nameEnd);
            return line;
        }
    }
    if (begin == end || t[begin] == ';') return line;
    // The first equals sign splits the line, so "k = a=b" has key "k" and value "a=b", and "k=" is
    // an entry with an empty value.
    const std::size_t eq = t.find('=', begin);
    if (eq == std::string::npos || eq >= end) return line;
    line.kind = LineKind::Entry;
    line.nameBegin = begin;
    line.nameEnd = eq;
    TrimRange(t, line.nameBegin, line.nameEnd);
    line.valueBegin = eq + 1;
    line.valueEnd = end;
    TrimRange(t, line.valueBegin, line.valueEnd);
    return line;
}

// The view points into the line's own text and ends with it; copy it before changing m_Lines.
std::string_view IniDocument::Name(const Line& line) {
    return std::string_view(line.text).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string_view IniDocument::Value(const Line& line) {
    return std::string_view(line.text).substr(line.valueBegin, line.valueEnd - line.valueBegin);
}

bool IniDocument::FindSection(std::string_view section, Range& range) const {
    for (std::size_t s = 0; s < m_Sections.size(); ++s) {
        if (!EqualNoCase(Name(m_Lines[m_Sections[s]]), section)) continue;
        // A section runs to the next section line, whatever its name, or to the end of the text.
        // Lines ahead of the first section line belong to no range, so no lookup finds them.
        range = {m_Sections[s], s + 1 < m_Sections.size() ? m_Sections[s + 1] : m_Lines.size()};
        return true;
    }
    return false;
}

bool IniDocument::FindKey(const Range& range, std::string_view key, std::size_t& at) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (m_Lines[i].kind == LineKind::Entry && EqualNoCase(Name(m_Lines[i]), key)) {
            at = i;
            return true;
        }
    }
    return false;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& defaultValue) const {
    Range range;
    std::size_t at = 0;
    if (!FindSection(section, range) || !FindKey(range, key, at)) return defaultValue;
    std::string_view value = Value(m_Lines[at]);
    // A value is a C text: a zero byte in a damaged file ends it (what came before it is
    // trimmed like a whole value), so that the value read is the one a write gives back.
    if (const std::size_t zero = value.find('\0'); zero != std::string_view::npos)
        return Unquote(Trim(value.substr(0, zero)));
    return Unquote(std::string(value));
}

int IniDocument::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
    // Asking HasKey first keeps a missing key apart from one without a number: the former gives
    // the default, "abc" gives 0 and "12 ms" gives 12.
    if (!HasKey(section, key)) return defaultValue;
    return static_cast<int>(std::strtol(ReadString(section, key).c_str(), nullptr, 10));
}

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
    Range range;
    std::size_t at = 0;
    return FindSection(section, range) && FindKey(range, key, at);
}

void IniDocument::SetEntry(const IniEntry& e) {
    Line entry = ParseLine(e.key + "=" + e.value);
    Range range;
    // A key or value of brackets may make the line another kind; the index is made again then.
    const bool plain = entry.kind != LineKind::Section;
    if (!FindSection(e.section, range)) {
        // Both lines are new at the end and one is a section line, so the index is rebuilt rather
        // than shifted.
        m_Lines.push_back(ParseLine("[" + e.section + "]"));
        m_Lines.push_back(std::move(entry));
        RebuildSectionIndex();
        return;
    }
    std::size_t at = 0;
    if (FindKey(range, e.key, at)) {
        m_Lines[at] = std::move(entry);
        if (!plain) RebuildSectionIndex();
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    std::size_t insert = range.end;
    while (insert > range.header + 1 && Trim(m_Lines[insert - 1].text).empty()) --insert;
    // With the header at 0, entries at 1 and 2, a blank line at 3 and the next section at 4, the
    // entry goes in at 3. The blank line moves to 4 and the next header to 5, which is the shift
    // by one below.
    m_Lines.insert(m_Lines.begin() + static_cast<long>(insert), std::move(entry));
    if (plain)
        ShiftSections(insert, 1);
    else
        RebuildSectionIndex();
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    Range range;
    std::size_t at = 0;
    if (!FindSection(section, range) || !FindKey(range, key, at)) return false;
    m_Lines.erase(m_Lines.begin() + static_cast<long>(at));
    // FindKey returns entry lines only, so the erased line was not in the index and the section
    // lines after it just move up by one.
    ShiftSections(at, -1);
    return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
    Range range;
    if (!FindSection(section, range)) return false;
    // Takes the header and everything up to the next section line, comments included. If a later
    // section has the same name, it becomes the first one and lookups then find it.
    m_Lines.erase(m_Lines.begin() + static_cast<long>(range.header), m_Lines.begin() + static_cast<long>(range.end));
    RebuildSectionIndex();
    return true;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (std::size_t line : m_Sections) names.emplace_back(Name(m_Lines[line]));
    return names;
}

std::vector<std::pair<std::string, std::string>> IniDocument::SectionEntries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    Range range;
    if (!FindSection(section, range)) return entries;
    // A key that occurs twice is listed twice; the first is the one ReadString uses.
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (m_Lines[i].kind == LineKind::Entry)
            entries.emplace_back(std::string(Name(m_Lines[i])), Unquote(std::string(Value(m_Lines[i]))));
    return entries;
}

}  // namespace platform
