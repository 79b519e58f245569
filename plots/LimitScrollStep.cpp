/*
 * Does the number work of a spin scroller: reads the field's text, steps the value up or down
 * within a limit, and writes it back through a printf format. The functions share no state; the
 * caller carries the value from one to the next.
 */
#include "plots/LimitScrollStep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kFieldChars = 20;

}  // namespace

float ReadLimitScrollValue(std::string_view text) {
    // The copy also supplies the terminating null that strtod needs and a string_view does not
    // promise.
    const std::string field(text.substr(0, std::min(text.size(), kFieldChars)));
    return static_cast<float>(std::strtod(field.c_str(), nullptr));
}

float LimitScrollStepUp(float v, float step, int32_t mode, float maximum) {
    // Zero is replaced because multiplying would never leave it. A mode other than multiply adds.
    if (mode == kLimitScrollMultiply)
        v = v == 0.0f ? 1.0f : v * step;
    else
        v = v + step;
    return std::min(v, maximum);
}

float LimitScrollStepDown(float v, float step, int32_t mode, float minimum) {
    if (mode == kLimitScrollMultiply)
        v = v == 0.0f ? minimum : v / step;
    else
        v = v - step;
    return std::max(v, minimum);
}

const char* LimitScrollPrecisionFormat(int decimals) {
    static constexpr const char* kFixed[] = {"%1.0f", "%1.1f", "%1.2f", "%1.3f", "%1.4f",
                                             "%1.5f", "%1.6f", "%9.7f", "%9.8f", "%9.9f"};
    if (decimals < 0) return kFixed[0];
    if (decimals > 9) return "%1.1e";
    return kFixed[decimals];
}

std::string FormatLimitScrollValue(const char* format, float value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, static_cast<double>(value));
    // snprintf returns the length the full text needs, which can exceed the buffer, so it is
    // capped at 63.
    return n > 0 ? std::string(text, std::min<std::size_t>(std::size_t(n), sizeof text - 1)) : std::string();
}
