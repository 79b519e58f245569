#include "app/ConfigFile.h"

#include "app/ConfigFileCoverage.h"
#include "app/ConfigName.h"

#include "platform/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <type_traits>

namespace {

// Room a written text takes from the start: a configuration of the frame's is some 20 KB.
constexpr std::size_t kTypicalFileSize = 32 * 1024;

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

// The row of one line, into a row that has no parts yet. Every line of a file comes through
// here, so it is read through its pointers, with the fewest comparisons, and each part is
// stored into the row where it lies.
void ParseLine(std::string_view line, ConfigRowView& row) {
    const char* const first = line.data();
    const std::size_t size = line.size();
    if (size != 0 && first[0] == '[') {
        row.flag = 1;
        // The name and its "]": the reader keeps at most 38 characters of a name, and drops
        // only the last character, so "[Device]  " names "Device] ".
        const std::size_t kept = std::min(size - 1, kConfigNameChars - 1);
        row.section = std::string_view(first + 1, kept != 0 ? kept - 1 : 0);
        return;
    }
    const char* const eq = static_cast<const char*>(std::memchr(first, '=', size));
    if (eq == nullptr || eq == first) return;
    const std::size_t keySize = static_cast<std::size_t>(eq - first);
    row.key = std::string_view(first, keySize);
    row.value = std::string_view(eq + 1, size - keySize - 1);
}

void ParseLine(std::string_view line, ConfigRow& row) {
    ConfigRowView view;
    ParseLine(line, view);
    row.flag = view.flag;
    row.section.assign(view.section);
    row.key.assign(view.key);
    row.value.assign(view.value);
}

// Turns text into rows (ConfigRow, or ConfigRowView for a text that outlives them): one a
// line, at most kConfigMaxRows.
template <class Row>
class ConfigRowsBuilder {
public:
    explicit ConfigRowsBuilder(std::vector<Row>& rows) : m_Rows(rows) {}

    bool Full() const { return m_Rows.size() >= kConfigMaxRows; }

    // A piece of a file as it is read. Whole lines are read from the piece itself; only a line
    // that runs on into the next piece is kept until its end comes.
    void Add(std::string_view piece) {
        static_assert(std::is_same_v<Row, ConfigRow>, "a line kept across pieces is no part of a text");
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
        start = AddLines(piece, start);
        if (!Full()) m_Pending.assign(piece.substr(start));
    }

    // The file has ended: a last line without a line end is read like any other.
    void Finish() {
        if (!m_Pending.empty() && !Full()) AddLine(m_Pending);
        m_Pending.clear();
    }

    // A whole text at once, its last line too; no line is kept apart from the text.
    void AddText(std::string_view text) {
        const std::size_t rest = AddLines(text, 0);
        if (rest < text.size() && !Full()) AddLine(text.substr(rest));
    }

private:
    // Adds the lines of `text` from `start` on that end in it; where the unfinished rest starts.
    std::size_t AddLines(std::string_view text, std::size_t start) {
        if (text.empty()) return start;
        const char* const data = text.data();
        while (!Full()) {
            const void* end = std::memchr(data + start, '\n', text.size() - start);
            if (end == nullptr) break;
            const std::size_t size = static_cast<std::size_t>(static_cast<const char*>(end) - data) - start;
            AddLine(std::string_view(data + start, size));
            start += size + 1;
        }
        return start;
    }

    void AddLine(std::string_view line) {
        const std::size_t size = line.size();
        if (size != 0 && line.data()[size - 1] == '\r') line = std::string_view(line.data(), size - 1);
        ParseLine(line, m_Rows.emplace_back());
    }

    std::vector<Row>& m_Rows;
    std::string m_Pending;
};

// The lines of the text, up to kConfigMaxRows: room, not rows, so no fuzz coverage.
CONFIG_NO_FUZZ_COVERAGE std::size_t LineCount(std::string_view text) {
    std::size_t lines = 1;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (lines < kConfigMaxRows && at != end) {
        const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (lineEnd == nullptr) break;
        at = static_cast<const char*>(lineEnd) + 1;
        ++lines;
    }
    return lines;
}

template <class Row>
bool ParseRows(std::string_view text, std::vector<Row>& rows) {
    rows.clear();
    try {
        rows.reserve(LineCount(text));  // one row a line: room for them all at once
        ConfigRowsBuilder<Row>(rows).AddText(text);
    } catch (const std::bad_alloc&) {
        rows.clear();
        return false;
    }
    return true;
}

}  // namespace

