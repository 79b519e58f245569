/*
 * Maps a block count to a list position by rounding it to a listed number and then searching for
 * that exact number. The table and the rounding must therefore agree: a rounded number absent from
 * the table would fall back to position 0, which stands for 1 block.
 */
#include "app/AverageBlockCounts.h"

const int kAverageBlockCounts[kAverageBlockCountChoices] = {
    1,  2,  3,  4,  5,   6,   7,   8,   9,   10,  15,  20,  30,  40,   50,
    60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, kInfiniteAverageBlocks,
};

const char* const kAverageSpeedNames[kAverageSpeedChoices] = {"Off", "Fast", "Medium", "Slow", "Forever"};

namespace {

unsigned RoundToListedCount(unsigned n) {
    if (n == 0) return 1;
    if (n <= 10) return n;
    if (n <= 12) return 10;
    if (n <= 17) return 15;
    if (n <= 24) return 20;
    if (n < 95) return (n + 5) / 10 * 10;  // 25 to 34 give 30, ..., 85 to 94 give 90
    if (n < 150) return 100;
    if (n < 950) return (n + 50) / 100 * 100;  // 150 to 249 give 200, ..., 850 to 949 give 900
    // Exactly 2000 still shows 1000: only a count beyond the largest number is "Infinite".
    if (n <= 2000) return 1000;
    return kInfiniteAverageBlocks;
}

}  // namespace

// For example, 120 is rounded to 100, which is found at position 19.
std::size_t BlockCountToIndex(unsigned blocks) {
    const unsigned listed = RoundToListedCount(blocks);
    for (std::size_t i = 0; i < kAverageBlockCountChoices; ++i)
        if (unsigned(kAverageBlockCounts[i]) == listed) return i;
    return 0;
}
