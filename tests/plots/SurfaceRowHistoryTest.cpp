/*
 * Checks how a row history keeps the times and levels of recent spectra. Each push writes one
 * spectrum into as many rows as the constructor's spacing, at the front, and moves older rows back
 * until they drop off the end. Resizing sets how many rows there are, so it comes before any push
 * that should be kept.
 */
#include "plots/SurfaceRowHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfaceRowHistory, EachSpectrumFillsSpacingRowsAndTheOldestFallOff) {
    SurfaceRowHistory h(3);
    h.Resize(9);  // three spectra
    // Four pushes into room for three, so the last one must push the first out. The arguments are
    // elapsed time, stamp, peak and minimum.
    for (int n = 1; n <= 4; ++n) h.Push(n, 100.0 + n, 10.0 * n, -10.0 * n);

    // Newest (4) at rows 0..2, then 3 and 2; spectrum 1 has gone.
    const int expected[] = {4, 4, 4, 3, 3, 3, 2, 2, 2};
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const SurfaceHistoryRow& r = h.Row(k);
        EXPECT_EQ(r.Elapsed, expected[k]);
        EXPECT_EQ(r.Stamp, 100.0 + expected[k]);
        EXPECT_EQ(r.Peak, 10.0 * expected[k]);
        EXPECT_EQ(r.Minimum, -10.0 * expected[k]);
        // The tag numbers the rows within one spectrum: 0, 1, 2, then 0 again at the next.
        EXPECT_EQ(r.Tag, k % 3);
        EXPECT_EQ(r.Spare, 0.0);
    }
    // The stamp comes from spectrum 2, the oldest still held: 100 + 2.
    EXPECT_EQ(h.OldestStamp(), 102.0);
}

TEST(SurfaceRowHistory, ResizeKeepsRowsAndZeroesNewOnes_ClearZeroesAll) {
    SurfaceRowHistory h(3);
    h.Resize(6);
    h.Push(1.0, 1.0, 5.0, 1.0);
    h.Push(2.0, 2.0, 6.0, 2.0);

    h.Resize(12);
    EXPECT_EQ(h.Count(), 12);
    EXPECT_EQ(h.Row(0).Elapsed, 2.0);
    EXPECT_EQ(h.Row(5).Elapsed, 1.0);
    for (int k = 6; k < 12; ++k) EXPECT_EQ(h.Row(k).Elapsed, 0.0) << k;

    h.Resize(4);  // a shorter pane loses the rows beyond it
    EXPECT_EQ(h.Count(), 4);
    // Row 3 is the first of spectrum 1's rows 3 to 5; the cut leaves only that one.
    EXPECT_EQ(h.Row(3).Elapsed, 1.0);

    h.Clear();
    EXPECT_EQ(h.Count(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(h.Row(k).Peak, 0.0) << k;

    h.Resize(-1);
    EXPECT_EQ(h.Count(), 0);
    h.Push(1.0, 1.0, 1.0, 1.0);  // no rows: nothing to write
    EXPECT_EQ(h.OldestStamp(), 0.0);
}

TEST(SurfaceRowHistory, TimeRangeIsTheSmallestPositiveAndTheLargestElapsedTime) {
    SurfaceRowHistory h(3);
    h.Resize(12);
    EXPECT_FALSE(h.TimeRange().IsValid());  // rows never written hold zeros
    // With no positive time the start stays at this huge value, above the end, which marks the
    // range as empty.
    EXPECT_EQ(h.TimeRange().Start, 1e11);
    EXPECT_EQ(h.TimeRange().End, 0.0);

    // A pushed time of zero counts no more than an unwritten row, so the start below is 0.5 and
    // not 0.
    h.Push(0.0, 0.0, 0.0, 0.0);
    h.Push(0.5, 0.5, 0.0, 0.0);
    EXPECT_FALSE(h.TimeRange().IsValid());  // one positive time is no range
    h.Push(2.5, 2.5, 0.0, 0.0);
    EXPECT_EQ(h.TimeRange().Start, 0.5);
    EXPECT_EQ(h.TimeRange().End, 2.5);
    EXPECT_TRUE(h.TimeRange().IsValid());
}

TEST(SurfaceRowHistory, NewestLevelsChangeOnlyTheNewestSpectrumsRows) {
    SurfaceRowHistory h(3);
    h.Resize(6);
    h.Push(1.0, 7.0, 1.0, 1.0);
    h.Push(2.0, 8.0, 2.0, 2.0);
    h.SetNewestLevels(-20.0, -90.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.Row(k).Peak, -20.0);
        EXPECT_EQ(h.Row(k).Minimum, -90.0);
        EXPECT_EQ(h.Row(k).Elapsed, 2.0);
        EXPECT_EQ(h.Row(k).Stamp, 8.0);
    }
    // Row 3 is where the older spectrum begins, so its peak must still be the pushed 1.0.
    EXPECT_EQ(h.Row(3).Peak, 1.0);
}

}  // namespace
