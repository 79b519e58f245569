// The time-series view shown on a stretch of the wave that a spectrogram or 3-D surface view
// chose: a selected segment, the block round a double-clicked time (also at time 0, the first
// column of a rebuild), and equal ends refused.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/WaveCommandFixture.h"
#include "support/FrameRecordsAccess.h"

namespace {

// A time-series view that keeps the spans it is given.
class SpanSeries : public StandInTimeView<TSeriesPlot> {
public:
    void SetTimeSpan(float start, float end) override { spans.emplace_back(start, end); }
    std::vector<std::pair<float, float>> spans;
};

class SegmentInTimeSeriesTest : public WaveCommandFixture {
protected:
    void SetUp() override {
        WaveCommandFixture::SetUp();
        RecordsOf(*frame).m_FftSettings.FFTsize = 8192;
        RecordsOf(*frame).m_FftSettings.DecimationRatio = 1;
        RecordsOf(*frame).m_Views.m_pSeriesPlot = &view;
    }
    void ExpectSpan(float start, float end) {
        ASSERT_FALSE(view.spans.empty());
        EXPECT_NEAR(view.spans.back().first, start, 1e-5);
        EXPECT_NEAR(view.spans.back().second, end, 1e-5);
    }
    SpanSeries view;
};

TEST_F(SegmentInTimeSeriesTest, ShowsASegmentOrTheBlockRoundATimeAndRefusesEqualEnds) {
    frame->ShowSegmentInTimeSeries(1.0f, 2.0f);
    EXPECT_TRUE(view.spans.empty());  // no wave: nothing
    OpenChanged(WriteWave("tone.wav", wavetest::Format(48000, 1, 2), 4 * 48000));

    frame->ShowBlockInTimeSeries(2.0f);  // 8192 frames at 48 kHz round 2 s
    ExpectSpan(1.914667f, 2.085333f);
    EXPECT_EQ(view.refreshes, 1);
    frame->ShowBlockInTimeSeries(0.0f);  // a double click on the first column: the first block
    ExpectSpan(0.0f, 0.170667f);
    frame->ShowSegmentInTimeSeries(2.5f, 1.0f);  // a start after the end: the block at the start
    ExpectSpan(2.414667f, 2.585333f);
    frame->ShowSegmentInTimeSeries(-1.0f, 0.5f);
    ExpectSpan(0.0f, 0.5f);
    EXPECT_EQ(boxes.Count(), 0u);

    const std::size_t shown = view.spans.size();
    frame->ShowSegmentInTimeSeries(1.0f, 1.0f);
    EXPECT_EQ(view.spans.size(), shown);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must first select a time segment."});
}

}  // namespace
