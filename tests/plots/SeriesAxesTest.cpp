// The time-series view's axes: time ticks and their label forms, amplitude ticks, the unit and
// pane titles, and the readout values.
#include <gtest/gtest.h>

#include <cstring>

#include "plots/SeriesAxes.h"
#include "tests/plots/SeriesTestData.h"

using namespace series_test;

namespace {

// Keeps only the ticks that carry text. A tick whose label was dropped for lack of room still
// counts in the tick list, so tests check the list's size and these labels separately.
std::vector<std::string> Labels(const std::vector<AxisLabel>& ticks) {
    std::vector<std::string> labels;
    for (const AxisLabel& t : ticks)
        if (!t.Text.empty()) labels.push_back(t.Text);
    return labels;
}

// An enabled record with all else zeroed. The copies are unbounded, so a name passed in must fit
// its field with the terminating zero. The two Widgets labels show up only where a unit code takes
// its title from the record.
CalibrationSettings Calibration(int units, const char* name = "") {
    CalibrationSettings cal{};
    cal.IsEnabled = 1;
    cal.RefUnits = units;
    std::strcpy(cal.LabelLinear, "Widgets");
    std::strcpy(cal.LabelLog, "dB Widgets");
    std::strcpy(cal.ChannelName, name);
    return cal;
}

}  // namespace

TEST(SeriesAxes, TimeTicksOfWholeWaves) {
    auto block = MakeBlock(std::vector<int16_t>(512));
    // At 1000 frames a second the frame count over 1000 is the length in seconds. Ticks stop at
    // the last whole step inside the span: 45 s in steps of 10 ends at 40, and 7200 s in steps of
    // 1000 ends at 7000 s, which is 01:56:40.
    struct Case {
        uint32_t frames;
        std::string title;
        std::vector<std::string> labels;
    } cases[] = {
        {45 * 1000, "Time (seconds)", {"0.000", "10.000", "20.000", "30.000", "40.000"}},
        {120 * 1000, "Time (minutes)", {"0:00", "0:30", "1:00", "1:30", "2:00"}},
        {2 * 1000, "Time (seconds)", {"0.000", "0.500", "1.000", "1.500", "2.000"}},
        // Hour-long spans tick every 1000 s, in hours, minutes and seconds past the first minute.
        {7200 * 1000,
         "Time (HH:MM:SS)",
         {"0:00", "00:16:40", "00:33:20", "00:50:00", "01:06:40", "01:23:20", "01:40:00", "01:56:40"}},
    };
    for (const Case& c : cases) {
        // One frame more than the span, so that the frame at the span's end index exists.
        auto wave = MakeWave(c.frames + 1, 1, 1000);
        const SeriesSource source{0, wave.get(), block.get()};
        const SeriesSpan span{0, c.frames};
        // Map and ticks must be built from the same source, span and pixel width, or the tick
        // positions would not belong to the columns.
        const auto map = BuildSeriesColumnMap(source, span, 1200);
        const auto axis = BuildSeriesTimeTicks(source, span, map, 0, 100.0f, 1200, false);
        ASSERT_TRUE(axis) << c.frames;
        EXPECT_EQ(axis->Title, c.title) << c.frames;
        EXPECT_EQ(Labels(axis->Ticks), c.labels) << c.frames;
    }
}

