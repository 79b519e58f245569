// The spectrum view's calculations on a channel's spectrum: the cepstrum of a signal with an
// echo finds the echo's delay in quefrency, the inverse FFT gives the block back without its
// window, the half-power bandwidth and Q of a resonance against its design, and the 0 dBr
// reference that moves every level by the same step and holds for the next analysis.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/WaveCommandFixture.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "wavedata/TSampleBlock.h"

namespace {

constexpr uint32_t kRate = 48000;

class SpectrumCalculationsTest : public WaveCommandFixture {
protected:
    // The frames (interleaved when stereo) as the current wave, the analyzer in its format with
    // `points`-point blocks and the window `window`, log amplitude, narrowband.
    void OpenFrames(const TWaveFormat& format, const std::vector<uint8_t>& bytes, int32_t points, uint16_t window) {
        const std::string path = dir.File("signal.wav");
        ASSERT_TRUE(wavetest::MemoryWave(format, bytes, temp, path)->Save());
        OpenChanged(path)->m_bModified = 0;
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.Format = format;
        fft.DecimationRatio = 1;
        fft.ApplyLowPassFilter = 0;
        fft.FFTsize = points;
        fft.SmoothingWindow = fft.SmoothingWindowR = window;
        fft.ChannelProcessing = format.NumChannels == 2 ? 2 : 0;
        fft.AverageSpeed = 0;
        fft.AverageBlocks = 1;
        for (ScalingSettings& s : RecordsOf(*frame).m_Scaling) {
            s.AmpScaleType = 1;
            s.FreqScaleType = 0;
        }
        for (SpectrumPlotSettings& o : RecordsOf(*frame).m_SpectrumOpts) o.PeakHold = 0;
        frame->SetupProcessingChain();
        ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
        SeriesViewBinding binding = series.Binding();
        binding.settings = &RecordsOf(*frame).m_SeriesOpts;
        binding.wave = RecordsOf(*frame).m_pWaveFile;
        series.Bind(binding);
        RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
        RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;
    }
    void OpenMono16(const std::vector<int16_t>& samples, int32_t points, uint16_t window) {
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        OpenFrames(wavetest::Format(kRate, 1, 2), bytes, points, window);
    }
    // The spectra of the one block of the wave from `first`, as the analyzer computes a block.
    void AnalyzeBlockFrom(uint32_t first) {
        const uint32_t L = uint32_t(RecordsOf(*frame).m_FftSettings.FFTsize);
        std::unique_ptr<TSampleBlock> owned[2];
        for (auto& b : owned) b = std::make_unique<TSampleBlock>(L, RecordsOf(*frame).m_FftSettings.Format, 1, false);
        TSampleBlock* const blocks[2] = {
            owned[0].get(), RecordsOf(*frame).m_FftSettings.Format.NumChannels == 2 ? owned[1].get() : nullptr};
        for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) {
            if (!s) continue;
            s->ClearAverages();
            s->ResetPeakHold();
        }
        ASSERT_TRUE(frame->ReadSegmentBlocks(blocks, first, L));
        frame->ComputeSegmentBlock(blocks, float(first) / kRate);
    }
    std::vector<float> Values(int channel) const {
        const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(channel);
        std::vector<float> v(s->m_NumBins);
        for (unsigned k = 0; k < s->m_NumBins; ++k) v[k] = s->GetValue(k, false);
        return v;
    }
    // A real spectrum view of the left channel, closed again by the test.
    TSpectraPlot* OpenLeftSpectrumView() {
        UseRealViews();
        frame->OpenSpectrumView(0);
        return RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    }
};

