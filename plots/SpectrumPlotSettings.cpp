/*
 * Supplies the option values of a first start. Both functions begin with a value-initialised
 * struct, so a field not set here keeps the default from its declaration.
 */
#include "plots/SpectrumPlotSettings.h"

CompositeOverlaySettings CompositeOverlaySettings::Defaults() {
    // Leaves the type at 0, an average, with no slot included; the two indexes below matter only
    // once the type is 1.
    CompositeOverlaySettings c{};
    c.FirstIndex = 0;
    c.SecondIndex = 1;
    return c;
}

SpectrumPlotSettings SpectrumPlotSettings::Defaults() {
    SpectrumPlotSettings s{};
    s.PlotType = 0;
    s.ShowToolbar = 1;
    s.GridYEnabled = 1;
    s.GridXEnabled = 1;
    s.PlotTop = 0.0f;
    s.PlotRange = 120.0f;
    s.StartFreq = 20.0f;
    s.StopFreq = 20000.0f;
    s.BackgroundColor = 14483455;
    s.PeakColor = 255;
    s.LineColor = 16711680;
    s.GridColor = 0x808080;
    s.MarkerColor = 0;
    s.ShowRMSLevel = 0;
    s.ShowPowerMeter = 1;
    s.PeakHold = 2;
    s.ShowOverlayControls = 1;
    s.OverlayLegendSize = 10;
    for (int n = 0; n < kOverlaySlots; ++n) {
        // The values are Shown, Color and OffsetDb in order of declaration, so reordering those
        // fields would break this line.
        s.Overlays1[n] = {0, kDefaultOverlayColors[n], 0.0f};
        s.Overlays2[n] = s.Overlays1[n];
    }
    s.Composite1 = CompositeOverlaySettings::Defaults();
    s.Composite21 = CompositeOverlaySettings::Defaults();
    s.Composite2 = CompositeOverlaySettings::Defaults();
    s.Composite22 = CompositeOverlaySettings::Defaults();
    s.GrabCursorFlag = 1;
    s.GrabCursorToPeakHoldFlag = 1;
    s.IntervalFlag = 1;
    s.IntervalSecs = 0.02f;
    s.DrawThickSpectrum = 0;
    s.DrawThickPeakHold = 0;
    s.DrawThickOverlays = 0;
    s.DrawThickMarkers = 0;
    return s;
}
