#pragma once
// A private-profile (ini) file with the semantics other ini readers of the analyzer's files
// expect: sections and keys compared without case, only the first section of a name is used,
// a write replaces the value in place and keeps every other line (comments and foreign keys
// too), a missing file or key gives the default, the file is created on the first write, and
// lines end in CR LF. Every call reads the file afresh, so several writers can share a file;
// a reader of many keys loads an IniDocument once instead. A FIFO or anything else that is not
// a file reads as missing and is never written, and opening never blocks.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/IniDocument.h"

namespace platform {

class IniFile {
public:
    explicit IniFile(std::string path) : m_Path(std::move(path)) {}

    const std::string& Path() const { return m_Path; }

    // Value of `key` in the first section `section`, blanks around it removed, and one pair of
    // enclosing double quotes too; `defaultValue` when the file, section or key is missing.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue = "") const;
    // The leading decimal integer of the value (0 when it has none); `defaultValue` when missing.
    int ReadInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool HasKey(const std::string& section, const std::string& key) const;

    // Sets the value; adds the key at the end of the section, or the section at the end of the
    // file. Returns false when the file cannot be written (WriteFailure() says why).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, int value);
    // Sets each entry as WriteString would, in order, and replaces the file once: a failure
    // leaves the earlier file whole rather than some keys old and some new.
    bool WriteEntries(const std::vector<IniEntry>& entries);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    // Why the last write of this object failed, as a sentence for the user; empty after a success.
    const std::string& WriteFailure() const { return m_WriteFailure; }

    std::vector<std::string> SectionNames() const;
    // The key=value entries of the first section of the name, in file order.
    std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& section) const;

private:
    // The file as it is now; false (with WriteFailure() set) when it exists but cannot be read.
    bool LoadForWriting(IniDocument& document);
    bool Save(const IniDocument& document);

    std::string m_Path;
    std::string m_WriteFailure;
};

}  // namespace platform
