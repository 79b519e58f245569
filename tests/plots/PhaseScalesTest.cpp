// The phase view's scales without a window: heights and rows of phases, the phase axis labels,
// the column table, the trace of known spectra, markers and the text copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/SpectrumTestSupport.h"
#include "plots/MarkerSettings.h"
#include "plots/PhaseScales.h"
#include "plots/PhaseTextCopy.h"

namespace {

constexpr unsigned kRate = 48000;
constexpr int kFftSize = 1024;

// A spectrum of a 48 kHz, 1024-point analysis whose averaged complex values are set by the test.
std::unique_ptr<TSpectralData> MakeSpectrum(unsigned short freqScale = kFreqScaleLinear) {
    const FftSettings fft = spectrum_test::MakeFft(kRate, kFftSize);
    return std::make_unique<TSpectralData>(fft, spectrum_test::MakeScaling(kAmpScaleDb, freqScale), 0, false);
}

// Bin k gets the phase the test names (degrees), at unit magnitude.
template <class Phase>
void SetPhases(TSpectralData& s, Phase phase) {
    for (int k = 0; k < int(s.m_NumBins); ++k) {
        const double rad = phase(k) * M_PI / 180.0;
        s.m_pAvgComplex[2 * k] = float(std::cos(rad));
        s.m_pAvgComplex[2 * k + 1] = float(std::sin(rad));
    }
}

// The phase a delay of d samples gives bin k, wrapped into -180 ... 180 as atan2 gives it.
double DelayPhase(int k, double d) {
    const double rad = -2.0 * M_PI * k * d / kFftSize;
    return std::atan2(std::sin(rad), std::cos(rad)) * 180.0 / M_PI;
}

TEST(PhaseAxisTest, PhasesOffTheScaleArePinnedToThePaneEdges) {
    const platform::ScreenRect pane{60, 50, 660, 150};  // 100 rows
    struct Case {
        float top, range;
        double phase;
        int height, row;
    } cases[] = {
        {90, 180, 150, 100, 50},                              // above the scale: the top row
        {90, 180, -150, 1, 149},                              // below it: one pixel above the bottom edge
        {90, 180, 0, 50, 100},     {180, 360, -180, 1, 149},  // the bottom of the scale reads height 0, kept at 1
        {180, 360, 179.9, 99, 51}, {0, 0, 0.5, 50, 100},      // a range of 0 counts as 1 degree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.top << " " << c.range << " " << c.phase);
        const PhaseAxis axis{c.top, c.range};
        EXPECT_EQ(PhaseHeight(axis, c.phase, 100), c.height);
        EXPECT_EQ(RowOfPhase(axis, pane, c.phase), c.row);
    }
    // The row readout runs the other way: the bottom row shows the scale's bottom.
    EXPECT_DOUBLE_EQ(PhaseAtRow(PhaseAxis{90, 180}, pane, 150), -90.0);
    EXPECT_DOUBLE_EQ(PhaseAtRow(PhaseAxis{90, 180}, pane, 100), 0.0);
    EXPECT_DOUBLE_EQ(PhaseAtRow(PhaseAxis{180, 360}, pane, 50), 180.0);
}

TEST(PhaseLabelsTest, StepFollowsTheRangeAndCloseLabelsLoseTheirText) {
    struct Case {
        float top, range;
        int height;
        std::vector<std::string> texts;  // "" where thinned
        std::vector<int> positions;
    } cases[] = {
        {180,
         360,
         360,
         {"180.0", "135.0", "90.0", "45.0", "0.0", "-45.0", "-90.0", "-135.0", "-180.0"},
         {0, 45, 90, 135, 180, 225, 270, 315, 360}},
        {90, 180, 180, {"90.0", "60.0", "30.0", "0.0", "-30.0", "-60.0", "-90.0"}, {0, 30, 60, 90, 120, 150, 180}},
        {10, 30, 60, {"10.0", "5.0", "0.0", "-5.0", "-10.0", "-15.0", "-20.0"}, {0, 10, 20, 30, 40, 50, 60}},
        // 5 pixels a label: every second one keeps its text.
        {1,
         1,
         50,
         {"1.0", "", "0.8", "", "0.6", "", "0.4", "", "0.2", "", "0.0"},
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
        // 3 pixels a label: a text every 12 pixels.
        {0, 90, 27, {"0.0", "", "", "", "-40.0", "", "", "", "-80.0", ""}, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.top << " " << c.range);
        const std::vector<AxisLabel> labels = BuildPhaseLabels(PhaseAxis{c.top, c.range}, c.height);
        ASSERT_EQ(labels.size(), c.texts.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].Text, c.texts[i]) << i;
            EXPECT_EQ(labels[i].Position, c.positions[i]) << i;
        }
    }
    EXPECT_TRUE(BuildPhaseLabels(PhaseAxis{180, 0}, 300).empty());
    EXPECT_TRUE(BuildPhaseLabels(PhaseAxis{180, -90}, 300).empty());
    EXPECT_TRUE(BuildPhaseLabels(PhaseAxis{180, NAN}, 300).empty());
}

