#pragma once
// The reverberation-time window's colour ramp: 200 colours from black through blue, cyan, green
// and yellow to red. Screens today show every colour directly, so the window keeps the ramp as
// colours and builds no palette from it. Pure code, any thread.
#include <cstdint>

inline constexpr int kReverbRampColours = 200;

// Entry i (0 … 199) as 0x00BBGGRR; black outside the ramp.
uint32_t ReverbRampColour(int i);
