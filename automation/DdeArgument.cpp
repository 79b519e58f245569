/*
 * Reads a command's argument text as a number, words, a keyword or a file path, without changing
 * the stored text. Bad numbers leave by exception, an overlong path as an empty optional.
 */
#include "automation/DdeArgument.h"

#include "automation/DdeCommandTable.h"
#include "platform/core/ConfigNumbers.h"
#include "wavedata/SharedUtilities.h"

int32_t DdeArgument::Integer() const {
    int64_t value = 0;
    // The value is held in 64 bits so that the range can be tested before narrowing: 2147483648
    // throws, 2147483647 passes.
    if (!ConfigToIntChecked(m_Text, &value) || value < INT32_MIN || value > INT32_MAX) throw DdeNumberRefused{};
    return static_cast<int32_t>(value);
}

float DdeArgument::Real() const {
    const double value = ConfigToReal(m_Text);
    if (!IsFloatNumber(value)) throw DdeNumberRefused{};
    return static_cast<float>(value);
}

std::vector<std::string> DdeArgument::Words(int most) const {
    std::vector<std::string> words;
    std::size_t i = 0;
    // The white space of the "C" locale, whatever the process's locale is.
    const auto space = [this](std::size_t at) {
        const char c = m_Text[at];
        return c == ' ' || (c >= '\t' && c <= '\r');
    };
    while (int(words.size()) < most) {
        while (i < m_Text.size() && space(i)) ++i;
        // Trailing white space ends the loop here, so no empty word is added: "a  b " with `most`
        // 3 gives "a" and "b".
        if (i == m_Text.size()) break;
        const std::size_t start = i;
        while (i < m_Text.size() && !space(i)) ++i;
        words.push_back(m_Text.substr(start, i - start));
    }
    return words;
}

bool DdeArgument::Is(std::string_view keyword) const { return EqualIgnoringAsciiCase(m_Text, keyword); }

std::optional<std::string> DdeFileName(std::string_view name, std::string_view folder) {
    const std::string path = ResolveDataFileName(std::string(name), std::string(folder));
    // The limit applies after joining, so the folder's length counts too.
    if (path.size() > kDdeMaxPathChars) return std::nullopt;
    return path;
}
