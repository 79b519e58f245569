/*
 * Holds the options as one plain value that can be copied and compared whole; a fresh record is
 * all zeros, and Defaults supplies a usable set.
 */
#pragma once
// The THD-versus-frequency window's options, kept in CMainFrame; saved in [THDFreqOpts].
#include <cstdint>

struct ThdFreqSettings {
    uint32_t LineColor = 0;
    uint32_t BackgroundColor = 0;
    uint32_t GridColor = 0;
    uint32_t LimitColor = 0;
    float PlotTop = 0.0f;
    float PlotBottom = 0.0f;
    int32_t NumChannels = 0;
    float SignalLevelL = 0.0f;
    float SignalLevelR = 0.0f;
    float StartFreq = 0.0f;
    float StopFreq = 0.0f;
    int32_t StepType = 0;  // 1 linear, 2 fractional octave
    float StepSizeHz = 0.0f;
    int32_t OctaveNumber = 0;
    int32_t DwellTimeMSec = 0;
    // 0 is linear, 1 and 2 are logarithmic.
    int16_t FreqScaleType = 0;
    // 0 is linear, 1 is logarithmic.
    int16_t AmpScaleType = 0;
    int16_t StandardWeighting = 0;
    uint8_t PromptToSave = 0;
    uint8_t LimitEnableA = 0;
    char LimitFilenameA[260] = {};
    uint8_t LimitEnableB = 0;
    char LimitFilenameB[260] = {};
    uint8_t THD_only = 0;

    // The first-start values.
    static ThdFreqSettings Defaults();

    // Compares the name arrays in full, so bytes behind a terminator count too.
    bool operator==(const ThdFreqSettings&) const = default;
};
