#include "utilities/TLeqEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/TSpectralData.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kRate = 48000;

LeqSettings DefaultLeq() {
    LeqSettings s;
    s.LeqT_RefTimeSec = 3600;
    s.LeqT_Weight = s.Leq_Weight = s.Lsel_Weight = s.Lpk_Weight = s.Lmaxmin_Weight = s.Lstats_Weight = 1;
    s.LeqT_Avg = s.Leq_Avg = s.Lsel_Avg = 3;
    s.Lmaxmin_Avg = s.Lstats_Avg = 1;
    s.UpdateIntervalSec = 1.0f;
    return s;
}

FftSettings AnalyzerFft() {
    FftSettings f;
    f.Format.Set(kRate, 1, 2, false);
    f.FFTsize = 1024;  // the analyzer's own size; the engine uses 8192 whatever it is
    f.AverageBlocks = 5;
    f.SmoothingWindow = 2;
    return f;
}

std::unique_ptr<TLeqEngine> MakeEngine(const LeqSettings& settings, float elapsed = 1.0f) {
    return std::make_unique<TLeqEngine>(settings, ScalingSettings{}, CalibrationSettings{}, elapsed, AnalyzerFft());
}

// A 16-bit block holding a sine of `amplitude` counts (peak) at `frequency` Hz.
std::unique_ptr<TSampleBlock> SineBlock(double frequency, double amplitude) {
    TWaveFormat format(kRate, 1, 2);
    auto block = std::make_unique<TSampleBlock>(TLeqEngine::kBlockSize, format, 1, false);
    for (uint32_t i = 0; i < TLeqEngine::kBlockSize; ++i)
        EncodeSampleClipped(block->GetSamplePointer(i), format,
                            std::round(amplitude * std::sin(2.0 * kPi * frequency * i / kRate)));
    return block;
}

// dB of a sine's power relative to a full-scale (32767) sine.
double SineDbFs(double amplitude) { return 20.0 * std::log10(amplitude / 32767.0); }

TEST(TLeqEngineTest, ASteadyToneReadsItsLevelInEveryReadingAndLeqTScalesWithTheTime) {
    LeqSettings s = DefaultLeq();
    s.LeqT_Weight = s.Leq_Weight = s.Lsel_Weight = s.Lpk_Weight = s.Lmaxmin_Weight = s.Lstats_Weight = 0;
    auto engine = MakeEngine(s, 3600.0f);
    auto block = SineBlock(1000.0, 3276.7);  // −20 dB re full scale
    for (int i = 0; i < 12; ++i) engine->ProcessBlock(block.get());
    ASSERT_EQ(engine->m_StoredCount, 12);
    engine->Recalculate();
    const double level = engine->m_Leq;
    // The one level every reading of a steady tone shows, and where that level lies.
    for (float reading :
         {engine->m_LeqT, engine->m_Lpk, engine->m_Lmax, engine->m_Lmin, engine->m_L10, engine->m_L50, engine->m_L90})
        EXPECT_NEAR(reading, level, 0.01);
    EXPECT_NEAR(engine->m_Lsel, level + 10.0 * std::log10(3600.0), 0.01);
    // Flat weighting reads a sine against a full-scale sine.
    EXPECT_NEAR(level, SineDbFs(3276.7), 0.02);

    // LeqT: T equal to the reference time reads the level; half of it 3.01 dB lower.
    engine->m_ElapsedTime = 1800.0f;
    engine->Recalculate();
    EXPECT_NEAR(engine->m_LeqT, level - 10.0 * std::log10(2.0), 0.01);
    EXPECT_NEAR(engine->m_Lsel, level + 10.0 * std::log10(1800.0), 0.01);
}

// The standard weighting curves at the band centres (IEC 61672-1 table values, dB).
TEST(TLeqEngineTest, EachGroupReadsItsOwnWeightingOfTheSameTone) {
    struct Case {
        double frequency;
        int weighting;
        double relative;
    } cases[] = {
        {100.0, 1, -19.1}, {1000.0, 2, 0.0},  {100.0, 3, -0.3},  {1000.0, 1, 0.0},
        {4000.0, 1, 1.0},  {4000.0, 3, -0.8}, {8000.0, 2, -2.9}, {250.0, 1, -8.6},
    };
    for (const Case& c : cases) {
        LeqSettings s = DefaultLeq();
        // Leq flat beside the group under test: the Lsel group takes the weighting.
        s.Leq_Weight = 0;
        s.Lsel_Weight = int16_t(c.weighting);
        s.Leq_Avg = s.Lsel_Avg = 0;
        auto engine = MakeEngine(s, 1.0f);
        auto block = SineBlock(c.frequency, 10000.0);
        engine->ProcessBlock(block.get());
        engine->Recalculate();
        EXPECT_NEAR(engine->m_Lsel - engine->m_Leq, c.relative, 0.15)
            << c.frequency << " Hz, weighting " << c.weighting;
    }
}