TEST(PhaseColumnsTest, LinearAndLogarithmicTablesEndExactlyAtTheSpan) {
    const auto s = MakeSpectrum();
    const std::vector<FrequencyColumn> linear = BuildPhaseColumns(*s, 0.0f, 1000.0f, 11, 0);
    ASSERT_EQ(linear.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(linear[std::size_t(i)].Frequency, 100.0f * i);
        EXPECT_EQ(linear[std::size_t(i)].Bin, int(s->FrequencyToBin(100.0f * i)));
    }
    for (int scale : {1, 2}) {
        const std::vector<FrequencyColumn> log = BuildPhaseColumns(*s, 20.0f, 20000.0f, 4, scale);
        ASSERT_EQ(log.size(), 4u);
        EXPECT_FLOAT_EQ(log[0].Frequency, 20.0f);
        EXPECT_NEAR(log[1].Frequency, 200.0f, 1e-3);
        EXPECT_NEAR(log[2].Frequency, 2000.0f, 1e-2);
        EXPECT_FLOAT_EQ(log[3].Frequency, 20000.0f);
        EXPECT_EQ(log[0].Bin, int(s->FrequencyToBin(20.0f)));
        EXPECT_EQ(log[3].Bin, int(s->FrequencyToBin(20000.0f)) + 1);  // one further
    }
    // A start at 0 counts as logarithm 0: the columns run from 1 Hz on.
    const std::vector<FrequencyColumn> fromZero = BuildPhaseColumns(*s, 0.0f, 100.0f, 3, 1);
    EXPECT_FLOAT_EQ(fromZero[0].Frequency, 0.0f);
    EXPECT_NEAR(fromZero[1].Frequency, 10.0f, 1e-4);
    EXPECT_TRUE(BuildPhaseColumns(*s, 0.0f, 1000.0f, 1, 0).empty());
    for (const FrequencyColumn& c : BuildPhaseColumns(*s, 0.0f, 1000.0f, 5, 7)) {
        EXPECT_EQ(c.Bin, 0);
        EXPECT_EQ(c.Frequency, 0.0f);
    }
}

