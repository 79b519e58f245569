#pragma once
// The names of the command server's items on its topic "Data": the 153 request and advise items,
// whose place in the table is the item's number, and the three poke items. Pure code.
#include <array>
#include <string_view>

inline constexpr int kDdeItemCount = 153;
inline constexpr int kDdePokeItemCount = 3;

// Item numbers that the frame posts by number.
inline constexpr int kDdeItemMacroStatus = 55;
inline constexpr int kDdeItemFileClosed = 56;
inline constexpr int kDdeItemPassString = 57;

extern const std::array<const char*, kDdeItemCount> kDdeItemNames;
// "TimeSeriesData", "CalibrationData", "WaveData".
extern const std::array<const char*, kDdePokeItemCount> kDdePokeItemNames;

// The number of the first item whose name equals `name`, ASCII letters ignoring case; −1 for a
// name outside the 153 (a poke item's too).
int FindDdeItemNumber(std::string_view name);