TEST_F(SpectrumCalculationsTest, CepstrumOfASignalWithAnEchoPeaksAtTheEchosDelay) {
    // White noise plus half of it 5 ms (240 frames) later.
    std::mt19937 rng(5);
    std::normal_distribution<double> normal(0.0, 4000.0);
    std::vector<double> noise(8192 + 240);
    for (double& v : noise) v = normal(rng);
    std::vector<int16_t> x(8192);
    for (uint32_t i = 0; i < x.size(); ++i) x[i] = int16_t(std::lround(noise[i + 240] + 0.5 * noise[i]));
    OpenMono16(x, 8192, kWindowHanning);
    AnalyzeBlockFrom(0);
    TSpectraPlot* view = OpenLeftSpectrumView();
    ASSERT_NE(view, nullptr);

    frame->ComputeCepstrum(0);
    EXPECT_EQ(view->IsQuefrencyMode(), 1);
    // Bin k of the result lies at k × 1000 ÷ rate msec; the highest above 1 msec is the echo.
    const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(0);
    unsigned best = 0;
    for (unsigned k = kRate / 1000 + 1; k < s->m_NumBins; ++k)
        if (s->m_pAvgPower[k] > s->m_pAvgPower[best] || best == 0) best = k;
    EXPECT_NEAR(best * 1000.0 / kRate, 5.000, 0.021);
    frame->CloseSpectrumView(0);
}

// Noise plus half of it `delay` frames later, from seed `seed`.
std::vector<int16_t> NoiseWithEcho(unsigned seed, uint32_t delay, uint32_t count) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal(0.0, 4000.0);
    std::vector<double> noise(count + delay);
    for (double& v : noise) v = normal(rng);
    std::vector<int16_t> x(count);
    for (uint32_t i = 0; i < count; ++i) x[i] = int16_t(std::lround(noise[i + delay] + 0.5 * noise[i]));
    return x;
}

// The quefrency (msec) of the highest bin above 1 msec.
double EchoDelayMsec(const TSpectralData& s) {
    unsigned best = 0;
    for (unsigned k = kRate / 1000 + 1; k < s.m_NumBins; ++k)
        if (best == 0 || s.m_pAvgPower[k] > s.m_pAvgPower[best]) best = k;
    return best * 1000.0 / kRate;
}

TEST_F(SpectrumCalculationsTest, CepstrumInAViewOfBothChannelsShowsBothCepstraOnTheirOwnScale) {
    // Left echoes after 5 ms, right after 2 ms; one view shows both channels in two panes.
    for (const unsigned clicked : {0u, 1u}) {
        SCOPED_TRACE(clicked);
        const std::vector<int16_t> left = NoiseWithEcho(5, 240, 8192), right = NoiseWithEcho(7, 96, 8192);
        std::vector<int16_t> frames;
        for (uint32_t i = 0; i < 8192; ++i) frames.insert(frames.end(), {left[i], right[i]});
        std::vector<uint8_t> bytes(frames.size() * 2);
        std::memcpy(bytes.data(), frames.data(), bytes.size());
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
        OpenFrames(wavetest::Format(kRate, 2, 2), bytes, 8192, kWindowHanning);
        AnalyzeBlockFrom(0);
        SpectrumPlotSettings& stored = RecordsOf(*frame).m_SpectrumOpts[0];
        stored.PlotTop = -10.0f;
        stored.PlotRange = 60.0f;
        TSpectraPlot* view = OpenLeftSpectrumView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Binding().secondSpectrum, RecordsOf(*frame).m_Chain.Spectrum(1));

        frame->ComputeCepstrum(clicked);
        EXPECT_TRUE(view->IsQuefrencyMode());
        EXPECT_NEAR(EchoDelayMsec(*RecordsOf(*frame).m_Chain.Spectrum(0)), 5.000, 0.021);
        EXPECT_NEAR(EchoDelayMsec(*RecordsOf(*frame).m_Chain.Spectrum(1)), 2.000, 0.021);
        // The axis fits the cepstra; the spectrum's stored scale stays as it was.
        const AmplitudeAxis shown = MakePaneAmplitudeAxis(view->ScaleSources(), 0);
        EXPECT_NE(shown.Top, -10.0);
        EXPECT_EQ(stored.PlotTop, -10.0f);
        EXPECT_EQ(stored.PlotRange, 60.0f);

        view->SetQuefrencyMode(false);
        const AmplitudeAxis back = MakePaneAmplitudeAxis(view->ScaleSources(), 0);
        EXPECT_EQ(back.Top, -10.0);
        EXPECT_EQ(back.Range, 60.0);
        frame->CloseSpectrumView(0);
    }
}

