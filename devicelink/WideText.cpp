/*
 * Converts text between UTF-8 and UTF-16 and handles zero-terminated UTF-16 buffers. Both
 * conversions go through a whole code point, joining or splitting surrogate pairs for values from
 * 0x10000 up. Malformed UTF-8 does not stop a conversion: U+FFFD takes its place and decoding goes
 * on.
 */
#include "devicelink/WideText.h"

#include <algorithm>

namespace devicelink {

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = 0xFFFD;
        // Continuation bytes the lead byte calls for; 9 marks a byte that cannot lead a sequence.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (extra == 0) {
            code = c;
        } else if (extra != 9 && i + extra < text.size()) {
            // Keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, so
            // code runs 0x2, 0x82, 0x20AC.
            code = c & (0x3F >> extra);
            bool valid = true;
            for (size_t k = 1; k <= extra; ++k) {
                unsigned char t = static_cast<unsigned char>(text[i + k]);
                if ((t & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                code = (code << 6) | (t & 0x3F);
            }
            if (!valid) {
                code = 0xFFFD;
                // Skips only the lead byte, so the byte that broke the sequence is decoded afresh:
                // E2 41 42 gives U+FFFD, A, B.
                extra = 0;
            }
        } else {
            extra = 0;
        }
        i += extra + 1;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t code = text[i];
        // Reading text[i + 1] stays in bounds: text[i] is not zero, so the next unit is at worst
        // the terminator, which fails the range test.
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

void CopyWideText(char16_t* out, size_t capacity, const std::u16string& text) {
    if (!out || capacity == 0) return;
    // Capacity 0 has already returned, so the subtraction cannot wrap. With capacity 4, "abcdef"
    // is cut to "abc" and the zero.
    size_t n = std::min(text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

// Counts 16-bit units without the terminator, so a surrogate pair counts as two; null gives 0.
size_t WideLength(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

}  // namespace devicelink
