#pragma once
// One channel's 3-D surface options, kept in CMainFrame; saved in [SurfaceOpts] and
// [SurfaceOpts2]. Its colour-mode codes differ from the spectrogram's.
#include <cstdint>

struct SurfacePlotSettings {
    uint8_t ShowToolbar = 0;
    uint8_t IntervalFlag = 0;
    float IntervalSecs = 0.0f;
    float PlotTop = 0.0f;
    float PlotRange = 0.0f;
    uint8_t UseFullSpan = 0;
    float StartFreq = 0.0f;
    float StopFreq = 0.0f;
    uint32_t BackgroundColor = 0;
    uint32_t LineColor = 0;  // the solid colour mode's line colour
    uint32_t MinCustomColor = 0;
    uint32_t MaxCustomColor = 0;
    int32_t Intensity = 0;  // kept and saved; no view reads it
    int16_t ColorMode = 0;  // 0 full colour, 1 solid, 2 custom colour, 3 grey scale

    // The first-start values.
    static SurfacePlotSettings Defaults();

    bool operator==(const SurfacePlotSettings&) const = default;
};
