#pragma once
// The argument of a command of the command language (the text after its prefix, the closing
// bracket removed) and the ways a command reads it: a number as the C library's atoi and atof
// read one (but always with a point, whatever the process locale), up to three words split at
// white space, keywords, and file names joined to a data folder. Pure code, any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A number of a command that no command can take. The command language refuses the command
// (answer 0) wherever the number is read; the commands read their numbers before they act, so
// a refused command has changed nothing.
struct DdeNumberRefused {};

class DdeArgument {
public:
    DdeArgument() = default;
    explicit DdeArgument(std::string text) : m_Text(std::move(text)) {}

    // The argument as received, blanks included.
    const std::string& Text() const { return m_Text; }
    bool Empty() const { return m_Text.empty(); }
    // Leading blanks and a sign, then digits up to the first other character; 0 without digits.
    // Throws DdeNumberRefused when the digits pass 32 bits.
    int32_t Integer() const;
    // As Integer for a decimal number with a fraction and an exponent ("1e3" is 1000). Throws
    // DdeNumberRefused for "nan", an infinity and a magnitude no float holds ("1e99").
    float Real() const;
    // The first `most` words (runs of characters that are not white space); fewer when the text
    // holds fewer. The rest of the text is ignored.
    std::vector<std::string> Words(int most) const;
    // Whether the whole text is `keyword`, ASCII letters compared ignoring case.
    bool Is(std::string_view keyword) const;

private:
    std::string m_Text;
};

// The longest file path a command hands on: the path fields hold 259 characters and a zero.
inline constexpr std::size_t kDdeMaxPathChars = 259;

// A file name of a command as the file it names: a name of more than 3 characters that does
// not start with "/" is joined to `folder` as "<folder>/<name>"; any other name is used as it
// stands. Nothing (the command is refused) when the path would be longer than kDdeMaxPathChars.
std::optional<std::string> DdeFileName(std::string_view name, std::string_view folder);
