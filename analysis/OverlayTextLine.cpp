/*
 * Takes curve text apart one line at a time and writes numbers back in the same form.
 * ReadOverlayLine delivers a line stripped of its CR and cut to length; ClassifyOverlayLine then
 * tests the fixed prefixes, the general ';' and last a pair of numbers, which ScanNumber reads one
 * after the other through a shared position. Nothing is kept between lines, so the caller decides
 * what a kind means for the curve.
 */
#include "analysis/OverlayTextLine.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/BoundedLineReader.h"

namespace {

// The cast is needed because isspace is undefined for a negative char, which bytes above 127 can
// be.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One number as "%g" scans it: leading white space, an optional sign, the digits. The position
// moves past it; nothing (and the position kept) when no finite number stands there.
std::optional<float> ScanNumber(std::string_view text, std::size_t& at) {
    std::size_t i = at;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars takes neither a second sign nor a leading '+'.
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return std::nullopt;
    float value = 0.0f;
    const char* first = text.data() + i;
    const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    // A number too large for a float, such as 1e99, comes back as an error here and counts as no
    // number.
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    at = std::size_t(result.ptr - text.data());
    return negative ? -value : value;
}

}  // namespace

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The order of the tests matters: both keyword lines also begin with ';' and would be taken for
// names if that test came first.
OverlayTextLine ClassifyOverlayLine(std::string_view line) {
    OverlayTextLine result;
    if (StartsWithNoCase(line, ";SPLINE OFF")) {
        result.kind = OverlayTextLine::Kind::SplineOff;
        return result;
    }
    if (StartsWithNoCase(line, ";TOTAL PWR")) {
        result.kind = OverlayTextLine::Kind::TotalPower;
        // The 10 is the length of ";TOTAL PWR"; it must change with the prefix.
        std::size_t at = 10;
        result.totalPower = ScanNumber(line, at);
        return result;
    }
    if (!line.empty() && line[0] == ';') {
        result.kind = OverlayTextLine::Kind::Name;
        std::string_view rest = line.substr(1);
        // Without a match find_first_of returns npos, which min turns into the whole length.
        rest = rest.substr(0, std::min(rest.find_first_of("\r\t\n"), rest.size()));
        // "; Mic A" is named "Mic A", as the writer's ";Mic A" is.
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        result.name = std::string(rest.substr(0, OverlayTextLine::kNameChars));
        return result;
    }
    std::size_t at = 0;
    const std::optional<float> frequency = ScanNumber(line, at);
    if (!frequency) return result;
    // Goes on where the frequency ended: "100 -3.5" gives 100 and -3.5, while "100,5" stops at the
    // comma and stays Other.
    const std::optional<float> level = ScanNumber(line, at);
    if (!level) return result;
    result.kind = OverlayTextLine::Kind::Point;
    result.frequency = *frequency;
    result.level = *level;
    return result;
}

bool ReadOverlayLine(platform::BoundedLineReader& in, std::string& line) {
    if (!in.ReadLine(line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kOverlayLineChars) line.resize(kOverlayLineChars);
    return true;
}

std::string FormatOverlayNumber(double value) {
    char text[64];
    // Six significant digits: 1234.5678 is written as "1234.57".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? std::string(text, result.ptr) : "0";
}
