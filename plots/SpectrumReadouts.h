#pragma once
// The spectrum view's answers to the plot base's cursor machinery: the x and y values under
// the mouse, the snap onto the trace, and the harmonic and sideband line positions. Pure code
// over the view's bindings, pane geometry and column map (SpectrumScaleTables::Columns).
// GUI thread only.
#include <optional>
#include <span>

#include "platform/core/MainWindow.h"
#include "plots/FrequencyLabels.h"
#include "plots/SpectrumScales.h"

// FormatValue codes the y readout switches between.
inline constexpr int kReadoutFormatTwoDecimals = 2;
inline constexpr int kReadoutFormatThreeDecimals = 3;
inline constexpr int kReadoutFormatExponent = 100;

// The displayed frequency of column x - plot left; 0 outside the map.
double GetXValueAt(std::span<const FrequencyColumn> columns, const SpectrumPaneGeometry& geometry, int x, int y);

// The trace value at column c of a pane (0 single or upper, 1 lower, which shows the secondary
// spectrum): the largest bin from the previous column's bin to this column's (column 0 reads
// its own bin; a column outside the map counts as bin 1), from the peak hold when
// GrabCursorToPeakHoldFlag is 1 and peak hold is on. 0 without the pane's spectrum.
double GetTraceValueAt(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns, int c, int pane);

// The y value under the mouse and the y readout format that goes with it (2 on a dB scale,
// else 100 below 0.01 and 3 from there). With GrabCursorFlag the trace value at the point's
// column, else the axis value at its height. Nothing when the point lies in no pane (the value
// reads 0 and the format stays).
struct YReadout {
    double Value = 0.0;
    int FormatCode = kReadoutFormatTwoDecimals;
};
std::optional<YReadout> GetYValueAt(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns,
                                    const SpectrumPaneGeometry& geometry, int x, int y);

// With a primary spectrum and GrabCursorFlag: the point moved up or down onto the trace at its
// column, kept inside its pane; the view then moves the mouse pointer there. Nothing (the point
// stays) otherwise, outside every pane, or on an empty log-magnitude axis.
std::optional<platform::ScreenPoint> SnapCursorToTrace(const SpectrumScaleSources& view,
                                                       std::span<const FrequencyColumn> columns,
                                                       const SpectrumPaneGeometry& geometry,
                                                       platform::ScreenPoint point);

// How many harmonics of the cursor frequency the axis shows: the span's top over the cursor
// frequency, truncated, 0 at a frequency of 0 or below, at most 32767.
int GetHarmonicCount(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns,
                     const SpectrumPaneGeometry& geometry, int x, int y);

// Line positions: x is a column from the pane's left edge (kNoColumn when the frequency lies
// outside the map), y the cursor's. Harmonic k of the cursor frequency; sideband k above or
// below the anchor, spaced by the distance from the anchor to the cursor frequency.
platform::ScreenPoint GetHarmonicPosition(std::span<const FrequencyColumn> columns,
                                          const SpectrumPaneGeometry& geometry, int k, int x, int y);
platform::ScreenPoint GetUpperSidebandPosition(std::span<const FrequencyColumn> columns,
                                               const SpectrumPaneGeometry& geometry, int k,
                                               platform::ScreenPoint anchor, platform::ScreenPoint cursor);
platform::ScreenPoint GetLowerSidebandPosition(std::span<const FrequencyColumn> columns,
                                               const SpectrumPaneGeometry& geometry, int k,
                                               platform::ScreenPoint anchor, platform::ScreenPoint cursor);
