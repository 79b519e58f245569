#pragma once
// The kinds of windows whose placement the frame remembers, and one entry of the frame's
// placement table: whether the window is open and its placement text (empty: none stored).
#include <cstdint>

enum WindowSlot : int {
    kSlotMainFrame = 0,
    kSlotTimeSeries = 1,
    kSlotSpectrum = 2,     // per channel
    kSlotPhase = 3,        // per channel
    kSlotSpectrogram = 4,  // per channel
    kSlotSurface = 5,      // per channel
    kSlotSignalGenerator = 6,
    kSlotPeakFrequency = 7,
    kSlotPeakAmplitude = 8,
    kSlotTotalPower = 9,
    kSlotThd = 10,
    kSlotThdN = 11,
    kSlotImd = 12,
    kSlotSnr = 13,
    kSlotSinad = 14,
    kSlotLeq = 15,
    kSlotThdVsFrequency = 16,
    kSlotReverb = 17,
    kSlotMacro = 18,
    kSlotNoiseFigure = 19,
    kSlotDelayFinder = 20,
    kSlotPhaseScope = 21,
    kSlotCsel = 22,
    kSlotAlerts = 23,
    kWindowSlotCount = 24
};

inline constexpr int kPlacementEntries = 28;  // slots 2 to 5 once per channel
inline constexpr int kPlacementTextChars = 256;

struct WindowPlacementEntry {
    uint8_t Open = 0;
    char Text[kPlacementTextChars] = {};
};
