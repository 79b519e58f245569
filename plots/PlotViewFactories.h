#pragma once
// How the frame makes a new plot view: one factory per kind, which constructs the view object
// from what the frame answers its views (FrameActions) and nothing more (the frame then binds
// it to its records, gives it its window and runs OnCreatePlot). A kind whose factory is empty
// cannot be opened: its View command opens nothing. The frame keeps its own copy of the table,
// so a test can put stand-ins in place.
#include <functional>

class FrameActions;
class TSeriesPlot;
class TSpectraPlot;
class TPhasePlot;
class TSpectrogram;
class TSurfacePlot;

struct PlotViewFactories {
    std::function<TSeriesPlot*(FrameActions& frame)> timeSeries;
    std::function<TSpectraPlot*(FrameActions& frame, int channel)> spectrum;
    std::function<TPhasePlot*(FrameActions& frame, int channel)> phase;
    std::function<TSpectrogram*(FrameActions& frame, int channel)> spectrogram;
    std::function<TSurfacePlot*(FrameActions& frame, int channel)> surface;
};

// The factories of the views the program has.
PlotViewFactories DefaultPlotViewFactories();
