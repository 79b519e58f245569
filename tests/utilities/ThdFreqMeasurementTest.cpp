// The THD-versus-frequency measurement: its step plan, the stepped-sine signal against a
// double-precision computation here, the analysis geometry, the sync search, and the distortion
// of recordings made here from the signal through known nonlinear loops.
#include "utilities/ThdFreqMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveData.h"

namespace {

// The reference tones and steps are computed in double with this constant, so rounding in the code
// under test shows up as a difference instead of being repeated here.
constexpr double kTwoPi = 6.283185307179586;

// Step type 1 spaces the steps evenly by StepSizeHz. The settings not set here keep their
// defaults, so a test sets the channels and levels it depends on.
ThdFreqSettings Linear(float start, float stop, float step) {
    ThdFreqSettings s = ThdFreqSettings::Defaults();
    s.StartFreq = start;
    s.StopFreq = stop;
    s.StepType = 1;
    s.StepSizeHz = step;
    return s;
}

// Step type 2 places the steps on bands, with OctaveNumber as the bands per octave; StepSizeHz
// plays no part in the plans checked below.
ThdFreqSettings Octave(float start, float stop, int n) {
    ThdFreqSettings s = ThdFreqSettings::Defaults();
    s.StartFreq = start;
    s.StopFreq = stop;
    s.StepType = 2;
    s.OctaveNumber = n;
    return s;
}

// Lists a plan's frequencies the way a caller must: ThdFreqStepPlan first, for the count and the
// starting band, then ThdFreqStepFrequency for each index with that band. The settings come in by
// non-const reference because the plan writes repaired step sizes back into them.
std::vector<double> Steps(ThdFreqSettings& s) {
    int32_t band = 0;
    const int32_t n = ThdFreqStepPlan(s, &band);
    std::vector<double> f;
    for (int32_t k = 0; k < n; ++k) f.push_back(ThdFreqStepFrequency(s, band, k));
    return f;
}

TEST(ThdFreqStepPlanTest, LinearAndOctavePlansInBothDirections) {
    ThdFreqSettings up = Linear(20, 20000, 1000);
    const std::vector<double> linear = Steps(up);
    // Nineteen steps above 20 Hz reach 19020; a further one would be 20020, beyond the stop. The
    // falling plan ends at 1000 for the same reason, since the next step would be 0, below 20.
    ASSERT_EQ(linear.size(), 20u);
    EXPECT_DOUBLE_EQ(linear.front(), 20.0);
    EXPECT_DOUBLE_EQ(linear[1], 1020.0);
    EXPECT_DOUBLE_EQ(linear.back(), 19020.0);  // 20000 itself is no step

    ThdFreqSettings down = Linear(20000, 20, 1000);
    const std::vector<double> falling = Steps(down);
    ASSERT_EQ(falling.size(), 20u);
    EXPECT_DOUBLE_EQ(falling.front(), 20000.0);
    EXPECT_DOUBLE_EQ(falling.back(), 1000.0);

    ThdFreqSettings third = Octave(20, 20000, 3);
    int32_t band = 0;
    // Band j stands at 10^(0.1 j) Hz, so 20 Hz belongs to band 13 (19.95 Hz) and 20000 Hz to band
    // 43 (19953 Hz): 43 − 13 + 1 = 31 steps. The first frequency may thus lie slightly below the
    // requested start.
    EXPECT_EQ(ThdFreqStepPlan(third, &band), 31);
    EXPECT_EQ(band, 13);
    const std::vector<double> bands = Steps(third);
    for (int j = 13; j <= 43; ++j) EXPECT_NEAR(bands[size_t(j - 13)], std::pow(10.0, 0.1 * j), 1e-9) << j;

    ThdFreqSettings thirdDown = Octave(20000, 20, 3);
    EXPECT_EQ(ThdFreqStepPlan(thirdDown, &band), 31);
    EXPECT_EQ(band, 43);
    const std::vector<double> descending = Steps(thirdDown);
    EXPECT_NEAR(descending.front(), std::pow(10.0, 4.3), 1e-6);
    EXPECT_NEAR(descending.back(), std::pow(10.0, 1.3), 1e-9);
}

TEST(ThdFreqStepPlanTest, RepairsSizesAndFallsBackToOneStep) {
    ThdFreqSettings zero = Linear(20, 30, 0);
    // A step size of 0 would never reach the stop, so it becomes 1 Hz and 20 to 30 Hz inclusive
    // gives 11 steps. The band pointer may be null when the caller needs just the count.
    EXPECT_EQ(ThdFreqStepPlan(zero, nullptr), 11);
    EXPECT_EQ(zero.StepSizeHz, 1.0f);  // saved so

    ThdFreqSettings octave = Octave(20, 20000, 0);
    ThdFreqStepPlan(octave, nullptr);
    EXPECT_EQ(octave.OctaveNumber, 1);

    ThdFreqSettings single = Octave(1000, 1000, 3);
    EXPECT_EQ(ThdFreqStepPlan(single, nullptr), 1);

    ThdFreqSettings unknown = Linear(20, 20000, 1000);
    unknown.StepType = 7;
    int32_t band = 0;
    // An unknown step type still yields one step, so callers never get an empty plan from it, but
    // band −1 marks it and its frequency is 0.
    EXPECT_EQ(ThdFreqStepPlan(unknown, &band), 1);
    EXPECT_EQ(band, -1);
    EXPECT_EQ(ThdFreqStepFrequency(unknown, band, 0), 0.0);

    // Comparisons with NaN are false, so a damaged stop frequency must not decide a loop's end or
    // a count; the plan falls back to a single step.
    ThdFreqSettings damaged = Linear(20, std::nanf(""), 1000);
    EXPECT_EQ(ThdFreqStepPlan(damaged, nullptr), 1);
}

TEST(ThdFreqGeometryTest, FftSizeGuardHopAndFramesByRate) {
    struct Row {
        uint32_t rate;
        float start;
        int32_t dwell, n, l, g, h, f;
    };
    // Each row holds rate, start, dwell, then the expected sizes. They follow L = rate × dwell, G
    // = L / 10, H = 0.06 N and F = (L − 2G − N) / H, truncated. For the first row: L = 88200, G =
    // 8820, H = 1966, and (88200 − 17640 − 32768) / 1966 = 19.2 gives 19 frames.
    const Row rows[] = {
        {44100, 20, 2000, 32768, 88200, 8820, 1966, 19}, {48000, 100, 1000, 32768, 48000, 4800, 1966, 2},
        {48000, 20, 2000, 65536, 96000, 9600, 3932, 2},  {192000, 20, 2000, 131072, 384000, 38400, 7864, 22},
        {44100, 41, 1000, 16384, 44100, 4410, 983, 19},  {32000, 20, 2000, 16384, 64000, 6400, 983, 35},
    };
    for (const Row& r : rows) {
        const ThdFreqGeometry g = ThdFreqAnalysisGeometry(r.rate, r.start, r.dwell);
        EXPECT_EQ(g.FftSize, r.n) << r.rate;
        EXPECT_EQ(g.StepFrames, r.l) << r.rate;
        EXPECT_EQ(g.Guard, r.g) << r.rate;
        EXPECT_EQ(g.Hop, r.h) << r.rate;
        EXPECT_EQ(g.FramesPerStep, r.f) << r.rate;
    }
}

// The step sample the signal must hold, computed here in double precision.
double ExpectedStep(double peak, double f, double rate, int64_t k, ThdFreqDither& dither) {
    // Each sample takes exactly two draws, and the generator is passed by reference so its state
    // runs on from call to call. One draw more or less would shift the dither of every later
    // sample.
    const int r1 = dither.Next();
    const int r2 = dither.Next();
    const double d = (r2 / 32767.0 - 0.5) + (r1 / 32767.0 - 0.5);
    return std::round(d + peak * std::sin(double(k + 1) * kTwoPi * f / rate));
}

TEST(ThdFreqSignalTest, LayoutToneAndStepsMatchADirectComputation) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    ThdFreqMeasurement m;
    ThdFreqSettings s = Linear(20, 20000, 1000);
    s.NumChannels = 2;
    s.SignalLevelL = -6.0f;
    s.SignalLevelR = -12.0f;
    // PrepareSignal writes the dwell time into the settings it is given, which is why they are
    // checked after the call. The last argument is the sample width in bytes.
    ASSERT_TRUE(m.PrepareSignal(s, 48000, 2));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(s.DwellTimeMSec, 2000);  // started at 20 Hz
    s.StartFreq = 100.0f;              // a 1 s dwell: the signal of the plan 100 … 19100 Hz
    ASSERT_TRUE(m.PrepareSignal(s, 48000, 2));
    EXPECT_EQ(s.DwellTimeMSec, 1000);
    const TWaveData& w = *m.m_pSignal;
    EXPECT_EQ(w.m_Format.NumChannels, 2);
    EXPECT_EQ(m.SyncToneStart(), 48000u);
    // One second of lead-in (48000), the tone's 4505 whole frames and one second of silence
    // (48000) make 100505. Twenty steps of 48000 frames then end the signal at 1060505.
    EXPECT_EQ(m.StepsStart(), 100505u);
    EXPECT_EQ(w.m_FrameCapacity, 1060505u);
    EXPECT_EQ(w.m_Length, 1060505u);
    EXPECT_EQ(w.GetPosition(), 0u);

