#include "plots/FormatScaleLabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string FormatScaleLabel(double value) {
    const double m = std::fabs(value);
    if (m < 1e-7) return "0.0";
    const char* format = "%3.1e";
    if (m < 0.001)
        format = "%3.1e";
    else if (m < 0.01)
        format = "%1.3f";
    else if (m < 0.1)
        format = "%1.2f";
    else if (m < 100)
        format = "%3.2f";
    else if (m < 1000)
        format = "%3.1f";
    else if (m < 10000)
        format = "%3.0f";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    // The C library writes at least two exponent digits; the axis shows the exponent as a plain
    // signed number.
    char* e = std::strchr(text, 'e');
    if (e && (e[1] == '-' || e[1] == '+')) {
        const long exponent = std::strtol(e + 2, nullptr, 10);
        std::snprintf(e + 1, sizeof text - size_t(e + 1 - text), "%c%ld", e[1], exponent);
    }
    return text;
}
