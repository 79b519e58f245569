// The boot loader's message bytes, file records and dates, without a link.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devicelink/BootFileRecord.h"
#include "devicelink/BootSpiChannel.h"
#include "devicelink/VariantDate.h"

using namespace devicelink;

namespace {

// An escape counts only when it is complete: `\n`, `\r`, or `\x` with two hex digits of either
// case. Anything else stays in the message as written.
TEST(UnescapeMessage, TurnsEscapesIntoBytes) {
    struct Case {
        std::u16string text;
        Bytes bytes;
    };
    // The doubled backslashes are C++ spelling: the first text has 12 characters, "BOOT" and two
    // four-character escapes, and gives six bytes. A zero byte is kept and doesn't end the
    // message.
    const Case cases[] = {
        {u"BOOT\\x0B\\x00", {'B', 'O', 'O', 'T', 0x0B, 0x00}},
        {u"a\\nb\\rc", {'a', 10, 'b', 13, 'c'}},
        {u"\\x4B\\xff\\xA0", {0x4B, 0xFF, 0xA0}},
        {u"\\q", {'\\', 'q'}},
        {u"\\x4", {'\\', 'x', '4'}},
        {u"\\x4G", {'\\', 'x', '4', 'G'}},
        {u"\\xG4", {'\\', 'x', 'G', '4'}},
        {u"\\", {'\\'}},
        {u"\\\\n", {'\\', 10}},           // the first backslash stays, the second starts "\n"
        {u"\u0141\u00E9", {0x41, 0xE9}},  // every other character gives its low byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(c.bytes, UnescapeMessage(c.text));
    }
    // The output stops at 511 bytes. The "Y" at index 510 proves that the start of the text is
    // kept and the tail is dropped.
    std::u16string longText(600, u'Z');
    longText[510] = u'Y';
    Bytes cut = UnescapeMessage(longText);
    ASSERT_EQ(511u, cut.size());
    EXPECT_EQ('Y', cut[510]);
    // An escape that would be the 512th byte is not taken either.
    EXPECT_EQ(511u, UnescapeMessage(std::u16string(510, u'a') + u"\\x41\\x42").size());
}

// The record's bytes as they stand before the wire swaps each pair.
Bytes Plain(const std::array<uint8_t, kFileRecordSize>& wire) {
    // Undoes the swap without the library's decoder, so the encoder is checked on its own. Wire
    // bytes "*A" become "A*".
    Bytes plain(kFileRecordSize);
    for (size_t i = 0; i < kFileRecordSize; i += 2) {
        plain[i] = wire[i + 1];
        plain[i + 1] = wire[i];
    }
    return plain;
}

std::string Text(const Bytes& b, size_t from, size_t length) {
    return std::string(b.begin() + from, b.begin() + from + length);
}

// 29 February 2024 is day 45351 after 30 December 1899.
constexpr double kLeapDay = 45351.0;

// The plain record holds the name in bytes 0 to 63, the modified date in 64 to 83, the created
// date in 84 to 103 and filler up to 127. Each date is 19 characters plus one "*".
TEST(FileRecord, SwapsPairsAndMarksEmptyBytes) {
    const double modified = kLeapDay + (13 * 3600 + 45 * 60 + 7) / 86400.0;
    const double created = kLeapDay + 0.5;
    // "\u00CC" and "\u00FF" are the bytes 0xCC and 0xFF in Latin-1; "\u20AC" has no Latin-1 form.
    auto wire = EncodeFileRecord({u"A\u00CCB\u00FFC\u20AC", modified, created});
    EXPECT_EQ('*', wire[0]);  // byte 1 (0xCC) goes first
    EXPECT_EQ('A', wire[1]);
    Bytes plain = Plain(wire);
    // 0xCC and 0xFF are replaced by the empty mark "*", and a character without a Latin-1 form by
    // "?". The name therefore can't be read back whole, as the decode below shows.
    EXPECT_EQ("A*B*C?", Text(plain, 0, 6));
    EXPECT_EQ(std::string(64 - 6, '*'), Text(plain, 6, 64 - 6));
    EXPECT_EQ("2024-02-29 13:45:07*", Text(plain, 64, 20));
    EXPECT_EQ("2024-02-29 12:00:00*", Text(plain, 84, 20));
    EXPECT_EQ(std::string(24, '*'), Text(plain, 104, 24));

    FileRecordFields back = DecodeFileRecord(wire.data());
    EXPECT_EQ(u"A", back.name);  // "*" reads as the end of the name
    EXPECT_EQ(modified, back.modified);
    EXPECT_EQ(created, back.created);
}

TEST(FileRecord, ReadsBackNamesAndDatesToTheSecond) {
    struct Case {
        const char* what;
        double date;
        const char* text;
    };
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1, 29 December,
    // plus a quarter day, so 06:00. A time of 59.6 seconds rounds up and carries into the minute.
    const Case cases[] = {
        {"leap day", kLeapDay + (13 * 3600 + 45 * 60 + 7) / 86400.0, "2024-02-29 13:45:07"},
        {"midnight", kLeapDay, "2024-02-29 00:00:00"},
        {"noon", kLeapDay + 0.5, "2024-02-29 12:00:00"},
        {"last second", kLeapDay + 86399 / 86400.0, "2024-02-29 23:59:59"},
        {"unknown", 0.0, "1899-12-30 00:00:00"},
        {"before 1900", -1.25, "1899-12-29 06:00:00"},
        {"to the nearest second", kLeapDay + 59.6 / 86400.0, "2024-02-29 00:01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, FormatFileDate(c.date));
        auto wire = EncodeFileRecord({u"Filter 7.bin", c.date, c.date});
        EXPECT_EQ(c.text, Text(Plain(wire), 64, 19));
        FileRecordFields back = DecodeFileRecord(wire.data());
        EXPECT_EQ(u"Filter 7.bin", back.name);
        // The text holds whole seconds, so the expected value is rounded the same way: 59.6
        // seconds after midnight reads back as 60. The tolerance of 1e-9 days is under a tenth of
        // a millisecond and absorbs only floating-point error.
        const double whole = std::round(c.date * 86400.0) / 86400.0;
        EXPECT_NEAR(c.date < 0 ? c.date : whole, back.modified, 1e-9);
    }
    // Dates the variant form cannot hold are written as date 0.
    EXPECT_EQ("1899-12-30 00:00:00", FormatFileDate(NAN));
    // 1e9 lies far beyond 2958465, the day number of 31 December 9999.
    EXPECT_EQ("1899-12-30 00:00:00", FormatFileDate(1e9));

    // The encoder keeps 63 of the 70 characters, leaving the field's last byte free for an end
    // mark. The "L" at index 62 must be the last one kept.
    std::u16string seventy(70, u'n');
    seventy[62] = u'L';
    FileRecordFields back = DecodeFileRecord(EncodeFileRecord({seventy, 0, 0}).data());
    EXPECT_EQ(63u, back.name.size());
    EXPECT_EQ(u'L', back.name.back());
}

TEST(FileRecord, EmptyFieldsReadAsNothing) {
    // With 0xFF in each byte the name ends at once, and neither date field holds digits, so both
    // dates read as 0.
    std::array<uint8_t, kFileRecordSize> erased;
    erased.fill(0xFF);
    FileRecordFields fields = DecodeFileRecord(erased.data());
    EXPECT_EQ(u"", fields.name);
    EXPECT_EQ(0.0, fields.modified);
    EXPECT_EQ(0.0, fields.created);

    // A name of 64 bytes without an end keeps all of them; a leading 0xFF empties it.
    Bytes plain(kFileRecordSize, '*');
    for (size_t i = 0; i < 64; ++i) plain[i] = static_cast<uint8_t>('a' + i % 26);
    std::array<uint8_t, kFileRecordSize> wire;
    auto swap = [&] {
        // `i ^ 1` is the other index of the pair: 0 and 1 change places, then 2 and 3. The lambda
        // works on `plain` and `wire` by reference, so it has to be called again after `plain`
        // changes.
        for (size_t i = 0; i < kFileRecordSize; ++i) wire[i] = plain[i ^ 1];
    };
    swap();
    EXPECT_EQ(64u, DecodeFileRecord(wire.data()).name.size());
    plain[0] = 0xFF;
    swap();
    EXPECT_EQ(u"", DecodeFileRecord(wire.data()).name);
}

TEST(FileDate, TextThatIsNoCalendarDateReadsAsUnknown) {
    struct Case {
        const char* text;
        double date;
    };
    // Separators aren't compared strictly and numbers may be short or padded, but each field must
    // be in range for its month and day. A result of 0.0 stands both for unknown and for the real
    // date 30 December 1899.
    const Case cases[] = {
        {"2024-02-29 13:45:07", kLeapDay + (13 * 3600 + 45 * 60 + 7) / 86400.0},
        {"2024-02-29-13:45:07", kLeapDay + (13 * 3600 + 45 * 60 + 7) / 86400.0},
        {"2024-2-29  1:2:3", kLeapDay + (3600 + 2 * 60 + 3) / 86400.0},
        {"1899-12-30 00:00:00", 0.0},
        {"2023-02-29 00:00:00", 0.0},  // no leap year
        {"2024-13-01 00:00:00", 0.0},
        {"2024-04-31 00:00:00", 0.0},
        {"2024-02-29 24:00:00", 0.0},
        {"2024-02-29 23:60:00", 0.0},
        {"0099-12-31 00:00:00", 0.0},  // before the variant dates' first year
        {"2024-02-29", 0.0},
        {"", 0.0},
        {"9999999999999999999999-01-01 00:00:00", 0.0},
        {"abcd-ef-gh ij:kl:mn", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The length passed includes the terminating zero.
        EXPECT_EQ(c.date, ParseFileDate(c.text, std::string(c.text).size() + 1));
    }
    // Only the given length is read.
    EXPECT_EQ(0.0, ParseFileDate("2024-02-29 13:45:07", 17));
}

TEST(VariantDate, MatchesKnownDays) {
    struct Case {
        DateTimeParts parts;
        double date;
    };
    // Day 0 is 30 December 1899. 18:00 on the day before is -1.75, not -0.25, because the whole
    // part names the day and the fraction is the time since its midnight, whatever the sign.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},       {{1900, 1, 1, 0, 0, 0}, 2.0},      {{1900, 3, 1, 0, 0, 0}, 61.0},
        {{2000, 1, 1, 6, 0, 0}, 36526.25},    {{1899, 12, 29, 18, 0, 0}, -1.75}, {{100, 1, 1, 0, 0, 0}, -657434.0},
        {{9999, 12, 31, 0, 0, 0}, 2958465.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        // Both conversions return an empty result outside their range, so each is asserted before
        // it is dereferenced.
        ASSERT_TRUE(VariantDateFromParts(c.parts));
        EXPECT_EQ(c.date, *VariantDateFromParts(c.parts));
        auto back = PartsFromVariantDate(c.date);
        ASSERT_TRUE(back);
        EXPECT_EQ(c.parts.year, back->year);
        EXPECT_EQ(c.parts.month, back->month);
        EXPECT_EQ(c.parts.day, back->day);
        EXPECT_EQ(c.parts.hour, back->hour);
    }
    // The range ends with the year 9999: its last day is 2958465, so 2958466.5 is already past it.
    EXPECT_FALSE(VariantDateFromParts({10000, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(PartsFromVariantDate(2958466.5));
    EXPECT_FALSE(PartsFromVariantDate(INFINITY));
}

}  // namespace