TEST(PhaseTraceTest, ADelayDrawsALinearPhaseWrappedAtTheEdgesNotUnwrapped) {
    auto s = MakeSpectrum();
    const double delay = 2.5;  // samples: a full turn every 409.6 bins
    SetPhases(*s, [&](int k) { return DelayPhase(k, delay); });
    // One column a bin from bin 0 to bin 499 (46.875 Hz a bin).
    const int width = 500;
    const float binHz = float(kRate) / kFftSize;
    const std::vector<FrequencyColumn> columns = BuildPhaseColumns(*s, 0.0f, binHz * (width - 1), width, 0);
    const platform::ScreenRect pane{60, 50, 60 + width, 50 + 360};
    const PhaseAxis axis{180, 360};
    const std::vector<platform::ScreenPoint> trace = BuildPhaseTrace(*s, columns, pane, axis);
    // Each bin is its own run of one column: its point stands on its column.
    ASSERT_EQ(trace.size(), std::size_t(width));
    int jumps = 0;
    for (int i = 1; i < width - 1; ++i) {
        const platform::ScreenPoint p = trace[std::size_t(i)];
        const int bin = columns[std::size_t(i - 1)].Bin;
        EXPECT_EQ(p.x, pane.left + i) << i;  // a run of one column ends at column i
        const int expected = pane.bottom - PhaseHeight(axis, DelayPhase(bin, delay), pane.Height());
        EXPECT_EQ(p.y, expected) << i;
        // The phase falls by 0.879 degrees a bin: less than a pixel, except where it wraps from
        // -180 back to +180, which draws a jump across the whole pane.
        const int step = p.y - trace[std::size_t(i - 1)].y;
        if (step < -300)
            ++jumps;
        else
            EXPECT_LE(std::abs(step), 1) << i;
    }
    EXPECT_EQ(jumps, 1);  // one wrap, after bin 204.8; the next would come after bin 614.4
}

TEST(PhaseTraceTest, EachBinIsPlottedAtTheMiddleOfTheColumnsThatShowIt) {
    auto s = MakeSpectrum();
    SetPhases(*s, [](int k) { return k % 2 ? 90.0 : -90.0; });
    // 8 bins over 80 columns: ten columns a bin.
    std::vector<FrequencyColumn> columns(80);
    for (int i = 0; i < 80; ++i) columns[std::size_t(i)] = {i / 10, float(i)};
    const platform::ScreenRect pane{0, 0, 80, 100};
    const std::vector<platform::ScreenPoint> trace = BuildPhaseTrace(*s, columns, pane, PhaseAxis{180, 360});
    // The start at the pane's left, then runs of 10 ending at columns 10, 20, ... 70 and the last
    // column 79 ending a run of 9.
    std::vector<int> xs;
    for (const platform::ScreenPoint& p : trace) xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<int>{0, 5, 15, 25, 35, 45, 55, 65, 75}));
    EXPECT_EQ(trace[0].y, 100 - 25);  // bin 0 at -90
    EXPECT_EQ(trace[1].y, 100 - 25);  // the run of bin 0
    EXPECT_EQ(trace[2].y, 100 - 75);  // the run of bin 1 at +90
    // A table narrower than the pane draws nothing.
    columns.resize(79);
    EXPECT_TRUE(BuildPhaseTrace(*s, columns, pane, PhaseAxis{}).empty());
}

