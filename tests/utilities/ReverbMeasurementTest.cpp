// The reverberation-time measurement: its timing and tables, the stimulus, the segment's limits
// and FFT geometry, and the three analysis stages on recordings made here (a sync tone in a
// known block, noise of a known peak, a sine decaying at a known rate).
#include "utilities/ReverbMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/PinkNoiseRecording.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/ReverbSettings.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

namespace {

// Runs a ReverbMeasurement stage by stage on synthetic waves whose right answers can be worked out
// by hand. The format and the maximum decay time give the timing, the timing gives the buffer
// sizes, a formula fills the recording, and then one or two stages run and their fields are read
// back. The stages share the state of one object: m_bCancel, once set, makes later stages return
// without work, and the analysis needs m_SyncTime. Tests that skip FindSyncTone therefore set that
// time themselves, and a measurement used again after a refusal needs its cancel flag cleared
// first.
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kRate = 48000;
// These four texts are compared character for character with the captured message boxes, so a
// change of wording in the program has to be made here as well.
constexpr const char* kTooShort =
    "The selected time segment is too short.  It must be at least 1.0 second in duration.";
constexpr const char* kTooLong =
    "The selected time segment is too long.  It cannot be greater than 30.0 seconds in duration.";
constexpr const char* kOverload =
    "The detected signal is overloading (clipping) the input.\rReduce the amplifier volume or decrease the sound "
    "card input gain and repeat the measurement.";
constexpr const char* kTooLow =
    "The detected signal is to low for accurate measurements.\rIncrease the amplifier volume or increase the sound "
    "card input gain and repeat the measurement.";

ReverbSettings Defaults() {
    ReverbSettings s;
    s.SmoothingMethod = 1;
    s.SmoothingAverageTime = 0.1f;
    s.ExtrapolationMethod = 1;
    // This does not bound the slices in these tests: the decay test sets the measurement's own
    // m_MaxDecayTime to 2 s, and its slices end just past 2.1 s.
    s.MaxDecayTime = 10.0f;
    s.OctaveNumber = 3;
    return s;
}

// A live run's measurement at 48 kHz for a maximum decay time, its timing computed.
void LiveTiming(ReverbMeasurement& m, float maxDecay, uint32_t rate = kRate, unsigned bytes = 2) {
    m.m_InputFormat.Set(rate, 1, bytes, false);
    m.m_OutputFormat.Set(rate, 1, bytes, false);
    m.m_MaxDecayTime = maxDecay;
    m.ComputeTiming();
}

// The recording filled by `sample(frame)` (in the format's stored numbers), float or 16-bit.
void FillRecording(ReverbMeasurement& m, const std::function<double(uint32_t)>& sample) {
    ASSERT_TRUE(m.AllocateRecording());
    TWaveData& r = *m.m_pRecording;
    // The offset steps one sample per frame, which holds because the recordings filled here are
    // mono.
    for (uint32_t i = 0; i < r.m_FrameCapacity; ++i)
        EncodeSampleClipped(r.m_pData + size_t(i) * r.m_Format.BytesPerSample, r.m_Format, sample(i));
    // The encoder sees only a byte pointer, so the recording's length has to be set by hand.
    r.m_Length = r.m_FrameCapacity;
}

TEST(ReverbTiming, TheNoiseLastsAtLeastFourSecondsAndTheTablesFollowTheMaximumDecayTime) {
    ReverbMeasurement m;
    LiveTiming(m, 2.0f);
    EXPECT_FLOAT_EQ(m.m_Noise, 4.0f);
    // The total is 1.4 s before the noise, the noise and the maximum decay time: 1.4 + 4 + 2 =
    // 7.4, and further down 1.4 + 10 + 10 = 21.4.
    EXPECT_FLOAT_EQ(m.m_Total, 7.4f);
    EXPECT_EQ(m.HopFrames(), 409);
    EXPECT_FLOAT_EQ(m.m_SliceInterval, 409.0f / 48000.0f);
    // The slices cover one second more than the maximum decay time: 3 s / (409 / 48000 s) =
    // 352.08, cut to 352.
    EXPECT_EQ(m.m_MaxSlices, 352);
    ASSERT_TRUE(m.AllocateRecording());
    // The buffer is a tenth longer than the total: 7.4 s × 1.1 × 48000 = 390720 frames.
    EXPECT_EQ(m.m_pRecording->m_FrameCapacity, 390720u);
    ASSERT_TRUE(m.AllocateSlices());
    EXPECT_EQ(m.m_Slices.Capacity(), 352);
    EXPECT_FLOAT_EQ(m.m_Slices[351].Level[30], -999.0f);

    LiveTiming(m, 10.0f);
    EXPECT_FLOAT_EQ(m.m_Noise, 10.0f);
    EXPECT_FLOAT_EQ(m.m_Total, 21.4f);
}

TEST(ReverbStimulus, ToneGapNoiseAndSilenceLieWhereTheRunLooksForThem) {
    const std::shared_ptr<const PinkNoiseRecording> clip = PinkNoiseRecording::Load();
    ASSERT_TRUE(clip);
    const uint8_t* samples = clip->Bytes() + PinkNoiseRecording::kHeaderBytes;
    auto clipSample = [&](uint32_t k) { return int16_t(uint16_t(samples[2 * k] | samples[2 * k + 1] << 8)); };

    ReverbMeasurement m;
    LiveTiming(m, 2.0f);
    ASSERT_TRUE(m.BuildStimulus(samples, clip->Size() - PinkNoiseRecording::kHeaderBytes));
    const TWaveData& s = *m.m_pStimulus;
    ASSERT_EQ(s.m_FrameCapacity, 390720u);
    EXPECT_EQ(s.GetPosition(), 0u);
    auto at = [&](uint32_t f) { return s.ReadSample(f, 0, false); };
    // Frames that must be silent, most of them next to an edge: the tone lies from 0.8 s (38400)
    // to 0.9 s (43200), the noise from 1.4 s (67200) up to 5.4 s (259200).
    for (uint32_t f : {0u, 1000u, 38399u, 43201u, 50000u, 67199u, 67200u + 192000u, 390719u})
        EXPECT_EQ(at(f), 0.0f) << f;
    for (uint32_t k = 0; k <= 4800; ++k)
        ASSERT_EQ(at(38400 + k), std::round(std::sin(k * 6.283185308 * 1000.0 / 48000.0) * (32767 * 0.25))) << k;
    // 12 frames are a quarter of the tone's 48-frame period, so it stands at its crest: 8191.75,
    // rounded to 8192.
    EXPECT_EQ(at(38412), std::round(0.25 * 32767));
    // The clip is played one sample per frame, without resampling. Its full scale of 32768 becomes
    // 32767, so −32768 comes out as −32767.
    for (uint32_t k = 0; k < 192000; k += 7)
        ASSERT_EQ(at(67200 + k), std::round(clipSample(k) * 32767.0 / 32768.0)) << k;

    // At 96 kHz and 30 s the noise runs past the clip's 60 s and starts it again.
    LiveTiming(m, 30.0f, 96000);
    ASSERT_TRUE(m.BuildStimulus(samples, clip->Size() - PinkNoiseRecording::kHeaderBytes));
    // The noise starts at 1.4 s × 96000 = 134400, so this is the first frame after the clip has
    // run out, where sample 0 must follow the last one.
    const uint32_t wrap = 134400 + PinkNoiseRecording::kSampleCount;
    for (uint32_t k : {0u, 1u, 12345u})
        EXPECT_EQ(m.m_pStimulus->ReadSample(wrap + k, 0, false), std::round(clipSample(k) * 32767.0 / 32768.0));
    EXPECT_EQ(m.m_pStimulus->ReadSample(wrap - 1, 0, false),
              std::round(clipSample(PinkNoiseRecording::kSampleCount - 1) * 32767.0 / 32768.0));

    // A cancelled run builds nothing.
    delete m.m_pStimulus;
    m.m_pStimulus = nullptr;
    m.m_bCancel = 1;
    // Cancelling is not a failure: the result is true although there is no stimulus, so true alone
    // does not mean that the pointer can be used.
    EXPECT_TRUE(m.BuildStimulus(samples, 1000));
    EXPECT_EQ(m.m_pStimulus, nullptr);
}

TEST(ReverbSegment, TheFftSizeAndOverlapFollowTheRate) {
    struct Row {
        uint32_t rate;
        int32_t n, overlap, hop;
    };
    // The rates sit on both sides of each limit: 32000 still belongs to the smallest FFT, while
    // 88200 and 120000 already belong to the next size.
    for (const Row& r : {Row{32000, 4096, 90, 409}, Row{32001, 8192, 95, 409}, Row{44100, 8192, 95, 409},
                         Row{88199, 8192, 95, 409}, Row{88200, 16384, 97, 491}, Row{119999, 16384, 97, 491},
                         Row{120000, 32768, 95, 1638}, Row{192000, 32768, 95, 1638}}) {
        SCOPED_TRACE(r.rate);
        const ReverbSegmentGeometry g = SegmentGeometryForRate(r.rate);
        EXPECT_EQ(g.FftSize, r.n);
        EXPECT_EQ(g.OverlapPercent, r.overlap);
        ReverbMeasurement m;
        // HopFrames needs only these two fields. The hop is the part of the FFT that is not
        // overlapped, cut to whole frames: 3 % of 16384 is 491.52, giving 491.
        m.m_FftSize = g.FftSize;
        m.m_Overlap = g.OverlapPercent;
        EXPECT_EQ(m.HopFrames(), r.hop);
    }
}

TEST(ReverbSegment, OnlyWhatLiesInTheWaveCountsAndItMustLastOneToThirtySeconds) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    TWaveFile wave(uint32_t(40 * kRate), TWaveFormat(kRate, 2, 2), "");
    TWaveFile shortWave(uint32_t(5 * kRate), TWaveFormat(kRate, 1, 2), "");
    struct Row {
        const TWaveFile* wave;
        float start, end;
        const char* refusal;
        uint32_t first, frames;
    };
    // The segment is clipped to the wave before its length is judged, and both limits are
    // inclusive: 5 to 35 s is exactly 30 s and passes. On the 5-s wave, 3 to 99 s becomes 3 to 5
    // s, which is 96000 frames from 144000. An end before the start counts as too short.
    const Row rows[] = {
        {&wave, 0.0f, 1.0f, nullptr, 0, 48000},
        {&wave, 2.0f, 2.99f, kTooShort, 0, 0},
        {&wave, 0.0f, 0.99f, kTooShort, 0, 0},
        {&wave, 5.0f, 35.0f, nullptr, 240000, 1440000},
        {&wave, 5.0f, 35.01f, kTooLong, 0, 0},
        {&wave, 3.0f, 1.0f, kTooShort, 0, 0},
        // 4.5 … 10 s of a 5-s wave holds half a second.
        {&shortWave, 4.5f, 10.0f, kTooShort, 0, 0},
        {&shortWave, 3.0f, 99.0f, nullptr, 144000, 96000},
        {&shortWave, -2.0f, 1.5f, nullptr, 0, 72000},
    };
    ReverbMeasurement m;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + " " + std::to_string(r.end));
        boxes.Clear();
        // No row expects 7, so an output left unwritten on acceptance shows up.
        uint32_t first = 7, frames = 7;
        const bool accepted = m.LimitSegment(r.start, r.end, *r.wave, &first, &frames);
        EXPECT_EQ(accepted, r.refusal == nullptr);
        if (r.refusal) {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{r.refusal});
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_EQ(first, r.first);
            EXPECT_EQ(frames, r.frames);
        }
    }
}

