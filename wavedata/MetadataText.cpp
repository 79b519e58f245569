/*
 * Converts metadata text between a fixed char buffer and the UTF-8 string an editor works with.
 * CharacterLength alone decides what a UTF-8 character is: reading uses it through IsValidUtf8 to
 * choose between copying the bytes and converting them from the code page, and storing uses it to
 * find where the text may be cut. The functions share no state.
 */
#include "wavedata/MetadataText.h"

#include <cstdint>
#include <cstring>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes the code page leaves undefined keep their
// own value, as the system's conversion gives them.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Handles values up to U+FFFF, which covers the table and the plain bytes its caller passes. For
// example 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 character at `at`; 0 when there is none.
std::size_t CharacterLength(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t i) { return uint8_t(s[at + i]); };
    const uint8_t lead = b(0);
    std::size_t n = 0;
    char32_t c = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(i) & 0x3F);
    }
    // The least value that needs n bytes, indexed by n. E0 80 80 decodes to 0, below 0x800, so it
    // is refused as overlong.
    const char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = CharacterLength(bytes, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string MetadataForEditing(const char* buffer, std::size_t size) {
    const std::string_view stored(buffer, strnlen(buffer, size));
    std::string text;
    // One malformed byte anywhere sends the whole text through the code page.
    if (IsValidUtf8(stored)) {
        text.assign(stored);
    } else {
        for (char byte : stored) {
            const uint8_t b = uint8_t(byte);
            AppendUtf8(text, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
        }
    }
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

void StoreEditedMetadata(std::string_view text, char* buffer, std::size_t size) {
    if (size == 0) return;
    std::string stored;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dropping each CR first keeps a text that already has CR LF from gaining a second CR.
        if (text[i] == '\r') continue;
        if (text[i] == '\n') stored += '\r';
        stored += text[i];
    }
    // Whole characters only: a text cut inside one would no longer read as UTF-8.
    std::size_t end = 0;
    while (end < stored.size()) {
        std::size_t n = CharacterLength(stored, end);
        // A malformed byte is kept and counted as one, so the loop still advances.
        if (n == 0) n = 1;
        // One byte stays free for the final NUL. A cut between CR and LF leaves a lone CR, which
        // reads back as a line end.
        if (end + n > size - 1) break;
        end += n;
    }
    std::memset(buffer, 0, size);
    std::memcpy(buffer, stored.data(), end);
}
