#pragma once
// The metadata text of a wave file (its 2000-byte chunk, m_Metadata) as an editor shows it and
// takes it back. The program stores UTF-8 with CR LF line ends, as the files of the same program
// on other systems hold them. A stored text that is not valid UTF-8 was written in the
// Windows-1252 code page, and is read as such. Pure code, any thread.
#include <cstddef>
#include <string>
#include <string_view>

// The text of the buffer up to its first NUL (or its end), as UTF-8 with LF line ends.
std::string MetadataForEditing(const char* buffer, std::size_t size);

// Stores an edited UTF-8 text with CR LF line ends in the buffer, cut to size − 1 bytes at a
// character boundary, the rest of the buffer zeroed.
void StoreEditedMetadata(std::string_view text, char* buffer, std::size_t size);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
