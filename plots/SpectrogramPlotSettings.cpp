/*
 * Zeroes the settings, lets SetPlotSpanDefaults act first, then sets full colour and a
 * yellow-to-red custom ramp.
 */
#include "plots/SpectrogramPlotSettings.h"

#include "plots/PlotSpanDefaults.h"

SpectrogramPlotSettings SpectrogramPlotSettings::Defaults() {
    SpectrogramPlotSettings s{};
    SetPlotSpanDefaults(s);
    s.ColorMode = 0;
    s.MinCustomColor = 65535;
    s.MaxCustomColor = 255;
    s.Intensity = 0;
    s.Direction = 0;
    s.ScrollType = 0;
    return s;
}
