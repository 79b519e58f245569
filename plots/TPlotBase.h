#pragma once
// TPlotBase: the base of every plot window (time series, spectrum, phase, spectrogram, 3-D
// surface). The frame creates and destroys the views and hands them raw pointers into its own
// objects; a view owns none of the data it draws.
//
// Declared here are the operations the frame calls on any open view. Each view kind overrides
// what it needs; the base does nothing. GUI thread only.
#include <cstdint>

#include "platform/core/WindowGeometry.h"

class TPlotBase {
public:
    TPlotBase() = default;
    virtual ~TPlotBase() = default;
    TPlotBase(const TPlotBase&) = delete;
    TPlotBase& operator=(const TPlotBase&) = delete;

    // Applies a marked rectangle: a zoom in zoom mode; in selection mode its time span becomes
    // the selection (time views). The base leaves zoom mode.
    virtual void ZoomToRect(const platform::ScreenRect&) { m_bZoomMode = 0; }
    // Empties the marked rectangle and leaves zoom mode; the time views also erase the drawn
    // selection.
    virtual void ClearSelection() {
        m_MarkedRect = {};
        m_bZoomMode = 0;
    }
    // Recomputes the layout, the scroll bar and the visible range from the view's data and
    // redraws. The frame calls it after it has handed the view new data.
    virtual void RefreshPlot() {}
    // After an analysed block: redraws the traces for the acquisition time `time` (seconds of
    // the day); a view with an update interval redraws only once that much time has passed.
    virtual void RedrawPlot(float) {}
    // Whether the Cut and Mute, and the Copy, Gain Adjust and DC Offset commands may act on the
    // view: the time views while a selection exists, the spectrum and phase views for Copy.
    virtual bool CanCut() { return false; }
    virtual bool CanCopy() { return false; }
    // Start and end of the selection in seconds; both 0 when nothing is selected.
    virtual void GetSelectedSampleRange(float* start, float* end) {
        *start = 0.0f;
        *end = 0.0f;
    }
    // Puts the view into selection mode, as its Select button does: selection mode on, zoom mode
    // off, Select shown pressed and Zoom released. The next ZoomToRect makes a selection.
    virtual void SetSelectionMode() { m_bZoomMode = 0; }

    uint8_t m_bZoomMode = 0;
    uint32_t m_FirstVisible = 0;  // the visible range: first and last index shown
    uint32_t m_LastVisible = 0;
    platform::ScreenRect m_PlotArea{};    // the panes and the margins between them, client pixels
    platform::ScreenRect m_MarkedRect{};  // the zoom box or selection being marked; empty: none
};
