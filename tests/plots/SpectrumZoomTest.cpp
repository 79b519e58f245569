/*
 * Checks how the zoom buttons, the zoom box and the scroll bar change the visible part of a
 * spectrum. Two records of it must agree: the bins in view.range and the hertz in view.options.
 * Refresh goes from hertz to the nearest bins and reports the scroll bar and greyed buttons, while
 * the zoom and scroll handlers change the bins and store a matching span. A test therefore either
 * sets a span and refreshes, or assigns the bins directly and calls a handler. The zoom handlers
 * return false when they leave the view as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SpectrumViewFixture.h"

using spectrum_view_test::SpectrumView;

namespace {

// 48 kHz, 8192 points: bins of 5.859375 Hz; the analysed bins are 2 (11.72 Hz) to 4055
// (0.99 × Nyquist = 23760 Hz).
constexpr int kFirst = 2;
constexpr int kLast = 4055;
// 48000 / 8192 is exactly 375 / 64, so a bin number up to kLast times this width is exact in a
// float (4055 × 375 is below 2^24). That lets the tests compare bin frequencies with EXPECT_EQ
// instead of a tolerance.
constexpr float kBinWidth = 5.859375f;

TEST(SpectrumZoom, FullRangeHidesTheScrollBarAndGreysZoomOutAndFull) {
    SpectrumView view;
    view.SetSpan(0, 1e6f);
    const auto full = view.Refresh();
    ASSERT_TRUE(full);
    EXPECT_EQ(view.range.First, kFirst);
    EXPECT_EQ(view.range.Last, kLast);
    EXPECT_FALSE(full->ScrollBarShown);
    EXPECT_TRUE(full->Zoom2xOutGreyed);
    EXPECT_TRUE(full->ZoomFullGreyed);
    EXPECT_EQ(view.options.StartFreq, 2 * kBinWidth);
    // The stop is the 0.99 × Nyquist limit itself, not the last bin's own frequency, which is 4055
    // × 5.859375 = 23759.77 Hz.
    EXPECT_EQ(view.options.StopFreq, 23760.0f);
    EXPECT_EQ(*UpdateScrollLimit(view.spectrum.get(), view.range), 0);
    // At the full range 2x Out and Full do nothing.
    EXPECT_FALSE(OnZoom2xOut(view.Bindings(), view.range));
    EXPECT_FALSE(OnZoomFull(view.Bindings(), view.range));

    ASSERT_TRUE(OnZoom2xIn(view.Bindings(), view.range));
    // q = 4053 / 4 = 1013 bins off each end.
    EXPECT_EQ(view.range.First, kFirst + 1013);
    EXPECT_EQ(view.range.Last, kLast - 1013);
    EXPECT_EQ(view.options.StartFreq, 1015 * kBinWidth);
    EXPECT_EQ(view.options.StopFreq, 3042 * kBinWidth);
    // Refresh derives the bins again from the hertz just stored, so the zoom survives only if that
    // span rounds back to the same bins.
    const auto zoomed = view.Refresh();
    EXPECT_EQ(view.range.First, kFirst + 1013);
    EXPECT_EQ(view.range.Last, kLast - 1013);
    EXPECT_TRUE(zoomed->ScrollBarShown);
    EXPECT_EQ(zoomed->ScrollPosition, 1013);
    EXPECT_FALSE(zoomed->Zoom2xOutGreyed);
    EXPECT_FALSE(zoomed->ZoomFullGreyed);
    // The limit is the analysed width less the visible width: 4053 - (3042 - 1015) = 2026.
    EXPECT_EQ(*UpdateScrollLimit(view.spectrum.get(), view.range), 2 * 1013);
}

TEST(SpectrumZoom, RefreshKeepsTheSpanInsideTheAnalysedFrequencies) {
    struct SpanCase {
        float start, stop;
        int first, last;
        float startAfter, stopAfter;
    };
    // Bins are the nearest to the limited frequencies: 10000 / 5.859375 = 1706.67 gives 1707, and
    // 2000 / 5.859375 = 341.33 gives 341. A start that is not a number becomes the lower limit,
    // while the valid stop is kept.
    const SpanCase cases[] = {
        {1, 10000, kFirst, 1707, 2 * kBinWidth, 10000},       // start raised to the lower limit
        {1000, 30000, 171, kLast, 1000, 23760},               // stop lowered to the upper limit
        {30000, 40000, kFirst, kLast, 2 * kBinWidth, 23760},  // nothing left: the whole range
        {5000, 5000, kFirst, kLast, 2 * kBinWidth, 23760},
        {float(NAN), 2000, kFirst, 341, 2 * kBinWidth, 2000},
    };
    for (const SpanCase& c : cases) {
        SpectrumView view;
        view.SetSpan(c.start, c.stop);
        view.Refresh();
        EXPECT_EQ(view.range.First, c.first) << c.start << " " << c.stop;
        EXPECT_EQ(view.range.Last, c.last) << c.start << " " << c.stop;
        EXPECT_EQ(view.options.StartFreq, c.startAfter) << c.start << " " << c.stop;
        EXPECT_EQ(view.options.StopFreq, c.stopAfter) << c.start << " " << c.stop;
    }
}

// The zoom takes a quarter of the width, in whole bins, off each end. A width of 3 gives 3 / 4 =
// 0, so nothing can move; a width of 4 gives 1, and 100 … 104 becomes 101 … 103.
TEST(SpectrumZoom, TwoTimesInNeedsMoreThanThreeBins) {
    const std::pair<VisibleBinRange, VisibleBinRange> cases[] = {
        {{100, 103}, {100, 103}}, {{100, 101}, {100, 101}}, {{100, 104}, {101, 103}}, {{100, 200}, {125, 175}}};
    for (const auto& [before, after] : cases) {
        SpectrumView view;
        view.SetSpan(1234, 5678);
        // Assigned without a refresh, so these bins do not match the 1234 … 5678 Hz span. A
        // refused zoom must leave that span untouched rather than rewrite it from the bins.
        view.range = before;
        const bool changed = OnZoom2xIn(view.Bindings(), view.range);
        EXPECT_EQ(changed, before.Last - before.First > 3) << before.First << " " << before.Last;
        EXPECT_EQ(view.range.First, after.First);
        EXPECT_EQ(view.range.Last, after.Last);
        EXPECT_EQ(view.options.StartFreq, changed ? after.First * kBinWidth : 1234.0f);
    }
}

TEST(SpectrumZoom, OutAndFullStopAtTheAnalysedBins) {
    struct OutCase {
        VisibleBinRange before, out, full;
    };
    // A quarter of the width is added at each end, and each end is then limited by itself: 1000 …
    // 1400 grows by 100 both ways, while 3000 … 4050 grows by 1050 / 4 = 262 on the left and stops
    // at kLast on the right.
    const OutCase cases[] = {
        {{1000, 1400}, {900, 1500}, {kFirst, kLast}},
        {{50, 450}, {kFirst, 550}, {kFirst, kLast}},     // q = 100 is not below first: the first bin
        {{3000, 4050}, {2738, kLast}, {kFirst, kLast}},  // 4050 + 262 lies beyond the last bin
        {{3, 4054}, {kFirst, kLast}, {kFirst, kLast}},
    };
    for (const OutCase& c : cases) {
        SpectrumView view;
        view.range = c.before;
        ASSERT_TRUE(OnZoom2xOut(view.Bindings(), view.range)) << c.before.First;
        EXPECT_EQ(view.range.First, c.out.First) << c.before.First;
        EXPECT_EQ(view.range.Last, c.out.Last) << c.before.First;
        EXPECT_EQ(view.options.StartFreq, c.out.First * kBinWidth);
        // Out stores the last bin's own frequency, so at kLast this is 23759.77 Hz and not the
        // 23760 Hz that Refresh stores for the full range.
        EXPECT_EQ(view.options.StopFreq, c.out.Last * kBinWidth);
        // Put back because Out has changed it; in the last case Out already reached the full
        // range, where Full would return false.
        view.range = c.before;
        ASSERT_TRUE(OnZoomFull(view.Bindings(), view.range));
        EXPECT_EQ(view.range.First, c.full.First);
        EXPECT_EQ(view.range.Last, c.full.Last);
    }
}

// The caller passes the current mode and gets the opposite one back. The box is to be cleared on
// entering the mode, not on leaving it.
TEST(SpectrumZoom, ZoomInTogglesZoomMode) {
    const ZoomModeChange start = OnZoomIn(false);
    EXPECT_TRUE(start.ZoomMode);
    EXPECT_TRUE(start.ClearZoomBox);
    const ZoomModeChange end = OnZoomIn(true);
    EXPECT_FALSE(end.ZoomMode);
    EXPECT_FALSE(end.ClearZoomBox);
}

TEST(SpectrumZoom, ZoomBoxNeedsFourBins) {
    // 600 columns over 1000 … 1599 Hz: one column a hertz, 5.86 Hz a bin.
    SpectrumView view;
    view.SetSpan(1000, 1599);
    view.Refresh();
    const std::vector<FrequencyColumn> map = view.Scales().Columns;
    const int left = view.geometry.PlotArea.left;
    const VisibleBinRange before = view.range;
    // Columns 100 and 120: 1100 and 1120 Hz, bins 188 and 191.
    EXPECT_FALSE(ZoomToRect(view.Bindings(), map, view.geometry, {left + 100, 50, left + 120, 350}, view.range));
    // A refused box leaves bins and hertz alone; 191 - 188 = 3 is also a width that 2x In refuses.
    EXPECT_EQ(view.range.First, before.First);
    EXPECT_EQ(view.range.Last, before.Last);
    EXPECT_EQ(view.options.StartFreq, 1000.0f);
    // Columns 100 and 130: bins 188 and 193.
    EXPECT_TRUE(ZoomToRect(view.Bindings(), map, view.geometry, {left + 100, 50, left + 130, 350}, view.range));
    EXPECT_EQ(view.range.First, 188);
    EXPECT_EQ(view.range.Last, 193);
    // The span keeps the frequencies of the box's columns, not those of the rounded bins: bin 188
    // lies at 1101.56 Hz.
    EXPECT_EQ(view.options.StartFreq, 1100.0f);
    EXPECT_EQ(view.options.StopFreq, 1130.0f);
}

TEST(SpectrumZoom, ZoomBoxToThePlotsRightBorderReachesTheLastColumn) {
    SpectrumView view;
    view.SetSpan(1000, 1599);
    view.Refresh();
    const std::vector<FrequencyColumn> map = view.Scales().Columns;
    const platform::ScreenRect& plot = view.geometry.PlotArea;
    // The box ends on the plot's border itself, which must still resolve to a column of the map,
    // the last one at 1599 Hz.
    ASSERT_TRUE(ZoomToRect(view.Bindings(), map, view.geometry, {plot.left + 300, 50, plot.right, 350}, view.range));
    EXPECT_EQ(view.options.StartFreq, 1300.0f);
    EXPECT_EQ(view.options.StopFreq, 1599.0f);
}

TEST(SpectrumZoom, QuefrencyZoomBoxStoresHertz) {
    SpectrumView view;
    view.quefrency = true;
    view.SetSpan(1000, 1599);
    view.Refresh();
    const std::vector<FrequencyColumn> map = view.Scales().Columns;
    const int left = view.geometry.PlotArea.left;
    ASSERT_TRUE(ZoomToRect(view.Bindings(), map, view.geometry, {left + 100, 50, left + 130, 350}, view.range));
    // The same box without quefrency gives these hertz and bins too; only here the frequencies are
    // compared with a tolerance.
    EXPECT_NEAR(view.options.StartFreq, 1100.0f, 1e-3f);
    EXPECT_NEAR(view.options.StopFreq, 1130.0f, 1e-3f);
    EXPECT_EQ(view.range.First, 188);
    EXPECT_EQ(view.range.Last, 193);
}

TEST(SpectrumZoom, ScrollingMovesTheSpanWithinTheAnalysedBins) {
    struct ScrollCase {
        ScrollAction action;
        int thumb;
        int first;  // after the move, from 1000 … 1400 (scroll position 998, limit 3653)
    };
    // Thumb values are scroll positions counted from kFirst, so 10 means bin 12. Positions past
    // the ends are limited: 99999 gives 4055 - 400 = 3655, the last start that still shows the
    // whole width. Action 8 moves nothing, so its thumb of 500 has no effect.
    const ScrollCase cases[] = {
        {ScrollAction::LineLeft, 0, 999},
        {ScrollAction::LineRight, 0, 1001},
        {ScrollAction::PageLeft, 0, 900},
        {ScrollAction::PageRight, 0, 1100},
        {ScrollAction::ThumbPosition, 10, 12},
        {ScrollAction::ThumbTrack, 20, 22},
        {ScrollAction::ThumbTrack, -50, kFirst},
        {ScrollAction::ThumbTrack, 99999, kLast - 400},
        {ScrollAction(8), 500, 1000},
    };
    for (const ScrollCase& c : cases) {
        SpectrumView view;
        view.range = {1000, 1400};
        const auto position = ScrollFrequency(view.Bindings(), c.action, c.thumb, view.range);
        ASSERT_TRUE(position) << int(c.action);
        EXPECT_EQ(view.range.First, c.first) << int(c.action) << " " << c.thumb;
        // The width stays 400 at the limits too. Limiting each end by itself, as 2x Out does,
        // would change the zoom whenever scrolling reached an end.
        EXPECT_EQ(view.range.Last, c.first + 400) << int(c.action) << " " << c.thumb;
        EXPECT_EQ(*position, c.first - kFirst);
        EXPECT_EQ(view.options.StartFreq, c.first * kBinWidth);
        EXPECT_EQ(view.options.StopFreq, (c.first + 400) * kBinWidth);
    }
    // The scroll bar's ends show the ends of the analysed range, and the refresh keeps them.
    SpectrumView view;
    view.range = {1000, 1400};
    const int limit = *UpdateScrollLimit(view.spectrum.get(), view.range);
    ScrollFrequency(view.Bindings(), ScrollAction::ThumbPosition, limit, view.range);
    auto state = view.Refresh();
    EXPECT_EQ(view.range.Last, kLast);
    EXPECT_EQ(view.range.Last - view.range.First, 400);
    EXPECT_EQ(state->ScrollPosition, limit);
    ScrollFrequency(view.Bindings(), ScrollAction::ThumbPosition, 0, view.range);
    state = view.Refresh();
    EXPECT_EQ(view.range.First, kFirst);
    EXPECT_EQ(view.range.Last - view.range.First, 400);
    EXPECT_EQ(state->ScrollPosition, 0);
}

TEST(SpectrumZoom, NothingWithoutASpectrum) {
    SpectrumView view;
    view.spectrum.reset();
    view.SetSpan(1000, 2000);
    // These bins do not belong to the span, since 1000 Hz would round to bin 171. A command that
    // recomputed either from the other would fail the checks below.
    view.range = {100, 200};
    const std::vector<std::pair<std::string, std::function<bool()>>> commands = {
        {"reset", [&] { return ResetVisibleRange(view.Bindings(), view.range).has_value(); }},
        {"limit", [&] { return UpdateScrollLimit(nullptr, view.range).has_value(); }},
        {"2x in", [&] { return OnZoom2xIn(view.Bindings(), view.range); }},
        {"2x out", [&] { return OnZoom2xOut(view.Bindings(), view.range); }},
        {"full", [&] { return OnZoomFull(view.Bindings(), view.range); }},
        {"box",
         [&] {
             return ZoomToRect(view.Bindings(), {}, view.geometry, {70, 50, 300, 350}, view.range);
         }},
        {"scroll",
         [&] { return ScrollFrequency(view.Bindings(), ScrollAction::LineRight, 0, view.range).has_value(); }},
        {"span",
         [&] {
             // No result is tested here, so the lambda returns a fixed false and the checks of
             // bins and hertz do the work.
             ZoomToFrequencyRange(view.Bindings(), 10, 20000, view.range);
             return false;
         }},
    };
    for (const auto& [name, command] : commands) {
        EXPECT_FALSE(command()) << name;
        EXPECT_EQ(view.range.First, 100) << name;
        EXPECT_EQ(view.range.Last, 200) << name;
        EXPECT_EQ(view.options.StartFreq, 1000.0f) << name;
        EXPECT_EQ(view.options.StopFreq, 2000.0f) << name;
    }
}

}  // namespace
