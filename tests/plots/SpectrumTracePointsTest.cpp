// The spectrum view's trace and overlay points, without a window: the points of each graph type
// on a column map the test lays out, a single strong bin that keeps its height however many
// bins share a column, and the range lookups of overlay curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plots/SpectrumTracePoints.h"
#include "plots/SpectrumViewFixture.h"
#include "plots/TOverlayData.h"

namespace {

using platform::PixelRect;
using spectrum_view_test::SpectrumView;

// Sets every bin (band) of a dB spectrum to `level`, the held values too.
void Flat(TSpectralData& s, float level) {
    const unsigned count = s.IsOctaveMode() ? s.m_NumBands : s.m_NumBins;
    for (unsigned k = 0; k < count; ++k) {
        if (s.IsOctaveMode())
            s.m_pBandDb[k] = level;
        else
            s.m_pAvgDb[k] = level;
        s.m_pPeakHold[k].Value = level;
    }
}

void SetBin(TSpectralData& s, unsigned k, float level) {
    if (s.IsOctaveMode())
        s.m_pBandDb[k] = level;
    else
        s.m_pAvgDb[k] = level;
    s.m_pPeakHold[k].Value = level;
}

std::vector<QPoint> Points(const QPoint* points, int count) { return std::vector<QPoint>(points, points + count); }

// Eight columns of a 100-pixel pane at x 10 … 17, showing bins 1 1 2 2 2 5 5 6, on a dB axis
// where a level of L dB stands L + 100 pixels high.
class TracePointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Flat(*view.spectrum, -100.0f);
        const float levels[] = {0, -50, -20, -90, -90, -40, -70};
        for (unsigned k = 1; k < 7; ++k) SetBin(*view.spectrum, k, levels[k]);
        for (int bin : {1, 1, 2, 2, 2, 5, 5, 6}) columns.push_back(FrequencyColumn{bin, 0.0f});
        pane.rect = PixelRect{10, 20, 18, 120};
        pane.axis.kind = AmplitudeAxis::Kind::Db;
        pane.axis.Top = 0.0;
        pane.axis.Range = 100.0;
    }

    SpectrumView view;
    std::vector<FrequencyColumn> columns;
    TracePane pane;
    QPoint buffer[64];
};

