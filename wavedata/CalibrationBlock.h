#pragma once
// The 2048-byte calibration block of both channels, as a wave file stores it after its RIFF
// chunk and as the automation interface exchanges it. Packed and fixed: copy it as bytes.
#include <cstddef>
#include <cstdint>

#include "wavedata/CalibrationSettings.h"

#pragma pack(push, 1)
struct CalibrationBlock {
    char Text[260];             // zero when the program builds a block; kept as read otherwise
    CalibrationSettings Left;   // channel 0
    CalibrationSettings Right;  // channel 1
    uint8_t Reserved[520];      // zero
};
#pragma pack(pop)

static_assert(sizeof(CalibrationBlock) == 2048);
static_assert(offsetof(CalibrationBlock, Text) == 0);
static_assert(offsetof(CalibrationBlock, Left) == 260);
static_assert(offsetof(CalibrationBlock, Right) == 894);
static_assert(offsetof(CalibrationBlock, Reserved) == 1528);
