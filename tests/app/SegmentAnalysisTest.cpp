// The average spectrum of a stretch of the wave and the spectrum of the block at a time, on a
// stereo 32-bit wave at 32768 Hz whose frames hold their own index (blocks of 8192 frames, a
// quarter second): which blocks go into the average (checked against the same blocks averaged
// by hand), the short-segment question, Esc, and what is put back afterwards.
#include <gtest/gtest.h>
#include <QProgressBar>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/CAskZeroPadDlg.h"
#include "analysis/TSpectralData.h"
#include "app/CancelPollScript.h"
#include "app/WaveCommandFixture.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TSampleBlock.h"

namespace {

constexpr uint32_t kRate = 32768;
constexpr uint32_t kBlock = 8192;

class SegmentAnalysisTest : public WaveCommandFixture {
protected:
    // A wave of `frames` frames as the current wave, and the chain built for its format.
    void OpenIndexWave(uint32_t frames, unsigned bytes = 4, int overlap = 75, int ratio = 1) {
        const TWaveFormat format = wavetest::Format(kRate, 2, bytes);
        std::vector<uint8_t> data(size_t(frames) * 2 * bytes);
        for (uint32_t i = 0; i < frames && bytes == 4; ++i) {
            const int32_t left = int32_t(i) * 1000, right = -int32_t(i) * 700;
            std::memcpy(&data[size_t(i) * 8], &left, 4);
            std::memcpy(&data[size_t(i) * 8 + 4], &right, 4);
        }
        if (bytes == 1) std::fill(data.begin(), data.end(), uint8_t(127));
        const std::string path = dir.File("index.wav");
        auto wave = wavetest::MemoryWave(format, data, temp, path);
        ASSERT_TRUE(wave->Save());
        OpenChanged(path)->m_bModified = 0;
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.Format = format;
        fft.FFTsize = int32_t(kBlock / ratio);
        fft.DecimationRatio = uint16_t(ratio);
        fft.ApplyLowPassFilter = 0;
        fft.OverlapPercent = uint16_t(overlap);
        fft.ChannelProcessing = 2;
        fft.AverageSpeed = 0;
        fft.AverageBlocks = 3;
        frame->SetupProcessingChain();
        ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(1), nullptr);
    }
    std::vector<float> Power(int channel) const {
        const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(channel);
        return std::vector<float>(s->m_pAvgPower, s->m_pAvgPower + s->m_NumBins);
    }
    // The left and right average of blocks of `count` frames from the given frames, computed by
    // hand through the frame's own block steps.
    std::vector<float> AverageOf(const std::vector<uint32_t>& starts, int channel, uint32_t count = kBlock) {
        std::unique_ptr<TSampleBlock> blocks[2];
        for (auto& b : blocks)
            b = std::make_unique<TSampleBlock>(kBlock, RecordsOf(*frame).m_FftSettings.Format, 1, false);
        TSampleBlock* const pointers[2] = {blocks[0].get(), blocks[1].get()};
        for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) {
            s->SetAveraging(4, 1000000);
            s->ClearAverages();
            s->ResetPeakHold();
        }
        for (uint32_t start : starts) {
            EXPECT_TRUE(frame->ReadSegmentBlocks(pointers, start, count));
            frame->ComputeSegmentBlock(pointers, float(start) / kRate);
        }
        std::vector<float> power = Power(channel);
        for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) s->SetAveraging(0, 3);
        return power;
    }
    static void ExpectSame(const std::vector<float>& a, const std::vector<float>& b, const char* name) {
        ASSERT_EQ(a.size(), b.size()) << name;
        for (size_t k = 0; k < a.size(); ++k) ASSERT_FLOAT_EQ(a[k], b[k]) << name << " bin " << k;
    }
};

TEST_F(SegmentAnalysisTest, AverageTakesThePlannedBlocksAndTheBlockEndingAtTheEnd) {
    struct Case {
        const char* name;
        int overlap, ratio;
        float start, end;
        int answer;  // the short-segment question's button; 0: not asked
        std::vector<uint32_t> starts;
        uint32_t count;
    };
    const Case cases[] = {
        {"one block at 75 %", 75, 1, 1.0f, 1.25f, 0, {32768, 32768}, kBlock},
        {"2.5 blocks at 0 %", 0, 1, 1.0f, 1.625f, 0, {32768, 40960, 45056}, kBlock},
        {"half a block, neighbours", 75, 1, 1.0f, 1.125f, CAskZeroPadDlg::kNeighboursId, {30720}, kBlock},
    };
    for (const Case& c : cases) {
        OpenIndexWave(100000, 4, c.overlap, c.ratio);
        RecordsOf(*frame).m_pWaveFile->SetPosition(1234);
        dialogs.titles.clear();
        if (c.answer) dialogs.Queue(testing_support::ScriptedDialogs::Press(c.answer));
        frame->ComputeSegmentAverageSpectrum(c.start, c.end);
        EXPECT_EQ(dialogs.titles,
                  c.answer ? std::vector<std::string>{"Zero Padding Option"} : std::vector<std::string>{})
            << c.name;
        const std::vector<float> left = Power(0), right = Power(1);
        // Put back: the position, and the averaging of the settings.
        EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetPosition(), 1234u) << c.name;
        EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageSpeed, 0u) << c.name;
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Chain.Spectrum(1)->m_AverageBlocks, 3.0f) << c.name;
        ExpectSame(left, AverageOf(c.starts, 0, c.count), c.name);
        ExpectSame(right, AverageOf(c.starts, 1, c.count), c.name);
        // The blocks are told apart: another first block gives another average.
        std::vector<uint32_t> shifted = c.starts;
        shifted[0] += 2048;
        EXPECT_NE(left[0], AverageOf(shifted, 0, c.count)[0]) << c.name;
        frame->CloseWaveFile(true);
    }
}