TEST(ReverbSegment, TheCopyKeepsTheSampleFormOfChannelZeroAndTheSegmentsOwnTiming) {
    TWaveFormat floats;
    floats.Set(96000, 2, 4, true);
    TWaveFile wave(96000 * 3, floats, "");
    for (uint32_t i = 0; i < wave.m_FrameCapacity; ++i) {
        // A different number in each frame and a constant in the other channel make a shifted
        // start or a wrong channel visible.
        wave.WriteSample(i, 0, float(i) * 1e-6f);
        wave.WriteSample(i, 1, -0.5f);
    }
    ReverbMeasurement m;
    ASSERT_TRUE(m.CopySegment(wave, 1000, 150000));
    const TWaveData& r = *m.m_pRecording;
    EXPECT_EQ(r.GetChannels(), 1u);
    EXPECT_EQ(r.m_Format.IsFloat, 1);
    EXPECT_EQ(r.GetLength(), 150000u);
    for (uint32_t i : {0u, 1u, 77777u, 149999u}) EXPECT_EQ(r.ReadSample(i, 0, false), float(1000 + i) * 1e-6f);
    EXPECT_EQ(m.m_FftSize, 16384);
    EXPECT_EQ(m.m_Overlap, 97);
    // A copied segment is taken as decay from its first frame, so the maximum decay time and the
    // total are both its length, 150000 / 96000 = 1.5625 s.
    EXPECT_FLOAT_EQ(m.m_MaxDecayTime, 150000.0f / 96000.0f);
    EXPECT_FLOAT_EQ(m.m_Total, m.m_MaxDecayTime);
    EXPECT_EQ(m.DecayStartFrame(), 0);
    // The same rule as for a live run: 2.5625 s / (491 / 96000 s) = 501.02, cut to 501.
    EXPECT_EQ(m.m_MaxSlices, int32_t((150000.0f / 96000.0f + 1.0f) / (491.0f / 96000.0f)));
}

