#pragma once
// How the dialogs' pure halves read and show numbers: a field is read like a text buffer of a
// few characters (only its first characters count) and converted like the C library's atof and
// atoi, whatever the process locale (numbers are shown through platform/core/ConfigNumbers.h,
// in printf's forms with a decimal point). Pure functions; any thread.
#include <cstdint>
#include <string>
#include <string_view>

// The first `chars` characters of `text`.
std::string_view FormField(std::string_view text, std::size_t chars);
// atof of the field's first `chars` characters: the leading number, 0 without one.
double FormReal(std::string_view text, std::size_t chars);
// atoi of the field's first `chars` characters; a number beyond the 32-bit range gives the
// nearest 32-bit value, so no entry wraps into the range a check accepts.
int32_t FormInt(std::string_view text, std::size_t chars);
