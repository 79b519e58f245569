#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "SpectrumViewFixture.h"
#include "plots/SpectrumReadouts.h"

using spectrum_view_test::SpectrumView;

namespace {

// Every bin of a dB spectrum at one level.
void Fill(TSpectralData& s, float db) {
    for (unsigned k = 0; k < s.m_NumBins; ++k) s.m_pAvgDb[k] = db;
}

class SpectrumCursor : public ::testing::Test {
protected:
    SpectrumCursor() {
        view.SetSpan(20, 20000);
        view.scaling.FreqScaleType = kFreqScaleLogarithmic;
        view.spectrum = std::make_unique<TSpectralData>(view.fft, view.scaling, 0, false);
        Fill(*view.spectrum, -100);
        map = view.Scales().Columns;
    }
    int X(int column) const { return view.geometry.PlotArea.left + column; }
    double ValueAt(int column, int y = 200) {
        return GetYValueAt(view.Bindings(), map, view.geometry, X(column), y).value().Value;
    }

    SpectrumView view;
    std::vector<FrequencyColumn> map;
};

TEST_F(SpectrumCursor, GrabbedValueIsTheLargestBinSinceThePreviousColumn) {
    view.options.GrabCursorFlag = 1;
    // Near 20 kHz a column spans some forty bins.
    const int c = 590;
    const int from = map[c - 1].Bin, to = map[c].Bin;
    ASSERT_GT(to - from, 10);
    view.spectrum->m_pAvgDb[(from + to) / 2] = -3;
    EXPECT_EQ(ValueAt(c), -3);
    EXPECT_EQ(ValueAt(c - 1), -100);
    EXPECT_EQ(ValueAt(c + 1), -100);
    // Column 0 reads its own bin alone, not the bins below the span.
    view.spectrum->m_pAvgDb[1] = 0;
    view.spectrum->m_pAvgDb[map[0].Bin] = -50;
    EXPECT_EQ(ValueAt(0), -50);

    // The peak hold with GrabCursorToPeakHoldFlag, while peak hold is on.
    view.spectrum->m_pPeakHold[(from + to) / 2].Value = 5;
    view.options.GrabCursorToPeakHoldFlag = 1;
    view.options.PeakHold = 0;
    EXPECT_EQ(ValueAt(c), -3);
    view.options.PeakHold = 2;
    EXPECT_EQ(ValueAt(c), 5);
}

TEST_F(SpectrumCursor, LowerPaneReadsTheSecondarySpectrum) {
    view.options.GrabCursorFlag = 1;
    view.AddSecondPane();
    Fill(*view.second, -40);
    const auto upper = GetYValueAt(view.Bindings(), map, view.geometry, X(300), view.geometry.UpperPane.top + 10);
    const auto lower = GetYValueAt(view.Bindings(), map, view.geometry, X(300), view.geometry.LowerPane.top + 10);
    const auto gap = GetYValueAt(view.Bindings(), map, view.geometry, X(300), view.geometry.UpperPane.bottom + 5);
    EXPECT_EQ(upper->Value, -100);
    EXPECT_EQ(lower->Value, -40);
    EXPECT_FALSE(gap.has_value());
}

TEST_F(SpectrumCursor, AxisValueInvertsEachMappingWithinAPixel) {
    struct AxisCase {
        unsigned short scale;
        float top, range;
        uint16_t processing;  // 10: a coherence pane
    };
    const AxisCase cases[] = {{kAmpScaleLinear, 2, 0, 0},
                              {kAmpScaleDb, 10, 90, 0},
                              {kAmpScaleLogMagnitude, 100, 1e-4f, 0},
                              {kAmpScaleDb, 0, 120, 10},
                              {kAmpScaleLinear, 1, 0, 10}};
    for (const AxisCase& c : cases) {
        view.scaling.AmpScaleType = c.scale;
        view.options.PlotTop = c.top;
        view.options.PlotRange = c.range;
        view.fft.ChannelProcessing = c.processing;
        const AmplitudeAxis axis = MakePaneAmplitudeAxis(view.Bindings(), 0);
        const platform::ScreenRect& pane = view.geometry.PlotArea;
        for (int y = pane.top; y < pane.bottom; ++y) {
            const auto readout = GetYValueAt(view.Bindings(), map, view.geometry, X(250), y);
            ASSERT_TRUE(readout);
            const int h = *BarHeight(axis, readout->Value, pane.bottom - pane.top);
            ASSERT_LE(std::abs(pane.bottom - h - y), 1) << "scale " << c.scale << ", y " << y << ": " << readout->Value;
        }
    }
}

TEST_F(SpectrumCursor, YReadoutFormatFollowsScaleAndValue) {
    const int bottom = view.geometry.PlotArea.bottom;
    EXPECT_EQ(GetYValueAt(view.Bindings(), map, view.geometry, X(10), bottom - 1)->FormatCode, 2);  // dB
    view.scaling.AmpScaleType = kAmpScaleLinear;
    view.options.PlotTop = 1;
    const auto small = GetYValueAt(view.Bindings(), map, view.geometry, X(10), bottom - 1);  // 1/300
    EXPECT_NEAR(small->Value, 1.0 / 300, 1e-12);
    EXPECT_EQ(small->FormatCode, 100);
    const auto half = GetYValueAt(view.Bindings(), map, view.geometry, X(10), bottom - 150);
    EXPECT_DOUBLE_EQ(half->Value, 0.5);
    EXPECT_EQ(half->FormatCode, 3);
    // A linear PlotTop of 0 reads as 1 and is stored.
    view.options.PlotTop = 0;
    EXPECT_DOUBLE_EQ(GetYValueAt(view.Bindings(), map, view.geometry, X(10), bottom - 150)->Value, 0.5);
    EXPECT_EQ(view.options.PlotTop, 1.0f);
}

TEST_F(SpectrumCursor, SnapMovesThePointOntoTheTraceInsideThePane) {
    view.options.GrabCursorFlag = 1;
    const platform::ScreenRect pane = view.geometry.PlotArea;  // dB 0 … -120 over 300 pixels
    struct SnapCase {
        float db;
        int y;
    };
    const SnapCase cases[] = {
        {-30, pane.bottom - 225}, {-90, pane.bottom - 75}, {20, pane.top}, {-999, pane.bottom - 1}, {0, pane.top}};
    for (const SnapCase& c : cases) {
        Fill(*view.spectrum, c.db);
        const auto snapped = SnapCursorToTrace(view.Bindings(), map, view.geometry, {X(400), 120});
        ASSERT_TRUE(snapped) << c.db;
        EXPECT_EQ(snapped->x, X(400));
        EXPECT_EQ(snapped->y, c.y) << c.db;
    }

    // The lower pane snaps onto the secondary trace within the lower pane.
    view.AddSecondPane();
    Fill(*view.spectrum, -60);
    Fill(*view.second, 20);
    const platform::ScreenRect lower = view.geometry.LowerPane;
    EXPECT_EQ(SnapCursorToTrace(view.Bindings(), map, view.geometry, {X(400), lower.bottom - 3})->y, lower.top);
    EXPECT_EQ(SnapCursorToTrace(view.Bindings(), map, view.geometry, {X(400), view.geometry.UpperPane.top + 3})->y,
              view.geometry.UpperPane.bottom - 70);
    EXPECT_FALSE(SnapCursorToTrace(view.Bindings(), map, view.geometry, {X(400), view.geometry.UpperPane.bottom + 5}));
}

TEST_F(SpectrumCursor, NoSnapWithoutGrabSpectrumOrLogRange) {
    EXPECT_FALSE(SnapCursorToTrace(view.Bindings(), map, view.geometry, {X(400), 120}));
    view.options.GrabCursorFlag = 1;
    view.scaling.AmpScaleType = kAmpScaleLogMagnitude;
    view.options.PlotTop = 1e-7f;  // below the fallback bottom: nothing maps
    view.options.PlotRange = 0.5f;
    EXPECT_FALSE(SnapCursorToTrace(view.Bindings(), map, view.geometry, {X(400), 120}));
    view.scaling.AmpScaleType = kAmpScaleDb;
    SpectrumScaleSources unbound = view.Bindings();
    unbound.Spectrum = nullptr;
    EXPECT_FALSE(SnapCursorToTrace(unbound, map, view.geometry, {X(400), 120}));
}

// A linear axis over 1000 … 1599 Hz: one hertz a column. A frequency on a column's own value
// reads the column before it (the first interval that holds it).
class SpectrumHarmonics : public ::testing::Test {
protected:
    SpectrumHarmonics() {
        view.SetSpan(1000, 20000);
        map = view.Scales().Columns;
    }
    int X(int column) const { return view.geometry.PlotArea.left + column; }
    SpectrumView view;
    std::vector<FrequencyColumn> map;
};

TEST_F(SpectrumHarmonics, CountIsTheSpanTopOverTheCursorFrequency) {
    EXPECT_EQ(GetXValueAt(map, view.geometry, X(0), 100), 1000.0);
    EXPECT_EQ(GetHarmonicCount(view.Bindings(), map, view.geometry, X(0), 100), 20);
    EXPECT_EQ(GetHarmonicCount(view.Bindings(), map, view.geometry, X(-1), 100), 0);   // left of the map
    EXPECT_EQ(GetHarmonicCount(view.Bindings(), map, view.geometry, X(600), 100), 0);  // right of it
    // On a quefrency axis the count is the same: both numbers are in milliseconds.
    view.quefrency = true;
    map = view.Scales().Columns;
    EXPECT_EQ(GetHarmonicCount(view.Bindings(), map, view.geometry, X(0), 100), 20);
    // A cursor near 0 gives a count the base's 16-bit field can hold.
    view.quefrency = false;
    view.SetSpan(0.001f, 20000);
    map = view.Scales().Columns;
    EXPECT_EQ(GetHarmonicCount(view.Bindings(), map, view.geometry, X(0), 100), 32767);
}

TEST_F(SpectrumHarmonics, HarmonicAndSidebandColumns) {
    view.SetSpan(1000, 1599);
    map = view.Scales().Columns;
    struct PositionCase {
        int k, column;
    };
    // Harmonics of the cursor at column 0 (1000 Hz): 2000 Hz and above lie outside the map.
    for (const PositionCase& c : {PositionCase{1, 0}, {2, kNoColumn}, {3, kNoColumn}}) {
        const platform::ScreenPoint p = GetHarmonicPosition(map, view.geometry, c.k, X(0), 123);
        EXPECT_EQ(p.x, c.column) << c.k;
        EXPECT_EQ(p.y, 123);
    }
    // Anchor at 1300 Hz, cursor at 1310 Hz: sidebands 10 Hz apart.
    const platform::ScreenPoint anchor{X(300), 90}, cursor{X(310), 140};
    const PositionCase upper[] = {{1, 309}, {2, 319}, {29, 589}, {30, kNoColumn}};
    const PositionCase lower[] = {{1, 289}, {2, 279}, {30, 0}, {31, kNoColumn}};
    for (const PositionCase& c : upper) {
        const platform::ScreenPoint p = GetUpperSidebandPosition(map, view.geometry, c.k, anchor, cursor);
        EXPECT_EQ(p.x, c.column) << c.k;
        EXPECT_EQ(p.y, 140);
    }
    for (const PositionCase& c : lower)
        EXPECT_EQ(GetLowerSidebandPosition(map, view.geometry, c.k, anchor, cursor).x, c.column) << c.k;
    // The spacing is a distance: a cursor below the anchor gives the same lines.
    EXPECT_EQ(GetUpperSidebandPosition(map, view.geometry, 2, anchor, {X(290), 140}).x, 319);
}

TEST_F(SpectrumHarmonics, HarmonicsOfTheCursorFrequency) {
    // 20 harmonics of 1000 Hz on 1000 … 20000 Hz: the 20th on the last column's value.
    for (int k = 2; k <= 20; ++k) {
        const int column = GetHarmonicPosition(map, view.geometry, k, X(0), 100).x;
        ASSERT_NE(column, kNoColumn) << k;
        EXPECT_LE(map[column].Frequency, 1000.0 * k);
        EXPECT_GE(map[column + 1].Frequency, 1000.0 * k);
    }
    EXPECT_EQ(GetHarmonicPosition(map, view.geometry, 21, X(0), 100).x, kNoColumn);
    EXPECT_EQ(GetHarmonicPosition({}, view.geometry, 2, X(0), 100).x, kNoColumn);  // no map
}

}  // namespace