class ReverbStagesTest : public ::testing::Test {
protected:
    ReverbSettings settings = Defaults();
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(ReverbStagesTest, TheSyncToneIsTheStrongestBlockNearOneKilohertzNearWhereItBelongs) {
    ReverbMeasurement m;
    LiveTiming(m, 2.0f, kRate, 3);
    // The tone fills block 9 (frames 36864 … 45055); a stronger 2 kHz tone fills block 3; a
    // noise floor of −100 dB lies under both, as under any recording.
    auto scene = [](uint32_t tone, double toneAmplitude) {
        return [=](uint32_t i) {
            // The frame number becomes a double before squaring, as a 32-bit product would wrap
            // from frame 65536 on.
            double v = 1e-5 * std::sin(double(i) * double(i) * 0.37 + double(i) * 1.3);
            if (i >= tone && i < tone + 8192) v += toneAmplitude * std::sin(2 * kPi * 1000.0 * i / kRate);
            if (i >= 12288 && i < 12288 + 8192) v += 0.9 * std::sin(2 * kPi * 2000.0 * i / kRate);
            return v * 8388607.0;
        };
    };
    FillRecording(m, scene(36864, 0.25));
    m.FindSyncTone(settings);
    // Blocks are 8192 frames long and start every 4096: 9 × 4096 = 36864, and 36864 / 48000 =
    // 0.768 s. The louder tone in block 3 has the wrong frequency and must not win.
    EXPECT_FLOAT_EQ(m.m_SyncTime, 0.768f);

    // A tone 0.55 s early is not the sync tone: the nominal start holds.
    FillRecording(m, scene(12000, 0.25));
    m.FindSyncTone(settings);
    EXPECT_FLOAT_EQ(m.m_SyncTime, 0.8f);
    FillRecording(m, [](uint32_t) { return 0.0; });
    m.FindSyncTone(settings);
    EXPECT_FLOAT_EQ(m.m_SyncTime, 0.8f);
}

TEST_F(ReverbStagesTest, TheLevelCheckRefusesAFullScalePeakAndOneBelowSixty) {
    ReverbMeasurement m;
    LiveTiming(m, 2.0f);
    m.m_SyncTime = 0.8f;
    struct Row {
        double amplitude;
        int peak;
        const char* verdict;
    };
    // 100·log10(A)/log10(32767): 32767 → 100, 486 → 59, 539 → 60.
    for (const Row& r : {Row{32767, 100, kOverload}, Row{486, 59, kTooLow}, Row{539, 60, nullptr}}) {
        SCOPED_TRACE(r.peak);
        boxes.Clear();
        // A refusal sets this flag, and EvaluateLevels does nothing while it is set, so without
        // the reset the rows after the first would go unchecked.
        m.m_bCancel = 0;
        ASSERT_TRUE(m.AllocateSlices());
        FillRecording(m, [&](uint32_t i) { return std::round(r.amplitude * std::sin(2 * kPi * 1000.0 * i / kRate)); });
        m.EvaluateLevels(settings);
        EXPECT_EQ(m.LargestPeak(), r.peak);
        EXPECT_EQ(m.m_bCancel, r.verdict ? 1 : 0);
        if (r.verdict) {
            ASSERT_EQ(boxes.Texts(), std::vector<std::string>{r.verdict});
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Information);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        // The steady state is one slice: each band's centre and level, the wideband last.
        EXPECT_EQ(m.m_SliceCount, 1);
        ASSERT_GT(m.m_BandCount, 20);
        EXPECT_FLOAT_EQ(m.m_Slices[0].Frequency[m.m_BandCount - 1], -999.0f);
        int loudest = 0;
        // The last band is the wideband and stays out of the search. Nearly all of the sine's
        // energy lies in one band, so the two levels must agree within 0.05 dB.
        for (int i = 0; i < m.m_BandCount - 1; ++i)
            if (m.m_Slices[0].Level[i] > m.m_Slices[0].Level[loudest]) loudest = i;
        EXPECT_FLOAT_EQ(m.m_Slices[0].Frequency[loudest], 1000.0f);
        EXPECT_NEAR(m.m_Slices[0].Level[m.m_BandCount - 1], m.m_Slices[0].Level[loudest], 0.05);
    }
    // A cancelled run does not check at all.
    boxes.Clear();
    m.m_bCancel = 1;
    m.EvaluateLevels(settings);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ReverbStagesTest, ADecayOfSixtyDecibelsASecondReadsAsItsBandLevelsFallFromTheEndOfTheNoise) {
    ReverbMeasurement m;
    TWaveFormat floats;
    floats.Set(kRate, 1, 4, true);
    m.m_InputFormat = floats;
    m.m_MaxDecayTime = 2.0f;
    m.ComputeTiming();
    m.m_SyncTime = 0.8f;
    const int64_t S = m.DecayStartFrame();
    // Frame 256320, which is 0.06 s before the stimulus noise ends at frame 259200.
    EXPECT_EQ(S, int64_t(5.34 * 48000));
    ASSERT_TRUE(m.AllocateSlices());
    FillRecording(m, [&](uint32_t i) {
        const double t = (double(i) - double(S)) / kRate;
        // An amplitude factor of 10^(−3t) is 20 × (−3t) = −60 dB for each second after S.
        return 0.5 * std::pow(10.0, -3.0 * t) * std::sin(2 * kPi * 1000.0 * i / kRate);
    });
    m.ComputeDecays(settings);
    // Has to follow ComputeDecays: the comparison with −60 t below needs slice 0 to stand at 0 dB.
    m.NormalizeDecays(settings);
    // The slices stop once past the maximum decay time + 0.1 s.
    ASSERT_GT(m.m_SliceCount, 240);
    // Slice 246 lies at 2.096 s and slice 247 at 2.105 s, so slice 247 is the last and the count
    // is 248.
    EXPECT_GT(m.SliceTime(m.m_SliceCount - 1), 2.1f);
    EXPECT_LT(m.SliceTime(m.m_SliceCount - 2), 2.1f);
    EXPECT_FLOAT_EQ(m.m_SliceInterval, 409.0f / 48000.0f);
    int band = 0;
    while (band < m.m_BandCount && m.m_Slices[0].Frequency[band] != 1000.0f) ++band;
    ASSERT_LT(band, m.m_BandCount);
    for (int j = 0; j < m.m_SliceCount; j += 13) {
        const float t = m.SliceTime(j);
        EXPECT_FLOAT_EQ(t, float(double(j * 409) / 48000.0));
        EXPECT_NEAR(m.m_Slices[j].Level[band], -60.0 * t, 0.1) << j;
        EXPECT_NEAR(m.m_Slices[j].Level[m.m_BandCount - 1], -60.0 * t, 0.1) << j;
    }
}

TEST_F(ReverbStagesTest, ACancelledStageLeavesWhatItHadAndStopsAtItsNextProgressReport) {
    ReverbMeasurement m;
    LiveTiming(m, 2.0f);
    ASSERT_TRUE(m.AllocateSlices());
    FillRecording(m, [](uint32_t i) { return 1000.0 * std::sin(double(i)); });
    int reports = 0;
    m.m_Progress = [&](int, const char* caption) {
        ++reports;
        // A true result asks for cancellation. With any other caption the stage would not be
        // cancelled and the check of m_bCancel would fail.
        return std::string(caption) == "Analyzing Reverberation...";
    };
    m.m_SyncTime = 0.8f;
    m.ComputeDecays(settings);
    EXPECT_EQ(m.m_bCancel, 1);
    // The first report comes after slice 0: that slice stays, nothing more.
    EXPECT_EQ(m.m_SliceCount, 1);
    const int before = reports;
    m.FindSyncTone(settings);
    m.EvaluateLevels(settings);
    EXPECT_EQ(reports, before);
}

}  // namespace
