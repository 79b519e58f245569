#include "utilities/DataGridFormat.h"

#include <cmath>
#include <cstdio>

namespace {

const char* AutomaticFormat(double v) {
    if (v >= 1000.0) return "%5.1f";
    if (v >= 10.0) return "%5.2f";
    if (v >= 0.0) return "%5.3f";
    if (v < -1000.0) return "%5.0f";
    if (v < -100.0) return "%5.1f";
    if (v < -10.0) return "%5.2f";
    return "%5.3f";
}

}  // namespace

std::string FormatGridValue(float value, int precision) {
    if (std::isnan(value) || precision > 6) return "";
    static const char* const kFixed[7] = {"%6.0f", "%6.1f", "%6.2f", "%6.3f", "%6.4f", "%6.5f", "%6.6f"};
    const double v = value;
    const char* format = precision >= 0 ? kFixed[precision] : AutomaticFormat(v);
    char text[64];
    // An infinite value prints as "inf"; a huge one is cut to the buffer (a cell holds 79).
    std::snprintf(text, sizeof text, format, v);
    return text;
}
