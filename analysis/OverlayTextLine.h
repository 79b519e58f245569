#pragma once
// The lines of the curve text format that overlay (.ovl) and microphone-compensation (.mic)
// files share: ";SPLINE OFF", ";TOTAL PWR <number>", other ";" lines (the curve's name), and
// data lines of a frequency and a level separated by white space. Both readers classify their
// lines here, so a file reads the same in either. Numbers are read and written in the C locale
// whatever the process locale, so a file written under a decimal-comma locale reads back the
// same everywhere. Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class BoundedLineReader;
}

// The characters of a line that count; the rest of a longer line is ignored. A reader keeps one
// more, so that the CR of a CR LF line at the cut is still seen.
inline constexpr std::size_t kOverlayLineChars = 127;
inline constexpr std::size_t kOverlayReadChars = kOverlayLineChars + 1;

struct OverlayTextLine {
    enum class Kind {
        SplineOff,   // the curve is interpolated by straight lines
        TotalPower,  // totalPower holds the number, when the line has one
        Name,        // any other line beginning with ';'; name holds its text
        Point,       // frequency and level
        Other,       // neither: ends the data
    };
    static constexpr std::size_t kNameChars = 23;

    Kind kind = Kind::Other;
    float frequency = 0.0f;
    float level = 0.0f;
    std::optional<float> totalPower;
    // The text after the ';' and its leading spaces, cut at the first CR, TAB or LF and to
    // kNameChars characters.
    std::string name;
};

// What a line (without its line ending) is. A data line is two finite numbers, the second
// after optional white space, anything after it ignored; "nan" and "inf" are no numbers here.
OverlayTextLine ClassifyOverlayLine(std::string_view line);

// True when `line` starts with `prefix`, letters compared without case.
bool StartsWithNoCase(std::string_view line, std::string_view prefix);

// The next line without its LF or CR LF, cut to kOverlayLineChars (a long comment stays one
// comment); false at the end of the input or on a read error. `in` keeps kOverlayReadChars.
bool ReadOverlayLine(platform::BoundedLineReader& in, std::string& line);

// "%g" of the C locale.
std::string FormatOverlayNumber(double value);
