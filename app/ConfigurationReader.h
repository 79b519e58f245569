#pragma once
// The configuration file's settings over the settings records: the one reader and writer of
// configurations, whether the rows come from a file or from a text in memory. The frame's
// configuration commands call it on the frame's records; it needs no frame, so a test or a
// fuzz target drives the same parser, range checks and resets on records of its own. Any
// thread; a Read or Write uses only the records it is given and the reader's own first-start
// values, which never change after construction.
#include <string>
#include <vector>

#include "app/ConfigFile.h"
#include "app/ConfigLookup.h"
#include "app/SettingsRecords.h"

class ConfigurationReader {
public:
    // `firstStartText`: the configuration of the records at their first start; an
    // out-of-range value takes the value this text holds for its key.
    explicit ConfigurationReader(const std::string& firstStartText);
    ConfigurationReader(const ConfigurationReader&) = delete;
    ConfigurationReader& operator=(const ConfigurationReader&) = delete;

    // Whether the rows hold at least one section of a configuration: random bytes or some
    // other text would set every setting to its default.
    static bool IsConfiguration(const std::vector<ConfigRow>& rows);
    static bool IsConfiguration(const std::vector<ConfigRowView>& rows);

    // Sets every setting the rows hold, and every one they lack to the reader's default for
    // its key. A number its field cannot hold or does not accept takes its first-start value;
    // the keys so reset are returned, each once, in the order met (the one warning's list).
    // An empty macro output name becomes "<macroFolder>/macro_output.txt"; with
    // `keepMacroOptions` (a running macro loads the configuration) the macro options stay.
    std::vector<std::string> Read(const std::vector<ConfigRow>& rows, const SettingsRecords& records,
                                  const std::string& macroFolder, bool keepMacroOptions) const;
    // The same from rows that are parts of a text.
    std::vector<std::string> Read(const std::vector<ConfigRowView>& rows, const SettingsRecords& records,
                                  const std::string& macroFolder, bool keepMacroOptions) const;

    // Writes every setting of the records, section by section in the file's order.
    static void Write(const SettingsRecords& records, ConfigWriter& writer);
    // The text a configuration file of the records holds.
    static std::string Text(const SettingsRecords& records);
    // The same into `text`, whose memory is used again.
    static void Text(const SettingsRecords& records, std::string& text);

private:
    std::string m_FirstStartText;
    std::vector<ConfigRowView> m_FirstStartRows;  // of m_FirstStartText
    ConfigLookup m_FirstStart;                    // over m_FirstStartRows
};