// Powers of blocks of a steady tone scale with the square of its amplitude, so the averages of a
// sequence of such blocks can be worked out by hand.
TEST(TLeqEngineTest, AveragingSpeedsFollowTheirBlockCounts) {
    const double amplitudes[] = {1000.0, 4000.0, 2000.0, 8000.0, 500.0};
    auto mean = [](const std::vector<double>& powers, int limit) {
        // The running mean of the blocks since the clear, exponential once `limit` is reached.
        double average = 0.0;
        int count = 0;
        for (double p : powers) {
            count = std::min(count + 1, limit);
            average += (p - average) / count;
        }
        return average;
    };
    struct Case {
        int16_t speed;
        int blocks;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 11}, {4, 10000}};
    for (const Case& c : cases) {
        LeqSettings s = DefaultLeq();
        s.Leq_Weight = 0;
        s.Leq_Avg = c.speed;
        auto engine = MakeEngine(s);
        std::vector<double> powers;
        for (double a : amplitudes) {
            auto block = SineBlock(1000.0, a);
            engine->ProcessBlock(block.get());
            powers.push_back(a * a);
        }
        engine->Recalculate();
        const double expected = SineDbFs(1.0) + 10.0 * std::log10(mean(powers, c.blocks));
        EXPECT_NEAR(engine->m_Leq, expected, 0.02) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(engine->m_pSpectrum[TLeqEngine::kLeq]->m_AverageBlocks, float(c.blocks));
    }
}

TEST(TLeqEngineTest, ThePeakGroupIsNeverAveragedWhateverTheSettingsSay) {
    LeqSettings s = DefaultLeq();
    s.Lpk_Avg = 4;
    auto engine = MakeEngine(s);
    EXPECT_EQ(engine->m_Settings.Lpk_Avg, 0);
    EXPECT_FLOAT_EQ(engine->m_pSpectrum[TLeqEngine::kLpk]->m_AverageBlocks, 1.0f);
    EXPECT_EQ(engine->m_pSpectrum[TLeqEngine::kLpk]->m_AverageSpeed, 0u);
    // The groups' spectra are 1/3-octave, logarithmic, sound-level-meter averaged 8192-point
    // spectra, whatever the analyzer's own settings are.
    for (const TSpectralData* spectrum : engine->m_pSpectrum) {
        EXPECT_EQ(spectrum->m_FftSize, 8192u);
        EXPECT_TRUE(spectrum->IsOctaveMode());
        EXPECT_EQ(spectrum->m_OctaveNumber, 3);
        EXPECT_EQ(spectrum->m_AmpScaleType, 1u);
        EXPECT_EQ(spectrum->m_AverageMode, 1);
        EXPECT_EQ(spectrum->m_WindowType, 4);
    }
}

// Statistics over hand-filled histories: the newest stored entry is left out, the rest sorted.
TEST(TLeqEngineTest, MaximumMinimumAndPercentilesComeFromTheSortedHistories) {
    struct Case {
        std::vector<float> entries;  // in the order stored; the last is the newest
        float lpk, lmax, lmin, l10, l50, l90;
    } cases[] = {
        // One entry (n = 0): every statistic is entry 0.
        {{55.0f}, 55.0f, 55.0f, 55.0f, 55.0f, 55.0f, 55.0f},
        // Five entries (n = 4), the first four sorting to 40 … 43: L10 index 3, L50 2, L90 0.
        {{42.0f, 40.0f, 43.0f, 41.0f, 99.0f}, 43.0f, 43.0f, 40.0f, 43.0f, 42.0f, 40.0f},
        // Eleven entries (n = 10) of 0 … 9 shuffled: L10 index 9, L50 5, L90 1.
        {{7, 2, 9, 0, 5, 3, 8, 1, 6, 4, -50}, 9.0f, 9.0f, 0.0f, 9.0f, 5.0f, 1.0f},
        // Two entries (n = 1): nothing is sorted, index 0 throughout.
        {{61.0f, 70.0f}, 61.0f, 61.0f, 61.0f, 61.0f, 61.0f, 61.0f},
    };
    for (const Case& c : cases) {
        auto engine = MakeEngine(DefaultLeq());
        for (float* history : engine->m_pHistory) std::copy(c.entries.begin(), c.entries.end(), history);
        engine->m_StoredCount = int32_t(c.entries.size());
        engine->m_WritePosition = int32_t(c.entries.size());
        engine->Recalculate();
        const auto n = c.entries.size();
        EXPECT_FLOAT_EQ(engine->m_Lpk, c.lpk) << n;
        EXPECT_FLOAT_EQ(engine->m_Lmax, c.lmax) << n;
        EXPECT_FLOAT_EQ(engine->m_Lmin, c.lmin) << n;
        EXPECT_FLOAT_EQ(engine->m_L10, c.l10) << n;
        EXPECT_FLOAT_EQ(engine->m_L50, c.l50) << n;
        EXPECT_FLOAT_EQ(engine->m_L90, c.l90) << n;
    }
}

