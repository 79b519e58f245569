/*
 * Turns the time-series view's span, column map and settings into tick positions with label text,
 * axis and pane titles, and mouse readout values. Both tick builders take a step from a fixed
 * table, walk the axis in multiples of it and blank a label that would crowd the last kept one,
 * while the tick itself stays. Plot channels 6 and 7 plot one channel against the other and get
 * three fixed ticks instead. Nothing is kept between calls, so the functions need no order among
 * themselves.
 */
#include "plots/SeriesAxes.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "plots/FormatScaleLabel.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The format must hold exactly two %s. Text beyond 159 characters is cut off by snprintf.
std::string Printf2(const char* format, const std::string& a, const std::string& b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// A label as the 20-character table holds it.
std::string Label(std::string text) {
    if (text.size() >= kAxisLabelTextMax) text.resize(kAxisLabelTextMax - 1);
    return text;
}

bool IsXYMode(int plotChannel) { return plotChannel == 6 || plotChannel == 7; }

// Without a wave the rate is 0, which every test for a fast wave reads as not fast, so times stay
// in seconds.
uint32_t WaveRate(const SeriesSource& s) { return s.Wave ? s.Wave->m_Format.SamplingRate : 0; }

float BlockOffset(const SeriesSource& s) { return s.Left ? s.Left->m_TimeOffset : 0.0f; }

// One table row: values up to and including upTo take this step. Rows must stand in ascending
// order, because StepFor returns the first that fits.
struct Step {
    double upTo;
    double step;
};

// A span of 5 s misses the 2 s row and takes the 10 s row, giving a tick each second; 45 s takes
// the 60 s row, giving one every 10 s.
constexpr Step kTimeSteps[] = {
    {0.00001, 0.000001},
    {0.0001, 0.00001},
    {0.001, 0.0001},
    {0.002, 0.0005},
    {0.01, 0.001},
    {0.02, 0.005},
    {0.1, 0.01},
    {0.2, 0.05},
    {1, 0.1},
    {2, 0.5},
    {10, 1},
    {30, 2},
    {40, 5},
    {60, 10},
    {180, 30},
    {960, 60},
    {1920, 300},
    {3600, 600},
    {36000, 1000},
    {360000, 10000},
    {3600000, 100000},
};

// Each limit is ten times its step, so a range covers at most ten steps. A range of 200 takes the
// 500 row and so a step of 50.
constexpr Step kLinearSteps[] = {
    {0.000001, 0.0000001},
    {0.000005, 0.0000005},
    {0.00001, 0.000001},
    {0.00005, 0.000005},
    {0.0001, 0.00001},
    {0.0005, 0.00005},
    {0.001, 0.0001},
    {0.005, 0.0005},
    {0.01, 0.001},
    {0.05, 0.005},
    {0.1, 0.01},
    {0.5, 0.05},
    {1, 0.1},
    {5, 0.5},
    {10, 1},
    {50, 5},
    {100, 10},
    {500, 50},
    {1000, 100},
    {10000, 1000},
    {100000, 10000},
    {1000000, 100000},
    {10000000, 1000000},
    {100000000, 10000000},
};

// The limits sit a hundredth above the round ranges, so a range of 10 that arrives a hair too
// large still gets step 1 and not 2. A range of 60 is past the last row and takes the fallback of
// 10.
constexpr Step kDbSteps[] = {{0.11, 0.01}, {1.01, 0.1}, {2.01, 0.2}, {5.01, 0.5}, {10.01, 1}, {20.01, 2}, {50.01, 5}};

template <std::size_t N>
double StepFor(const Step (&table)[N], double value, double above) {
    for (const Step& s : table)
        if (value <= s.upTo) return s.step;
    return above;
}

// The label of time tick t on an axis ending at `end`, in minutes and seconds (hours forced on
// hour-long axes).
std::string ClockLabel(double t, double span, double end) {
    // The floor matters: 59.7 gives 0:59, where the format alone would round it to 0:60.
    if (t < 60.0) return Printf("0:%02.0f", std::floor(t));
    return FormatSeconds(span < 60.0, end >= 3600.0, t, 0);
}

}  // namespace

