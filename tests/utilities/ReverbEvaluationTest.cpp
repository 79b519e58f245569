// The evaluation of a slice table into reverberation times: normalisation, the three smoothing
// methods and the extrapolation, on decays whose answers are known (exact exponentials, drops
// placed at given times).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "utilities/ReverbMeasurement.h"
#include "utilities/ReverbSettings.h"

namespace {

constexpr float kSlice = 409.0f / 48000.0f;

ReverbSettings Settings(int smoothing, int extrapolation = 1) {
    ReverbSettings s;
    s.SmoothingMethod = smoothing;
    s.SmoothingAverageTime = 0.1f;
    s.ExtrapolationMethod = extrapolation;
    s.StartTimeOffsetMsec = 0;
    return s;
}

// `slices` slices `interval` apart of `bands` bands (the last the wideband), each band's level
// `level(band, t)`; the maximum decay time `decay`.
void MakeTable(ReverbMeasurement& m, int slices, int bands, float interval, float decay,
               const std::function<double(int, double)>& level) {
    m.m_MaxSlices = slices;
    ASSERT_TRUE(m.AllocateSlices());
    m.m_SliceCount = slices;
    m.m_BandCount = bands;
    m.m_SliceInterval = interval;
    m.m_MaxDecayTime = decay;
    for (int j = 0; j < slices; ++j) {
        ReverbSlice& s = m.m_Slices[j];
        s.Time = float(double(j) * interval);
        for (int i = 0; i < bands; ++i) {
            s.Frequency[i] = i == bands - 1 ? -999.0f : 125.0f * float(i + 1);
            s.Level[i] = float(level(i, s.Time));
        }
    }
}

void Evaluate(ReverbMeasurement& m, const ReverbSettings& s) {
    m.NormalizeDecays(s);
    m.SmoothDecays(s);
    m.ComputeReverbTimes(s);
}

TEST(ReverbEvaluation, ExactExponentialsReadTheirDropTimesWithAndWithoutAveraging) {
    struct Row {
        double t60;
        float rt10, rt20, rt60;
    };
    for (int smoothing : {0, 1}) {
        for (const Row& r : {Row{1.0, 0.170417f, 0.340833f, 1.0225f}, Row{0.5, 0.085208f, 0.170417f, 0.51125f},
                             Row{2.0, 0.340833f, 0.673146f, 2.01944f}}) {
            SCOPED_TRACE(std::to_string(smoothing) + " " + std::to_string(r.t60));
            ReverbMeasurement m;
            MakeTable(m, 1200, 3, kSlice, 10.0f, [&](int, double t) { return 12.0 - 60.0 * t / r.t60; });
            Evaluate(m, Settings(smoothing));
            for (int band = 0; band < 3; ++band) {
                const ReverbBandResult& b = m.m_Results[band];
                EXPECT_NEAR(b.RT[0], r.rt10, 1e-5);
                EXPECT_NEAR(b.RT[1], r.rt20, 1e-5);
                EXPECT_NEAR(b.RT[2], 1.5 * r.rt20, 1e-5);
                EXPECT_NEAR(b.RT[5], r.rt60, 1e-4);
            }
            EXPECT_FLOAT_EQ(m.m_Results[0].Frequency, 125.0f);
            EXPECT_FLOAT_EQ(m.m_Results[2].Frequency, -999.0f);
            // Normalised: the decay start reads 0 dB.
            EXPECT_FLOAT_EQ(m.m_Slices[0].Level[1], 0.0f);
        }
    }
}

TEST(ReverbEvaluation, SchroederIntegrationStartsAtZeroAndReadsTheDecayWithinASlice) {
    for (double t60 : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(t60);
        ReverbMeasurement m;
        MakeTable(m, 1200, 2, kSlice, 10.0f, [&](int, double t) { return -60.0 * t / t60; });
        Evaluate(m, Settings(2));
        EXPECT_NEAR(m.m_Slices[0].SmoothedLevel[0], 0.0f, 1e-4);
        EXPECT_NEAR(m.m_Results[0].RT[5], t60, 3 * kSlice + 0.01 * t60);
        // The curve falls monotonically over the decay (towards the integration's end it may
        // fall below the last level, where the level itself is kept).
        for (int j = 1; j < int(0.8 * t60 / kSlice); ++j)
            ASSERT_LT(m.m_Slices[j].SmoothedLevel[0], m.m_Slices[j - 1].SmoothedLevel[0]) << j;
    }
}

// A band's level: 0 dB until `first`, then falling linearly so that it passes −10 dB at rt10
// and −20 dB at rt20, then on at the same slope.
double Piecewise(double t, double rt10, double rt20) {
    if (t <= rt10) return -10.0 * t / rt10;
    return -10.0 - 10.0 * (t - rt10) / (rt20 - rt10);
}

TEST(ReverbEvaluation, TheExtrapolationCompletesTheTimesByItsMethod) {
    // RT-10 and RT-20 fall on slices: 0.4 s and 0.9 s at 10 ms slices.
    ReverbMeasurement m;
    MakeTable(m, 600, 2, 0.01f, 10.0f,
              [](int, double t) { return Piecewise(std::round(t * 100.0) / 100.0, 0.4, 0.9); });
    struct Row {
        int method;
        float rt[6];
    };
    for (const Row& r :
         {Row{1, {0.4f, 0.9f, 1.35f, 1.8f, 2.25f, 2.7f}}, Row{0, {0.4f, 0.8f, 1.2f, 1.6f, 2.0f, 2.4f}}}) {
        SCOPED_TRACE(r.method);
        m.SmoothDecays(Settings(0, r.method));
        m.ComputeReverbTimes(Settings(0, r.method));
        for (int x = 0; x < 6; ++x) EXPECT_NEAR(m.m_Results[0].RT[x], r.rt[x], 1e-4) << x;
    }
    // From RT-30: measured RT-30, and RT-40 … RT-60 from it.
    m.ComputeReverbTimes(Settings(0, 2));
    const float rt30 = m.m_Results[0].RT[2];
    EXPECT_NEAR(rt30, 1.4f, 1e-4);
    EXPECT_NEAR(m.m_Results[0].RT[3], 1.33333f * rt30, 1e-4);
    EXPECT_NEAR(m.m_Results[0].RT[5], 2.0f * rt30, 1e-4);

    // RT-20 at or beyond the maximum decay time takes twice RT-10; what reaches twice the
    // maximum decay time has no value.
    m.m_MaxDecayTime = 0.9f;
    m.ComputeReverbTimes(Settings(0, 1));
    EXPECT_NEAR(m.m_Results[0].RT[1], 0.8f, 1e-5);
    EXPECT_NEAR(m.m_Results[0].RT[3], 1.6f, 1e-5);
    EXPECT_EQ(m.m_Results[0].RT[4], 0.0f);
    m.m_MaxDecayTime = 1.0f;
    m.ComputeReverbTimes(Settings(0, 1));
    EXPECT_NEAR(m.m_Results[0].RT[3], 1.8f, 1e-5);
    EXPECT_EQ(m.m_Results[0].RT[4], 0.0f);
    EXPECT_EQ(m.m_Results[0].RT[5], 0.0f);
}

TEST(ReverbEvaluation, ABandThatNeverFallsTenDecibelsHasNoTimes) {
    ReverbMeasurement m;
    MakeTable(m, 300, 2, kSlice, 10.0f, [](int band, double t) { return band == 0 ? -9.0 * t / 2.6 : -60.0 * t; });
    m.SmoothDecays(Settings(0));
    for (int method : {0, 1, 2}) {
        m.ComputeReverbTimes(Settings(0, method));
        for (float rt : m.m_Results[0].RT) EXPECT_EQ(rt, 0.0f) << method;
        EXPECT_GT(m.m_Results[1].RT[5], 0.9f);
    }
}

TEST(ReverbEvaluation, AveragingTakesElevenSlicesAtEightAndAHalfMillisecondsAndTwoAtSixty) {
    // One slice 10 dB up shows in the averages of the slices whose window holds it.
    struct Row {
        float interval;
        int n;
    };
    for (const Row& r : {Row{0.0085f, 11}, Row{0.06f, 2}}) {
        SCOPED_TRACE(r.n);
        ReverbMeasurement m;
        MakeTable(m, 100, 2, r.interval, 10.0f, [](int, double) { return 0.0; });
        m.m_Slices[50].Level[0] = 10.0f;
        m.SmoothDecays(Settings(1));
        for (int g = 0; g < 100 - r.n; ++g) {
            const bool holds = g <= 50 && 50 < g + r.n;
            const float expected = holds ? float(10.0 * std::log10((r.n - 1 + 10.0) / r.n)) : 0.0f;
            ASSERT_NEAR(m.m_Slices[g].SmoothedLevel[0], expected, 1e-4) << g;
        }
        // The last n slices keep their own levels.
        for (int g = 100 - r.n; g < 100; ++g) EXPECT_EQ(m.m_Slices[g].SmoothedLevel[0], 0.0f);
    }
}

TEST(ReverbEvaluation, TheDecayStartOffsetMovesTheEvaluationAndPastTheSlicesLeavesNoTimes) {
    ReverbMeasurement m;
    // A flat start of 0.3 s at −1 dB, then a decay of T60 1 s.
    MakeTable(m, 800, 2, kSlice, 10.0f, [](int, double t) { return t < 0.3 ? -1.0 : -1.0 - 60.0 * (t - 0.3); });
    ReverbSettings s = Settings(0);
    s.StartTimeOffsetMsec = 300;
    EXPECT_EQ(m.DecayStartSlice(s), 35);
    Evaluate(m, s);
    EXPECT_NEAR(m.m_Results[0].RT[5], 1.0, 3 * kSlice);
    // Slices before the start are left as they were.
    EXPECT_EQ(m.m_Slices[10].Level[0], -1.0f);
    EXPECT_FLOAT_EQ(m.m_Slices[35].Level[0], 0.0f);

    s.StartTimeOffsetMsec = 1000;
    ReverbMeasurement few;
    MakeTable(few, 100, 2, kSlice, 10.0f, [](int, double t) { return -60.0 * t; });
    few.SmoothDecays(s);
    few.ComputeReverbTimes(s);
    for (const ReverbBandResult& r : few.m_Results)
        for (float rt : r.RT) EXPECT_EQ(rt, 0.0f);

    // Without two slices there is no interval to count the offset in.
    ReverbMeasurement one;
    MakeTable(one, 1, 2, kSlice, 10.0f, [](int, double) { return -3.0; });
    EXPECT_EQ(one.DecayStartSlice(s), 0);
    Evaluate(one, s);
    EXPECT_FLOAT_EQ(one.m_Slices[0].Level[0], 0.0f);
}

TEST(ReverbEvaluation, NothingIsEvaluatedWhenCancelledOrWithoutATable) {
    ReverbMeasurement m;
    MakeTable(m, 200, 2, kSlice, 10.0f, [](int, double t) { return -5.0 - 60.0 * t; });
    m.m_bCancel = 1;
    Evaluate(m, Settings(1));
    EXPECT_FLOAT_EQ(m.m_Slices[0].Level[0], -5.0f);
    EXPECT_FLOAT_EQ(m.m_Slices[0].SmoothedLevel[0], -999.0f);
    m.m_bCancel = 0;
    m.m_Slices.Free();
    Evaluate(m, Settings(2));
    EXPECT_EQ(m.m_Results[0].RT[5], 0.0f);
}

}  // namespace