TEST(PhaseMarkersTest, MarkersStandOnTheTraceWithTheirLabels) {
    auto s = MakeSpectrum();
    SetPhases(*s, [](int k) { return k == 21 ? 45.5 : -10.5; });
    std::vector<FrequencyColumn> columns(100);
    for (int i = 0; i < 100; ++i) columns[std::size_t(i)] = {int(s->FrequencyToBin(20.0f * i)), 20.0f * i};
    const platform::ScreenRect pane{60, 50, 160, 230};  // 180 rows
    MarkerSettings markers;
    const char* custom = "Resonance of the cabinet under test";  // longer than 29 characters
    struct Case {
        float frequency;
        int labelType;
        const char* label;
    } cases[] = {
        {1000.0f, 0, ""},  // bin 21.33 -> 21: +45.5 degrees
        {1000.0f, 1, "1000.00 Hz"},
        {500.0f, 2, "-10.50"},
        {1000.0f, 3, "1000.00 Hz/45.50"},
        {500.0f, 4, "Resonance of the cabinet unde"},
        {500.0f, 9, " "},
    };
    for (int k = 0; k < 6; ++k) {
        markers.MarkerEnable[k] = 1;
        markers.MarkerFreq[k] = cases[k].frequency;
        markers.LabelType[k] = cases[k].labelType;
        std::memcpy(markers.CustomLabel[k], custom, kMarkerLabelChars - 1);
    }
    markers.MarkerEnable[6] = 0;      // not shown
    markers.MarkerFreq[7] = 5000.0f;  // enabled, but off the span
    markers.MarkerEnable[7] = 1;
    const std::vector<PhaseMarker> placed = BuildPhaseMarkers(markers, *s, columns, pane, PhaseAxis{90, 180});
    ASSERT_EQ(placed.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const bool at1000 = cases[k].frequency == 1000.0f;
        // The first column whose interval holds the frequency: 980 ... 1000 Hz, 480 ... 500 Hz.
        EXPECT_EQ(placed[std::size_t(k)].X, pane.left + (at1000 ? 49 : 24));
        // +45.5 on a 90 ... -90 scale is 135.5/180 of the pane up; -10.5 is 79.5/180.
        EXPECT_EQ(placed[std::size_t(k)].Tip, pane.bottom - (at1000 ? 135 : 79) - 1);
        EXPECT_EQ(placed[std::size_t(k)].Labelled, cases[k].labelType != 0);
        if (cases[k].labelType != 0) {
            EXPECT_EQ(placed[std::size_t(k)].Label, cases[k].label);
        }
    }
    EXPECT_EQ(PhaseMarkerLabel(4, 1.0f, 0.0, ""), " ");
}

TEST(PhaseTextCopyTest, ListsTheBinsFromTheFirstUpToTheLastWithTheirPhases) {
    auto main = MakeSpectrum();
    auto second = MakeSpectrum();
    main->SetName("Transfer Function");
    SetPhases(*main, [](int k) { return k * 10.0; });
    SetPhases(*second, [](int k) { return 5.0 - k * 10.0; });
    EXPECT_EQ(PhaseValuesText(*main, nullptr, 3, 6),
              ";Freq(Hz)\tPhase (deg) Transfer Function\r\n"
              "140.625\t30\r\n"
              "187.5\t40\r\n"
              "234.375\t50\r\n");
    EXPECT_EQ(PhaseValuesText(*main, second.get(), 0, 2),
              ";Freq(Hz)\tPhase (deg) Transfer Function\r\n"
              "0\t0\t5\r\n"
              "46.875\t10\t-5\r\n");
    // An empty or reversed range gives the heading alone.
    EXPECT_EQ(PhaseValuesText(*main, nullptr, 5, 5), ";Freq(Hz)\tPhase (deg) Transfer Function\r\n");
    EXPECT_EQ(PhaseValuesText(*main, nullptr, 9, 2), ";Freq(Hz)\tPhase (deg) Transfer Function\r\n");

    const std::vector<uint8_t> link = PhaseLinkBlock();
    ASSERT_EQ(link.size(), 128u);
    const char expected[] = "Quorvex\0Data\0Phase\0\0";
    EXPECT_EQ(0, std::memcmp(link.data(), expected, sizeof expected));
    for (std::size_t i = sizeof expected; i < link.size(); ++i) EXPECT_EQ(link[i], 0) << i;

    EXPECT_EQ(CursorValuesText(1000.0, -45.5), "Freq=\t1000.0000\r\nPhase=\t-45.5000\r\n");
}

TEST(PhaseHarmonicsTest, CountIsTheLimitOverTheFrequencyTruncated) {
    EXPECT_EQ(PhaseHarmonicCount(24000.0f, 1000.0), 24);
    EXPECT_EQ(PhaseHarmonicCount(24000.0f, 7000.0), 3);
    EXPECT_EQ(PhaseHarmonicCount(24000.0f, 0.0), 0);
    EXPECT_EQ(PhaseHarmonicCount(24000.0f, 0.001), 32767);
}

}  // namespace
