#include "plots/PlotViewFactories.h"

#include "app/CMainFrame.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"

PlotViewFactories DefaultPlotViewFactories() {
    PlotViewFactories factories;
    factories.spectrum = [](CMainFrame& frame, int) {
        return new TSpectraPlot(GetFolder(frame.m_DataPaths, kOverlayFolder));
    };
    factories.spectrogram = [](CMainFrame&, int) { return new TSpectrogram(); };
    return factories;
}
