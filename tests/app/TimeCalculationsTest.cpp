// The time-series view's calculations on a stretch of the wave: the Hilbert envelope piece by
// piece against scipy's, the Schroeder integration against a double-precision backward sum, the
// cumulative SEL of a long stretch in groups with its final level, the cSEL question, and the
// view the blocks are shown in (also after a trigger with the view minimised).
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "analysis/CConvertToRMSdurationDlg.h"
#include "analysis/LevelConversions.h"
#include "app/CancelPollScript.h"
#include "app/WaveCommandFixture.h"
#include "platform/ui/PlotWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "wavedata/TSampleBlock.h"

namespace {

constexpr uint32_t kRate = 48000;

// The end time of a stretch of exactly `frames` frames from 0 at 48 kHz.
float EndOf(uint32_t frames) { return float((frames + 0.5) / kRate); }

class TimeCalculationsTest : public WaveCommandFixture {
protected:
    // A mono 16-bit wave of the samples as the current wave, the analyzer in its format.
    void OpenSamples(const std::vector<int16_t>& samples) {
        const TWaveFormat format = wavetest::Format(kRate, 1, 2);
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        const std::string path = dir.File("stretch.wav");
        ASSERT_TRUE(wavetest::MemoryWave(format, bytes, temp, path)->Save());
        OpenChanged(path)->m_bModified = 0;
        RecordsOf(*frame).m_FftSettings.Format = format;
        RecordsOf(*frame).m_FftSettings.DecimationRatio = 1;
        RecordsOf(*frame).m_FftSettings.FFTsize = 1024;
        frame->SetupProcessingChain();
        SeriesViewBinding binding = series.Binding();
        binding.settings = &RecordsOf(*frame).m_SeriesOpts;
        binding.wave = RecordsOf(*frame).m_pWaveFile;
        series.Bind(binding);
        RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
        RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;
    }
    // The view shows the frame's blocks, refreshed.
    void ExpectShown(bool csel) {
        EXPECT_EQ(series.Binding().leftBlock, RecordsOf(*frame).m_Chain.Block(0));
        EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 1);
        EXPECT_EQ(series.ShowsCselTrace(), csel ? 1 : 0);
        EXPECT_GT(series.refreshes, 0);
    }
    std::vector<int16_t> Noise(uint32_t n, double decayPerFrame, uint32_t seed) {
        std::mt19937 rng(seed);
        std::normal_distribution<double> normal(0.0, 6000.0);
        std::vector<int16_t> x(n);
        for (uint32_t i = 0; i < n; ++i)
            x[i] = int16_t(std::clamp(normal(rng) * std::exp(-decayPerFrame * i), -32768.0, 32767.0));
        return x;
    }
};

TEST_F(TimeCalculationsTest, HilbertEnvelopeOfEachPieceMatchesScipy) {
    // 20000 frames of a 3 kHz tone modulated at 50 Hz: pieces of 8192 and 8192, then 3616 frames
    // transformed as one piece of 4096 from frame 16384.
    std::vector<int16_t> x(20000);
    for (uint32_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate;
        x[i] =
            int16_t(std::lround(16000.0 * (1.0 + 0.5 * std::sin(2 * M_PI * 50 * t)) * std::sin(2 * M_PI * 3000 * t)));
    }
    OpenSamples(x);
    const std::string samples = dir.File("am.raw"), envelope = dir.File("am-envelope.raw");
    std::ofstream(samples, std::ios::binary)
        .write(reinterpret_cast<const char*>(x.data()), std::streamsize(x.size() * 2));
    const std::string script =
        "import sys, numpy as np, scipy.signal as s\n"
        "x = np.fromfile(sys.argv[1], dtype='<i2').astype(float)\n"
        "pieces = [(0, 8192, 8192), (8192, 8192, 8192), (16384, 3616, 4096)]\n"
        "out = np.concatenate([np.abs(s.hilbert(x[a:a + n], N))[:n] for a, n, N in pieces])\n"
        "out.astype('<f4').tofile(sys.argv[2])\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, samples, envelope}), 0);
    std::vector<float> reference(x.size());
    std::ifstream(envelope, std::ios::binary)
        .read(reinterpret_cast<char*>(reference.data()), std::streamsize(reference.size() * 4));

    frame->ComputeHilbertEnvelope(0.0f, EndOf(20000));
    const TSampleBlock* block = RecordsOf(*frame).m_Chain.Block(0);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->m_Count, 20000u);
    double worst = 0.0;
    for (uint32_t i = 0; i < 20000; ++i)
        worst = std::max(worst, double(std::abs(block->ReadSample(i, false) - reference[i])));
    EXPECT_LT(worst, 0.005 * 32768) << "largest difference in raw units";
    ExpectShown(false);
}

TEST_F(TimeCalculationsTest, SchroederIntegrationIsTheBackwardEnergySum) {
    const std::vector<int16_t> x = Noise(4800, 1e-3, 7);
    OpenSamples(x);
    frame->ComputeSchroederIntegration(0.0f, EndOf(4800));
    const TSampleBlock* block = RecordsOf(*frame).m_Chain.Block(0);
    ASSERT_NE(block, nullptr);
    // The normalised reads give √(Σ_{k≥j} x_k²) of the normalised samples.
    const double factor = 1.0 / 32767.5;
    std::vector<double> tail(x.size() + 1, 0.0);
    for (size_t j = x.size(); j-- > 0;) tail[j] = tail[j + 1] + (x[j] * factor) * (x[j] * factor);
    for (uint32_t j = 0; j < 4800; j += 97)
        EXPECT_NEAR(block->ReadSample(j, true), std::sqrt(tail[j]), 1e-4 * std::sqrt(tail[0])) << j;
    ExpectShown(false);
}

