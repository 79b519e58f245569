/*
 * Checks how spectrum settings become the tables and heights a plot is drawn from: the column map,
 * the frequency, amplitude and coherence ticks, and bar heights. Most cases set a span or scale on
 * a SpectrumView, or fill a SpectrumPlotSettings, and compare the built table with values worked
 * out by hand. Amplitude cases run in two stages: MakeAmplitudeAxis settles top and bottom, and
 * may correct the settings it is given, then BuildAmplitudeTicks, BarHeight or HeightToValue work
 * from that axis. Tick positions count pixels down from the top of the pane, while BarHeight
 * counts up from its bottom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "SpectrumViewFixture.h"
#include "plots/SpectrumAmplitudeScale.h"

using spectrum_view_test::SpectrumView;

namespace {

// Thinning blanks a label's text but leaves its tick in the table, so keptOnly lists the labels
// that are still drawn, while the full list still has one string per tick.
std::vector<std::string> Texts(const std::vector<AxisLabel>& labels, bool keptOnly = false) {
    std::vector<std::string> texts;
    for (const AxisLabel& l : labels)
        if (!keptOnly || !l.Text.empty()) texts.push_back(l.Text);
    return texts;
}

std::vector<int> Positions(const std::vector<AxisLabel>& labels) {
    std::vector<int> positions;
    for (const AxisLabel& l : labels) positions.push_back(l.Position);
    return positions;
}

// --- Column map ------------------------------------------------------------------------------

TEST(SpectrumColumnMap, RandomSpansOnEveryAxis) {
    // The fixed seed repeats the same engine output on each run. The distributions may map it
    // differently between standard libraries, which is why a failure prints the span and width it
    // used.
    std::mt19937 random(131);
    // Exponents are drawn evenly, not frequencies, so low decades are tried as often as high ones;
    // an even draw in hertz would rarely start below 1 kHz.
    std::uniform_real_distribution<double> exponent(std::log10(12.0), std::log10(23000.0));
    // Two is the smallest width that yields a map, and the step and ratio below divide by n - 1.
    std::uniform_int_distribution<int> widths(2, 4000);
    for (unsigned short axis : {kFreqScaleLinear, kFreqScaleLogarithmic, kFreqScaleOctave}) {
        SpectrumView view(kAmpScaleDb, axis);
        for (int trial = 0; trial < 60; ++trial) {
            const double a = std::pow(10.0, exponent(random)), b = std::pow(10.0, exponent(random));
            // The factor 1.001 keeps the stop above the start even if both draws coincide. The
            // highest stop, about 23023 Hz, stays under half of the 48000 Hz rate used below.
            view.SetSpan(float(std::min(a, b)), float(std::max(a, b) * 1.001));
            const int n = widths(random);
            const std::string where = "axis " + std::to_string(axis) + ", " + std::to_string(view.options.StartFreq) +
                                      " … " + std::to_string(view.options.StopFreq) + " Hz, width " + std::to_string(n);
            // The previous trial left the view in quefrency mode, so it has to be reset before the
            // map in hertz is built.
            view.quefrency = false;
            const std::vector<FrequencyColumn> map = BuildColumnMap(view.Bindings(), n);
            ASSERT_EQ(map.size(), std::size_t(n)) << where;
            // Both ends are compared exactly: the first and last columns must carry the span
            // limits themselves, without error accumulated from stepping.
            EXPECT_EQ(map.front().Frequency, view.options.StartFreq) << where;
            EXPECT_EQ(map.back().Frequency, view.options.StopFreq) << where;

            if (axis == kFreqScaleLinear) {
                // n columns have n - 1 gaps. The tolerance scales with the stop frequency, not the
                // step, because single-precision rounding grows with the value stored; in a wide
                // plot of a narrow span the step can be tiny beside it.
                const double step = (double(view.options.StopFreq) - view.options.StartFreq) / (n - 1);
                for (int i = 1; i < n; ++i)
                    ASSERT_NEAR(map[i].Frequency - map[i - 1].Frequency, step, 3e-7 * view.options.StopFreq) << where;
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(map[i].Bin, int(view.spectrum->FrequencyToBin(map[i].Frequency)))
                        << where << " column " << i;
            } else {
                // Equal ratios between neighbours; column 0 shows column 1's bin, the last column
                // one bin beyond its frequency's.
                const double ratio = std::pow(double(view.options.StopFreq) / view.options.StartFreq, 1.0 / (n - 1));
                for (int i = 1; i < n; ++i)
                    ASSERT_NEAR(double(map[i].Frequency) / map[i - 1].Frequency, ratio, 3e-7 * ratio) << where;
                // Both end columns are left out here because their bins follow the separate rules
                // checked next.
                for (int i = 1; i + 1 < n; ++i)
                    ASSERT_EQ(map[i].Bin, int(view.spectrum->FrequencyToBin(map[i].Frequency)))
                        << where << " column " << i;
                // At width 2 the rules for both ends meet: column 1 is the last column and takes
                // one bin beyond its own, and column 0 repeats that same bin.
                EXPECT_EQ(map[0].Bin, map[1].Bin) << where;
                EXPECT_EQ(map[n - 1].Bin, int(view.spectrum->FrequencyToBin(view.options.StopFreq)) + 1) << where;
            }

            // In quefrency mode every x value is k = FFT size × 1000 / rate² times the frequency,
            // and the columns show the same bins.
            view.quefrency = true;
            const std::vector<FrequencyColumn> quefrency = BuildColumnMap(view.Bindings(), n);
            // With 8192 points at 48000 Hz, k is about 0.003556, so 1000 Hz reads as about 3.556
            // ms.
            const double k = 8192 * 1000.0 / (48000.0 * 48000.0);
            ASSERT_EQ(quefrency.size(), map.size());
            for (int i = 0; i < n; ++i) {
                ASSERT_NEAR(quefrency[i].Frequency, k * map[i].Frequency, 3e-7 * k * map[i].Frequency) << where;
                // The bin must come from the frequency before scaling; looking it up from the
                // millisecond value would pick a bin far too low.
                ASSERT_EQ(quefrency[i].Bin, map[i].Bin) << where << " column " << i;
            }
        }
    }
}

TEST(SpectrumColumnMap, NoMapBelowTwoColumnsOrWithoutSpectrumAndZeroedForUnknownAxis) {
    SpectrumView view;
    view.SetSpan(100, 1000);
    // A map needs a column for each end of the span, so a width of 1 gives an empty map, as do
    // zero and negative widths.
    for (int width : {-5, 0, 1}) EXPECT_TRUE(BuildColumnMap(view.Bindings(), width).empty()) << width;
    SpectrumScaleSources unbound = view.Bindings();
    unbound.Spectrum = nullptr;
    EXPECT_TRUE(BuildColumnMap(unbound, 100).empty());
    // An axis type with no mapping still gives a table of full width, so indexing by column stays
    // in range; its entries are zero.
    view.scaling.FreqScaleType = 7;
    const std::vector<FrequencyColumn> map = BuildColumnMap(view.Bindings(), 100);
    ASSERT_EQ(map.size(), 100u);
    for (const FrequencyColumn& c : map) EXPECT_TRUE(c.Bin == 0 && c.Frequency == 0.0f);
}

TEST(SpectrumScales, QuefrencyFactorAndCoherencePanes) {
    FftSettings fft = spectrum_test::MakeFft(48000, 8192);
    EXPECT_EQ(QuefrencyFactor(fft, false), 1.0);
    EXPECT_DOUBLE_EQ(QuefrencyFactor(fft, true), 8192 * 1000.0 / (48000.0 * 48000.0));
    // The factor divides by the rate squared, so a rate of 0 must fall back to 1 rather than give
    // infinity.
    fft.Format.SamplingRate = 0;  // a damaged record
    EXPECT_EQ(QuefrencyFactor(fft, true), 1.0);

    // The inner pair is the expected answer for pane 0 and pane 1. Mode 10 makes both coherence
    // panes, 11 and 12 just the second; 9 and 13 check the values on either side.
    const std::pair<int, std::pair<bool, bool>> cases[] = {{10, {true, true}},  {11, {false, true}},
                                                           {12, {false, true}}, {0, {false, false}},
                                                           {9, {false, false}}, {13, {false, false}}};
    for (const auto& [processing, panes] : cases) {
        fft.ChannelProcessing = uint16_t(processing);
        EXPECT_EQ(IsCoherencePane(fft, 0), panes.first) << processing;
        EXPECT_EQ(IsCoherencePane(fft, 1), panes.second) << processing;
    }
}

// --- Frequency ticks of the spectrum view ----------------------------------------------------

TEST(SpectrumScales, FrequencyTicksThinnedOnScreenAndOnPaper) {
    SpectrumView view(kAmpScaleDb, kFreqScaleLogarithmic, 48000, 65536);
    view.SetSpan(20, 20000);
    const SpectrumScaleTables screen = view.Scales();
    EXPECT_EQ(screen.Columns.size(), 600u);
    // The ticks are 20 to 90 by tens (8), 100 to 900 (9), 1k to 9k (9), then 10k and 20k: 28 in
    // total, of which 13 keep their text.
    EXPECT_EQ(screen.FrequencyTicks.size(), 28u);
    EXPECT_EQ(Texts(screen.FrequencyTicks, true),
              (std::vector<std::string>{"20", "40", "70", "100", "200", "400", "700", "1.0k", "2.0k", "4.0k", "7.0k",
                                        "10.0k", "20.0k"}));
    // Printing demands far wider spacing: 600 Hz falls near column 295 and 20 kHz on column 599,
    // so the two surviving labels are about 300 columns apart.
    view.geometry.Printing = true;
    const SpectrumScaleTables paper = view.Scales();
    EXPECT_EQ(Texts(paper.FrequencyTicks, true), (std::vector<std::string>{"600", "20.0k"}));
}

TEST(SpectrumScales, FrequencyTableHoldsOneTickAColumn) {
    // Five columns over 1000 … 1050 Hz: six tick values, the first five kept.
    SpectrumView view(kAmpScaleDb, kFreqScaleLinear, 48000, 65536);
    view.SetPlot(5, 300);
    view.SetSpan(1000, 1050);
    // The columns stand at 1000, 1012.5, 1025, 1037.5 and 1050 Hz, and a tick takes the column
    // that starts its interval. So 1000 and 1010 share column 0, 1020 falls in column 1, 1030 in 2
    // and 1040 in 3.
    EXPECT_EQ(Positions(view.Scales().FrequencyTicks), (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST(SpectrumScales, QuefrencyTicksReadInMilliseconds) {
    SpectrumView view;
    view.quefrency = true;
    view.Refresh();  // the analysed span, 11.7 … 23760 Hz: 0.04 … 84.5 ms
    EXPECT_EQ(Texts(view.Scales().FrequencyTicks), (std::vector<std::string>{"20.000", "40.000", "60.000", "80.000"}));
}

TEST(SpectrumScales, ReadoutFormatTablesAndPanes) {
    // The two views differ in sampling rate but not in FFT size, so the change of readout format
    // follows from the rate alone.
    SpectrumView fast(kAmpScaleDb, kFreqScaleLinear, 384000, 8192);
    fast.Refresh();
    EXPECT_EQ(fast.Scales().XReadoutFormat, 1);
    SpectrumView view(kAmpScaleDb, kFreqScaleLinear, 192000, 8192);
    view.Refresh();
    EXPECT_EQ(view.Scales().XReadoutFormat, 4);

    // Two panes: the amplitude tables are laid out for the upper pane's height.
    view.AddSecondPane();
    const SpectrumScaleTables tables = view.Scales();
    // The last tick sits on the bottom edge of the pane, so its position equals the height the
    // table was laid out for.
    EXPECT_EQ(tables.AmplitudeTicks.back().Position, 140);
    EXPECT_EQ(tables.CoherenceTicks.back().Position, 140);

    SpectrumScaleSources unbound = view.Bindings();
    unbound.Spectrum = nullptr;
    const SpectrumScaleTables none = BuildSpectrumScales(unbound, view.geometry);
    EXPECT_TRUE(none.Columns.empty() && none.FrequencyTicks.empty() && none.AmplitudeTicks.empty() &&
                none.CoherenceTicks.empty());
}

// --- Amplitude ticks ----------------------------------------------------------------------------

std::vector<AxisLabel> AmplitudeTicks(unsigned short scale, float top, float range, int height = 300) {
    // MakeAmplitudeAxis can write a corrected PlotTop back, so it gets a local settings object
    // that is dropped afterwards.
    SpectrumPlotSettings options;
    options.PlotTop = top;
    options.PlotRange = range;
    return BuildAmplitudeTicks(MakeAmplitudeAxis(options, scale, false), height, false);
}

TEST(SpectrumAmplitudeTicks, DbAndLinearTablesStepDownFromTheTop) {
    const std::vector<AxisLabel> db = AmplitudeTicks(kAmpScaleDb, 0, 120);
    // Labels show two decimals below 100 and one from 100 up, which gives -90.00 but -100.0; zero
    // reads 0.0.
    EXPECT_EQ(Texts(db), (std::vector<std::string>{"0.0", "-10.00", "-20.00", "-30.00", "-40.00", "-50.00", "-60.00",
                                                   "-70.00", "-80.00", "-90.00", "-100.0", "-110.0", "-120.0"}));
    // A step of 10 dB in a 120 dB range over 300 pixels is 25 pixels.
    EXPECT_EQ(Positions(db), (std::vector<int>{0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 300}));
    // Counted in single precision the eleventh value would fall below 0 and be lost.
    const std::vector<AxisLabel> linear = AmplitudeTicks(kAmpScaleLinear, 1.0f, 0);
    EXPECT_EQ(Texts(linear), (std::vector<std::string>{"1.00", "0.90", "0.80", "0.70", "0.60", "0.50", "0.40", "0.30",
                                                       "0.20", "0.10", "0.0"}));
    EXPECT_EQ(Positions(linear), (std::vector<int>{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300}));

    struct StepCase {
        unsigned short scale;
        float top, range;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // The count shows the step: 50 dB in 10 steps is 5 dB, but 1000 dB takes 100 steps because the
    // dB step stays at 10. A linear top of 500 steps by 100, and 20000 by 10000.
    const StepCase cases[] = {
        {kAmpScaleDb, 10, 50, 11, "10.00", "-40.00"},     {kAmpScaleDb, 0, 2, 11, "0.0", "-2.00"},
        {kAmpScaleDb, 0, 0.1f, 11, "0.0", "-0.10"},       {kAmpScaleDb, -20, 5, 11, "-20.00", "-25.00"},
        {kAmpScaleDb, 100, 1000, 101, "100.0", "-900.0"}, {kAmpScaleLinear, 1e-5f, 0, 11, "1.0e-5", "0.0"},
        {kAmpScaleLinear, 500, 0, 6, "500.0", "0.0"},     {kAmpScaleLinear, 20000, 0, 3, "2.0e+4", "0.0"},
    };
    for (const StepCase& c : cases) {
        // A height of 3000 leaves 30 pixels between ticks even with 101 of them, so thinning does
        // not blank the first or last text.
        const std::vector<AxisLabel> t = AmplitudeTicks(c.scale, c.top, c.range, 3000);
        ASSERT_EQ(t.size(), c.count) << c.top << " " << c.range;
        EXPECT_EQ(t.front().Text, c.first);
        EXPECT_EQ(t.back().Text, c.last);
        EXPECT_EQ(t.back().Position, 3000);
    }
}

TEST(SpectrumAmplitudeTicks, CrowdedLabelsLoseTheirTextFromTheTopDown) {
    // Ticks 6 pixels apart: every other one keeps its text.
    const std::vector<AxisLabel> t = AmplitudeTicks(kAmpScaleDb, 0, 120, 72);
    ASSERT_EQ(t.size(), 13u);
    // A label 6 pixels below the last kept one is blanked and the next, at 12, is kept. Blanked
    // ticks stay in the table, so the count is still 13.
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].Text.empty(), i % 2 == 1) << i;
    SpectrumPlotSettings options;
    options.PlotTop = 0;
    options.PlotRange = 120;
    // On paper these ticks are 60 pixels apart, ample on screen, yet every other label is still
    // dropped.
    const std::vector<AxisLabel> paper = BuildAmplitudeTicks(MakeAmplitudeAxis(options, kAmpScaleDb, false), 720, true);
    EXPECT_EQ(Texts(paper, true),
              (std::vector<std::string>{"0.0", "-20.00", "-40.00", "-60.00", "-80.00", "-100.0", "-120.0"}));
}

TEST(SpectrumAmplitudeTicks, NoTableForAnEmptySpanAndAtMostOneTickAPixelRow) {
    EXPECT_TRUE(AmplitudeTicks(kAmpScaleDb, 0, 0).empty());
    EXPECT_TRUE(AmplitudeTicks(kAmpScaleDb, 0, -10).empty());
    // NaN fails every ordered comparison, so a check for range <= 0 alone would let it through.
    EXPECT_TRUE(AmplitudeTicks(kAmpScaleDb, 0, NAN).empty());
    EXPECT_TRUE(AmplitudeTicks(kAmpScaleDb, 0, 120, 0).empty());
    // A configuration's PlotRange of 1e9 asked for 10^8 entries.
    for (auto [scale, top, range] : {std::tuple{kAmpScaleDb, 0.0f, 1e9f}, std::tuple{kAmpScaleLinear, 3e38f, 0.0f}}) {
        const std::vector<AxisLabel> t = AmplitudeTicks(scale, top, range, 300);
        // Positions 0 to 300 inclusive make 301 rows, the most ticks the table may hold at this
        // height.
        EXPECT_LE(t.size(), 301u);
        EXPECT_FALSE(t.empty());
        for (const AxisLabel& l : t) EXPECT_TRUE(l.Position >= 0 && l.Position <= 300);
    }
}

TEST(SpectrumAmplitudeTicks, LinearTopOfZeroOrLessBecomesOne) {
    for (float top : {0.0f, -5.0f, float(NAN)}) {
        SpectrumPlotSettings options;
        options.PlotTop = top;
        const AmplitudeAxis axis = MakeAmplitudeAxis(options, kAmpScaleLinear, false);
        // The replacement must reach the caller's settings as well as the axis. NaN is included
        // because it is not <= 0 either.
        EXPECT_EQ(options.PlotTop, 1.0f) << top;
        EXPECT_EQ(BuildAmplitudeTicks(axis, 300, false).size(), 11u) << top;
    }
    // Only the linear scale rewrites it.
    SpectrumPlotSettings options;
    options.PlotTop = -5.0f;
    MakeAmplitudeAxis(options, kAmpScaleDb, false);
    MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false);
    EXPECT_EQ(options.PlotTop, -5.0f);
}

TEST(SpectrumAmplitudeTicks, LogMagnitudeTicksAtEachMultipleOfAPowerOfTen) {
    SpectrumPlotSettings options;
    options.PlotTop = 1000;
    // On this scale PlotRange holds the lowest value shown, not a distance below the top as it
    // does for dB.
    options.PlotRange = 1;  // the bottom value
    const AmplitudeAxis axis = MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false);
    // The axis covers 30 dB, so 3000 pixels give 100 per dB. Even the closest ticks, 9 to 10, lie
    // about 45 pixels apart and no text is thinned.
    const int height = 3000;
    const std::vector<AxisLabel> t = BuildAmplitudeTicks(axis, height, false);
    const std::vector<std::string> texts = {"1.00",  "2.00",  "3.00",  "4.00",  "5.00",  "6.00",  "7.00",
                                            "8.00",  "9.00",  "10.00", "20.00", "30.00", "40.00", "50.00",
                                            "60.00", "70.00", "80.00", "90.00", "100.0", "200.0", "300.0",
                                            "400.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000"};
    std::vector<int> positions;
    for (const std::string& text : texts)
        positions.push_back(int(height - 10 * std::log10(std::stod(text)) * height / 30));
    // The order is from the bottom value up, the reverse of the dB and linear tables.
    EXPECT_EQ(Texts(t), texts);
    const std::vector<int> got = Positions(t);
    ASSERT_EQ(got.size(), positions.size());
    // One pixel of slack allows for rounding: 2.00 lies 3.0103 dB up, at 2698.97, which the
    // expected value truncates to 2698.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], positions[i], 1) << texts[i];

    // A top between two steps still gets the last tick, and labels are thinned from the top.
    options.PlotTop = 250;
    options.PlotRange = 1e-3f;
    const std::vector<AxisLabel> small =
        BuildAmplitudeTicks(MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false), 200, false);
    // 200 and 250 are under 4 pixels apart here, so keeping the top label costs 200 its text.
    EXPECT_EQ(small.back().Text, "250.0");
    EXPECT_EQ(small.back().Position, 0);
    // The table runs upwards, so the reverse walk starts at the top. With kept at -1000, a blank
    // first label would fail the check, which forces the top one to have text.
    int kept = -1000;
    for (auto l = small.rbegin(); l != small.rend(); ++l) {
        if (l->Text.empty()) {
            EXPECT_LT(l->Position, kept + 12);
        } else {
            EXPECT_GE(l->Position, kept + 12);
            kept = l->Position;
        }
    }
}

TEST(SpectrumAmplitudeTicks, LogMagnitudeLimitsAndEmptyRange) {
    struct LimitCase {
        float top, range;
        double axisTop, axisBottom;
    };
    // A top of zero or less becomes 10. A bottom of zero, or one not below the top (5 and 7
    // against 5), becomes 1e-6, while 0.5 under 5 is left as it is.
    const LimitCase cases[] = {{0, 0, 10, 1e-6}, {-1, 1, 10, 1}, {5, 5, 5, 1e-6}, {5, 7, 5, 1e-6}, {5, 0.5f, 5, 0.5}};
    for (const LimitCase& c : cases) {
        SpectrumPlotSettings options;
        options.PlotTop = c.top;
        options.PlotRange = c.range;
        const AmplitudeAxis axis = MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false);
        EXPECT_DOUBLE_EQ(axis.Top, c.axisTop) << c.top << " " << c.range;
        EXPECT_NEAR(axis.Range, c.axisBottom, 1e-7 * c.axisBottom) << c.top << " " << c.range;
    }
    // A top below the fallback bottom leaves nothing to map.
    SpectrumPlotSettings options;
    options.PlotTop = 1e-7f;
    options.PlotRange = 0.5f;
    // The bottom of 0.5 is not below the top, so it falls back to 1e-6, which is still above 1e-7.
    // Callers then get an empty table, no bar height and a value of 0.
    const AmplitudeAxis empty = MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(BuildAmplitudeTicks(empty, 300, false).empty());
    EXPECT_FALSE(BarHeight(empty, 1.0, 300).has_value());
    EXPECT_EQ(HeightToValue(empty, 100, 300), 0.0);
    // A huge top ends with a full table.
    options.PlotTop = 1e30f;
    options.PlotRange = 1e-6f;
    // From 1e-6 to 1e30 are 36 decades of nine ticks plus the last, 325 in all, so the table is
    // cut off at the pane height.
    EXPECT_EQ(BuildAmplitudeTicks(MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false), 300, false).size(), 300u);
}

TEST(SpectrumAmplitudeTicks, CoherenceAxisFromOnePointTwoDown) {
    const std::vector<AxisLabel> t = BuildCoherenceTicks(300);
    // Coherence labels have two decimals throughout, so the bottom reads 0.00 where the linear
    // table has 0.0.
    EXPECT_EQ(Texts(t), (std::vector<std::string>{"1.20", "1.10", "1.00", "0.90", "0.80", "0.70", "0.60", "0.50",
                                                  "0.40", "0.30", "0.20", "0.10", "0.00"}));
    EXPECT_EQ(Positions(t), (std::vector<int>{0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 300}));
    // 5 pixels apart: labels kept 10 apart.
    EXPECT_EQ(Texts(BuildCoherenceTicks(60), true),
              (std::vector<std::string>{"1.20", "1.00", "0.80", "0.60", "0.40", "0.20", "0.00"}));
    EXPECT_TRUE(BuildCoherenceTicks(0).empty());
}

// --- Amplitude mapping ------------------------------------------------------------------------

TEST(SpectrumAmplitudeMapping, BarHeightsClampedToThePane) {
    SpectrumPlotSettings options;
    options.PlotTop = 0;
    options.PlotRange = 120;
    const AmplitudeAxis db = MakeAmplitudeAxis(options, kAmpScaleDb, false);
    // The coherence flag overrides the dB scale passed with it: 0.6 maps to half the pane, being
    // half of the fixed top of 1.2.
    const AmplitudeAxis coherence = MakeAmplitudeAxis(options, kAmpScaleDb, true);
    // The settings are reused for the next axis, so the ones already made must hold their own
    // limits.
    options.PlotTop = 2;
    const AmplitudeAxis linear = MakeAmplitudeAxis(options, kAmpScaleLinear, false);
    options.PlotTop = 10;
    options.PlotRange = 1e-6f;
    const AmplitudeAxis log = MakeAmplitudeAxis(options, kAmpScaleLogMagnitude, false);
    struct HeightCase {
        const AmplitudeAxis* axis;
        double v;
        int h;
    };
    // Heights are truncated, then held between 1 and the pane height. A dB value of -59.9 gives
    // 150.25, so 150, and -119.9 gives 0.25, raised to 1. On the log axis 1e-3 is 3 of 7 decades
    // up: 128.57, so 128. NaN and a log value of 0 end at 1.
    const HeightCase cases[] = {
        {&db, 0, 300},          {&db, 10, 300},     {&db, -60, 150}, {&db, -59.9, 150},    {&db, -119.9, 1},
        {&db, -120, 1},         {&db, -500, 1},     {&db, NAN, 1},   {&db, INFINITY, 300}, {&db, -INFINITY, 1},
        {&linear, 1, 150},      {&linear, 2, 300},  {&linear, 0, 1}, {&linear, 1e30, 300}, {&coherence, 0.6, 150},
        {&coherence, 1.2, 300}, {&coherence, 0, 1}, {&log, 1e-6, 1}, {&log, 10, 300},      {&log, 1e-3, 128},
        {&log, 0, 1},
    };
    for (const HeightCase& c : cases) EXPECT_EQ(BarHeight(*c.axis, c.v, 300), c.h) << c.v;
}

}  // namespace
