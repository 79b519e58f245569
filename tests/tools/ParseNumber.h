#pragma once
// The number arguments of the test tools: the whole text a finite number, or false.
#include <cerrno>
#include <cmath>
#include <cstdlib>

inline bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}
