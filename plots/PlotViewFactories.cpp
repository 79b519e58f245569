/*
 * Fills the table of view constructors with lambdas that each return a bare pointer from new, one
 * for each kind of plot.
 */
#include "plots/PlotViewFactories.h"

#include "plots/FrameActions.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"

PlotViewFactories DefaultPlotViewFactories() {
    PlotViewFactories factories;
    factories.timeSeries = [](FrameActions&) { return new TSeriesPlot(); };
    // Only this constructor takes something from the frame; the channel argument goes unread in
    // all of them.
    factories.spectrum = [](FrameActions& frame, int) { return new TSpectraPlot(frame.OverlayFolder()); };
    factories.phase = [](FrameActions&, int) { return new TPhasePlot; };
    factories.spectrogram = [](FrameActions&, int) { return new TSpectrogram(); };
    factories.surface = [](FrameActions&, int) { return new TSurfacePlot(); };
    return factories;
}
