#pragma once
// The plot views the frame has open: the time series and, per channel (left, right), the
// spectrum, phase, spectrogram and 3-D surface views. The frame owns every view named here and
// deletes it when it closes; null means closed. GUI thread only.
class TSeriesPlot;
class TSpectraPlot;
class TPhasePlot;
class TSpectrogram;
class TSurfacePlot;

struct FramePlotViews {
    TSeriesPlot* m_pSeriesPlot = nullptr;
    TSpectraPlot* m_pSpectraPlot[2] = {};
    TPhasePlot* m_pPhasePlot[2] = {};
    TSpectrogram* m_pSpectrogram[2] = {};
    TSurfacePlot* m_pSurfacePlot[2] = {};
};
