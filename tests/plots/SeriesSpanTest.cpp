// The time-series view's span rules: the last index of each source, spans set from times, the
// refresh's clamp with its scroll bar and buttons, scrolling, the 2x zooms, the zoom box and the
// column map, at the edges of the data.
#include <gtest/gtest.h>

#include "plots/SeriesSpan.h"
#include "tests/plots/SeriesTestData.h"

using namespace series_test;

TEST(SeriesSpan, LastIndexOfEachSource) {
    auto empty = MakeWave(0, 2, 48000);
    auto one = MakeWave(1, 2, 48000);
    auto second = MakeWave(48000, 2, 48000);
    auto block = MakeBlock(std::vector<int16_t>(4096));
    auto single = MakeBlock({7});
    struct Case {
        SeriesSource source;
        uint32_t last;
    } cases[] = {
        {{0, nullptr, block.get()}, 0},      {{0, empty.get(), block.get()}, 0},     {{0, one.get(), block.get()}, 0},
        {{0, second.get(), nullptr}, 47999}, {{1, second.get(), block.get()}, 4095}, {{1, nullptr, single.get()}, 0},
        {{1, second.get(), nullptr}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SeriesLastIndex(c.source), c.last);
}

TEST(SeriesSpan, SetTimeSpanClampsToTheData) {
    auto wave = MakeWave(48000, 2, 48000);
    auto block = MakeBlock(std::vector<int16_t>(1024));
    const SeriesSource source{0, wave.get(), block.get()};
    struct Case {
        float start, end;
        bool changes;
        SeriesSpan span;
    } cases[] = {
        {0.0f, 999999.875f, true, {0, 47999}}, {0.25f, 0.5f, true, {12000, 24000}},
        {0.5f, 0.25f, false, {100, 200}},                                       // turned round: unchanged
        {0.5f, 0.5f, false, {100, 200}},       {2.0f, 3.0f, true, {0, 47999}},  // a start beyond the data starts at 0
        {0.9f, 5.0f, true, {43200, 47999}},  // an end beyond it ends at the last sample
    };
    for (const Case& c : cases) {
        SeriesSpan span{100, 200};
        EXPECT_EQ(SetSeriesTimeSpan(source, true, c.start, c.end, span), c.changes) << c.start << " " << c.end;
        EXPECT_EQ(span, c.span) << c.start << " " << c.end;
    }
    SeriesSpan span{100, 200};
    EXPECT_FALSE(SetSeriesTimeSpan(source, false, 0.0f, 1.0f, span));
    EXPECT_FALSE(SetSeriesTimeSpan(SeriesSource{0, nullptr, block.get()}, true, 0.0f, 1.0f, span));
    EXPECT_EQ(span, (SeriesSpan{100, 200}));

    // The live blocks count samples after decimation: 1024 samples at 48 kHz are 21.3 ms.
    const SeriesSource live{1, wave.get(), block.get()};
    ASSERT_TRUE(SetSeriesTimeSpan(live, true, 0.01f, 1.0f, span));
    EXPECT_EQ(span, (SeriesSpan{480, 1023}));
}

TEST(SeriesSpan, RefreshClampShowsScrollBarOnlyForAPartOfTheData) {
    auto wave = MakeWave(1000, 2, 48000);
    auto block = MakeBlock(std::vector<int16_t>(512));
    const SeriesSource source{0, wave.get(), block.get()};
    struct Case {
        SeriesSpan in, out;
        bool scrollBar;
        int position;
    } cases[] = {
        {{0, 999}, {0, 999}, false, 0},         {{0, 0}, {0, 999}, false, 0},  // nothing set yet: the whole data
        {{500, 400}, {0, 999}, false, 0},                                      // turned round
        {{800, 5000}, {800, 999}, true, 32767}, {{0, 998}, {0, 998}, true, 0},
        {{100, 600}, {100, 600}, true, 6567},  // 32767 / 499 x 100 + 0.5
    };
    for (const Case& c : cases) {
        SeriesSpan span = c.in;
        const SeriesSpanState state = ResetSeriesSpan(source, 0, span);
        EXPECT_EQ(span, c.out) << c.in.First << ".." << c.in.Last;
        EXPECT_EQ(state.ScrollBarShown, c.scrollBar) << c.in.First << ".." << c.in.Last;
        EXPECT_EQ(state.ScrollPosition, c.position) << c.in.First << ".." << c.in.Last;
        EXPECT_TRUE(state.ZoomInEnabled);
        EXPECT_EQ(state.ZoomFullEnabled, c.scrollBar);
        EXPECT_EQ(state.Zoom2xOutEnabled, c.scrollBar);
    }
    // A one-frame wave has a span of its only frame.
    auto one = MakeWave(1, 2, 48000);
    SeriesSpan span{3, 9};
    EXPECT_FALSE(ResetSeriesSpan(SeriesSource{0, one.get(), block.get()}, 0, span).ScrollBarShown);
    EXPECT_EQ(span, (SeriesSpan{0, 0}));
}

TEST(SeriesSpan, XYModesShowTheWholeBlockWithoutZoomOrSelect) {
    auto block = MakeBlock(std::vector<int16_t>(512));
    for (int mode : {6, 7}) {
        SeriesSpan span{10, 20};
        const SeriesSpanState state = ResetSeriesSpan(SeriesSource{1, nullptr, block.get()}, mode, span);
        EXPECT_EQ(span, (SeriesSpan{0, 512}));
        EXPECT_FALSE(state.ScrollBarShown);
        EXPECT_FALSE(state.ZoomInEnabled || state.Zoom2xInEnabled || state.Zoom2xOutEnabled || state.ZoomFullEnabled);
        EXPECT_FALSE(state.SelectEnabled);
    }
}

TEST(SeriesSpan, ZoomsByQuartersAndRefusesTinySpans) {
    struct Case {
        SeriesSpan in, out2xIn, out2xOut;
        bool zoomsIn;
    } cases[] = {
        {{100, 200}, {125, 175}, {75, 225}, true}, {{10, 200}, {57, 153}, {0, 247}, true},
        {{0, 20}, {5, 15}, {0, 25}, true},         {{0, 19}, {0, 19}, {0, 23}, false},
        {{5, 5}, {5, 5}, {5, 5}, false},
    };
    for (const Case& c : cases) {
        SeriesSpan in = c.in;
        EXPECT_EQ(ZoomSeriesIn2x(in), c.zoomsIn);
        EXPECT_EQ(in, c.out2xIn);
        SeriesSpan out = c.in;
        ZoomSeriesOut2x(out);
        EXPECT_EQ(out, c.out2xOut);
    }
}

TEST(SeriesSpan, ScrollingStaysInsideTheDataAndKeepsTheSpan) {
    auto wave = MakeWave(48000, 2, 48000);
    auto block = MakeBlock(std::vector<int16_t>(512));
    const SeriesSource source{0, wave.get(), block.get()};
    const SeriesSpan span{0, 4800};
    // To the end by the thumb, and past it by pages: the last sample, the span kept.
    for (auto [code, current, thumb] : {std::tuple{4, 0, 32767}, std::tuple{3, 32000, 0}, std::tuple{1, 32767, 0}}) {
        const auto s = ScrollSeriesSpan(source, span, code, current, thumb);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Position, 32767);
        EXPECT_EQ(s->Span, (SeriesSpan{43199, 47999}));
    }
    // Back to the start by lines and pages.
    for (auto [code, current] : {std::pair{0, 10}, std::pair{2, 1000}}) {
        const auto s = ScrollSeriesSpan(source, span, code, current, 0);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Position, 0);
        EXPECT_EQ(s->Span, (SeriesSpan{0, 4800}));
    }
    // A line is a twentieth and a page half of the visible fraction of the bar.
    EXPECT_EQ(ScrollSeriesSpan(source, span, 1, 0, 0)->Position, 163);
    EXPECT_EQ(ScrollSeriesSpan(source, span, 3, 0, 0)->Position, 1638);
    // Halfway along, the span starts halfway into the scrollable samples.
    EXPECT_EQ(ScrollSeriesSpan(source, span, 5, 0, 16384)->Span.First, 21600u);
    EXPECT_FALSE(ScrollSeriesSpan(source, span, 6, 0, 100));
    EXPECT_FALSE(ScrollSeriesSpan(source, span, -1, 0, 100));

    // Long data does not follow a dragged thumb, only a released one.
    auto longWave = MakeWave(1000001, 1, 48000);
    const SeriesSource longSource{0, longWave.get(), block.get()};
    EXPECT_FALSE(ScrollSeriesSpan(longSource, span, 5, 0, 1000));
    EXPECT_TRUE(ScrollSeriesSpan(longSource, span, 4, 0, 1000));
}