double SeriesTimeTickStep(double span) { return StepFor(kTimeSteps, span, 1000000); }

double SeriesAmplitudeTickStep(double range, bool db) {
    // Above 1e8 the linear table falls back to one million, as stored settings expect.
    return db ? StepFor(kDbSteps, range, 10) : StepFor(kLinearSteps, range, 1000000);
}

// Tick positions are indexes into the column map, found by searching for the columns around each
// tick's time, not pixels computed from the time.
std::optional<SeriesTimeAxis> BuildSeriesTimeTicks(const SeriesSource& source, const SeriesSpan& span,
                                                   const std::vector<ColumnMapEntry>& map, int plotChannel,
                                                   float plotTop, int plotWidth, bool printing,
                                                   const std::function<int(const std::string&)>& labelWidth) {
    const double start = SeriesShownTime(source, span.First);
    const double end = SeriesShownTime(source, span.Last);
    const double width = end - start;
    // Also catches a reversed span, and keeps the step and capacity arithmetic below to positive
    // widths.
    if (width <= 0.000001) return std::nullopt;
    const double step = SeriesTimeTickStep(width);
    const bool fastWave = WaveRate(source) > 1000000;
    const float offset = BlockOffset(source);

    SeriesTimeAxis axis;
    // The later tests override the earlier ones, so the longest unit that applies wins. These
    // branches and those of the label lambda below must change together, or the title would name a
    // unit the labels don't use.
    if (source.Kind == 0) {
        axis.Title = fastWave ? "Time (milliseconds)" : "Time (seconds)";
        if (end >= 60) axis.Title = "Time (minutes)";
        if (end >= 3600) axis.Title = "Time (HH:MM:SS)";
    } else if (offset <= 0.0f) {
        axis.Title = width >= 2 ? "Time (seconds)" : "Time (milliseconds)";
    } else {
        axis.Title = "Time (seconds)";
        if (end >= 60) axis.Title = "Time (minutes)";
        if (end >= 3600) axis.Title = "Time (HH:MM:SS)";
    }

    auto label = [&](double t) -> std::string {
        if (source.Kind == 0) {
            if (end >= 60) return ClockLabel(t, width, end);
            return Printf("%3.3f", fastWave ? t * 1000.0 : t);
        }
        if (offset <= 0.0f) return Printf("%3.3f", width < 2 ? t * 1000.0 : t);
        if (end >= 60) return ClockLabel(t, width, end);
        return Printf("%3.3f", t);
    };

    // Room for every step that fits plus one for the tick at the start, and never fewer than 10:
    // 30 s at step 2 gives 16. Ticks found after the table is full are dropped.
    const std::size_t capacity = std::size_t(std::max(10.0, std::trunc(width / step + 1)));
    const int gap = (printing ? 300 : 36) * (end >= 3600 ? 2 : 1);
    // Far enough left for the first tick to pass even the widest gap of 600, since column 0 is
    // greater than -999 + 600.
    int lastLabelled = -999;
    int lastWidth = 0;
    constexpr int kLabelSpacing = 6;
    // With start 3.4 and step 1 this gives 3, which the test against start skips, so the first
    // tick is 4. A negative start truncates towards zero and lands inside the span at once.
    const double first = std::trunc(start / step) * step;
    // Each tick from the first by multiplication, so that long axes gather no rounding drift.
    for (long k = 0;; ++k) {
        const double t = first + double(k) * step;
        if (t > end) break;
        if (t < start || map.empty()) continue;
        // The first pair of columns that holds t wins and the tick goes to its left column. With
        // shown times 0, 0.5 and 1, a tick at 1 lands on column 1, not 2. A map of one column has
        // no pair and gives no ticks.
        for (std::size_t i = 0; i + 1 < map.size(); ++i) {
            if (!(map[i].ShownTime <= t && t <= map[i + 1].ShownTime)) continue;
            if (axis.Ticks.size() < capacity) {
                AxisLabel tick{int(i), std::string()};
                if (int(i) > lastLabelled + gap) {
                    std::string text = Label(label(t));
                    // This width is the label's and hides the axis width in seconds, which the
                    // label lambda still uses. Labels are centred, so half of both widths must fit
                    // between them: widths 50 and 40 need 45 + 6 = 51 columns.
                    const int width = labelWidth ? labelWidth(text) : 0;
                    // Wide labels in a large font would run into each other at the fixed gap.
                    if (!labelWidth || int(i) - lastLabelled >= (lastWidth + width + 1) / 2 + kLabelSpacing) {
                        tick.Text = std::move(text);
                        lastLabelled = int(i);
                        lastWidth = width;
                    }
                }
                axis.Ticks.push_back(std::move(tick));
            }
            break;
        }
    }
    // Replaces the time ticks but keeps the time title set above. The span check at the top still
    // applies, so a span too short for time ticks gives no X/Y ticks either.
    if (IsXYMode(plotChannel)) {
        axis.Ticks = {AxisLabel{0, Label(Printf("%3.1f", -plotTop))}, AxisLabel{plotWidth / 2, "0.0"},
                      AxisLabel{plotWidth, Label(Printf("%3.1f", plotTop))}};
    }
    return axis;
}

