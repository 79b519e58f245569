/*
 * Supplies the first-start options, whose PlotTop of 180 and PlotRange of 360 make the axis run
 * from 180 down to -180 degrees.
 */
#include "plots/PhasePlotSettings.h"

PhasePlotSettings PhasePlotSettings::Defaults() {
    PhasePlotSettings s{};
    s.ShowToolbar = 1;
    s.GridYEnabled = 1;
    s.GridXEnabled = 1;
    s.PlotTop = 180.0f;
    s.PlotRange = 360.0f;
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
    s.BackgroundColor = 16776960;
    s.LineColor = 0;
    s.GridColor = 0x808080;
    s.MarkerColor = 255;
    s.GrabCursorFlag = 0;
    s.IntervalFlag = 0;
    s.IntervalSecs = 0.02f;
    return s;
}
