/*
 * Cuts a dialog entry to its first characters, then converts what is left: "12345" read with 3
 * characters is 123. Reals share the settings files' reader, while integers have a loop of their
 * own that saturates.
 */
#include "platform/core/DialogFormText.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/core/ConfigNumbers.h"

std::string_view FormField(std::string_view text, std::size_t chars) {
    return text.substr(0, std::min(chars, text.size()));
}

double FormReal(std::string_view text, std::size_t chars) { return ConfigToReal(FormField(text, chars)); }

int32_t FormInt(std::string_view text, std::size_t chars) {
    std::string_view field = FormField(text, chars);
    std::size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    int64_t value = 0;
    // One past the largest int32_t, so -2147483648 stays exact. Capping at each digit also keeps
    // value * 10 from overflowing 64 bits, however long the entry.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i)
        value = std::min(limit, value * 10 + (field[i] - '0'));
    if (negative) value = -value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