TEST_F(TimeCalculationsTest, CumulativeSelOfALongStretchInGroups) {
    const std::vector<int16_t> x = Noise(250000, 0.0, 11);
    OpenSamples(x);
    frame->ComputeCumulativeSel(0.0f, EndOf(250000));
    const TSampleBlock* curve = RecordsOf(*frame).m_Chain.Block(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->m_Count, 83333u);
    EXPECT_EQ(curve->m_Format.SamplingRate, 16000u);
    ExpectShown(true);
    // The final level is that of every frame's energy, whatever the grouping.
    const double factor = curve->m_Format.SamplingRate ? 1.0 / 32767.5 : 0.0;
    double energy = 0.0;
    for (int16_t v : x) energy += (v * factor) * (v * factor);
    const float expected = LevelToDb(RecordsOf(*frame).m_Calibration[0], float(std::sqrt(energy / kRate)));
    ASSERT_EQ(boxes.Count(), 1u);
    float shown = 0.0f;
    ASSERT_EQ(std::sscanf(boxes.Texts()[0].c_str(), "Maximum cSEL value reached = %f dB", &shown), 1)
        << boxes.Texts()[0];
    EXPECT_NEAR(shown, expected, 0.01);

    // Shown again: the question; Yes clears the trace (zoom full), nothing is recomputed.
    boxes.Clear();
    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    frame->ComputeCumulativeSel(0.0f, EndOf(250000));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The cumulative cSEL data is already shown.  Do you want to clear it?");
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0), curve);
    EXPECT_EQ(series.ShowsCselTrace(), 0);
}

TEST_F(TimeCalculationsTest, EscDuringTheCselShowsNothingAndKeepsTheViewOnLiveBlocks) {
    OpenSamples(Noise(250000, 0.0, 3));
    CancelPollScript cancel([](int) { return true; });
    frame->ComputeCumulativeSel(0.0f, EndOf(250000));
    EXPECT_EQ(cancel.kinds, std::vector<platform::CancelKind>{platform::CancelKind::EscapeOnly});
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(series.Binding().leftBlock, RecordsOf(*frame).m_Chain.Block(0));  // never a deleted block
    EXPECT_EQ(series.ShowsCselTrace(), 0);
    EXPECT_EQ(series.refreshes, 0);
}

TEST_F(TimeCalculationsTest, RmsOfAHalfScaleSineAppliedToTheWaveAndUndone) {
    std::vector<int16_t> x(4800);
    for (uint32_t i = 0; i < x.size(); ++i)
        x[i] = int16_t(std::lround(16384.0 * std::sin(2 * M_PI * 1000.0 * i / kRate)));
    OpenSamples(x);
    // 480 samples (ten periods), the wave changed too.
    dialogs.Queue([](QDialog& dialog) {
        platform::FindControl<QRadioButton>(&dialog, CConvertToRMSdurationDlg::kSamplesRadioId)->click();
        platform::FindControl<QLineEdit>(&dialog, CConvertToRMSdurationDlg::kSamplesId)->setText("480");
        platform::FindControl<QCheckBox>(&dialog, CConvertToRMSdurationDlg::kApplyId)->setChecked(true);
        return testing_support::ScriptedDialogs::Press(CConvertToRMSdurationDlg::kOkId)(dialog);
    });
    frame->ConvertToRms(0.0f, EndOf(4800));
    ASSERT_EQ(dialogs.titles, std::vector<std::string>{"Convert To RMS"});
    EXPECT_EQ(RecordsOf(*frame).m_RmsDurationSamples, 480u);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_RmsDurationSeconds, 0.01f);
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 0);  // the view shows the changed wave
    TWaveFile& wave = *RecordsOf(*frame).m_pWaveFile;
    for (uint32_t i = 480; i < 4300; i += 173) EXPECT_NEAR(wave.ReadSample(i, 0, true), 0.35355, 0.35355 * 0.001) << i;
    ASSERT_TRUE(wave.m_bCanUndo);
    wave.Undo();
    for (uint32_t i = 0; i < 4800; i += 97) EXPECT_FLOAT_EQ(wave.ReadSample(i, 0, false), float(x[i])) << i;
}

TEST_F(TimeCalculationsTest, ATriggeredBlockRestoresAMinimisedViewAndShowsItWhole) {
    OpenSamples(Noise(4800, 0.0, 5));
    ActivateSeries();
    SeriesViewBinding binding = series.Binding();
    binding.leftBlock = RecordsOf(*frame).m_Chain.Block(0);
    series.Bind(binding);
    series.SetCselTrace(true);
    series.Window()->SubWindow()->showMinimized();
    ActivatePlot(*frame, nullptr);  // another window is active
    RecordsOf(*frame).m_pWaveFile = nullptr;  // a live block, not the wave
    delete series.Binding().wave;
    binding = series.Binding();
    binding.wave = nullptr;
    series.Bind(binding);
    frame->ShowTriggeredBlock(false);
    QMdiSubWindow* sub = series.Window()->SubWindow();
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(sub->mdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(series.FirstVisible(), 0u);
    EXPECT_EQ(series.LastVisible(), series.GetLastIndex());
    EXPECT_EQ(series.ShowsCselTrace(), 0);
}

}  // namespace