    const double a = std::pow(10.0, -6.0 / 20.0);
    for (uint32_t k = 0; k <= 4505; ++k) {
        // The tone follows other rules than the steps: it starts at sin(0), uses the full 32767
        // without the 0.99 factor, is truncated instead of rounded, carries no dither and sounds
        // in the left channel alone.
        const double tone = std::trunc(std::sin(kTwoPi * 1000.0 * k / 48000.0) * 32767.0 * a);
        ASSERT_EQ(w.ReadSample(48000 + k, 0, false), float(tone)) << k;
        ASSERT_EQ(w.ReadSample(48000 + k, 1, false), 0.0f) << k;
    }
    // These are the first and last frames of the two silences, on either side of the tone and just
    // before the steps, where an off-by-one in the layout would show.
    for (uint32_t frame : {0u, 47999u, 52506u, 100504u}) EXPECT_EQ(w.ReadSample(frame, 0, false), 0.0f) << frame;

    // One generator serves both channels, so the loops below must run frame by frame with left
    // before right, the order in which the signal draws its dither. Swapping the loops would break
    // the match.
    ThdFreqDither dither;
    const double peaks[2] = {a * 0.99 * 32767.0, std::pow(10.0, -12.0 / 20.0) * 0.99 * 32767.0};
    for (int64_t i = 0; i < 20 * 48000; ++i) {
        const double f = 100.0 + 1000.0 * double(i / 48000);
        const int64_t k = i % 48000;  // each step restarts at sin(2π f / R)
        for (int c = 0; c < 2; ++c) {
            const double expected = ExpectedStep(peaks[c], f, 48000.0, k, dither);
            ASSERT_EQ(w.ReadSample(uint32_t(100505 + i), c, false), float(expected)) << i << " " << c;
        }
    }

