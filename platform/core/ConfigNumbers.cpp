/*
 * Converts settings text to numbers and back without the process locale, and words the warning
 * about rejected values. Both integer readers share one digit loop and differ only in whether they
 * pass on its verdict about the 64-bit range. Reals go through from_chars and to_chars, with the
 * blanks, signs and range results that differ from atof handled around the call.
 */
#include "platform/core/ConfigNumbers.h"

#include "platform/core/MessageBoxService.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace {

// The leading integer; *fits false when its magnitude passes what 64 bits hold.
int64_t LeadingInteger(std::string_view text, bool* fits) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate in unsigned arithmetic: an overlong number wraps instead of overflowing. The
    // wraps are noted without a comparison a digit, which a fuzzing build would trace.
    uint64_t value = 0;
    bool wrapped = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Both builtins store the result modulo 2^64 and return whether it overflowed; the flag
        // stays set once any digit has wrapped.
        wrapped |= __builtin_mul_overflow(value, uint64_t(10), &value);
        wrapped |= __builtin_add_overflow(value, digit, &value);
    }
    // The negative side reaches one further: -9223372036854775808 fits, 9223372036854775808 does
    // not.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    *fits = !wrapped && value <= limit;
    // Negated while still unsigned, since the magnitude 2^63 has no positive int64_t to negate.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

}  // namespace

// The verdict is dropped here, so an overlong number comes back wrapped: 18446744073709551617
// reads as 1.
int64_t ConfigToInt(std::string_view text) {
    bool fits = true;
    return LeadingInteger(text, &fits);
}

// *value is written even when the result is false, and then holds the wrapped number.
bool ConfigToIntChecked(std::string_view text, int64_t* value) {
    bool fits = true;
    *value = LeadingInteger(text, &fits);
    return fits;
}

// from_chars skips no blanks and takes no plus sign, so both are consumed by hand first. Reading
// stops at the first character that cannot continue the number: "12,5" gives 12.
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
    // from_chars leaves value untouched in this case, so the sign of the exponent decides: "1e999"
    // becomes infinite, "1e-999" zero.
    if (result.ec == std::errc::result_out_of_range) {
        // As atof: a magnitude too large is infinite, one too small is zero.
        const std::string_view number(first, std::size_t(result.ptr - first));
        const std::size_t exponent = number.find_first_of("eE");
        const bool tiny =
            exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}


std::string FormatConfigInt(int64_t value) { return std::to_string(value); }

// Pads on the left and never cuts: 3.14159 with width 8 and precision 2 is "3.14" behind four
// blanks. At precision 6 the largest double takes 309 digits, a sign, a point and 6 decimals,
// which the buffer holds; a text that does not fit becomes "0".
std::string FormatConfigFixed(double value, int width, int precision) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : "0";
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Width 0 means no padding: 1.5 gives "1.500000".
std::string FormatConfigReal(double value) { return FormatConfigFixed(value, 0, 6); }

void ReportOutOfRangeSettings(const std::string& source, const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    std::string list;
    for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + key;
    // Empty when the path ends in a slash; the message then shows the whole source.
    const std::string name = std::filesystem::path(source).filename().string();
    platform::ShowMessageBox(
        "Some settings in " + (name.empty() ? source : name) + " were out of range and were reset: " + list,
        platform::kProductTitle, platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::Ok);
}
