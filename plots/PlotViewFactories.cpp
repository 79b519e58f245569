#include "plots/PlotViewFactories.h"

#include "app/CMainFrame.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"

PlotViewFactories DefaultPlotViewFactories() {
    PlotViewFactories factories;
    factories.timeSeries = [](CMainFrame&) { return new TSeriesPlot(); };
    factories.spectrum = [](CMainFrame& frame, int) {
        return new TSpectraPlot(GetFolder(frame.m_DataPaths, kOverlayFolder));
    };
    factories.phase = [](CMainFrame&, int) { return new TPhasePlot; };
    factories.spectrogram = [](CMainFrame&, int) { return new TSpectrogram(); };
    factories.surface = [](CMainFrame&, int) { return new TSurfacePlot(); };
    return factories;
}