TEST_F(SpectrumCalculationsTest, InverseFftGivesTheBlockBackWithoutItsWindow) {
    // Two tones and noise smoothed over four frames: nothing near the highest bin, which the
    // averaged spectrum does not keep.
    std::mt19937 rng(9);
    std::normal_distribution<double> normal(0.0, 3000.0);
    std::vector<double> noise(12003);
    for (double& v : noise) v = normal(rng);
    std::vector<int16_t> x(12000);
    for (uint32_t i = 0; i < x.size(); ++i) {
        const double smooth = (noise[i] + noise[i + 1] + noise[i + 2] + noise[i + 3]) / 4.0;
        x[i] = int16_t(std::lround(9000.0 * std::sin(2 * M_PI * 1234.5 * i / kRate) +
                                   4000.0 * std::sin(2 * M_PI * 3210.7 * i / kRate) + smooth));
    }
    OpenMono16(x, 8192, kWindowHanning);
    AnalyzeBlockFrom(1000);

    frame->InverseFftToTimeSeries(0);
    const TSampleBlock* block = RecordsOf(*frame).m_Chain.Block(0);
    const TSmoothing* window = RecordsOf(*frame).m_Chain.Window(0);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(window, nullptr);
    // Where the plain window (stored times its normalisation) is at least 0.01: the sample
    // truncated to an integer, plus the transform's rounding that the division by w enlarges.
    unsigned compared = 0;
    for (uint32_t i = 0; i < 8192; ++i) {
        const double w = window->m_pCoefficients[i] / window->m_NormFactor;
        if (w < 0.01) continue;
        ASSERT_NEAR(block->ReadSample(i, false), x[1000 + i], 1.0 + 0.03 / w) << "sample " << i;
        ++compared;
    }
    EXPECT_GT(compared, 7600u);
    // Shown in the time-series view as the analysis blocks.
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 1);
    EXPECT_EQ(series.Binding().leftBlock, block);
}