// The linear axis is symmetric about its centre: top 100 with centre 20 gives 160, running from
// 100 down to -60.
float SeriesAmplitudeRange(int ampScaleType, float plotTop, float plotRange, float plotCenter) {
    return ampScaleType == 1 ? plotRange : 2.0f * (plotTop - plotCenter);
}

std::optional<std::vector<AxisLabel>> BuildSeriesAmplitudeTicks(int ampScaleType, float plotTop, float plotRange,
                                                                float plotCenter, int plotChannel, int paneHeight,
                                                                int plotHeight, bool printing, int labelHeight) {
    const float range = SeriesAmplitudeRange(ampScaleType, plotTop, plotRange, plotCenter);
    // Written as a negation so that a NaN range is turned away too.
    if (!(range > 0.0f)) return std::nullopt;
    std::vector<AxisLabel> ticks;
    if (IsXYMode(plotChannel)) {
        ticks = {AxisLabel{0, Label(Printf("%3.1f", plotTop))}, AxisLabel{plotHeight / 2, "0.0"},
                 AxisLabel{plotHeight, Label(Printf("%3.1f", -plotTop))}};
        return ticks;
    }
    const double step = SeriesAmplitudeTickStep(range, ampScaleType == 1);
    const std::size_t capacity = std::size_t(std::max(10.0, std::trunc(range / step + 1)));
    // Starts on a multiple of the step rather than on PlotTop itself: top 95 with step 50 starts
    // at 50, and the ticks are 50, 0 and -50.
    const float top = std::trunc(plotTop / float(step)) * float(step);
    const double bottom = double(plotTop) - range;
    // A tick that rounding puts a hair below the bottom still counts as on it.
    const double tolerance = step * 1e-4;
    const int minGap = std::max(printing ? 100 : 10, labelHeight + 1);
    int lastKept = -1000000;
    // Here a full table ends the loop. In dB with top 0, range 60 and a pane 300 high, the step is
    // 10 and the ticks fall at 0, 50, 100 and so on to 300.
    for (long k = 0; ticks.size() < capacity; ++k) {
        const float v = float(double(top) - double(k) * step);
        if (double(v) < bottom - tolerance) break;
        AxisLabel tick{int((double(plotTop) - v) * paneHeight / range), std::string()};
        if (tick.Position - lastKept >= minGap) {
            // Rounding can leave a tiny remainder or a negative zero at the zero tick; both are
            // labelled as plain 0.
            tick.Text = Label(FormatScaleLabel(std::fabs(v) < 1e-7 ? 0.0 : v));
            lastKept = tick.Position;
        }
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

std::string SeriesUnitTitle(const CalibrationSettings* cal, bool db, bool cumulativeSel) {
    if (!cal || !cal->IsEnabled) return db ? "dB" : "Percent Full Scale";
    // Only these four codes have exposure titles; any other unit falls through to its ordinary dB
    // title even when cumulativeSel is set.
    if (db && cumulativeSel) {
        if (cal->RefUnits == 2 || cal->RefUnits == 8) return "SEL (dB re 20uPa^2.s)";
        if (cal->RefUnits == 10 || cal->RefUnits == 11) return "SEL (dB re 1uPa^2.s)";
    }
    struct Unit {
        int code;
        const char* linear;
        const char* log;
    };
    static constexpr Unit kUnits[] = {
        {0, "Volts", "dBV"},
        {1, "Millivolts", "dbmV"},
        {2, "Pascals", "SPL (dB re 20uPa)"},
        {3, "Acceleration (G)", "Acceleration (dB re 1G)"},
        {5, "Volts", "dBV"},
        {6, "Millivolts", "dbmV"},
        {7, "Volts", "dBu"},
        {8, "Pascals", "SPL (dB re 20uPa)"},
        {9, "Pressure (psi)", "Pressure (dB re 1psi)"},
        {10, "Pascals", "SPL (dB re 1uPa)"},
        {11, "Pascals", "SPL (dB re 1uPa)"},
        {12, "Force (N)", "Force (dB re 1uN)"},
        {14, "Velocity (in/sec)", "Velocity (dB re 1in/s)"},
        {17, "Velocity (mm/sec)", "Velocity (dB re 1nm/s)"},
        {18, "Acceleration (m/s^2)", "Acceleration (dB re 1um/s^2)"},
        {19, "Force (lb-ft)", "Force (dB re 1lb-ft)"},
    };
    // A code with no row, such as 4 or 13, takes the calibration's own label for the scale in use.
    for (const Unit& u : kUnits)
        if (u.code == cal->RefUnits) return db ? u.log : u.linear;
    const char* label = db ? cal->LabelLog : cal->LabelLinear;
    return std::string(label, strnlen(label, sizeof cal->LabelLinear));
}

// Fewer codes have fixed titles here than in SeriesUnitTitle: 2 and 17, for instance, take the
// calibration's own linear label.
std::string SeriesXYAxisTitle(const CalibrationSettings* cal) {
    if (!cal || !cal->IsEnabled) return "Percent Full Scale";
    switch (cal->RefUnits) {
    case 0: return "Volts";
    case 1: return "Millivolts";
    case 3: return "Acceleration (G)";
    case 12: return "Force (N)";
    case 18: return "Acceleration (m/s^2)";
    case 19: return "Force (lb-ft)";
    default: return std::string(cal->LabelLinear, strnlen(cal->LabelLinear, sizeof cal->LabelLinear));
    }
}

std::string SeriesAmplitudeAxisTitle(const std::string& left, const std::string& right, int plotChannel,
                                     bool independent) {
    // Cutting both units to 60 keeps the joined text, at most 60 + 8 + 60 characters, within
    // Printf2's buffer. The comparison below sees only the cut copies and ignores case.
    const std::string l = left.substr(0, 60);
    const std::string r = right.substr(0, 60);
    if (!independent || strcasecmp(l.c_str(), r.c_str()) == 0) return left;
    std::string title;
    switch (plotChannel) {
    case 3: title = Printf2("%s minus %s", l, r); break;
    // Modes 4 and 7 put the right channel first: left "Pascals" and right "Volts" give "Volts
    // minus Pascals" in mode 4.
    case 4: title = Printf2("%s minus %s", r, l); break;
    case 5: title = Printf2("%s plus %s", l, r); break;
    case 6: title = Printf2("%s versus %s", l, r); break;
    case 7: title = Printf2("%s versus %s", r, l); break;
    default: return left;
    }
    return title.substr(0, 60);
}

namespace {

// The channel name of an enabled calibration with a name.
std::optional<std::string> ChannelName(const CalibrationSettings* cal) {
    if (!cal || !cal->IsEnabled) return std::nullopt;
    // The bounded length keeps the read inside the array when a name fills it with no terminator.
    std::string name(cal->ChannelName, strnlen(cal->ChannelName, sizeof cal->ChannelName));
    if (name.empty()) return std::nullopt;
    return name;
}

// "first <word> second", each side named by its calibration or by its side.
std::string Combined(const char* word, const std::optional<std::string>& first, const char* firstSide,
                     const std::optional<std::string>& second, const char* secondSide) {
    // The word becomes part of the format string, so it must hold no percent sign. Each side falls
    // back on its own: an unnamed left and a right named "Mic" give "Left minus Mic".
    return Printf2((std::string("%s ") + word + " %s").c_str(), first.value_or(firstSide), second.value_or(secondSide));
}

}  // namespace

// The lower flag counts only in mode 2; the other modes ignore it.
std::string SeriesPaneTitle(int plotChannel, bool lower, const CalibrationSettings* left,
                            const CalibrationSettings* right) {
    const std::optional<std::string> l = ChannelName(left);
    const std::optional<std::string> r = ChannelName(right);
    switch (plotChannel) {
    case 1: return r.value_or("Right Channel");
    case 2: return lower ? r.value_or("Right Channel") : l.value_or("Left Channel");
    case 3: return Combined("minus", l, "Left", r, "Right");
    case 4: return Combined("minus", r, "Right", l, "Left");
    case 5: return Combined("plus", l, "Left", r, "Right");
    case 6: return Combined("versus", l, "Left", r, "Right");
    case 7: return Combined("versus", r, "Right", l, "Left");
    default: return l.value_or("Left Channel");
    }
}

std::string SeriesRecordingDate(int64_t stamp) {
    const std::time_t t = std::time_t(stamp);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::string();
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%b %d, %Y", &local);
    // strftime returns 0 when it writes nothing usable, so building from n gives an empty string
    // and not leftover buffer contents.
    return std::string(text, n);
}

SeriesReadout SeriesXReadout(const SeriesSource& source, const std::vector<ColumnMapEntry>& map,
                             const platform::ScreenRect& plot, int plotChannel, float plotTop, int x) {
    if (IsXYMode(plotChannel)) {
        const int w = plot.Width();
        if (w <= 0) return SeriesReadout{0.0, 4};
        // The value rises to the right. With right edge 200, width 200 and PlotTop 100, x = 0
        // reads -99, x = 99 reads 0 and x = 199 reads 100.
        const double v = double(plot.right - w / 2 - x - 1) * (-2.0 * plotTop) / w;
        return SeriesReadout{v, std::fabs(v) < 0.01 ? 100 : 4};
    }
    SeriesReadout r{0.0, 202};
    if (map.empty()) return r;
    const int i = x - plot.left;
    // A position left of the plot reads the first column and one past the map reads the last, so
    // the index never leaves the map.
    const ColumnMapEntry& e = i < 1 ? map.front() : i < int(map.size()) ? map[std::size_t(i)] : map.back();
    r.Value = e.ShownTime;
    // For kind 1 the value itself decides, not the axis width that the labels go by: 2.5 s reads
    // 2500 and 12 s reads 12. Other kinds go by the wave rate alone.
    if (source.Kind == 1 ? r.Value < 10.0 : WaveRate(source) > 1000000) r.Value *= 1000.0;
    return r;
}

SeriesReadout SeriesYReadout(int ampScaleType, float plotTop, float plotRange, float plotCenter,
                             const platform::ScreenRect& pane, int y) {
    const int h = pane.Height();
    if (h <= 0) return SeriesReadout{0.0, 3};
    // The pane's bottom edge reads PlotTop - PlotRange. With bottom and height 300, top 0 and
    // range 60, row 100 reads 200 * 60 / 300 - 60 = -20.
    if (ampScaleType == 1) return SeriesReadout{double(pane.bottom - y) * plotRange / h + (plotTop - plotRange), 3};
    const double range = SeriesAmplitudeRange(ampScaleType, plotTop, plotRange, plotCenter);
    // Measured from the middle of the pane, where PlotCenter lies. With bottom and height 200, top
    // 100 and centre 0, row 99 reads 0 and row 0 reads 99.
    const double v = double(pane.bottom - h / 2 - y - 1) * range / h + plotCenter;
    return SeriesReadout{v, std::fabs(v) < 0.01 ? 100 : 3};
}