bool ParseConfigRows(std::string_view text, std::vector<ConfigRow>& rows) { return ParseRows(text, rows); }

bool ParseConfigRows(std::string_view text, std::vector<ConfigRowView>& rows) { return ParseRows(text, rows); }

std::vector<ConfigRowView> ConfigRowViews(const std::vector<ConfigRow>& rows) {
    std::vector<ConfigRowView> views;
    views.reserve(rows.size());
    for (const ConfigRow& row : rows) views.push_back({row.flag, row.section, row.key, row.value});
    return views;
}

bool ReadConfigRows(const std::string& path, std::vector<ConfigRow>& rows, bool* notAFile) {
    rows.clear();
    const int fd = platform::OpenRegularFile(path, O_RDONLY, notAFile);
    if (fd < 0) return false;
    // A read error (a failing disk) is no file: reading a part of it would reset every setting
    // it did not reach to its default.
    bool ok = true;
    try {
        ConfigRowsBuilder<ConfigRow> builder(rows);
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
    StartText();
    m_bOpen = true;
    return true;
}

void ConfigWriter::OpenText(std::string room) {
    Abandon();
    m_Failure.clear();
    m_Path.clear();
    m_Text = std::move(room);
    StartText();
    m_bOpen = true;
}

void ConfigWriter::StartText() {
    // All the room the string has: characters an earlier text left are written over, not zeroed.
    m_Text.resize(std::max(kTypicalFileSize, m_Text.capacity()));
    m_Size = 0;
    m_LastSection.clear();
}

CONFIG_NO_FUZZ_COVERAGE void ConfigWriter::WriteConfigValue(std::string_view section, std::string_view key,
                                                            std::string_view value) {
    if (!m_bOpen) return;
    if (section != m_LastSection) {
        char* out = Extend(1 + section.size() + 3);
        *out++ = '[';
        out = Copy(out, section);
        out[0] = ']';
        out[1] = '\r';
        out[2] = '\n';
        m_LastSection.assign(section);
    }
    AppendLine(key, value);
}

CONFIG_NO_FUZZ_COVERAGE void ConfigWriter::WriteConfigValueInLastSection(std::string_view key, std::string_view value) {
    if (m_bOpen) AppendLine(key, value);
}

CONFIG_NO_FUZZ_COVERAGE char* ConfigWriter::Extend(std::size_t size) {
    if (size > m_Text.size() - m_Size) m_Text.resize(std::max(2 * m_Text.size(), m_Size + size));
    char* out = m_Text.data() + m_Size;
    m_Size += size;
    return out;
}

CONFIG_NO_FUZZ_COVERAGE char* ConfigWriter::Copy(char* out, std::string_view text) { return CopyConfigText(out, text); }

CONFIG_NO_FUZZ_COVERAGE void ConfigWriter::AppendLine(std::string_view key, std::string_view value) {
    char* out = Copy(Extend(key.size() + 1 + value.size() + 2), key);
    *out++ = '=';
    out = Copy(out, value);
    out[0] = '\r';
    out[1] = '\n';
}

bool ConfigWriter::Close() {
    if (!m_bOpen || m_Path.empty()) return false;
    const bool ok = platform::ReplaceFileSafely(m_Path, [this](const std::string& file) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return false;
        bool written = std::fwrite(m_Text.data(), 1, m_Size, out) == m_Size;
        written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0 && written;
        return std::fclose(out) == 0 && written;
    });
    if (!ok) m_Failure = platform::ReplaceFailureReason();
    Abandon();
    return ok;
}

std::string ConfigWriter::TakeText() {
    m_Text.resize(m_Size);
    std::string text = std::move(m_Text);
    Abandon();
    return text;
}

void ConfigWriter::Abandon() {
    m_bOpen = false;
    m_Text.clear();
    m_Size = 0;
    m_LastSection.clear();
}