TEST_F(SpectrumCalculationsTest, BandwidthAndQOfAResonanceMatchItsDesign) {
    // The impulse response of a 1 kHz resonator of Q 10 (bandwidth 100 Hz), as float samples.
    const std::string response = dir.File("peak.f32");
    const std::string script =
        "import sys, numpy as np, scipy.signal as s\n"
        "b, a = s.iirpeak(1000, 10, 48000)\n"
        "x = np.zeros(65536); x[0] = 1.0\n"
        "s.lfilter(b, a, x).astype('<f4').tofile(sys.argv[1])\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, response}), 0);
    std::vector<uint8_t> bytes(65536 * 4);
    std::ifstream(response, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    OpenFrames(wavetest::Format(kRate, 1, 4, true), bytes, 65536, kWindowUniform);
    AnalyzeBlockFrom(0);

    frame->ShowPeakBandwidth(0, 20.0f, 20000.0f);
    ASSERT_EQ(boxes.Count(), 1u);
    const platform::MessageBoxRequest box = boxes.Boxes()[0];
    EXPECT_EQ(box.caption, "Quality Factor");
    EXPECT_EQ(box.icon, platform::MessageBoxIcon::None);
    float f = 0, bw = 0, q = 0;
    ASSERT_EQ(std::sscanf(box.text.c_str(), "Peak Frequency = %f Hz\rBandwidth (-3dB) = %f Hz\rQuality Factor = %f", &f,
                          &bw, &q),
              3)
        << box.text;
    EXPECT_NEAR(f, 1000.0f, 0.8f);
    EXPECT_NEAR(bw, 100.0f, 1.0f);
    EXPECT_NEAR(q, 10.0f, 0.1f);

    // Octave bands have no half-power points to find.
    boxes.Clear();
    RecordsOf(*frame).m_Scaling[0].FreqScaleType = 2;
    frame->ShowPeakBandwidth(0, 20.0f, 20000.0f);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must use narrowband frequency scaling for this feature."});
}

class RelativeLevelReferenceTest : public SpectrumCalculationsTest {
protected:
    static constexpr unsigned kToneBin = 100;  // 585.9375 Hz at 8192 points
    // A stereo wave of a tone on bin 100 at a tenth of full scale (left) and a twentieth (right).
    void OpenTone() {
        std::vector<int16_t> frames(2 * 24000);
        for (uint32_t i = 0; i < 24000; ++i) {
            const double s = std::sin(2 * M_PI * kToneBin * i / 8192.0);
            frames[2 * i] = int16_t(std::lround(3276.7 * s));
            frames[2 * i + 1] = int16_t(std::lround(1638.35 * s));
        }
        std::vector<uint8_t> bytes(frames.size() * 2);
        std::memcpy(bytes.data(), frames.data(), bytes.size());
        OpenFrames(wavetest::Format(kRate, 2, 2), bytes, 8192, kWindowHanning);
        AnalyzeBlockFrom(0);
    }
};

TEST_F(RelativeLevelReferenceTest, TheBinReadsZeroAndEveryLevelMovesByTheSameStep) {
    OpenTone();
    const std::vector<float> before = Values(0);
    frame->SetRelativeLevelReference(0, kToneBin, true);
    EXPECT_EQ(boxes.Count(), 0u) << "no calibration to change, no peak hold: nothing to ask";
    const std::vector<float> after = Values(0);
    EXPECT_NEAR(after[kToneBin], 0.0f, 0.01f);
    for (unsigned k : {1u, 50u, 99u, 101u, 400u, 4000u})
        EXPECT_NEAR(after[k] - before[k], -before[kToneBin], 0.01f) << "bin " << k;
    const CalibrationSettings& left = RecordsOf(*frame).m_Calibration[0];
    EXPECT_EQ(int(left.IsEnabled), 1);
    EXPECT_EQ(int(left.RefUnits), 4);
    EXPECT_EQ(int(left.CalVersion), 5100);
    EXPECT_STREQ(left.LabelLinear, "Relative Level");
    EXPECT_STREQ(left.LabelLog, "dBr");

    // The next analysis (a new run builds the chain again) reads the tone at 0 dBr.
    frame->SetupProcessingChain();
    AnalyzeBlockFrom(8192);
    EXPECT_NEAR(Values(0)[kToneBin], 0.0f, 0.02f);
}

TEST_F(RelativeLevelReferenceTest, WithoutIndependentCalibrationBothRecordsTakeTheReference) {
    OpenTone();
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    const float leftPct = RecordsOf(*frame).m_Calibration[0].PctFullScale;
    frame->SetRelativeLevelReference(1, kToneBin, false);
    const CalibrationSettings& left = RecordsOf(*frame).m_Calibration[0];
    const CalibrationSettings& right = RecordsOf(*frame).m_Calibration[1];
    for (const CalibrationSettings* r : {&left, &right}) {
        EXPECT_EQ(int(r->IsEnabled), 1);
        EXPECT_EQ(int(r->RefType), 1);
        EXPECT_EQ(int(r->RefUnits), 4);
        EXPECT_STREQ(r->LabelLog, "dBr");
        EXPECT_STREQ(r->LabelLinear, "Relative Level");
    }
    EXPECT_FLOAT_EQ(float(left.PctFullScale), leftPct) << "the left record keeps its own level";
    EXPECT_NEAR(Values(1)[kToneBin], 0.0f, 0.01f);
}

TEST_F(RelativeLevelReferenceTest, NoToTheCalibrationQuestionChangesNothing) {
    OpenTone();
    RecordsOf(*frame).m_Calibration[0].IsEnabled = 1;
    SetFixedText(RecordsOf(*frame).m_Calibration[0].LabelLog, "dBSPL");
    const std::vector<float> before = Values(0);
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    frame->SetRelativeLevelReference(0, kToneBin, true);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"This will change the current calibration.  Do you want to continue?"});
    EXPECT_STREQ(RecordsOf(*frame).m_Calibration[0].LabelLog, "dBSPL");
    EXPECT_EQ(Values(0), before);
}

}  // namespace
