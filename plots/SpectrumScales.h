#pragma once
// The scales of the spectrum view: the column map of its frequency axis, the quefrency factor,
// which panes show a coherence, and the tables a refresh rebuilds (column map, frequency,
// amplitude and coherence ticks). Pure code over the view's bindings and pane geometry; the
// view keeps the tables and draws with them. GUI thread only, like the view.
#include <cstdint>
#include <vector>

#include "platform/core/MainWindow.h"
#include "plots/FrequencyLabels.h"
#include "plots/SpectrumAmplitudeScale.h"

struct FftSettings;
struct ScalingSettings;
struct SpectrumPlotSettings;
class TSpectralData;

// What the spectrum view is bound to, none of it owned. Options, scaling and FFT settings are
// always set; either spectrum may be missing. The scale rules write StartFreq and StopFreq back
// into the options, as the view's commands do, and (on a linear scale) PlotTop into the record
// of the amplitude scale.
struct SpectrumScaleSources {
    SpectrumPlotSettings* Options = nullptr;
    const ScalingSettings* Scaling = nullptr;
    const FftSettings* Fft = nullptr;
    const TSpectralData* Spectrum = nullptr;        // the single or upper pane
    const TSpectralData* SecondSpectrum = nullptr;  // the lower pane
    bool QuefrencyMode = false;
    // The record whose PlotTop and PlotRange the amplitude axis takes: the options, or in
    // quefrency mode the view's own scale of the cepstrum. Null: the options.
    SpectrumPlotSettings* AmplitudeScale = nullptr;
};

// The view's plot area and panes in client pixels (right and bottom exclusive), as the plot
// base lays them out; with one pane only the plot area counts.
struct SpectrumPaneGeometry {
    platform::ScreenRect PlotArea;
    platform::ScreenRect UpperPane;
    platform::ScreenRect LowerPane;
    int PaneCount = 1;
    bool Printing = false;
    int LabelHeight = 0;  // the axis labels' font height; 0: the spacing rules alone

    int PlotWidth() const { return PlotArea.right - PlotArea.left; }
    // The height the tick tables are laid out for: the plot area's with one pane, the upper
    // pane's with two.
    int TickHeight() const;
    // The pane under a point: with one pane the plot area wherever the point is; with two the
    // pane that holds it (0 upper, 1 lower), -1 for none.
    int PaneIndexAt(int x, int y) const;
    const platform::ScreenRect& Pane(int index) const { return index == 1 ? LowerPane : UpperPane; }
};

// The factor k between bin frequencies and the x values shown: 1, and in quefrency mode
// FFT size × 1000 / rate², so that x reads in milliseconds (1 when the rate is not positive).
double QuefrencyFactor(const FftSettings& fft, bool quefrencyMode);

// True when pane 0 (single or upper) or 1 (lower) shows a coherence: ChannelProcessing 10 in
// every pane, 11 and 12 in the lower pane.
bool IsCoherencePane(const FftSettings& fft, int pane);

// The visible span in displayed units: k × StartFreq and k × StopFreq, as the map's ends hold it.
struct DisplayedSpan {
    float Start = 0.0f;
    float Stop = 0.0f;
};
DisplayedSpan GetDisplayedSpan(const SpectrumScaleSources& view);

// One entry per pixel column of a plot `width` pixels wide over StartFreq … StopFreq, on the
// scaling's frequency axis: linear steps, or equal frequency ratios on a logarithmic or octave
// axis (ends exactly at the span's ends; column 0 shows column 1's bin, the last column one bin
// more). Frequencies are displayed values (× k); bins come from the primary spectrum. Empty
// below 2 columns or without a primary spectrum; zeroed for an unknown axis code.
std::vector<FrequencyColumn> BuildColumnMap(const SpectrumScaleSources& view, int width);

// What a refresh rebuilds and the view keeps until the next.
struct SpectrumScaleTables {
    std::vector<FrequencyColumn> Columns;
    std::vector<AxisLabel> FrequencyTicks;  // columns from the plot's left edge
    std::vector<AxisLabel> AmplitudeTicks;  // rows below the pane top, for either pane
    std::vector<AxisLabel> CoherenceTicks;  // the same, in a coherence pane
    int XReadoutFormat = 4;                 // FormatValue code of the x readout
};

// The column map and every tick table for the current settings and geometry (frequency ticks
// 30 pixels apart, 300 when printing, at most one a column). Stores PlotTop 1 on a linear scale
// whose PlotTop is not positive. Without a primary spectrum every table is empty.
SpectrumScaleTables BuildSpectrumScales(const SpectrumScaleSources& view, const SpectrumPaneGeometry& geometry);

// The amplitude axis of a pane (0 single or upper, 1 lower): the coherence axis in a coherence
// pane, else the scale's.
AmplitudeAxis MakePaneAmplitudeAxis(const SpectrumScaleSources& view, int pane);
