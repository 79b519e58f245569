#pragma once
// Numbers as text, exactly as printf's "%.<d>f" and "%g" print them in the "C" locale: the
// decimal point is a point whatever locale is set, and every digit is the correctly rounded one
// (ties to even on the exact binary value). The request tables and the data logs write hundreds
// of thousands of numbers a block through these. Values whose digits the 128-bit integer steps
// below cannot reach exactly (beyond about 10^13, below about 10^-26, infinities and NaN) are
// left to the standard library's formatting, so every value gets its one right text.
// Pure; any thread.
#include <cstddef>
#include <string>

// Room for any double in either form: 309 integer digits, a sign, the point and 9 decimals.
inline constexpr std::size_t kDecimalTextChars = 330;

// Writes value as "%.<decimals>f" (decimals 0 to 9) at out, which has kDecimalTextChars of room;
// gives the end of the text.
char* WriteFixedDecimal(char* out, double value, int decimals);
// Writes value as "%g" (six significant digits, trailing zeros and a bare point dropped): at
// most 13 characters, but out needs 8 bytes of room past them (and kDecimalTextChars in all).
char* WriteGeneralDecimal(char* out, double value);
// `count` values as WriteGeneralDecimal writes each, a TAB between them and, with `tabFirst`,
// before the first: at most 14 characters a value, and out needs 8 bytes of room past the end.
char* WriteGeneralDecimalList(char* out, const float* values, std::size_t count, bool tabFirst);

// The same, appended to text; the fixed form right-aligned in `width` characters.
void AppendFixedDecimal(std::string& text, double value, int decimals, int width = 0);
void AppendGeneralDecimal(std::string& text, double value);
