#pragma once
// One channel's phase view options, kept in CMainFrame; saved in [PhaseOpts] and [PhaseOpts2].
#include <cstdint>

struct PhasePlotSettings {
    uint8_t ShowToolbar = 0;
    uint8_t GridYEnabled = 0;
    uint8_t GridXEnabled = 0;
    float PlotTop = 0.0f;    // degrees
    float PlotRange = 0.0f;  // degrees
    float StartFreq = 0.0f;
    float StopFreq = 0.0f;
    uint32_t BackgroundColor = 0;
    uint32_t LineColor = 0;
    uint32_t GridColor = 0;
    uint32_t MarkerColor = 0;
    uint8_t GrabCursorFlag = 0;
    uint8_t IntervalFlag = 0;
    float IntervalSecs = 0.0f;

    // The first-start values.
    static PhasePlotSettings Defaults();

    bool operator==(const PhasePlotSettings&) const = default;
};