TEST(SeriesAxes, TimeTicksOfLiveBlocksAndEdges) {
    // 4700 samples at 48 kHz: 0.098 s in milliseconds every 10 ms.
    auto block = MakeBlock(std::vector<int16_t>(4801));
    // Kind 1 reads the block and goes without a wave; the whole-wave test passes kind 0 and a
    // wave.
    const SeriesSource live{1, nullptr, block.get()};
    const SeriesSpan span{0, 4700};
    auto map = BuildSeriesColumnMap(live, span, 600);
    auto axis = BuildSeriesTimeTicks(live, span, map, 0, 100.0f, 600, false);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->Title, "Time (milliseconds)");
    EXPECT_EQ(Labels(axis->Ticks), (std::vector<std::string>{"0.000", "10.000", "20.000", "30.000", "40.000", "50.000",
                                                             "60.000", "70.000", "80.000", "90.000"}));
    // Narrow: the marks stay, labels only 36 pixels or more apart.
    map = BuildSeriesColumnMap(live, span, 200);
    axis = BuildSeriesTimeTicks(live, span, map, 0, 100.0f, 200, false);
    ASSERT_TRUE(axis);
    // 4700 samples last 97.9 ms, so on 200 pixels the 10 ms marks stand about 20 pixels apart.
    // That is under 36, and every second label, about 41 pixels from the last, is kept: five of
    // ten.
    EXPECT_EQ(axis->Ticks.size(), 10u);
    EXPECT_EQ(Labels(axis->Ticks), (std::vector<std::string>{"0.000", "20.000", "40.000", "60.000", "80.000"}));
    // A microsecond or less: no ticks at all.
    EXPECT_FALSE(BuildSeriesTimeTicks(live, SeriesSpan{10, 10}, map, 0, 100.0f, 200, false));
    // X/Y: three ticks from -PlotTop to +PlotTop.
    axis = BuildSeriesTimeTicks(live, span, map, 6, 50.0f, 200, false);
    ASSERT_TRUE(axis);
    ASSERT_EQ(axis->Ticks.size(), 3u);
    EXPECT_EQ(axis->Ticks[0].Text, "-50.0");
    // Half of the 200 pixels, where an axis from -50 to 50 crosses zero.
    EXPECT_EQ(axis->Ticks[1].Position, 100);
    EXPECT_EQ(axis->Ticks[2].Text, "50.0");
}

TEST(SeriesAxes, TickSteps) {
    // Spans and steps are in seconds. The step changes between 1.0 s, cut into ten parts of 0.1,
    // and 1.5 s, cut into three of 0.5. From 100 s on the steps suit a clock, 30 s and then 600 s,
    // rather than powers of ten.
    struct Case {
        double span, step;
    } time[] = {{0.00001, 0.000001}, {0.0011, 0.0005}, {1.0, 0.1}, {1.5, 0.5}, {45, 10},
                {100, 30},           {3600, 600},      {4e6, 1e6}};
    for (const Case& c : time) EXPECT_DOUBLE_EQ(SeriesTimeTickStep(c.span), c.step) << c.span;
    // The same range steps differently by scale: 20 linear units go by 5, 20 dB by 2. The first is
    // the axis from 10 to -10 in AmplitudeTicks, which therefore has five labels.
    struct Amp {
        double range;
        bool db;
        double step;
    } amp[] = {{20, false, 5},  {200, false, 50},  {1e9, false, 1e6}, {2, false, 0.5},
               {100, true, 10}, {0.1, true, 0.01}, {20, true, 2}};
    for (const Amp& c : amp) EXPECT_DOUBLE_EQ(SeriesAmplitudeTickStep(c.range, c.db), c.step) << c.range;
}

