#include "platform/core/ConfigNumbers.h"

#include <cctype>
#include <charconv>

int64_t ConfigToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate in unsigned arithmetic: an overlong number wraps instead of overflowing, and
    // the caller truncates to the field's width anyway.
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    return static_cast<int64_t>(negative ? 0 - value : value);
}

double ConfigToReal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // One sign only: "--5" holds no number.
    if (i < text.size() && text[i] == '-') return 0.0;
    double value = 0.0;
    const char* first = text.data() + i;
    auto result = std::from_chars(first, text.data() + text.size(), value);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return 0.0;
    return negative ? -value : value;
}

std::string FormatConfigInt(int64_t value) { return std::to_string(value); }

std::string FormatConfigFixed(double value, int width, int precision) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                precision);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : "0";
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string FormatConfigReal(double value) { return FormatConfigFixed(value, 0, 6); }
