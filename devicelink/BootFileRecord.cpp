/*
 * Turns the boot loader's file records into fields and back. Encoding lays the name and both date
 * texts into a zeroed plain record, then swaps each byte pair and puts in the fillers in one pass;
 * decoding undoes that pass first and then reads the fields. Dates travel as text, so both
 * directions go through the variant date helpers, and a date that cannot be read becomes 0. No
 * state is kept between calls.
 */
#include "devicelink/BootFileRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devicelink/VariantDate.h"

namespace devicelink {

namespace {

constexpr uint8_t kFiller = '*';

bool ReadsAsFiller(uint8_t b) { return b == 0 || b == 0xCC || b == 0xFF; }

}  // namespace

std::string ToLatin1(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    // One byte per UTF-16 unit, so 63 units give 63 bytes and a surrogate pair gives two question
    // marks.
    for (char16_t c : text) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return out;
}

std::u16string FromLatin1(const uint8_t* bytes, size_t maxLength) {
    std::u16string out;
    for (size_t i = 0; i < maxLength && bytes[i] != 0; ++i) out.push_back(static_cast<char16_t>(bytes[i]));
    return out;
}

std::string FormatFileDate(double date) {
    DateTimeParts p = PartsFromVariantDate(date).value_or(*PartsFromVariantDate(0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return text;
}

double ParseFileDate(const char* text, size_t maxLength) {
    size_t at = 0;
    auto peek = [&]() -> char { return at < maxLength ? text[at] : '\0'; };
    // The end test comes first because strchr also finds the zero that ends the separator list,
    // which would keep the loop going for ever.
    auto skip = [&](const char* separators) {
        while (peek() != '\0' && std::strchr(separators, peek())) ++at;
    };
    auto number = [&](int& out) {
        skip(" ");
        if (peek() < '0' || peek() > '9') return false;
        long value = 0;
        while (peek() >= '0' && peek() <= '9') {
            value = std::min(value * 10 + (peek() - '0'), 100000L);  // no valid field is that long
            ++at;
        }
        out = static_cast<int>(value);
        return true;
    };
    DateTimeParts p;
    // Separators may be absent but each field needs a digit, so a date without a time fails at the
    // hour and reads as 0.
    bool read = number(p.year) && (skip("-"), number(p.month)) && (skip("-"), number(p.day)) &&
                (skip("- "), number(p.hour)) && (skip(":"), number(p.minute)) && (skip(":"), number(p.second));
    if (!read) return 0;
    return VariantDateFromParts(p).value_or(0);
}

std::array<uint8_t, kFileRecordSize> EncodeFileRecord(const FileRecordFields& fields) {
    std::array<uint8_t, kFileRecordSize> plain{};
    // At most 63 bytes, so byte 63 stays zero before the swap.
    std::string name = ToLatin1(fields.name.substr(0, kFileNameMaxChars));
    std::memcpy(plain.data(), name.data(), name.size());
    std::string modified = FormatFileDate(fields.modified);
    std::string created = FormatFileDate(fields.created);
    std::memcpy(plain.data() + kRecordModifiedAt, modified.data(), std::min(modified.size(), kRecordDateBytes - 1));
    std::memcpy(plain.data() + kRecordCreatedAt, created.data(), std::min(created.size(), kRecordDateBytes - 1));
    std::array<uint8_t, kFileRecordSize> wire;
    for (size_t i = 0; i < kFileRecordSize; ++i) {
        // i ^ 1 pairs 0 with 1, 2 with 3 and so on: a name starting "AB" goes out as "BA".
        uint8_t b = plain[i ^ 1];
        wire[i] = ReadsAsFiller(b) ? kFiller : b;
    }
    return wire;
}

FileRecordFields DecodeFileRecord(const uint8_t* wire) {
    std::array<uint8_t, kFileRecordSize> plain;
    for (size_t i = 0; i < kFileRecordSize; ++i) {
        uint8_t b = wire[i ^ 1];
        plain[i] = b == kFiller ? 0 : b;
    }
    FileRecordFields fields;
    if (plain[0] != 0xFF) fields.name = FromLatin1(plain.data(), kRecordNameBytes);
    auto date = [&](size_t at) {
        return plain[at] == 0xFF ? 0.0
                                 : ParseFileDate(reinterpret_cast<const char*>(plain.data() + at), kRecordDateBytes);
    };
    fields.modified = date(kRecordModifiedAt);
    fields.created = date(kRecordCreatedAt);
    return fields;
}

}  // namespace devicelink
