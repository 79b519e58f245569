#pragma once
// The arithmetic of the spin scroller (TLimitScroll): the number its edit field holds, one step
// up or down from it within the limits, and the number formats it writes. Pure code; any thread.
#include <cstdint>
#include <string>
#include <string_view>

// How a step changes the number: by adding the step, or by multiplying by it.
enum LimitScrollMode : int32_t { kLimitScrollAdd = 0, kLimitScrollMultiply = 1 };

// The number at the start of the field's text (its first 20 characters), read like atof:
// leading blanks, a sign, digits; text that holds no number gives 0. Read in the process's
// number locale, the one FormatLimitScrollValue writes in.
float ReadLimitScrollValue(std::string_view text);

// One step up from v: v + step, or v × step (0 becomes 1), then at most `maximum`. Only the
// result is limited, so a value beyond the limits comes back to them on the first step.
float LimitScrollStepUp(float v, float step, int32_t mode, float maximum);
// One step down: v − step, or v / step (0 becomes `minimum`), then at least `minimum`.
float LimitScrollStepDown(float v, float step, int32_t mode, float minimum);

// The format of `decimals` decimals: "%1.0f" … "%1.6f" for 0 to 6, "%9.7f", "%9.8f" and "%9.9f"
// for 7 to 9, "%1.1e" above 9 and "%1.0f" below 0.
const char* LimitScrollPrecisionFormat(int decimals);

// The value written with `format`, a printf form with one floating-point conversion.
std::string FormatLimitScrollValue(const char* format, float value);
