#pragma once
// The phase view's scales and what it draws on them: the column table of its frequency axis,
// the labels of its phase axis, the trace points of a pane, the frequency markers, and the
// phase and row under the cursor. Pure code over a spectrum and a pane rectangle; the view
// draws with the results. GUI thread only, like the view.
#include <string>
#include <vector>

#include "platform/core/WindowGeometry.h"
#include "plots/FrequencyLabels.h"

class TSpectralData;
struct MarkerSettings;

// The phase axis, in degrees: Top at the pane's top, Top - Range at its bottom. A range of 0
// counts as 1, so that nothing divides by 0.
struct PhaseAxis {
    float Top = 180.0f;
    float Range = 360.0f;

    double Span() const { return Range == 0.0f ? 1.0 : double(Range); }
};

// How far above the pane's bottom a phase lies: trunc((phase - Top + Range) x height / Range),
// kept within 1 ... height, so that phases off the scale are pinned to the pane's edges.
int PhaseHeight(const PhaseAxis& axis, double phase, int paneHeight);

// The phase shown at row y of a pane (its bottom row reads Top - Range).
double PhaseAtRow(const PhaseAxis& axis, const platform::ScreenRect& pane, int y);

// The row of a pane that shows a phase: bottom - trunc((phase - Top + Range) x height / Range),
// kept on the pane's rows (top ... bottom - 1).
int RowOfPhase(const PhaseAxis& axis, const platform::ScreenRect& pane, double phase);

// One entry per pixel column of a plot `width` pixels wide over start ... stop Hz: linear steps
// (scaleType 0), or equal frequency ratios (1 logarithmic, 2 octave bands) with the ends exactly
// at start and stop, a frequency not above 0 counting as logarithm 0, and the last column one bin
// further. Each column's bin is the spectrum's bin of its frequency. Empty below 2 columns; the
// entries stay zero for another scale code.
std::vector<FrequencyColumn> BuildPhaseColumns(const TSpectralData& spectrum, float start, float stop, int width,
                                               int scaleType);

// The phase axis labels of a pane `height` pixels high: from Top down to Top - Range in steps of
// 0.1, 1, 5, 10, 30 or 45 degrees (for ranges up to 1, 10, 30, 90, 180 and above), each at
// trunc((Top - v) x height / Range) below the pane's top, reading "%3.1f"; walking down, a label
// less than `spacing` pixels below the last one kept loses its text. None for a range of 0 or
// below.
std::vector<AxisLabel> BuildPhaseLabels(const PhaseAxis& axis, int height, int spacing = 10);

// The trace of a pane: walking the pane's columns, every bin is plotted at the middle of the
// columns that show it, at the height of its phase (GetPhase, -180 ... 180 degrees, not
// unwrapped). The first point is at the pane's left edge. Empty when the table has fewer
// columns than the pane is wide.
std::vector<platform::ScreenPoint> BuildPhaseTrace(const TSpectralData& spectrum,
                                                   const std::vector<FrequencyColumn>& columns,
                                                   const platform::ScreenRect& pane, const PhaseAxis& axis);

// A frequency marker as drawn in a pane: the x of its column, the y of its arrow's tip (one
// pixel above the trace at the marker's bin), and its label (none for label type 0).
struct PhaseMarker {
    int X = 0;
    int Tip = 0;
    bool Labelled = false;
    std::string Label;
};

// The enabled markers whose frequency lies on the column table, in marker order.
std::vector<PhaseMarker> BuildPhaseMarkers(const MarkerSettings& markers, const TSpectralData& spectrum,
                                           const std::vector<FrequencyColumn>& columns,
                                           const platform::ScreenRect& pane, const PhaseAxis& axis);

// A marker's label by its type: 1 "%3.2f Hz" of the frequency, 2 "%3.2f" of the phase,
// 3 "%3.2f Hz/%3.2f" of both, 4 the custom text (at most 29 characters); a single blank for any
// other type and for an empty text.
std::string PhaseMarkerLabel(int labelType, float frequency, double phase, const char* custom);

// How many harmonics of `frequency` lie below `upperLimit`: their ratio truncated, 0 for a
// frequency not above 0, at most 32767.
int PhaseHarmonicCount(float upperLimit, double frequency);