    // The same start makes the same signal: the dither starts over.
    std::vector<uint8_t> first(w.m_pData, w.m_pData + w.m_ByteCapacity);
    // The first signal was copied out before this call, and the comparison reads through m_pSignal
    // again, so nothing depends on the earlier buffer outliving the rebuild.
    ASSERT_TRUE(m.PrepareSignal(s, 48000, 2));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), m.m_pSignal->m_pData));
}

TEST(ThdFreqSignalTest, MonoTwentyFourBitAndLevelsAboveFullScale) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    ThdFreqMeasurement m;
    ThdFreqSettings s = Linear(1000, 1000, 1000);
    s.NumChannels = 1;
    s.SignalLevelL = 3.0f;  // above full scale: the factor is 1
    ASSERT_TRUE(m.PrepareSignal(s, 48000, 3));
    const TWaveData& w = *m.m_pSignal;
    EXPECT_EQ(w.m_Format.NumChannels, 1);
    float lowest = 0, highest = 0;
    for (uint32_t i = m.StepsStart(); i < w.m_FrameCapacity; ++i) {
        lowest = std::min(lowest, w.ReadSample(i, 0, false));
        highest = std::max(highest, w.ReadSample(i, 0, false));
    }
    const double peak = 0.99 * 8388607.0;
    // At 48 samples per period, 1000 Hz has a sample exactly on each crest, so the extremes come
    // within dither and rounding of the peak. A frequency without that property would need a wider
    // tolerance.
    EXPECT_NEAR(highest, peak, 2.0);
    EXPECT_NEAR(lowest, -peak, 2.0);  // 24-bit negatives stored as such
    float tone = 0;
    for (uint32_t k = 0; k < 4506; ++k) tone = std::max(tone, w.ReadSample(48000 + k, 0, false));
    EXPECT_NEAR(tone, 8388607.0, 10.0);
}

