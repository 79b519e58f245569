// The metadata text between its stored form (UTF-8 with CR LF, or Windows-1252 from other
// systems) and the editor's (UTF-8 with LF).
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "wavedata/MetadataText.h"

namespace {

constexpr std::size_t kSize = 2000;

std::string Edited(const std::string& stored) {
    char buffer[kSize] = {};
    stored.copy(buffer, kSize - 1);
    return MetadataForEditing(buffer, kSize);
}

std::string Stored(const std::string& text) {
    char buffer[kSize];
    std::memset(buffer, 'x', kSize);
    StoreEditedMetadata(text, buffer, kSize);
    for (std::size_t i = strnlen(buffer, kSize); i < kSize; ++i) EXPECT_EQ(buffer[i], 0) << "rest zeroed at " << i;
    return std::string(buffer, strnlen(buffer, kSize));
}

TEST(MetadataText, StoredTextsAreShownAsUtf8WithLineFeeds) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"Take 1\r\nHall B", "Take 1\nHall B"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},        // UTF-8 stays
        {"caf\xE9 \x80 \x96", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93"},  // Windows-1252
        {"\x81", "\xC2\x81"},                                            // a byte 1252 leaves undefined
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                // an overlong form is no UTF-8
        {"a\rb", "a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(Edited(c.stored), c.shown) << c.stored;
}

TEST(MetadataText, EditedTextsAreStoredWithCarriageReturnsAndCutOnACharacter) {
    EXPECT_EQ(Stored("Take 1\nHall B"), "Take 1\r\nHall B");
    EXPECT_EQ(Stored("a\r\nb"), "a\r\nb");
    // 1999 bytes at most: a two-byte character that would end at byte 2000 is left out whole.
    const std::string ascii(1998, 'a');
    EXPECT_EQ(Stored(ascii + "\xC3\xA9"), ascii);
    EXPECT_EQ(Stored(ascii + "b\xC3\xA9"), ascii + "b");
    EXPECT_EQ(Stored(std::string(1997, 'a') + "\xC3\xA9"), std::string(1997, 'a') + "\xC3\xA9");
    EXPECT_EQ(Stored(std::string(1997, 'a') + "\xE2\x82\xAC"), std::string(1997, 'a'));
    // Line ends count: each LF takes two bytes once stored.
    EXPECT_EQ(Stored(std::string(1997, 'a') + "\nb").size(), 1999u);
    // A round trip gives the text back.
    EXPECT_EQ(Edited(Stored("Gr\xC3\xB6\xC3\x9F"
                            "e\nzwei")),
              "Gr\xC3\xB6\xC3\x9F"
              "e\nzwei");
}

}  // namespace
