/*
 * Fills a zeroed record with span defaults, then colours.
 */
#include "plots/SurfacePlotSettings.h"

#include "plots/PlotSpanDefaults.h"

SurfacePlotSettings SurfacePlotSettings::Defaults() {
    SurfacePlotSettings s{};
    SetPlotSpanDefaults(s);
    s.BackgroundColor = 0;
    // As 0x00BBGGRR: blue 200, then yellow to red.
    s.LineColor = 13107200;
    s.MinCustomColor = 65535;
    s.MaxCustomColor = 255;
    s.Intensity = 0;
    s.ColorMode = 0;
    return s;
}