TEST(ThdFreqSignalTest, RefusesRatesAndStopFrequenciesAndSetsTheDwell) {
    struct Row {
        uint32_t rate;
        float start, stop;
        bool accepted;
        int32_t dwell;
        const char* message;
    };
    // 40 Hz is the highest start tried that gets the 2 s dwell; 40.5 Hz gets 1 s. Half the rate is
    // accepted as a stop frequency and half a hertz more is refused. The 32000 Hz row stops at
    // 1000 Hz, far below half its rate, so only the rule on the rate can refuse it.
    const Row rows[] = {
        {44100, 40.0f, 40.0f, true, 2000, nullptr},
        {44100, 40.5f, 40.5f, true, 1000, nullptr},
        {44100, 22050.0f, 22050.0f, true, 1000, nullptr},
        {44100, 22050.5f, 22050.5f, false, 0,
         "The Stop Frequency must be less than 22050 Hz (one half of the sampling rate).  Either increase the analyzer "
         "sampling rate \r or lower the stop frequency (click the options button on the right)."},
        {32000, 1000.0f, 1000.0f, false, 0,
         "The analzyer sampling rate must be 44100 Hz or greater.  The currently selected sampling rate is 32000 Hz."},
    };
    for (const Row& r : rows) {
        testing_support::ScriptedMessageBoxPresenter boxes;
        ThdFreqMeasurement m;
        ThdFreqSettings s = Linear(r.start, r.stop, 1000);
        // Cleared so that a dwell found afterwards must have been written by PrepareSignal and not
        // left over from the defaults.
        s.DwellTimeMSec = 0;
        EXPECT_EQ(m.PrepareSignal(s, r.rate, 2), r.accepted) << r.stop;
        EXPECT_EQ(m.m_bCancel, r.accepted ? 0 : 1);
        if (r.accepted) {
            EXPECT_EQ(s.DwellTimeMSec, r.dwell) << r.start;
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0], r.message);
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
            EXPECT_EQ(m.m_pSignal, nullptr);
        }
    }
}

TEST(ThdFreqSignalTest, EscEndsTheBuildAndACancelledMeasurementBuildsNothing) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    ThdFreqMeasurement m;
    ThdFreqSettings s = Linear(1000, 5000, 1000);
    int polls = 0;
    m.m_CancelPoll = [&] { return ++polls == 4600; };  // during the steps, after the tone's 4506
    // Cancelling is not a refusal: the call still returns true, and callers must look at m_bCancel
    // to learn that the signal is incomplete. The poll count staying at 4600 shows that the build
    // stops at the first positive answer.
    ASSERT_TRUE(m.PrepareSignal(s, 48000, 2));
    EXPECT_EQ(m.m_bCancel, 1);
    EXPECT_EQ(polls, 4600);
    EXPECT_FALSE(m.AllocateRecording());
    EXPECT_FALSE(m.PrepareSignal(s, 48000, 2));  // the flag holds until the next start clears it
}

// A made recording: the signal through `loop` per channel (values as fractions of full scale),
// `delay` frames late, truncated into the signal's own form.
void RecordThrough(ThdFreqMeasurement& m, uint32_t delay, const std::function<double(int, double)>& loop) {
    // A failed ASSERT leaves only this helper, not the calling test. The recording is allocated
    // here from the prepared signal, so PrepareSignal must have succeeded first.
    ASSERT_TRUE(m.AllocateRecording());
    const TWaveData& in = *m.m_pSignal;
    TWaveData& out = *m.m_pRecording;
    const double full = in.m_Format.MaxSample;
    // The first `delay` frames stay as allocated, and whatever part of the delayed signal passes
    // the recording's capacity is dropped.
    for (uint32_t i = 0; i < in.m_FrameCapacity && i + delay < out.m_FrameCapacity; ++i)
        for (int c = 0; c < in.m_Format.NumChannels; ++c)
            out.WriteSample(i + delay, c, float(std::trunc(loop(c, in.ReadSample(i, c, false) / full) * full)));
    out.m_Length = out.m_FrameCapacity;
}

