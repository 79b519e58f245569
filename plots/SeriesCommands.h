#pragma once
// The time-series view's commands that compute with the samples themselves: the selection's
// times from the column map, the autoscale of the amplitude axis, the trigger threshold from a
// level under the mouse, and the samples as clipboard text. Pure code.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/PixelRect.h"
#include "plots/SeriesSpan.h"

struct CalibrationSettings;
class TSampleBlock;
class TWaveFile;

// The seconds of the column map entries at the rectangle's left and right pixel (the first
// entry for a column below 1, the last past the map); both 0 for an empty rectangle or map.
struct SeriesSelectionTimes {
    float Start = 0.0f;
    float End = 0.0f;
};
SeriesSelectionTimes SeriesSelectedTimes(const std::vector<ColumnMapEntry>& map, int plotLeft,
                                         const platform::PixelRect& marked);

// One channel's amplitude axis fitted to its extremes `mx` and `mn` (normalised; in the linear
// scale multiplied by 100 here when `calibrated` is false, as the trace shows percent). dB: a
// top on a multiple of 10 above the larger magnitude and 100 dB below it; linear: top and bottom rounded
// outward on the leading digit, or 1 % round the extremes when that rounding would make the
// axis ten times wider than the data.
struct SeriesAxisFit {
    float Top = 0.0f;
    float Bottom = 0.0f;
};
SeriesAxisFit FitSeriesAxis(int ampScaleType, const CalibrationSettings& cal, float mx, float mn, bool calibrated);

// The settings an autoscale writes: PlotTop and PlotRange (dB) or PlotTop and PlotCenter (linear),
// from the two channels' fits as the channel mode (0 .. 7) combines them.
struct SeriesAutoScale {
    float Top = 0.0f;
    float Range = 0.0f;   // dB scale only
    float Center = 0.0f;  // linear scale only
};
SeriesAutoScale CombineSeriesFits(int ampScaleType, int plotChannel, SeriesAxisFit left, SeriesAxisFit right);

// The trigger threshold in percent of full scale for a level `value` read off the view's
// amplitude axis in the channel's calibration, clamped to the trigger's bounds.
float SeriesTriggerThreshold(int ampScaleType, const CalibrationSettings& cal, double value);

// What the text copy reads: the wave file (source 0) or the display blocks (source 1).
struct SeriesTextSource {
    int Kind = 0;
    const TWaveFile* Wave = nullptr;
    const TSampleBlock* Left = nullptr;
    const TSampleBlock* Right = nullptr;
    bool Stereo = false;
    int PlotChannel = 0;
    int AmpScaleType = 0;
    const CalibrationSettings* LeftCal = nullptr;  // the frame's records; required
    const CalibrationSettings* RightCal = nullptr;
};
// Samples [first, last) as lines of "%g" numbers separated by tabs and ended by "\r\n": the time
// in milliseconds and the left and (stereo) right values, or, in the sum and difference modes,
// the time and the combined value. Values are percent of full scale without calibration,
// the calibrated unit with it, dB in the dB scale.
std::string SeriesValuesText(const SeriesTextSource& source, uint32_t first, uint32_t last);

// "Time=\t%5.4f\r\nLevel=\t%5.4f\r\n" of the cursor's readings.
std::string SeriesCursorValuesText(double time, double level);
