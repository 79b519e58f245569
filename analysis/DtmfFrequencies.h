#pragma once
// The eight DTMF tone frequencies (single precision), which the DTMF detector listens for and
// the generator's DTMF waveform plays: the row (low) group and the column (high) group.
#include <cstdint>

inline constexpr float kDtmfRowFrequencies[4] = {697.0f, 770.0f, 852.0f, 941.0f};
inline constexpr float kDtmfColumnFrequencies[4] = {1209.0f, 1336.0f, 1477.0f, 1633.0f};

// The row and column of a key: "123A" / "456B" / "789C" / "*0#D" by rows, "147*" / "2580" /
// "369#" / "ABCD" by columns, letters in either case; false for any other character.
inline bool FindDtmfKey(char key, int* row, int* column) {
    static constexpr char kKeys[4][5] = {"123A", "456B", "789C", "*0#D"};
    if (key >= 'a' && key <= 'd') key = static_cast<char>(key - 'a' + 'A');
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (kKeys[r][c] == key) {
                *row = r;
                *column = c;
                return true;
            }
        }
    }
    return false;
}
