#pragma once
// The averaging choices that the main toolbar's averaging list and the FFT Settings page offer:
// the 30 block counts of free-run averaging, the last of them "Infinite", and the five speeds of
// sound-level-meter averaging. Pure code.
#include <cstddef>

inline constexpr int kInfiniteAverageBlocks = 100000;
inline constexpr std::size_t kAverageBlockCountChoices = 30;
// 1 to 10, 15, 20, 30 to 90 in tens, 100 to 1000 in hundreds, and "Infinite".
extern const int kAverageBlockCounts[kAverageBlockCountChoices];
inline constexpr const char* kInfiniteAverageText = "Infinite";

inline constexpr std::size_t kAverageSpeedChoices = 5;
// "Off", "Fast", "Medium", "Slow", "Forever": positions 0 to 4 are the AverageSpeed codes.
extern const char* const kAverageSpeedNames[kAverageSpeedChoices];

// The position in kAverageBlockCounts that a block count is shown at: the count is rounded to
// the nearest listed one (0 counts as 1, 11 and 12 as 10, 13 to 17 as 15, 95 to 149 as 100,
// 950 to 2000 as 1000); any count above 2000 is "Infinite".
std::size_t BlockCountToIndex(unsigned blocks);