TEST(SeriesAxes, AmplitudeTicks) {
    // With scale 0 the axis reaches as far below the center as the top lies above it, and range is
    // left at 0; with scale 1 it runs down from the top by range. For a top of 7.5 the 15 units
    // fill 400 pixels, and the lowest tick, -5, is 12.5 units down: 12.5 / 15 * 400 = 333.
    struct Case {
        int scale;
        float top, range, center;
        std::vector<std::string> labels;
        int lastOffset;
    } cases[] = {
        {0, 10.0f, 0.0f, 0.0f, {"10.00", "5.00", "0.0", "-5.00", "-10.00"}, 400},
        {1,
         0.0f,
         100.0f,
         0.0f,
         {"0.0", "-10.00", "-20.00", "-30.00", "-40.00", "-50.00", "-60.00", "-70.00", "-80.00", "-90.00", "-100.0"},
         400},
        {0, 7.5f, 0.0f, 0.0f, {"5.00", "0.0", "-5.00"}, 333},
        {0,
         0.5f,
         0.0f,
         0.0f,
         {"0.50", "0.40", "0.30", "0.20", "0.10", "0.0", "-0.10", "-0.20", "-0.30", "-0.40", "-0.50"},
         400},
    };
    for (const Case& c : cases) {
        const auto ticks = BuildSeriesAmplitudeTicks(c.scale, c.top, c.range, c.center, 0, 400, 400, false);
        ASSERT_TRUE(ticks) << c.top;
        EXPECT_EQ(Labels(*ticks), c.labels) << c.top;
        EXPECT_EQ(ticks->back().Position, c.lastOffset) << c.top;
    }
    // Labels closer than 10 pixels are emptied; the marks stay.
    const auto dense = BuildSeriesAmplitudeTicks(0, 10.0f, 0.0f, 0.0f, 0, 30, 30, false);
    ASSERT_TRUE(dense);
    // On 30 pixels a step of 5 out of 20 units is 7.5 pixels, too close for text, so every second
    // label stays, 15 pixels apart.
    EXPECT_EQ(dense->size(), 5u);
    EXPECT_EQ(Labels(*dense), (std::vector<std::string>{"10.00", "0.0", "-10.00"}));
    // A font taller than that keeps its labels a font height and a pixel apart.
    const auto tall = BuildSeriesAmplitudeTicks(1, 0.0f, 100.0f, 0.0f, 0, 150, 150, false, 15);
    ASSERT_TRUE(tall);
    // Ten dB take 15 pixels here, one short of the 16 that a 15-pixel font needs, so alternate
    // labels go although 15 would pass the 10-pixel rule.
    EXPECT_EQ(tall->size(), 11u);
    EXPECT_EQ(Labels(*tall), (std::vector<std::string>{"0.0", "-20.00", "-40.00", "-60.00", "-80.00", "-100.0"}));
    // No range: nothing (the old table stays).
    EXPECT_FALSE(BuildSeriesAmplitudeTicks(0, 5.0f, 0.0f, 5.0f, 0, 400, 400, false));
    // The linear call above has its top on its center and this dB call has a range of 0; both
    // leave no height to divide into steps.
    EXPECT_FALSE(BuildSeriesAmplitudeTicks(1, 0.0f, 0.0f, 0.0f, 0, 400, 400, false));
}

TEST(SeriesAxes, UnitAndPaneTitles) {
    // The sel flag matters only in dB: unit 2 with sel but without db is still "Pascals". Units 2
    // and 11 differ in their reference pressure, and unit 4 takes its text from the record's own
    // labels.
    struct Case {
        int units;
        bool db, sel;
        std::string title;
    } cases[] = {
        {0, false, false, "Volts"},
        {1, true, false, "dbmV"},
        {2, true, false, "SPL (dB re 20uPa)"},
        {2, true, true, "SEL (dB re 20uPa^2.s)"},
        {11, true, true, "SEL (dB re 1uPa^2.s)"},
        {2, false, true, "Pascals"},
        {7, true, false, "dBu"},
        {17, true, false, "Velocity (dB re 1nm/s)"},
        {4, false, false, "Widgets"},
        {4, true, false, "dB Widgets"},
    };
    for (const Case& c : cases) {
        const CalibrationSettings cal = Calibration(c.units);
        EXPECT_EQ(SeriesUnitTitle(&cal, c.db, c.sel), c.title) << c.units;
    }
    // Unit 0 reads "Volts" when enabled, so this shows that the enable flag overrides the unit
    // code. A null record is accepted too.
    CalibrationSettings off = Calibration(0);
    off.IsEnabled = 0;
    EXPECT_EQ(SeriesUnitTitle(&off, false, false), "Percent Full Scale");
    EXPECT_EQ(SeriesUnitTitle(nullptr, true, false), "dB");
    EXPECT_EQ(SeriesXYAxisTitle(&off), "Percent Full Scale");

    // Two different units are joined in the order of the mode, right first for 7. Units that
    // differ only in case count as the same and appear once, and a false last argument leaves the
    // first unit alone.
    EXPECT_EQ(SeriesAmplitudeAxisTitle("Volts", "Pascals", 3, true), "Volts minus Pascals");
    EXPECT_EQ(SeriesAmplitudeAxisTitle("Volts", "Pascals", 7, true), "Pascals versus Volts");
    EXPECT_EQ(SeriesAmplitudeAxisTitle("Volts", "volts", 3, true), "Volts");
    EXPECT_EQ(SeriesAmplitudeAxisTitle("Volts", "Pascals", 3, false), "Volts");

    const CalibrationSettings mic = Calibration(2, "Mic");
    const CalibrationSettings probe = Calibration(0, "Probe");
    // A channel with no name of its own is called Left or Right, with "Channel" added only when it
    // stands alone. Modes 4 and 7 put the right channel first, and in mode 2 the lower pane takes
    // the right one's name.
    struct Title {
        int mode;
        bool lower;
        const CalibrationSettings* left;
        const CalibrationSettings* right;
        std::string text;
    } titles[] = {
        {0, false, &off, &off, "Left Channel"},      {0, false, &mic, &off, "Mic"},
        {1, false, &mic, &off, "Right Channel"},     {2, true, &mic, &probe, "Probe"},
        {3, false, &off, &off, "Left minus Right"},  {3, false, &mic, &probe, "Mic minus Probe"},
        {3, false, &mic, &off, "Mic minus Right"},   {4, false, &off, &probe, "Probe minus Left"},
        {5, false, &off, &probe, "Left plus Probe"}, {6, false, &mic, &probe, "Mic versus Probe"},
        {7, false, &off, &off, "Right versus Left"},
    };
    for (const Title& t : titles) EXPECT_EQ(SeriesPaneTitle(t.mode, t.lower, t.left, t.right), t.text) << t.mode;
}