TEST_F(TracePointsTest, EachGraphTypeGivesItsPoints) {
    // At each change of bin the level is the largest of the bins since the previous change:
    // bins 1 (-50), 1…2 (-20), 2…5 (-20), 5…6 (-40). A line puts the previous run's level in
    // the middle of that run, or steps at the change on an octave axis (the last level carried
    // to the pane's right edge); bars run from the previous change to this one.
    const struct {
        const char* name;
        int type;
        bool octave;
        std::vector<QPoint> points;
    } cases[] = {
        {"line", kLineGraph, false, {{9, 70}, {10, 70}, {13, 40}, {15, 40}}},
        {"line, octave axis", kLineGraph, true, {{9, 70}, {11, 70}, {11, 40}, {14, 40}, {14, 40}, {16, 40}, {18, 40}}},
        {"bar",
         kBarGraph,
         false,
         {{10, 120}, {10, 70}, {12, 70}, {12, 120}, {12, 40}, {15, 40}, {15, 120}, {15, 40}, {17, 40}, {17, 120}}},
        {"bar, octave axis",
         kBarGraph,
         true,
         {{10, 120}, {10, 70}, {12, 70}, {12, 120}, {12, 40}, {15, 40}, {15, 120}, {15, 40}, {17, 40}, {17, 120}}},
        {"stepped bar",
         kSteppedBarGraph,
         false,
         {{10, 70}, {10, 70}, {12, 70}, {12, 40}, {15, 40}, {15, 40}, {17, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pane.plotType = c.type;
        pane.octaveAxis = c.octave;
        const int n = BuildTracePoints(*view.spectrum, columns, pane, false, buffer, 64);
        EXPECT_EQ(Points(buffer, n), c.points);
    }
}

// The trace shows the averaged values in the display unit, whichever array holds them, never
// the newest block's, which here stand at the pane top.
TEST_F(TracePointsTest, TheTraceShowsTheAveragedDisplayValuesOfEveryForm) {
    TSpectralData& s = *view.spectrum;
    // Half a dB up, so that no rounding of the logarithm moves a pixel.
    for (unsigned k = 0; k < s.m_NumBins; ++k) {
        s.m_pAvgDb[k] += 0.5f;
        s.m_pAvgPower[k] = std::pow(10.0f, s.m_pAvgDb[k] / 10.0f);
        s.m_pLivePower[k] = 1.0f;
        s.m_pLiveDb[k] = 0.0f;
    }
    const struct {
        const char* name;
        bool fromPowers;
        bool calibrated;
    } cases[] = {
        {"kept dB", false, false},
        {"dB from the powers", true, false},
        {"calibrated dB, 120 dB above full scale", false, true},
    };
    const std::vector<QPoint> expected = {{10, 70}, {10, 70}, {12, 70}, {12, 40}, {15, 40}, {15, 40}, {17, 40}};
    pane.plotType = kSteppedBarGraph;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.m_bPsd = c.fromPowers;
        s.m_Cal.IsEnabled = c.calibrated ? 1 : 0;
        s.m_Cal.RefUnits = 10;
        pane.axis.Top = c.calibrated ? 120.0 : 0.0;
        const int n = BuildTracePoints(s, columns, pane, false, buffer, 64);
        EXPECT_EQ(Points(buffer, n), expected);
    }
}

TEST_F(TracePointsTest, ThePeakHoldTraceReadsTheHeldValues) {
    for (unsigned k = 0; k < 8; ++k) view.spectrum->m_pPeakHold[k].Value = -10.0f;
    pane.plotType = kSteppedBarGraph;
    const int n = BuildTracePoints(*view.spectrum, columns, pane, true, buffer, 64);
    ASSERT_GT(n, 0);
    for (const QPoint& p : Points(buffer, n)) EXPECT_EQ(p.y(), 30) << p.x();
}

TEST_F(TracePointsTest, NothingIsBuiltWithoutRoomOrMap) {
    const struct {
        const char* name;
        int mapColumns;
        int capacity;
        PixelRect rect;
    } cases[] = {
        {"a map narrower than the pane", 7, 64, {10, 20, 18, 120}},
        {"a buffer smaller than the pane is wide", 8, 7, {10, 20, 18, 120}},
        {"a pane without width", 8, 64, {10, 20, 10, 120}},
        {"a pane without height", 8, 64, {10, 20, 18, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pane.rect = c.rect;
        const std::vector<FrequencyColumn> map(columns.begin(), columns.begin() + c.mapColumns);
        EXPECT_EQ(BuildTracePoints(*view.spectrum, map, pane, false, buffer, c.capacity), 0);
    }
    pane.axis.kind = AmplitudeAxis::Kind::LogMagnitude;  // top not above bottom: maps nothing
    EXPECT_EQ(BuildTracePoints(*view.spectrum, columns, pane, false, buffer, 64), 0);
}

TEST_F(TracePointsTest, BarsFillNarrowedByOnePixelEachSide) {
    pane.plotType = kBarGraph;
    const int n = BuildTracePoints(*view.spectrum, columns, pane, false, buffer, 64);
    ASSERT_EQ(BarCount(n), 3);
    EXPECT_EQ(BarRect(buffer, n, 0), (PixelRect{11, 70, 12, 120}));
    EXPECT_EQ(BarRect(buffer, n, 1), (PixelRect{13, 40, 15, 120}));
    EXPECT_EQ(BarRect(buffer, n, 2), (PixelRect{16, 40, 17, 120}));
    EXPECT_TRUE(BarRect(buffer, n, 3).IsEmpty());
}

// One bin stands 90 dB over the others: wherever the columns fall, however many bins each
// column covers, the drawn trace reaches that bin's height.
TEST(TracePointsOnMapsTest, ASingleStrongBinKeepsItsHeightAtEveryWidth) {
    const struct {
        const char* name;
        unsigned short freqScale;
        int type;
    } axes[] = {
        {"linear axis, line", kFreqScaleLinear, kLineGraph},
        {"logarithmic axis, line", kFreqScaleLogarithmic, kLineGraph},
        {"linear axis, bars", kFreqScaleLinear, kBarGraph},
        {"octave axis, stepped bars", kFreqScaleOctave, kSteppedBarGraph},
    };
    for (const auto& a : axes) {
        SpectrumView view(kAmpScaleDb, a.freqScale);
        Flat(*view.spectrum, -120.0f);
        const unsigned strong = a.freqScale == kFreqScaleOctave ? view.spectrum->FrequencyToBand(1000.0f) : 1001;
        SetBin(*view.spectrum, strong, -30.0f);
        TOverlayData overlay;
        overlay.FromSpectrum(0.0f, view.spectrum.get(), false);
        for (int width : {300, 1000, 1920}) {
            SCOPED_TRACE(std::string(a.name) + ", width " + std::to_string(width));
            view.SetPlot(width, 300);
            view.SetSpan(20.0f, 24000.0f);
            view.Refresh();
            const SpectrumScaleTables scales = view.Scales();
            TracePane pane{view.geometry.PlotArea, MakePaneAmplitudeAxis(view.Bindings(), 0), a.type,
                           a.freqScale == kFreqScaleOctave};
            std::vector<QPoint> points(std::size_t(4 * width));
            // The octave axis draws the spectrum through an overlay of it, as the view does.
            const int n =
                pane.octaveAxis
                    ? BuildOverlayPoints(overlay, *view.spectrum, scales.Columns, pane, points.data(), 4 * width)
                    : BuildTracePoints(*view.spectrum, scales.Columns, pane, false, points.data(), 4 * width);
            ASSERT_GT(n, 0);
            int highest = pane.rect.bottom;
            for (int i = 0; i < n; ++i) highest = std::min(highest, points[std::size_t(i)].y());
            EXPECT_EQ(highest, pane.rect.bottom - 225);  // (-30 + 120) × 300 / 120
        }
    }
}

// ---- overlay curves

// A narrow-band overlay of four points: 100 Hz at -10, 200 at -30, 300 at -5, 400 at -20.
class OverlayCurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        SpectrumView view(kAmpScaleDb, kFreqScaleLinear, 1600, 32);  // 50 Hz bins
        spectrum = std::move(view.spectrum);
        Flat(*spectrum, -100.0f);
        for (auto [bin, level] : {std::pair{2u, -10.0f}, {4u, -30.0f}, {6u, -5.0f}, {8u, -20.0f}})
            SetBin(*spectrum, bin, level);
        spectrum->m_LowLimit = 100.0f;
        spectrum->m_HighLimit = 400.0f;
    }
    std::unique_ptr<TSpectralData> spectrum;
};

TEST_F(OverlayCurveTest, FromASpectrumTheCurveRunsOverTheAnalysedBins) {
    TOverlayData overlay;
    overlay.FromSpectrum(2.0f, spectrum.get(), false);
    ASSERT_TRUE(overlay.HasCurve());
    EXPECT_EQ(overlay.m_PointCount, 7u);
    EXPECT_FLOAT_EQ(overlay.m_Points[0].x, 100.0f);
    EXPECT_FLOAT_EQ(overlay.m_Points[6].x, 400.0f);
    // The ends hold beyond the table; the offset is added to every level looked up.
    EXPECT_FLOAT_EQ(overlay.LevelAt(10.0f), -8.0f);
    EXPECT_FLOAT_EQ(overlay.LevelAt(1000.0f), -18.0f);
    EXPECT_FLOAT_EQ(overlay.LevelAt(300.0f), -3.0f);
    // Refilled with as many points, the same table takes the new levels.
    const SplinePoint* table = overlay.m_Points.data();
    SetBin(*spectrum, 6, -50.0f);
    overlay.FromSpectrum(0.0f, spectrum.get(), false);
    EXPECT_EQ(overlay.m_Points.data(), table);
    EXPECT_FLOAT_EQ(overlay.LevelAt(300.0f), -50.0f);
    overlay.FromSpectrum(0.0f, nullptr, false);
    EXPECT_FALSE(overlay.HasCurve());
    EXPECT_EQ(overlay.LevelAt(300.0f), 0.0f);
}

TEST_F(OverlayCurveTest, TheRangeLookupFindsTheLargestLevelWhateverTheOrderOfTheColumns) {
    TOverlayData overlay;
    overlay.FromSpectrum(0.0f, spectrum.get(), false);
    // Two overlays and two sweeps interleaved, and a sweep that goes back: each lookup finds the
    // largest level strictly inside its range.
    TOverlayData other;
    other.FromSpectrum(0.0f, spectrum.get(), false);
    // Points at 100 … 400 Hz every 50 Hz; those at 150, 250 and 350 lie at -100 dB.
    const struct {
        float f1, f2;
        bool inside;  // a table point lies strictly between them
        float level;
    } lookups[] = {
        {120, 380, true, -5},   {110, 190, true, -100}, {260, 320, true, -5}, {150, 250, true, -30},
        {140, 160, true, -100}, {290, 390, true, -5},   {210, 240, false, 0}, {120, 280, true, -30},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(std::to_string(l.f1) + " … " + std::to_string(l.f2));
        other.GetLevelInRange(300.0f, 399.0f);  // moves only its own position
        const float expected = l.inside ? l.level : overlay.LevelAt(l.f2);
        EXPECT_FLOAT_EQ(overlay.GetLevelInRange(l.f1, l.f2), expected);
    }
    EXPECT_FLOAT_EQ(overlay.GetLevelInRange(50.0f, 200.0f), -10.0f) << "below the table: its first level";
    EXPECT_FLOAT_EQ(overlay.GetLevelInRange(350.0f, 450.0f), -20.0f) << "beyond it: its last level";
}

}  // namespace
