/*
 * Returns a complete set of starting options by value, overriding the all-zero state that a plain
 * value-initialised struct has.
 */
#include "plots/TimeSeriesPlotSettings.h"

TimeSeriesPlotSettings TimeSeriesPlotSettings::Defaults() {
    TimeSeriesPlotSettings s{};
    s.AmpScaleType = 0;
    s.PlotChannel = 0;
    s.ShowToolbar = 1;
    s.GridYEnabled = 1;
    s.GridXEnabled = 1;
    s.PlotTop = 10.0f;
    s.PlotRange = 200.0f;
    s.PlotCenter = 0.0f;
    s.BackgroundColor = 16777215;
    // Red is the low byte, so 255 is pure red.
    s.LineColor = 255;
    s.GridColor = 0x808080;
    s.SourceKind = 1;
    s.StartTime = 0.0f;
    s.StopTime = 1.0f;
    s.DisplayMaxMinRangeAsRMS = 0;
    s.IntervalFlag = 0;
    s.IntervalSecs = 0.02f;
    s.GrabCursorFlag = 0;
    s.ShowThresholdLine = 0;
    s.ThresholdLevel = 50.0f;
    // 0xFF0080, that is blue 255, green 0, red 128: violet.
    s.ThresholdColor = 16711808;
    return s;
}