TEST(SeriesAxes, Readouts) {
    auto block = MakeBlock(std::vector<int16_t>(4801));
    const SeriesSource live{1, nullptr, block.get()};
    // 600 pixels wide and 400 high, so the map below has one column for each pixel, and its 4800
    // samples at 48 kHz make 100 ms.
    const platform::ScreenRect plot{72, 50, 672, 450};
    const auto map = BuildSeriesColumnMap(live, SeriesSpan{0, 4800}, 600);
    // Live blocks under 10 s read in milliseconds; the first and last column outside the plot.
    EXPECT_NEAR(SeriesXReadout(live, map, plot, 0, 100.0f, 72 + 599).Value, 100.0, 1e-4);
    EXPECT_EQ(SeriesXReadout(live, map, plot, 0, 100.0f, 10).Value, 0.0);
    EXPECT_NEAR(SeriesXReadout(live, map, plot, 0, 100.0f, 5000).Value, 100.0, 1e-4);
    EXPECT_EQ(SeriesXReadout(live, map, plot, 0, 100.0f, 300).Format, 202);
    // An empty map has no column to clamp to, so the value falls back to 0.
    EXPECT_EQ(SeriesXReadout(live, {}, plot, 0, 100.0f, 300).Value, 0.0);
    // X/Y: about -PlotTop at the left edge and +PlotTop at the right.
    const SeriesReadout left = SeriesXReadout(live, map, plot, 6, 100.0f, 72);
    // 200 units over 600 pixels are a third of a unit each, so the tolerance lets the value be one
    // pixel off but not two.
    EXPECT_NEAR(left.Value, -100.0, 0.5);
    EXPECT_EQ(left.Format, 4);
    EXPECT_NEAR(SeriesXReadout(live, map, plot, 6, 100.0f, 671).Value, 100.0, 0.5);
    EXPECT_EQ(SeriesXReadout(live, map, plot, 6, 100.0f, 371).Format, 100);

    // A linear row reads at its lower edge: 20 units over 400 rows are 0.05 each, so row 50 gives
    // 9.95 and row 249, the 200th, gives 0. A dB row reads at its upper edge: at 0.25 dB each, y
    // 250 is 200 rows down and gives -50.
    struct Y {
        int scale;
        float top, range, center;
        int y;
        double value;
        int format;
    } ys[] = {
        {0, 10.0f, 0.0f, 0.0f, 50, 10.0 - 0.05, 3},  // the top row
        {0, 10.0f, 0.0f, 0.0f, 249, 0.0, 100},       // the middle
        {1, 0.0f, 100.0f, 0.0f, 450, -100.0, 3},
        {1, 0.0f, 100.0f, 0.0f, 250, -50.0, 3},
    };
    for (const Y& c : ys) {
        const SeriesReadout r = SeriesYReadout(c.scale, c.top, c.range, c.center, plot, c.y);
        EXPECT_NEAR(r.Value, c.value, 1e-6) << c.y;
        EXPECT_EQ(r.Format, c.format) << c.y;
    }
}