// 24-bit, 48 kHz, steps k × 1171.875 Hz (bin 800 k at N 32768) at −6 dB.
ThdFreqSettings BinCentredSteps(uint8_t thdOnly) {
    // A bin is 48000 / 32768 = 1.46484375 Hz wide, and 800 of them make 1171.875 Hz. With each
    // tone on a bin centre its harmonics are too, which keeps leakage out of the expected values.
    // The frequency is exact in float, so the eighth step lands on the stop of 9375 Hz and is
    // included.
    ThdFreqSettings s = Linear(1171.875f, 9375.0f, 1171.875f);
    s.NumChannels = 2;
    s.SignalLevelL = s.SignalLevelR = -6.0f;
    s.THD_only = thdOnly;
    return s;
}

TEST(ThdFreqAnalysisTest, DistortionOfKnownLoopsPerStepAndChannel) {
    // The steps' amplitude as a fraction of full scale: 0.99 × 10^(−6/20).
    constexpr double kA = 0.496175;
    for (uint8_t thdOnly : {uint8_t(1), uint8_t(0)}) {
        testing_support::ScriptedMessageBoxPresenter boxes;
        ThdFreqMeasurement m;
        ThdFreqSettings s = BinCentredSteps(thdOnly);
        ASSERT_TRUE(m.PrepareSignal(s, 48000, 3));
        // Subtracting A²/2 removes the constant part of x². On the left the second harmonic is
        // 0.01 A²/2 = 0.001231, the third 0.02 A³/4 = 0.000611 and the fundamental 0.498007,
        // giving 0.2472 % for the second alone and 0.2759 % for both. On the right the third is
        // 0.002443 over 0.503504, or 0.4852 %.
        RecordThrough(m, 2000, [&](int c, double x) {
            return c == 0 ? x + 0.01 * (x * x - kA * kA / 2) + 0.02 * x * x * x : x + 0.08 * x * x * x;
        });
        // Raised by hand so the analysis has to clear it when it finds enough level; the silent
        // recording in the next test shows it staying set.
        m.m_bTooLow = 1;
        // The search must come before ComputeDistortion, which places the steps from the sync
        // time. That time is only good to one search block of 4096 frames.
        m.FindSyncTone(s);
        EXPECT_NEAR(m.m_SyncTime, 1.0 + 2000.0 / 48000.0, 4096.0 / 48000.0);
        m.ComputeDistortion(s);
        ASSERT_TRUE(m.HasResults());
        ASSERT_EQ(m.m_Count, 8);
        ASSERT_NE(m.m_pRight, nullptr);
        EXPECT_EQ(m.m_bOverload, 0);
        EXPECT_EQ(m.m_bTooLow, 0);
        for (int k = 1; k <= 8; ++k) {
            const ThdFreqPoint left = m.m_pLeft[k - 1];
            const ThdFreqPoint right = m.m_pRight[k - 1];
            EXPECT_EQ(left.Frequency, float(k * 1171.875)) << k;
            EXPECT_EQ(right.Frequency, float(k * 1171.875)) << k;
            // The third harmonic of steps 7 and 8 lies above Nyquist: THD leaves it out, THD+N
            // finds it aliased among its ten peaks.
            const bool aliased = k >= 7;
            const double leftExpected = thdOnly && aliased ? 0.2472 : 0.2759;
            EXPECT_NEAR(left.Value, leftExpected, leftExpected * 0.01) << k << " thd " << int(thdOnly);
            const double rightExpected = thdOnly && aliased ? 0.0 : 0.4852;
            // An expected value of 0 would make a relative tolerance 0 as well, hence the floor of
            // 0.001.
            EXPECT_NEAR(right.Value, rightExpected, std::max(rightExpected * 0.01, 0.001))
                << k << " thd " << int(thdOnly);
        }
        EXPECT_TRUE(boxes.Texts().empty());
    }
}