TEST(TLeqEngineTest, ClearingForTheNextIntervalForgetsTheBlocksBeforeIt) {
    LeqSettings s = DefaultLeq();
    s.Leq_Weight = s.Lmaxmin_Weight = s.Lstats_Weight = s.Lpk_Weight = 0;
    auto engine = MakeEngine(s);
    auto loud = SineBlock(1000.0, 20000.0);
    auto quiet = SineBlock(1000.0, 200.0);
    for (int i = 0; i < 4; ++i) engine->ProcessBlock(loud.get());
    engine->Recalculate();
    EXPECT_NEAR(engine->m_Lmax, SineDbFs(20000.0), 0.02);
    engine->ClearForNextInterval();
    EXPECT_EQ(engine->m_StoredCount, 0);
    EXPECT_EQ(engine->m_WritePosition, 0);
    for (int i = 0; i < 4; ++i) engine->ProcessBlock(quiet.get());
    engine->Recalculate();
    for (float reading : {engine->m_Leq, engine->m_Lmax, engine->m_Lmin, engine->m_Lpk, engine->m_L50})
        EXPECT_NEAR(reading, SineDbFs(200.0), 0.02);
}

TEST(TLeqEngineTest, ALongRunKeepsItsLevelAndTheHistoriesWrapAtTheirCapacity) {
    LeqSettings s = DefaultLeq();
    s.Leq_Weight = s.Lstats_Weight = 0;
    s.Leq_Avg = 4;  // Forever: the mean of every block since the clear
    auto engine = MakeEngine(s);
    engine->m_Capacity = 700;  // a history that wraps within the run
    auto block = SineBlock(1000.0, 3000.0);
    for (int i = 0; i < 1500; ++i) engine->ProcessBlock(block.get());
    EXPECT_EQ(engine->m_StoredCount, 700);
    EXPECT_EQ(engine->m_WritePosition, 1500 % 700);
    engine->Recalculate();
    EXPECT_NEAR(engine->m_Leq, SineDbFs(3000.0), 0.01);
    EXPECT_NEAR(engine->m_L90, SineDbFs(3000.0), 0.01);
    EXPECT_NEAR(engine->m_L10, SineDbFs(3000.0), 0.01);
}

TEST(TLeqEngineTest, MissingBlocksAndSilenceGiveNoEntriesOrFiniteLevels) {
    auto engine = MakeEngine(DefaultLeq());
    engine->ProcessBlock(nullptr);
    TSampleBlock empty(0, TWaveFormat(kRate, 1, 2), 1, false);
    engine->ProcessBlock(&empty);
    EXPECT_EQ(engine->m_StoredCount, 0);

    // Silence reads the spectra's floor, a finite level in every reading.
    auto silence = SineBlock(1000.0, 0.0);
    engine->ProcessBlock(silence.get());
    engine->Recalculate();
    for (int i = 0; i < TLeqEngine::kResultCount; ++i) EXPECT_TRUE(std::isfinite(engine->Result(i))) << i;
    EXPECT_NEAR(engine->m_Lsel - engine->m_LeqT, 10.0 * std::log10(3600.0), 0.01);

    // A reference time of 0 reads the floor as well instead of dividing by zero.
    LeqSettings zero = DefaultLeq();
    zero.LeqT_RefTimeSec = 0;
    auto unreferenced = MakeEngine(zero);
    auto tone = SineBlock(1000.0, 3000.0);
    unreferenced->ProcessBlock(tone.get());
    unreferenced->Recalculate();
    EXPECT_FLOAT_EQ(unreferenced->m_LeqT, -80.0f);
}

}  // namespace
