#pragma once
// The time-series view's options, kept in CMainFrame so that they outlive the view; saved in
// [SeriesOpts]. Colours are 0x00BBGGRR values.
#include <cstdint>

struct TimeSeriesPlotSettings {
    int16_t AmpScaleType = 0;  // 0 linear amplitude, 1 logarithmic energy
    int16_t PlotChannel = 0;   // 0 left ... 7 right vs left (X/Y)
    uint8_t ShowToolbar = 0;
    uint8_t GridYEnabled = 0;
    uint8_t GridXEnabled = 0;
    float PlotTop = 0.0f;
    float PlotRange = 0.0f;
    float PlotCenter = 0.0f;
    uint32_t BackgroundColor = 0;
    uint32_t LineColor = 0;
    uint32_t GridColor = 0;
    int16_t SourceKind = 0;  // not saved: 0 the current wave, 1 the time-series display blocks
    float StartTime = 0.0f;
    float StopTime = 0.0f;
    uint8_t DisplayMaxMinRangeAsRMS = 0;
    uint8_t IntervalFlag = 0;  // 1: redraw only every IntervalSecs
    float IntervalSecs = 0.0f;
    uint8_t GrabCursorFlag = 0;
    uint8_t ShowThresholdLine = 0;
    float ThresholdLevel = 0.0f;
    uint32_t ThresholdColor = 0;

    // The first-start values.
    static TimeSeriesPlotSettings Defaults();

    bool operator==(const TimeSeriesPlotSettings&) const = default;
};
