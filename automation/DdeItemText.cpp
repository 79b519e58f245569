#include "automation/DdeItemText.h"

#include <charconv>
#include <cmath>

#include "analysis/LevelConversions.h"
#include "wavedata/CalibrationSettings.h"

namespace {

// Room for any double in fixed notation with up to 6 decimals: 309 integer digits, a sign,
// the point and the decimals.
constexpr int kNumberChars = 330;

void AppendFixed(std::string& text, double value, int decimals, int width = 0) {
    char buffer[kNumberChars];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const std::size_t length = result.ec == std::errc() ? std::size_t(result.ptr - buffer) : 0;
    if (int(length) < width) text.append(std::size_t(width) - length, ' ');
    text.append(buffer, length);
}

}  // namespace

std::string DdeFixedText(double value, int decimals, int width) {
    std::string text;
    AppendFixed(text, value, decimals, width);
    return text;
}

std::string DdeIntegerText(long value) { return std::to_string(value); }

std::string DdePairText(double a, std::optional<double> b, int decimals) {
    std::string text;
    AppendFixed(text, a, decimals);
    if (b) {
        text += '\t';
        AppendFixed(text, *b, decimals);
    }
    return text;
}

void AppendDdeTableLine(std::string& text, double x, double a, std::optional<double> b) {
    AppendFixed(text, x, 6);
    text += '\t';
    AppendFixed(text, a, 6);
    if (b) {
        text += '\t';
        AppendFixed(text, *b, 6);
    }
    text += '\n';
}

float DdeTimeSeriesValue(float normalised, int ampScaleType, const CalibrationSettings& cal) {
    switch (ampScaleType) {
    case 0: return cal.IsEnabled ? normalised : normalised * 100.0f;
    case 1: return LevelToDb(cal, std::fabs(normalised));
    default: return normalised;
    }
}

std::string DdeLeqText(const float* left, const float* right, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += '\t';
        AppendFixed(text, left[i], 2, 6);
        if (right) {
            text += '\t';
            AppendFixed(text, right[i], 2, 6);
        }
    }
    return text;
}
