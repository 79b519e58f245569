#pragma once
// Number forms of the analyzer's text settings files (configuration files, the program ini file,
// calibration files): the reader's conversions and the writer's "%d", "%f" and "%W.Pf" forms.
// None depends on the process locale, so a file written under a decimal-comma locale reads
// back the same everywhere. Pure functions; any thread.
#include <cstdint>
#include <string>
#include <string_view>

// Integers read like atoi (leading blanks, a sign, digits up to the first other character; 0
// without digits); reals like atof.
int64_t ConfigToInt(std::string_view text);
double ConfigToReal(std::string_view text);

// "%d", "%f" and "%W.Pf".
std::string FormatConfigInt(int64_t value);
std::string FormatConfigReal(double value);
std::string FormatConfigFixed(double value, int width, int precision);
