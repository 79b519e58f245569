/*
 * Builds reply texts by appending decimals to a string or writing them through an advancing char
 * pointer. The pointer version does the table-line work, and the string version wraps it with a
 * stack buffer. Only the time-series conversion reads calibration, and nothing is kept between
 * calls.
 */
#include "automation/DdeItemText.h"

#include <cmath>

#include "analysis/LevelConversions.h"
#include "automation/DecimalText.h"
#include "wavedata/CalibrationSettings.h"

std::string DdeFixedText(double value, int decimals, int width) {
    std::string text;
    AppendFixedDecimal(text, value, decimals, width);
    return text;
}

std::string DdeIntegerText(long value) { return std::to_string(value); }

std::string DdePairText(double a, std::optional<double> b, int decimals) {
    std::string text;
    AppendFixedDecimal(text, a, decimals);
    if (b) {
        text += '\t';
        AppendFixedDecimal(text, *b, decimals);
    }
    return text;
}

char* WriteDdeTableLine(char* out, double x, double a, std::optional<double> b) {
    out = WriteFixedDecimal(out, x, 6);
    *out++ = '\t';
    out = WriteFixedDecimal(out, a, 6);
    if (b) {
        *out++ = '\t';
        out = WriteFixedDecimal(out, *b, 6);
    }
    *out++ = '\n';
    return out;
}

void AppendDdeTableLine(std::string& text, double x, double a, std::optional<double> b) {
    // Room for three columns, two TABs and the newline; the returned end, not a terminating zero,
    // sets how much is appended.
    char line[kDdeTableLineChars];
    text.append(line, WriteDdeTableLine(line, x, a, b));
}

float DdeTimeSeriesValue(float normalised, int ampScaleType, const CalibrationSettings& cal) {
    switch (ampScaleType) {
    // Without calibration 0.5 gives 50; with it 0.5 stays 0.5.
    case 0: return cal.IsEnabled ? normalised : normalised * 100.0f;
    case 1: return LevelToDb(cal, std::fabs(normalised));
    default: return normalised;
    }
}

std::string DdeLeqText(const float* left, const float* right, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The TAB precedes each result but the first, so none trails and a count of 0 gives an
        // empty text.
        if (i > 0) text += '\t';
        AppendFixedDecimal(text, left[i], 2, 6);
        if (right) {
            text += '\t';
            AppendFixedDecimal(text, right[i], 2, 6);
        }
    }
    return text;
}
