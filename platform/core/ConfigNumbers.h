#pragma once
// Number forms of the analyzer's text settings files (configuration files, the program ini file,
// calibration files): the reader's conversions and the writer's "%d", "%f" and "%W.Pf" forms.
// None depends on the process locale, so a file written under a decimal-comma locale reads
// back the same everywhere. Pure functions, any thread; the warning goes through the message
// box service.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Integers read like atoi (leading blanks, a sign, digits up to the first other character; 0
// without digits); reals like atof.
int64_t ConfigToInt(std::string_view text);
// As ConfigToInt, but false when the digits stand for a number beyond 64 bits: a number that
// does not fit is out of range, not wrapped round.
bool ConfigToIntChecked(std::string_view text, int64_t* value);
double ConfigToReal(std::string_view text);
// Whether `value` is a number a 32-bit float holds: finite and within the float range (a
// larger one would become an infinity). Inline: the automation dispatch, which a test peer
// builds on its own, checks its arguments with it.
inline bool IsFloatNumber(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

// "%d", "%f" and "%W.Pf".
std::string FormatConfigInt(int64_t value);
std::string FormatConfigReal(double value);
std::string FormatConfigFixed(double value, int width, int precision);

// The one warning for the settings of a file (`source`, named by its file name) whose values
// were out of range and were reset: "Some settings in x.cfg were out of range and were reset:
// SamplingRate, FFTsize". Nothing when `keys` is empty.
void ReportOutOfRangeSettings(const std::string& source, const std::vector<std::string>& keys);
