#include "app/ConfigFile.h"

#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace {

bool NamesEqual(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), kConfigNameChars));
    b = b.substr(0, std::min(b.size(), kConfigNameChars));
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Fills a new row with one line.
void ParseLine(std::string_view line, ConfigRow& row) {
    if (!line.empty() && line.front() == '[') {
        row.flag = 1;
        // The name and its "]": the reader keeps at most 38 characters of a name, and drops
        // only the last character, so "[Device]  " names "Device] ".
        std::string_view name = line.substr(1, kConfigNameChars - 1);
        if (!name.empty()) name.remove_suffix(1);
        row.section.assign(name);
        return;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return;
    row.key.assign(line.substr(0, eq));
    row.value.assign(line.substr(eq + 1));
}

}  // namespace

namespace {

// Turns text, given in pieces as it is read, into rows: one a line, at most kConfigMaxRows.
class ConfigRowsBuilder {
public:
    explicit ConfigRowsBuilder(std::vector<ConfigRow>& rows) : m_Rows(rows) {}

    bool Full() const { return m_Rows.size() >= kConfigMaxRows; }

    // Whole lines are read from the piece itself; only a line that runs on into the next
    // piece is kept until its end comes.
    void Add(std::string_view piece) {
        std::size_t start = 0;
        if (!m_Pending.empty()) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                m_Pending.append(piece);
                return;
            }
            m_Pending.append(piece.substr(0, end));
            if (!Full()) AddLine(m_Pending);
            m_Pending.clear();
            start = end + 1;
        }
        for (std::size_t end; !Full() && (end = piece.find('\n', start)) != std::string_view::npos; start = end + 1)
            AddLine(piece.substr(start, end - start));
        if (!Full()) m_Pending.assign(piece.substr(start));
    }

    // The text has ended: a last line without a line end is read like any other.
    void Finish() {
        if (!m_Pending.empty() && !Full()) AddLine(m_Pending);
        m_Pending.clear();
    }

private:
    void AddLine(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ParseLine(line, m_Rows.emplace_back());
    }

    std::vector<ConfigRow>& m_Rows;
    std::string m_Pending;
};

}  // namespace

bool ParseConfigRows(std::string_view text, std::vector<ConfigRow>& rows) {
    rows.clear();
    try {
        // One row a line: room for them all at once.
        std::size_t lines = 1;
        for (std::size_t at = text.find('\n'); at != std::string_view::npos && lines < kConfigMaxRows;
             at = text.find('\n', at + 1))
            ++lines;
        rows.reserve(lines);
        ConfigRowsBuilder builder(rows);
        builder.Add(text);
        builder.Finish();
    } catch (const std::bad_alloc&) {
        rows.clear();
        return false;
    }
    return true;
}

bool ReadConfigRows(const std::string& path, std::vector<ConfigRow>& rows, bool* notAFile) {
    rows.clear();
    const int fd = platform::OpenRegularFile(path, O_RDONLY, notAFile);
    if (fd < 0) return false;
    // A read error (a failing disk) is no file: reading a part of it would reset every setting
    // it did not reach to its default.
    bool ok = true;
    try {
        ConfigRowsBuilder builder(rows);
        char buffer[65536];
        while (!builder.Full()) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) {
                builder.Finish();
                break;
            }
            builder.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ::close(fd);
    if (!ok) rows.clear();
    return ok;
}

std::string LookupConfigValue(std::string_view section, std::string_view key, std::string_view defaultText,
                              const std::vector<ConfigRow>& rows, std::size_t outSize) {
    std::size_t limit = outSize > 0 ? outSize - 1 : 0;
    std::string_view found = defaultText;
    std::size_t i = 0;
    while (i < rows.size() && !(rows[i].flag != 0 && NamesEqual(rows[i].section, section))) ++i;
    if (i < rows.size()) {
        for (++i; i < rows.size() && rows[i].flag != 1; ++i) {
            if (!rows[i].key.empty() && NamesEqual(rows[i].key, key)) {
                found = rows[i].value;
                break;
            }
        }
    }
    return std::string(found.substr(0, std::min(found.size(), limit)));
}

bool HasConfigSection(const std::vector<ConfigRow>& rows, std::string_view section) {
    for (const ConfigRow& row : rows)
        if (row.flag != 0 && NamesEqual(row.section, section)) return true;
    return false;
}

ConfigWriter::~ConfigWriter() { Abandon(); }

bool ConfigWriter::Open(const std::string& path) {
    Abandon();
    m_Failure.clear();
    // The file is put in place whole by Close; refuse here what could never be written: a
    // missing folder, a folder or a FIFO in the file's place, or a file the user may not write
    // (one made read-only to keep a set-up).
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    if (ec) real = path;
    std::filesystem::path folder = real.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        m_Failure = "The folder " + folder.string() + " does not exist.";
        return false;
    }
    if (platform::IsNotAFile(real.string())) {
        m_Failure = "It is not a file.";
        return false;
    }
    if (::access(real.c_str(), F_OK) == 0 && ::access(real.c_str(), W_OK) != 0) {
        m_Failure = "It may not be written. The file there is unchanged.";
        return false;
    }
    m_Path = path;
    m_Text.clear();
    m_LastSection.clear();
    m_bOpen = true;
    return true;
}

void ConfigWriter::OpenText() {
    Abandon();
    m_Failure.clear();
    m_Path.clear();
    m_bOpen = true;
}

void ConfigWriter::WriteConfigValue(std::string_view section, std::string_view key, std::string_view value) {
    if (!m_bOpen) return;
    if (section != m_LastSection) {
        m_Text += "[";
        m_Text += section;
        m_Text += "]\r\n";
        m_LastSection = std::string(section);
    }
    m_Text += key;
    m_Text += "=";
    m_Text += value;
    m_Text += "\r\n";
}

bool ConfigWriter::Close() {
    if (!m_bOpen || m_Path.empty()) return false;
    const bool ok = platform::ReplaceFileSafely(m_Path, [this](const std::string& file) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return false;
        bool written = std::fwrite(m_Text.data(), 1, m_Text.size(), out) == m_Text.size();
        written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0 && written;
        return std::fclose(out) == 0 && written;
    });
    if (!ok) m_Failure = platform::ReplaceFailureReason();
    Abandon();
    return ok;
}

void ConfigWriter::Abandon() {
    m_bOpen = false;
    m_Text.clear();
    m_LastSection.clear();
}
