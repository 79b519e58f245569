#pragma once
// The records the Plot Options sheet edits, as one copy of the frame's: the time-series record
// and both channels' marker, spectrum, phase, spectrogram and 3-D surface records. A plain
// value record.
#include "plots/MarkerSettings.h"
#include "plots/PhasePlotSettings.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeSeriesPlotSettings.h"

struct PlotOptionsCopies {
    TimeSeriesPlotSettings series;
    MarkerSettings markers[2];
    SpectrumPlotSettings spectrum[2];
    PhasePlotSettings phase[2];
    SpectrogramPlotSettings spectrogram[2];
    SurfacePlotSettings surface[2];

    bool operator==(const PlotOptionsCopies&) const = default;
};

// What the sheet needs to know of the frame besides the records.
struct PlotOptionsContext {
    int ampScale[2] = {1, 1};      // each channel's amplitude scale (ScalingSettings)
    bool monoInput = false;        // the input has one channel
    bool showChannelList = false;  // the right channel's records have views of their own
};