TEST(SeriesSpan, ColumnMapCoversTheSpanAndBringsItBack) {
    auto wave = MakeWave(48000, 2, 48000);
    auto block = MakeBlock(std::vector<int16_t>(512));
    const SeriesSource source{0, wave.get(), block.get()};
    EXPECT_TRUE(BuildSeriesColumnMap(source, SeriesSpan{0, 100}, 1).empty());
    for (SeriesSpan span : {SeriesSpan{12000, 24000}, SeriesSpan{0, 47999}, SeriesSpan{100, 130}}) {
        const auto map = BuildSeriesColumnMap(source, span, 600);
        ASSERT_EQ(map.size(), 600u);
        EXPECT_EQ(map.front().SampleIndex, span.First);
        EXPECT_EQ(map.back().SampleIndex, span.Last);
        for (std::size_t i = 1; i < map.size(); ++i) ASSERT_LE(map[i - 1].SampleIndex, map[i].SampleIndex);
        // The stored StartTime and StopTime give the same span when the view opens again.
        SeriesSpan again;
        ASSERT_TRUE(SetSeriesTimeSpan(source, true, float(map.front().Seconds), float(map.back().Seconds), again));
        EXPECT_EQ(again, span);
    }
    const auto map = BuildSeriesColumnMap(source, SeriesSpan{12000, 24000}, 600);
    EXPECT_EQ(SeriesTimeToColumn(map, 0.25), 0);
    EXPECT_EQ(SeriesTimeToColumn(map, 0.5), 598);
    EXPECT_EQ(SeriesTimeToColumn(map, 0.2), -999);
    EXPECT_EQ(SeriesTimeToColumn(map, 0.6), -999);
    EXPECT_EQ(SeriesTimeToColumn({}, 0.3), -999);
    EXPECT_DOUBLE_EQ(SeriesColumnToSeconds(map, 72, 0), map.front().Seconds);
    EXPECT_DOUBLE_EQ(SeriesColumnToSeconds(map, 72, 72 + 300), map[300].Seconds);
    EXPECT_DOUBLE_EQ(SeriesColumnToSeconds(map, 72, 2000), map.back().Seconds);
    EXPECT_EQ(SeriesColumnToSeconds({}, 72, 100), 0.0);
}

TEST(SeriesSpan, ZoomBoxNeedsMoreThanNineteenSamples) {
    auto wave = MakeWave(48000, 2, 48000);
    auto block = MakeBlock(std::vector<int16_t>(512));
    const SeriesSource source{0, wave.get(), block.get()};
    // 600 columns over 600 samples: a column a sample.
    const auto map = BuildSeriesColumnMap(source, SeriesSpan{1000, 1599}, 600);
    EXPECT_FALSE(SeriesZoomBox(source, map, 72, platform::ScreenRect{172, 60, 191, 200}));
    const auto span = SeriesZoomBox(source, map, 72, platform::ScreenRect{172, 60, 192, 200});
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, (SeriesSpan{1100, 1120}));
    EXPECT_EQ(SeriesZoomBox(source, map, 72, platform::ScreenRect{192, 200, 172, 60}), span);
}
