#pragma once
// Fixed-size text fields of the settings records: a text is stored cut to the field's size
// less one character, and the rest of the field is zero-filled, so a record compares and copies
// as plain bytes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

inline void CopyFixedText(char* field, std::size_t fieldSize, std::string_view text) {
    if (fieldSize == 0) return;
    std::size_t n = std::min(text.size(), fieldSize - 1);
    std::memmove(field, text.data(), n);
    std::memset(field + n, 0, fieldSize - n);
}

template <std::size_t N>
void SetFixedText(char (&field)[N], std::string_view text) {
    CopyFixedText(field, N, text);
}

// The text of a field, up to its first NUL (or the whole field when it has none).
template <std::size_t N>
std::string_view FixedText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}
