#pragma once
// Conversions between the link's UTF-16 texts and UTF-8, and bounded copies into the fixed
// text buffers of the C interface. Pure code.
#include <cstddef>
#include <string>

namespace devicelink {

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text);

// Copies at most capacity - 1 characters of `text` and a terminating zero (capacity > 0).
void CopyWideText(char16_t* out, size_t capacity, const std::u16string& text);

size_t WideLength(const char16_t* text);

}  // namespace devicelink
