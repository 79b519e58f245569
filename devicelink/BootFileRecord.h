#pragma once
// The boot loader's 128-byte file record and its dates. A record holds the file name as 8-bit
// text in bytes 0 to 63, the modification date at 64 and the creation date at 84 as texts
// "YYYY-MM-DD hh:mm:ss", bytes 104 to 127 unused. On the wire every byte 0, 0xCC and 0xFF reads
// "*" (so unused bytes are "*" too) and each pair of bytes is swapped (64 words, high byte
// first). Pure code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace devicelink {

inline constexpr size_t kFileRecordSize = 128;
inline constexpr size_t kRecordNameBytes = 64;
inline constexpr size_t kRecordModifiedAt = 64;
inline constexpr size_t kRecordCreatedAt = 84;
inline constexpr size_t kRecordDateBytes = 20;
// A slot's name holds at most this many characters.
inline constexpr size_t kFileNameMaxChars = 63;

struct FileRecordFields {
    std::u16string name;
    double modified = 0;  // variant dates, 0 when unknown
    double created = 0;
};

// The wire form of a record: the name cut to 63 characters, as Latin-1 ("?" for the others).
std::array<uint8_t, kFileRecordSize> EncodeFileRecord(const FileRecordFields& fields);

// Reads a record in wire form: pairs swapped back, "*" as 0; a name or date whose first byte is
// 0xFF is empty (0); a date text that is no calendar date reads as 0. The name keeps up to 64
// characters.
FileRecordFields DecodeFileRecord(const uint8_t* wire);

// "YYYY-MM-DD hh:mm:ss" of a variant date; a value that is no date gives the text of date 0.
std::string FormatFileDate(double date);

// The variant date of a date text of at most `maxLength` bytes: year, month and day apart by
// "-", then "-" or blanks, hour, minute and second apart by ":". 0 when it is no date.
double ParseFileDate(const char* text, size_t maxLength);

// Latin-1 text, "?" for characters it lacks; and back, up to `maxLength` bytes or a zero byte.
std::string ToLatin1(const std::u16string& text);
std::u16string FromLatin1(const uint8_t* bytes, size_t maxLength);

}  // namespace devicelink
