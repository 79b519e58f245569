/*
 * Runs each call as a full pass over the file, with no document kept between calls. Reads go
 * through LoadOrEmpty; writes load with LoadForWriting, change the document in memory and hand it
 * to Save. The only state besides the path is m_WriteFailure, which LoadForWriting clears and a
 * failed load or save fills.
 */
#include "platform/core/IniFile.h"

#include "platform/core/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

IniDocument LoadOrEmpty(const std::string& path) {
    IniDocument document;
    // The result is ignored on purpose: a failed load leaves nothing to find, so a read gives its
    // default.
    IniDocument::Load(path, document);
    return document;
}

}  // namespace

bool IniFile::LoadForWriting(IniDocument& document) {
    m_WriteFailure.clear();
    bool notAFile = false;
    if (IniDocument::Load(m_Path, document, &notAFile)) return true;
    // Saved at once, because the string work below may change errno.
    const int error = errno;
    m_WriteFailure = notAFile ? "It is not a file." : std::string("It cannot be read: ") + std::strerror(error) + ".";
    m_WriteFailure += " The file there is unchanged.";
    return false;
}

bool IniFile::Save(const IniDocument& document) {
    const std::string text = document.Text();
    const bool saved = ReplaceFileSafely(m_Path, [&text](const std::string& file) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return false;
        // Buffered data may fail to reach the file only at the flush or the close, so all three
        // results count. Each call stands before its "&& written" so that it runs after an earlier
        // failure too, and the file is closed in any case.
        bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        written = std::fflush(out) == 0 && written;
        return std::fclose(out) == 0 && written;
    });
    m_WriteFailure = saved ? std::string() : ReplaceFailureReason();
    return saved;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    return LoadOrEmpty(m_Path).ReadString(section, key, defaultValue);
}

int IniFile::ReadInt(const std::string& section, const std::string& key, int defaultValue) const {
    return LoadOrEmpty(m_Path).ReadInt(section, key, defaultValue);
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    return LoadOrEmpty(m_Path).HasKey(section, key);
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    return WriteEntries({{section, key, value}});
}

bool IniFile::WriteEntries(const std::vector<IniEntry>& entries) {
    IniDocument document;
    if (!LoadForWriting(document)) return false;
    // Entries apply in order, so the last of two for the same key wins. An empty list still saves
    // the file.
    for (const auto& e : entries) document.SetEntry(e);
    return Save(document);
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    IniDocument document;
    if (!LoadForWriting(document)) return false;
    // Nothing to delete counts as success and skips Save, so a missing file is not created.
    return !document.DeleteKey(section, key) || Save(document);
}

bool IniFile::DeleteSection(const std::string& section) {
    IniDocument document;
    if (!LoadForWriting(document)) return false;
    return !document.DeleteSection(section) || Save(document);
}

std::vector<std::string> IniFile::SectionNames() const { return LoadOrEmpty(m_Path).SectionNames(); }

std::vector<std::pair<std::string, std::string>> IniFile::SectionEntries(const std::string& section) const {
    return LoadOrEmpty(m_Path).SectionEntries(section);
}

}  // namespace platform
