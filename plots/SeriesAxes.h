#pragma once
// The axes of the time-series view: the time ticks with their labels and the axis title, the
// amplitude ticks, the unit titles of a channel's calibration, the pane titles of the channel
// modes, and the values the mouse readouts show. Pure code over the view's source, column map
// and settings; the view draws what these give. GUI thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/WindowGeometry.h"
#include "plots/FrequencyLabels.h"
#include "plots/SeriesSpan.h"

struct CalibrationSettings;

// The time between ticks on an axis showing `span` seconds.
double SeriesTimeTickStep(double span);
// The value between amplitude ticks on an axis of range `range` (linear or dB).
double SeriesAmplitudeTickStep(double range, bool db);

struct SeriesTimeAxis {
    std::vector<AxisLabel> Ticks;
    std::string Title;  // the x-axis title
};

// The time ticks of the visible span on the column map, with the x-axis title; none (the old
// title kept) when the span shows 1 µs or less. Ticks closer than 36 pixels (300 device units
// printing; twice that on hour-long axes) lose their labels, and so do ticks whose centred label
// would come within 6 pixels of the last labelled one, their widths measured by `labelWidth`
// (when given) in the font they are drawn in. In the X/Y modes three ticks from −PlotTop to
// +PlotTop across `plotWidth`.
std::optional<SeriesTimeAxis> BuildSeriesTimeTicks(const SeriesSource& source, const SeriesSpan& span,
                                                   const std::vector<ColumnMapEntry>& map, int plotChannel,
                                                   float plotTop, int plotWidth, bool printing,
                                                   const std::function<int(const std::string&)>& labelWidth = {});

// The amplitude axis's range: 2 × (PlotTop − PlotCenter) linear, PlotRange in dB.
float SeriesAmplitudeRange(int ampScaleType, float plotTop, float plotRange, float plotCenter);

// The amplitude ticks from PlotTop down over the range on a pane `paneHeight` high; none (the
// old table kept) when the range is not positive. Labels closer than 10 pixels (100 device units
// printing), or than `labelHeight` + 1 for a taller font, below the last kept label are emptied.
// In the X/Y modes three ticks from +PlotTop down to −PlotTop over `plotHeight`.
std::optional<std::vector<AxisLabel>> BuildSeriesAmplitudeTicks(int ampScaleType, float plotTop, float plotRange,
                                                                float plotCenter, int plotChannel, int paneHeight,
                                                                int plotHeight, bool printing, int labelHeight = 0);

// The amplitude unit title of a channel's calibration (null or off: percent of full scale, or dB);
// `cumulativeSel` gives the sound exposure titles of the dB scale.
std::string SeriesUnitTitle(const CalibrationSettings* cal, bool db, bool cumulativeSel);
// The x-axis title of the X/Y modes: the left channel's linear unit.
std::string SeriesXYAxisTitle(const CalibrationSettings* cal);
// The amplitude axis's left title: `left`, or in the combining modes both units when the channels
// are scaled apart (`independent`) and their titles differ.
std::string SeriesAmplitudeAxisTitle(const std::string& left, const std::string& right, int plotChannel,
                                     bool independent);
// The title above a pane (`lower`: the lower pane of the two-pane mode), from the channel names
// of the enabled calibrations.
std::string SeriesPaneTitle(int plotChannel, bool lower, const CalibrationSettings* left,
                            const CalibrationSettings* right);
// The recording date under the time axis ("%b %d, %Y", local time) of a time stamp in seconds
// since 1970.
std::string SeriesRecordingDate(int64_t stamp);

// A readout's value and its FormatValue code.
struct SeriesReadout {
    double Value = 0.0;
    int Format = 0;
};
// The x readout at client x: the shown time of the column (in ms for short live blocks and for
// wave rates above 1 MHz), format 202; in the X/Y modes the x value, format 4 (100 near 0).
SeriesReadout SeriesXReadout(const SeriesSource& source, const std::vector<ColumnMapEntry>& map,
                             const platform::ScreenRect& plot, int plotChannel, float plotTop, int x);
// The y readout at row y of `pane`: linear format 3 (100 near 0), dB format 3.
SeriesReadout SeriesYReadout(int ampScaleType, float plotTop, float plotRange, float plotCenter,
                             const platform::ScreenRect& pane, int y);
