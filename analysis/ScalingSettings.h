#pragma once
// How one channel's spectrum is scaled and shown. The frame owns one per channel (left, then
// right) and the settings sheet edits copies; the engine reads it when it builds the processing
// chain or rescales a spectrum. A plain value record: copied and compared whole.
#include <cstdint>

struct ScalingSettings {
    uint16_t AmpScaleType = 0;         // 0 Linear, 1 Logarithmic (dB), 2 Log Magnitude
    uint16_t FreqScaleType = 0;        // 0 Linear, 1 Logarithmic, 2 Octave bands
    uint16_t OctaveNumber = 0;         // bands per octave: 1, 3, 6, 9, 12, 24, 48 or 96
    uint8_t SpectralDensityFlag = 0;   // show the power (or amplitude) spectral density
    uint16_t SpectralDensityType = 0;  // 0 units²/Hz, 1 units/√Hz
    uint16_t StandardWeighting = 0;    // weighting of the shown spectrum: 0 Flat, 1 A, 2 B, 3 C
    uint16_t TotalPowerWeighting = 0;  // weighting of the total-power figure, same codes
    uint8_t MicCompEnable = 0;         // apply microphone compensation
    // Name of the .mic file, zero-terminated; a relative name lies in the microphone
    // compensation folder.
    char MicCompFilename[260] = {};

    // The first-start values: dB amplitude, logarithmic frequency, third-octave bands.
    static ScalingSettings Defaults();

    bool operator==(const ScalingSettings&) const = default;
};

// Frequency and amplitude scale codes.
inline constexpr uint16_t kAmpScaleLinear = 0;
inline constexpr uint16_t kAmpScaleDb = 1;
inline constexpr uint16_t kAmpScaleLogMagnitude = 2;
inline constexpr uint16_t kFreqScaleLinear = 0;
inline constexpr uint16_t kFreqScaleLogarithmic = 1;
inline constexpr uint16_t kFreqScaleOctave = 2;
