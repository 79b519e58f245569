#pragma once
// The texts of the command server's request items: single values, the pair of channel results
// (A, then a TAB and B when both exist), and the lines of the spectrum, phase and time tables.
// Fixed-point numbers are written without regard to the locale, so the decimal separator is
// always a point whatever locale the program or a library sets. Pure code; any thread.
#include <cstddef>
#include <optional>
#include <string>

#include "automation/DecimalText.h"

struct CalibrationSettings;

// A number with `decimals` decimals, right-aligned in `width` characters (as printf's
// "%<width>.<decimals>f" prints it in the "C" locale).
std::string DdeFixedText(double value, int decimals, int width = 0);
// A whole number.
std::string DdeIntegerText(long value);
// The A value, and with `b` a TAB and the B value, both with `decimals` decimals.
std::string DdePairText(double a, std::optional<double> b, int decimals = 6);
// One table line of six decimals a column: x, a and, with `b`, b, TAB-separated, "\n" at the end.
void AppendDdeTableLine(std::string& text, double x, double a, std::optional<double> b = std::nullopt);
// The same line written at out, which has kDdeTableLineChars of room; gives its end.
inline constexpr std::size_t kDdeTableLineChars = 3 * kDecimalTextChars + 3;
char* WriteDdeTableLine(char* out, double x, double a, std::optional<double> b = std::nullopt);
// A normalised sample as the time-series items give it, by the time-series amplitude scale:
// linear (0) in percent of full scale without calibration and unchanged with it, logarithmic (1)
// the dB level of its magnitude in the channel's unit, any other scale unchanged.
float DdeTimeSeriesValue(float normalised, int ampScaleType, const CalibrationSettings& cal);
// The Leq items: `count` results of the left engine, two decimals in six characters, each
// followed by the right engine's when there is one, all TAB-separated.
std::string DdeLeqText(const float* left, const float* right, int count);
