#pragma once
// The lines of a private-profile (ini) file held in memory, with the semantics other ini readers
// of the analyzer's files expect: sections and keys compared without case, only the first
// section of a name is used, a key's first line in it wins, a write replaces the value in place
// and keeps every other line (comments and foreign keys too). Each line is parsed once, when it
// is read or set, and the section lines are indexed, so a lookup costs a pass over the section
// lines and the lines of one section, and reading a whole file costs time in proportion to its
// size however many keys are read. Pure code; one thread at a
// time per object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};

class IniDocument {
public:
    IniDocument() = default;
    // The text's lines: each ends at a line feed, a CR before it is dropped, and a last line
    // without a line feed counts too.
    explicit IniDocument(std::string_view text);

    // Reads the file at `path`. A missing file gives an empty document; false (and an empty
    // document) when the file exists but cannot be read, or is not a file (*notAFile then set):
    // a writer must then leave it alone rather than replace it with its own keys only.
    static bool Load(const std::string& path, IniDocument& document, bool* notAFile = nullptr);

    // Every line, each ended by CR LF.
    std::string Text() const;

    // Value of `key` in the first section `section`, blanks around it removed, and one pair of
    // enclosing double quotes too (a zero byte ends the value); `defaultValue` when missing.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& defaultValue = "") const;
    // The leading decimal integer of the value (0 when it has none); `defaultValue` when missing.
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    bool HasKey(std::string_view section, std::string_view key) const;

    // Sets the value; adds the key after the section's last non-blank line, or the section at
    // the end of the text.
    void SetEntry(const IniEntry& entry);
    // Each removes what it names, if it is there, and says whether it was.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    std::vector<std::string> SectionNames() const;
    // The key=value entries of the first section of the name, in text order.
    std::vector<std::pair<std::string, std::string>> SectionEntries(std::string_view section) const;

private:
    enum class LineKind : uint8_t { Other, Section, Entry };
    // One line and where its parts lie in it: the section name, or the key and the value.
    struct Line {
        std::string text;
        LineKind kind = LineKind::Other;
        std::size_t nameBegin = 0, nameEnd = 0;    // section name, or key
        std::size_t valueBegin = 0, valueEnd = 0;  // entries only
    };
    struct Range {
        std::size_t header = 0;  // index of the "[name]" line
        std::size_t end = 0;     // one past the section's last line
    };

    static Line ParseLine(std::string text);
    static std::string_view Name(const Line& line);
    static std::string_view Value(const Line& line);
    bool FindSection(std::string_view section, Range& range) const;
    void RebuildSectionIndex();
    // Moves the indexed section lines at or after `from` by `by` lines.
    void ShiftSections(std::size_t from, long by);
    bool FindKey(const Range& range, std::string_view key, std::size_t& at) const;

    std::vector<Line> m_Lines;
    std::vector<std::size_t> m_Sections;  // the section lines, in text order
};

}  // namespace platform