TEST_F(SegmentAnalysisTest, WithDecimationTheBlockEndingAtTheEndIsNotLost) {
    // Ratio 2, 0 %, 2.5 blocks of 8192 frames: the blocks at 1.0 and 1.25 s and the one ending
    // at 1.625 s, three in all.
    OpenIndexWave(100000, 4, 0, 2);
    frame->ComputeSegmentAverageSpectrum(1.0f, 1.625f);
    const std::vector<float> left = Power(0);
    auto averageOf = [&](const std::vector<uint32_t>& starts) {
        std::unique_ptr<TSampleBlock> blocks[2];
        for (auto& b : blocks)
            b = std::make_unique<TSampleBlock>(kBlock, RecordsOf(*frame).m_FftSettings.Format, 2, false);
        TSampleBlock* const pointers[2] = {blocks[0].get(), blocks[1].get()};
        for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) {
            s->SetAveraging(4, 1000000);
            s->ClearAverages();
        }
        for (uint32_t start : starts) {
            frame->ReadSegmentBlocks(pointers, start, kBlock);
            frame->ComputeSegmentBlock(pointers, 0.0f);
        }
        return Power(0);
    };
    ExpectSame(left, averageOf({32768, 40960, 45056}), "three blocks");
    EXPECT_NE(left[0], averageOf({32768, 40960})[0]);
}

TEST_F(SegmentAnalysisTest, EscAfterTheFirstBlockStillAveragesTheBlockAtTheEnd) {
    OpenIndexWave(100000);
    CancelPollScript cancel([](int) { return true; });
    frame->ComputeSegmentAverageSpectrum(1.0f, 1.75f);  // nine blocks at 75 %
    EXPECT_EQ(cancel.kinds, std::vector<platform::CancelKind>{platform::CancelKind::EscapeOrLeftClick});
    ExpectSame(Power(0), AverageOf({32768, 49152}, 0), "first and last");
}

TEST_F(SegmentAnalysisTest, EmptyReversedAndCancelledSegmentsComputeNothing) {
    OpenIndexWave(100000);
    frame->ComputeSegmentAverageSpectrum(1.0f, 1.25f);
    const std::vector<float> before = Power(0);
    RecordsOf(*frame).m_pWaveFile->SetPosition(777);

    frame->ComputeSegmentAverageSpectrum(1.5f, 1.5f);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "You must first select a time segment.");

    frame->ComputeSegmentAverageSpectrum(1.5f, 1.0f);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(dialogs.titles.empty());

    dialogs.Queue(testing_support::ScriptedDialogs::Press(CAskZeroPadDlg::kCancelId));
    frame->ComputeSegmentAverageSpectrum(1.0f, 1.1f);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Zero Padding Option"});
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetPosition(), 777u);
    ExpectSame(Power(0), before, "unchanged");
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageSpeed, 0u);
}

TEST_F(SegmentAnalysisTest, ZeroPaddedSilenceOfAnEightBitWaveHasNoPower) {
    OpenIndexWave(100000, 1);
    dialogs.Queue(testing_support::ScriptedDialogs::Press(CAskZeroPadDlg::kZeroPadId));
    frame->ComputeSegmentAverageSpectrum(1.0f, 1.125f);
    const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(0);
    ASSERT_GT(s->m_AverageCount, 0);
    for (uint32_t k = 0; k < s->m_NumBins; ++k) ASSERT_FLOAT_EQ(s->m_pAvgDb[k], -999.0f) << k;
}

TEST_F(SegmentAnalysisTest, BlockAtATimeIsCentredOnIt) {
    OpenIndexWave(100000);
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;  // the view shows the wave, as after opening it
    SeriesViewBinding binding = series.Binding();
    binding.settings = &RecordsOf(*frame).m_SeriesOpts;
    binding.wave = RecordsOf(*frame).m_pWaveFile;
    series.Bind(binding);
    RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
    frame->AnalyzeBlockAtTime(2.0f);
    const std::vector<float> left = Power(0);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetPosition(), 65536u);
    EXPECT_FLOAT_EQ(float(series.MarkerTime()), 2.0f);
    // The settings' averaging again: one block (frames 61440 … 69631) in the spectrum.
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageSpeed, 0u);
    ExpectSame(left, AverageOf({61440}, 0), "centred block");
}

}  // namespace
