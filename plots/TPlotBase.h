#pragma once
// TPlotBase: the base of every plot window (time series, spectrum, phase, spectrogram, 3-D
// surface). The frame creates and destroys the views and hands them raw pointers into its own
// objects; a view owns none of the data it draws.
//
// Declared here are the operations the frame calls on any open view. Each view kind overrides
// what it needs; the base does nothing. GUI thread only.
class TPlotBase {
public:
    TPlotBase() = default;
    virtual ~TPlotBase() = default;
    TPlotBase(const TPlotBase&) = delete;
    TPlotBase& operator=(const TPlotBase&) = delete;

    // Recomputes the layout, the scroll bar and the visible range from the view's data and
    // redraws. The frame calls it after it has handed the view new data.
    virtual void RefreshPlot() {}
};
