#pragma once
// One channel's spectrogram options, kept in CMainFrame; saved in [SpectrogramOpts] and
// [SpectrogramOpts2].
#include <cstdint>

struct SpectrogramPlotSettings {
    uint8_t ShowToolbar = 0;
    uint8_t IntervalFlag = 0;
    float IntervalSecs = 0.0f;
    float PlotTop = 0.0f;
    float PlotRange = 0.0f;
    uint8_t UseFullSpan = 0;  // 1 the whole analysed band, 0 StartFreq to StopFreq
    float StartFreq = 0.0f;
    float StopFreq = 0.0f;
    int16_t ColorMode = 0;  // 0 full colour, 1 grey scale, 2 custom colour
    uint32_t MinCustomColor = 0;
    uint32_t MaxCustomColor = 0;
    int32_t Intensity = 0;   // kept and saved; no view reads it
    int16_t Direction = 0;   // 0 left, 1 right, 2 up, 3 down
    int16_t ScrollType = 0;  // 0 smooth, 1 overlapped

    // The first-start values.
    static SpectrogramPlotSettings Defaults();

    bool operator==(const SpectrogramPlotSettings&) const = default;
};
