#pragma once
// The configuration file (.cfg): section lines "[name]" and key lines "key=value", parsed by
// the program itself. The reader turns the file into a table of rows and looks keys up in it
// (section and key names without regard to case, on at most 40 characters; only the first
// section of a name is searched; within it the first key wins). The writer writes key lines
// in the caller's order, with a section line before each run of keys of one section, and
// lines ending in CR LF. Pure code; any thread, one file per object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ConfigNumbers.h"

inline constexpr std::size_t kConfigMaxRows = 10000;
inline constexpr std::size_t kConfigNameChars = 40;  // names compare on this many characters

// The values a number setting accepts, both ends included.
struct ConfigRange {
    double min;
    double max;
};
inline constexpr ConfigRange kAnyConfigValue{-std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::infinity()};

// One line of the file. Ignored lines (no "=", or "=" first) are rows with no key.
struct ConfigRow {
    uint8_t flag = 0;     // 1 for a section line
    std::string section;  // section rows: the name, at most 38 characters
    std::string key;      // key rows: everything before the first "="
    std::string value;    // key rows: everything after it, to the line end
};

// A row as parts of a text in memory, which must outlive it: the fields of a ConfigRow without
// their copies, for a reader that parses a text it keeps.
struct ConfigRowView {
    uint8_t flag = 0;
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Reads the file into `rows`, one row a line, at most kConfigMaxRows. Lines are read whole
// whatever their length; CR LF and LF both end a line, and a last line without a line end is
// read like any other. False (rows empty) when the file cannot be opened or read, or memory
// runs out; a FIFO, a folder or a device is never opened, nor waited for, and sets *notAFile.
bool ReadConfigRows(const std::string& path, std::vector<ConfigRow>& rows, bool* notAFile = nullptr);
// The same rows from a text in memory.
bool ParseConfigRows(std::string_view text, std::vector<ConfigRow>& rows);
// The same rows again, as parts of `text`.
bool ParseConfigRows(std::string_view text, std::vector<ConfigRowView>& rows);
// Views of rows that outlive them.
std::vector<ConfigRowView> ConfigRowViews(const std::vector<ConfigRow>& rows);

// The value of `key` in the first section named `section`, or `defaultText` when either is
// missing; cut to outSize - 1 characters as a text field of outSize characters would hold it.
std::string LookupConfigValue(std::string_view section, std::string_view key, std::string_view defaultText,
                              const std::vector<ConfigRow>& rows, std::size_t outSize = 256);

// Whether the rows hold a section line of that name (compared as the lookup compares).
bool HasConfigSection(const std::vector<ConfigRow>& rows, std::string_view section);

// Writes one configuration file. The text goes to a temporary file beside the target, which
// replaces the target only when everything was written, so a failed write never leaves a
// truncated configuration behind. A target the user may not write is refused, as writing it in
// place would be; a target reached through a symbolic link is written where the link points.
class ConfigWriter {
public:
    ConfigWriter() = default;
    ~ConfigWriter();  // abandons an unfinished file
    ConfigWriter(const ConfigWriter&) = delete;
    ConfigWriter& operator=(const ConfigWriter&) = delete;

    bool Open(const std::string& path);
    // Collects the text in memory only, for Text(); Close then writes nothing. The text is
    // written into `room`, a string whose memory a caller keeps from one text to the next.
    void OpenText(std::string room = {});
    std::string_view Text() const { return std::string_view(m_Text.data(), m_Size); }
    // The text collected, moved out; the writer is closed.
    std::string TakeText();
    // Writes "key=value", after "[section]" when the section differs from the last one
    // written (an exact comparison). Does nothing when no file is open.
    void WriteConfigValue(std::string_view section, std::string_view key, std::string_view value);
    // Writes "key=value" in the section of the last WriteConfigValue, without comparing: for a
    // caller that knows its next key belongs there. Does nothing when no file is open.
    void WriteConfigValueInLastSection(std::string_view key, std::string_view value);
    // Puts the file in place. False (and the target untouched) when anything failed.
    bool Close();
    // Why Open or Close failed, as a sentence for the user.
    const std::string& Failure() const { return m_Failure; }

private:
    void Abandon();
    void StartText();
    // The next `size` characters of the text, to be filled in.
    char* Extend(std::size_t size);
    static char* Copy(char* out, std::string_view text);
    void AppendLine(std::string_view key, std::string_view value);

    std::string m_Path;
    std::string m_Text;      // the whole file, put in place by Close: its first m_Size characters
    std::size_t m_Size = 0;  // (the text grows in steps, not a line at a time)
    std::string m_LastSection;
    std::string m_Failure;
    bool m_bOpen = false;
};