TEST(ThdFreqAnalysisTest, ClippedStepOverloadsAndSilenceStaysTooLow) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    ThdFreqSettings s = BinCentredSteps(0);
    s.NumChannels = 1;
    s.StopFreq = 2 * 1171.875f;
    {
        ThdFreqMeasurement m;
        ASSERT_TRUE(m.PrepareSignal(s, 48000, 2));
        // A start above 40 Hz means a 1 s dwell, so the second step begins 48000 frames after the
        // first. Four times its peak of 0.496 is nearly twice full scale, while the first step
        // stays undistorted: one bad step is enough to raise the overload flag.
        const uint32_t secondStep = m.StepsStart() + 48000;
        ASSERT_TRUE(m.AllocateRecording());
        RecordThrough(m, 0, [](int, double x) { return x; });
        for (uint32_t i = secondStep; i < secondStep + 48000; ++i)
            m.m_pRecording->WriteSample(i, 0, m.m_pRecording->ReadSample(i, 0, false) * 4.0f);
        m.m_bTooLow = 1;
        m.FindSyncTone(s);
        m.ComputeDistortion(s);
        EXPECT_EQ(m.m_bOverload, 1);
        EXPECT_EQ(m.m_bTooLow, 0);
    }
    {
        ThdFreqMeasurement m;
        ASSERT_TRUE(m.PrepareSignal(s, 48000, 2));
        ASSERT_TRUE(m.AllocateRecording());  // silent: the cable is not connected
        m.m_bTooLow = 1;
        m.FindSyncTone(s);
        // With no tone to find, the search falls back to the nominal lead-in, and the analysis
        // still produces a point for both steps.
        EXPECT_EQ(m.m_SyncTime, ThdFreqMeasurement::kLeadIn);
        m.ComputeDistortion(s);
        EXPECT_EQ(m.m_bTooLow, 1);
        EXPECT_EQ(m.m_bOverload, 0);
        EXPECT_EQ(m.m_Count, 2);
    }
}

TEST(ThdFreqAnalysisTest, SyncToneFoundInItsBlockOrTheLeadInUsed) {
    struct Row {
        int64_t toneStart;  // −1: no tone
        float expected;
    };
    // The tone at 49152 is reported at 52224 = 12.75 × 4096, three quarters of a block after its
    // first frame. A tone 0.6 s late is not accepted and gives the same 1.0 s fallback as no tone.
    const Row rows[] = {
        {12 * 4096, 52224.0f / 48000.0f},
        {int64_t(1.6 * 48000), 1.0f},  // 0.6 s late
        {-1, 1.0f},
    };
    for (const Row& r : rows) {
        ThdFreqMeasurement m;
        // No signal is prepared here, so the format and the tone's length in seconds are set by
        // hand before the search. 4505.6 frames are 1.1 blocks of 4096.
        m.m_Format.Set(48000, 1, 2, false);
        m.m_SyncTone = 4505.6f / 48000.0f;
        m.m_pRecording = new TWaveData(3 * 48000, m.m_Format);
        m.m_pRecording->Silence();
        for (int64_t k = 0; r.toneStart >= 0 && k < 4096; ++k)
            m.m_pRecording->WriteSample(uint32_t(r.toneStart + k), 0,
                                        float(std::sin(kTwoPi * 1000.0 * k / 48000.0) * 16000.0));
        m.m_SyncTime = 0.0f;
        m.FindSyncTone(ThdFreqSettings::Defaults());
        EXPECT_FLOAT_EQ(m.m_SyncTime, r.expected) << r.toneStart;
    }
}

TEST(ThdFreqAnalysisTest, ComparesResultsWithALimitCurve) {
    ThdFreqMeasurement m;
    const auto onePercent = [](float) { return 1.0f; };
    // The result is −1 when the channel has no points, which covers no results at all, a missing
    // right channel and an index past the two channels; 0 means within the limit and 1 means at
    // least one point above it.
    EXPECT_EQ(m.CompareWithLimit(0, onePercent), -1);
    const ThdFreqPoint at[2] = {{1000.0f, 0.5f}, {2000.0f, 1.0f}};
    ASSERT_TRUE(m.SetResults(2, at, nullptr));
    EXPECT_EQ(m.CompareWithLimit(0, onePercent), 0);  // exactly the limit passes
    EXPECT_EQ(m.CompareWithLimit(1, onePercent), -1);
    EXPECT_EQ(m.CompareWithLimit(2, onePercent), -1);
    const ThdFreqPoint above[2] = {{1000.0f, 0.5f}, {2000.0f, 1.01f}};
    ASSERT_TRUE(m.SetResults(2, above, above));
    EXPECT_EQ(m.CompareWithLimit(0, onePercent), 1);
    // The limit is asked for at each point's own frequency: 1.01 at 2000 Hz passes under 2.0, and
    // 0.5 at 1000 Hz passes under 1.0.
    EXPECT_EQ(m.CompareWithLimit(1, [](float f) { return f < 1500.0f ? 1.0f : 2.0f; }), 0);
}

}  // namespace
