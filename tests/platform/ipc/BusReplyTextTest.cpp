// The kept reply buffer against QString::fromUtf8 of the text up to its first zero, over texts
// in sequence (each one after the last, so that a longer one's tail would show), and a copy
// held while the next text is made.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "platform/ipc/BusReplyText.h"

namespace {

std::string Table(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += std::to_string(i * 5.859375) + "\t-" + std::to_string(i % 97) + ".250000\n";
    return text;
}

TEST(BusReplyText, ReadsEachTextAsUtf8UpToItsFirstZeroWhateverCameBefore) {
    const std::vector<std::string> texts = {
        Table(20000),
        "short",
        std::string("before\0after", 12),
        "",
        "\xc3\x9c"
        "berlast 5 \xc2\xb5s",      // UTF-8 letters
        "bad \xff\xfe bytes \xc3",  // invalid sequences become replacement characters
        "\xef\xbb\xbf"
        "starts with a byte order mark",
        "\xf0\x9f\x8e\xb5 four bytes",
        Table(3),
        std::string(1, '\0'),
        std::string("\xc3\xa9t\xc3\xa9\0\xff after", 12),  // letters, then a zero before a bad byte
        std::string("ascii\0\xc3\xa9", 8),                 // a zero before letters
        Table(20000),
    };
    platform::BusReplyText reply;
    for (const std::string& text : texts) {
        const std::string cut = text.substr(0, text.find('\0'));
        EXPECT_EQ(reply.From(text), QString::fromUtf8(cut.data(), qsizetype(cut.size()))) << cut.substr(0, 40);
        reply.Trim();
    }
}

TEST(BusReplyText, ACopyStillHeldKeepsItsTextWhenTheNextIsMade) {
    platform::BusReplyText reply;
    const std::string first = Table(1000);
    const QString held = reply.From(first);
    reply.From("the next text");
    EXPECT_EQ(held, QString::fromStdString(first));
    EXPECT_EQ(reply.From(Table(2)), QString::fromStdString(Table(2)));
    EXPECT_EQ(held, QString::fromStdString(first));
}

TEST(BusReplyText, ATextLargerThanTheKeptSizeIsLetGoOnceSent) {
    platform::BusReplyText reply;
    const std::string large(platform::BusReplyText::kKeptChars + 1, '7');
    EXPECT_EQ(reply.From(large).size(), qsizetype(large.size()));
    reply.Trim();
    EXPECT_EQ(reply.From("next"), QStringLiteral("next"));
    EXPECT_LE(std::size_t(reply.From("next").capacity()), platform::BusReplyText::kKeptChars);
}

}  // namespace
