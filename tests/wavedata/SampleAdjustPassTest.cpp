// The gain and DC-offset pass: values after a gain or an offset, the one clipping question and
// its answers, Esc half-way with the undo copy, one channel of stereo, a wave in file mode; and
// the headroom and offset arithmetic of the two commands.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/UserHooks.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/SampleAdjustPass.h"
#include "wavedata/SampleForm.h"

namespace {

using namespace wavetest;

// Runs AdjustWaveSegment over small waves whose raw sample values are known and reads the samples
// back to compare them. The fixture builds the wave in memory, and Asking() supplies the answer to
// the clipping question and counts the calls in `questions`. Esc is simulated through the
// platform's cancel poll, a hook outside the fixture that has to be reset. One test compares the
// pass with a plain loop over the samples, both in the bytes left and in the order of the reports.
// The last two tests check the decibel and offset arithmetic without a wave.
class SampleAdjustPassTest : public testing::Test {
protected:
    // The polls that tests install capture local variables by reference, so one left in place
    // would be called after those variables are gone.
    void TearDown() override { platform::SetCancelPoll({}); }
    // `samples` holds interleaved raw values, so its size divided by the channels gives the
    // frames, while the byte position steps by one sample, not by one frame.
    std::unique_ptr<TWaveFile> Wave(const TWaveFormat& f, const std::vector<double>& samples) {
        auto wave = std::make_unique<TWaveFile>(uint32_t(samples.size() / f.NumChannels), f, dir.Path().string());
        for (size_t i = 0; i < samples.size(); ++i)
            EncodeSampleClipped(wave->m_pData + i * f.BytesPerSample, f, samples[i]);
        // The samples were written straight into the buffer, so the length is set by hand. The
        // modified flag is cleared so that a test can tell whether the pass set it.
        wave->m_Length = wave->m_FrameCapacity;
        wave->m_bModified = 0;
        return wave;
    }
    // Values come back in stored units, zero level included: an 8-bit sample at rest reads as 127,
    // not 0.
    static std::vector<double> Samples(const TWaveFile& wave, int channel) {
        std::vector<double> out;
        for (uint32_t i = 0; i < wave.GetLength(); ++i) out.push_back(wave.ReadSample(i, channel, false));
        return out;
    }
    // A progress whose clipping question answers `answer` and counts how often it was asked.
    AdjustProgress Asking(bool answer) {
        AdjustProgress progress;
        // The lambda holds `this`, so the progress must not outlive the test. The count adds up
        // over several passes until a test resets it.
        progress.confirmClipping = [this, answer] {
            ++questions;
            return answer;
        };
        return progress;
    }

    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    int questions = 0;
};

TEST_F(SampleAdjustPassTest, GainOfTwentyDecibelsMultipliesByTen) {
    auto wave = Wave(Format(48000, 1, 2), {1000, -1000, 0, 3});
    SampleAdjustment gain;
    // 20 dB is 10^(20/20) = 10. The largest result, 10000, stays below 32767, so no question may
    // come.
    gain.multiplier = std::pow(10.0, 20.0 / 20.0);
    EXPECT_EQ(AdjustWaveSegment(wave.get(), 0, 4, 0, gain, Asking(true)), AdjustResult::Adjusted);
    EXPECT_EQ(Samples(*wave, 0), (std::vector<double>{10000, -10000, 0, 30}));
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(wave->m_bModified);
}

TEST_F(SampleAdjustPassTest, OffsetBeyondFullScaleAsksOnceAndClipsAfterYes) {
    const TWaveFormat f = Format(48000, 1, 2);
    // 10 percent of the full scale 32767 is 3276.7. `false` selects percent instead of the
    // calibrated unit.
    const double offset = DcOffsetSampleUnits(f, 10.0, false, 0.0f);
    EXPECT_DOUBLE_EQ(offset, 3276.7);
    SampleAdjustment shift;
    shift.offset = offset;

    auto yes = Wave(f, {30000, 30000, 100, 30000});
    EXPECT_EQ(AdjustWaveSegment(yes.get(), 0, 4, 0, shift, Asking(true)), AdjustResult::Adjusted);
    EXPECT_EQ(questions, 1);
    // 30000 + 3276.7 passes full scale and is held at 32767. 100 + 3276.7 = 3376.7 is stored as
    // 3376, so the fraction is dropped, not rounded. Three samples clip, yet the question came
    // once.
    EXPECT_EQ(Samples(*yes, 0), (std::vector<double>{32767, 32767, 3376, 32767}));

    questions = 0;
    auto no = Wave(f, {100, 30000, 200});
    EXPECT_EQ(AdjustWaveSegment(no.get(), 0, 3, 0, shift, Asking(false)), AdjustResult::Declined);
    EXPECT_EQ(questions, 1);
    // The question comes up at the second sample, after 100 could already have become 3376. A
    // refusal must leave that earlier sample unchanged too.
    EXPECT_EQ(Samples(*no, 0), (std::vector<double>{100, 30000, 200}));
    EXPECT_FALSE(no->m_bModified);
}

TEST_F(SampleAdjustPassTest, EightBitSamplesShiftAroundTheirZeroLevel) {
    auto wave = Wave(Format(8000, 1, 1), {100, 127, 250});
    SampleAdjustment shift;
    shift.offset = -10.0;
    EXPECT_EQ(AdjustWaveSegment(wave.get(), 0, 2, 0, shift, Asking(true)), AdjustResult::Adjusted);
    // 100 lies 27 below the zero level 127; shifted by -10 it lies 37 below, which is stored as
    // 90. The third sample is outside the range, whose end, 2, is exclusive.
    EXPECT_EQ(Samples(*wave, 0), (std::vector<double>{90, 117, 250}));
    EXPECT_EQ(questions, 0);
}

TEST_F(SampleAdjustPassTest, OnlyTheChosenChannelOfTheRangeChanges) {
    auto wave = Wave(Format(48000, 2, 3), {10, 20, 30, 40, 50, 60, 70, 80});
    SampleAdjustment gain;
    gain.multiplier = 2.0;
    // Frames 1 and 2 of channel 1 hold 40 and 60 and become 80 and 120. Frames 0 and 3 and the
    // whole other channel keep their values.
    EXPECT_EQ(AdjustWaveSegment(wave.get(), 1, 3, 1, gain, Asking(true)), AdjustResult::Adjusted);
    EXPECT_EQ(Samples(*wave, 0), (std::vector<double>{10, 30, 50, 70}));
    EXPECT_EQ(Samples(*wave, 1), (std::vector<double>{20, 80, 120, 80}));
}

TEST_F(SampleAdjustPassTest, EscapeKeepsTheAdjustedPartAndUndoRestoresTheRange) {
    const TWaveFormat f = Format(48000, 1, 2);
    // Four poll intervals, so that Esc at the second one leaves half of the range untouched.
    const uint32_t count = 4 * kAdjustPollSamples;
    auto wave = Wave(f, std::vector<double>(count, 100.0));
    int polls = 0;
    platform::SetCancelPoll([&polls](platform::CancelKind kind) {
        EXPECT_EQ(kind, platform::CancelKind::EscapeOnly);
        return ++polls == 2;  // Esc waits at the second poll
    });
    SampleAdjustment gain;
    gain.multiplier = 2.0;
    EXPECT_EQ(AdjustWaveSegment(wave.get(), 0, count, 0, gain, Asking(true)), AdjustResult::Stopped);
    const auto after = Samples(*wave, 0);
    // The stop takes effect exactly at the poll: the last sample of the second interval is doubled
    // and the first of the third is not.
    EXPECT_EQ(after[2 * kAdjustPollSamples - 1], 200.0);
    EXPECT_EQ(after[2 * kAdjustPollSamples], 100.0);
    EXPECT_EQ(after.back(), 100.0);
    // A stopped pass must still leave an undo copy, as part of the range has changed. Undo then
    // brings back the whole range.
    ASSERT_TRUE(wave->m_bCanUndo);
    wave->Undo();
    EXPECT_EQ(Samples(*wave, 0), std::vector<double>(count, 100.0));
}

TEST_F(SampleAdjustPassTest, WaveInFileModeIsAdjustedOnDisk) {
    const TWaveFormat f = Format(48000, 1, 2);
    const std::string path = dir.File("disk.wav");
    auto memory = Wave(f, {1, 2, 3, 4});
    memory->SetFileName(path);
    ASSERT_TRUE(memory->Save());
    // The saved file is opened again in file mode, so the pass has to read and write the samples
    // on disk.
    TWaveFile wave(path, TWaveFile::kFileMode, false, dir.Path().string());
    ASSERT_FALSE(wave.m_bError);
    SampleAdjustment shift;
    shift.offset = -3.0;
    // The end, 10, lies past the four frames and is cut to the length. Frames 2 and 3 change: 3 -
    // 3 = 0 and 4 - 3 = 1.
    EXPECT_EQ(AdjustWaveSegment(&wave, 2, 10, 0, shift, Asking(true)), AdjustResult::Adjusted);
    EXPECT_EQ(Samples(wave, 0), (std::vector<double>{1, 2, 0, 1}));
}

TEST_F(SampleAdjustPassTest, EmptyRangeChangesNothing) {
    auto wave = Wave(Format(48000, 1, 2), {1, 2});
    // Three ways to have nothing to do: start equal to end, a start past the last frame, and no
    // wave at all. None may create an undo copy, since that would offer an undo for a change that
    // never happened.
    EXPECT_EQ(AdjustWaveSegment(wave.get(), 2, 2, 0, {}, Asking(true)), AdjustResult::NothingToAdjust);
    EXPECT_EQ(AdjustWaveSegment(wave.get(), 5, 9, 0, {}, Asking(true)), AdjustResult::NothingToAdjust);
    EXPECT_EQ(AdjustWaveSegment(nullptr, 0, 2, 0, {}, Asking(true)), AdjustResult::NothingToAdjust);
    EXPECT_FALSE(wave->m_bCanUndo);
}

// The pass sample by sample, as it was first written: the bytes it leaves and what it tells
// the caller in order ("p<percent>", "ask"), for `answer` to the question and Esc at poll `escAt`.
struct ReferenceAdjust {
    std::vector<uint8_t> bytes;
    std::vector<std::string> events;
    AdjustResult result;
};
// `bytes` stays as it came in while the work is done in the copy `r.bytes`, so a refused question
// can return the original samples.
ReferenceAdjust AdjustSampleBySample(std::vector<uint8_t> bytes, const TWaveFormat& f, const SampleAdjustment& a,
                                     bool answer, int escAt) {
    const uint32_t width = f.BytesPerSample, count = uint32_t(bytes.size() / width);
    ReferenceAdjust r{bytes, {}, AdjustResult::Adjusted};
    bool asked = false;
    int shown = -1, polls = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The product is formed in 64 bits, as i * 100 would overflow 32 bits in a long wave. With
        // fewer than 100 samples percents are skipped: of 37 samples, the second reports 2.
        const int percent = int(uint64_t(i) * 100 / count);
        if (percent != shown) r.events.push_back("p" + std::to_string(percent));
        shown = percent;
        // The value passes through float before the arithmetic in double. A 32-bit sample such as
        // 16777217 loses its last bit here, and the pass must give the same result.
        const float read = float(DecodeSample(&r.bytes[i * width], f) - f.ZeroLevel);
        double w = double(read) * a.multiplier + a.offset + f.ZeroLevel;
        // Reaching a limit exactly already counts as clipping. NaN fails both comparisons and so
        // asks nothing.
        if (!asked && (w >= f.MaxSample || w <= f.MinSample)) {
            asked = true;
            r.events.push_back("ask");
            if (!answer) return {bytes, r.events, AdjustResult::Declined};
        }
        // Float samples are not clamped and may go beyond full scale.
        if (!f.IsFloat) w = std::clamp(w, double(f.MinSample), double(f.MaxSample));
        EncodeSampleClipped(&r.bytes[i * width], f, w);
        // A poll follows each full interval, also when that interval ends the range. `polls` is at
        // least 1 when compared, so an `escAt` of 0 never stops the pass.
        if ((i + 1) % kAdjustPollSamples == 0 && ++polls == escAt) {
            r.result = AdjustResult::Stopped;
            break;
        }
    }
    return r;
}

TEST_F(SampleAdjustPassTest, EverySampleAndEveryReportAreThoseOfTheSampleBySamplePass) {
    struct Case {
        const char* name;
        TWaveFormat format;
        SampleAdjustment adjustment;
        uint32_t count;
        bool answer;
        int escAt;  // 0: never
    };
    SampleAdjustment gain{1.5, 0.0}, loud{7.3, 0.0}, shift{1.0, -1234.5}, tiny{0.01, 0.25}, odd{-0.731, 77.7};
    const Case cases[] = {
        {"16-bit gain without clipping", Format(48000, 1, 2), gain, 3 * kAdjustPollSamples + 1001, true, 0},
        {"16-bit gain that clips, yes", Format(48000, 1, 2), loud, 2 * kAdjustPollSamples + 5, true, 0},
        {"16-bit gain that clips, no", Format(48000, 1, 2), loud, 2 * kAdjustPollSamples + 5, false, 0},
        {"16-bit, Esc at the second poll", Format(48000, 1, 2), odd, 5 * kAdjustPollSamples, true, 2},
        {"16-bit, fewer samples than percents", Format(48000, 1, 2), shift, 37, true, 0},
        {"8-bit offset", Format(8000, 1, 1), shift, kAdjustPollSamples + 17, true, 0},
        {"8-bit gain", Format(8000, 1, 1), tiny, 3 * kAdjustPollSamples, true, 1},
        {"24-bit gain", Format(96000, 1, 3), loud, kAdjustPollSamples + 333, true, 0},
        {"32-bit gain", Format(48000, 1, 4), odd, 2 * kAdjustPollSamples - 1, true, 0},
        {"float gain", Format(48000, 1, 4, true), loud, kAdjustPollSamples + 9, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWaveFormat& f = c.format;
        // Quiet samples with one at three quarters of full scale a third of the way in, where a
        // gain that clips asks its question, and noise over the whole range after two thirds.
        std::vector<uint8_t> bytes = Frames(f, c.count, c.count);
        // Seeding with the count makes the noise the same in every run.
        std::mt19937 random(c.count);
        // A quarter of the distance from the zero level to the maximum: 32 for 8 bits, where it is
        // (255 - 127) / 4.
        const double quarter = f.IsFloat ? 0.25 : (double(f.MaxSample) - f.ZeroLevel) / 4.0;
        std::uniform_real_distribution<double> quiet(-quarter / 100.0, quarter / 100.0);
        for (uint32_t i = 0; i < 2 * c.count / 3; ++i)
            EncodeSampleClipped(&bytes[i * f.BytesPerSample], f, f.ZeroLevel + quiet(random));
        // With the gain of 7.3 the quiet samples stay far below full scale, while this one, about
        // 24575 in 16 bits, goes well over it. The question then comes after many samples have
        // been adjusted.
        EncodeSampleClipped(&bytes[c.count / 3 * f.BytesPerSample], f, f.ZeroLevel + 3.0 * quarter);
        if (f.IsFloat) {
            // Copied as bit patterns into samples 3, 100, 197, 294 and 391: NaN, negative zero, a
            // denormal, a value near the float limit and an infinity.
            const float specials[] = {std::nanf(""), -0.0f, 1e-42f, 3e38f, -std::numeric_limits<float>::infinity()};
            for (size_t i = 0; i < 5; ++i) std::memcpy(&bytes[4 * (i * 97 + 3)], &specials[i], 4);
        }
        const ReferenceAdjust expected = AdjustSampleBySample(bytes, f, c.adjustment, c.answer, c.escAt);

        auto wave = std::make_unique<TWaveFile>(c.count, f, dir.Path().string());
        std::memcpy(wave->m_pData, bytes.data(), bytes.size());
        wave->m_Length = c.count;
        std::vector<std::string> events;
        AdjustProgress progress;
        // Percents and the question go into one list, so their order relative to each other is
        // compared too.
        progress.step = [&events](int percent) { events.push_back("p" + std::to_string(percent)); };
        progress.confirmClipping = [&events, &c] {
            events.push_back("ask");
            return c.answer;
        };
        int polls = 0;
        platform::SetCancelPoll([&polls, &c](platform::CancelKind) { return ++polls == c.escAt; });
        EXPECT_EQ(AdjustWaveSegment(wave.get(), 0, c.count, 0, c.adjustment, progress), expected.result);
        platform::SetCancelPoll({});
        EXPECT_EQ(events, expected.events);
        // Bytes are compared rather than values, because NaN is unequal to itself and -0.0 equals
        // 0.0.
        ASSERT_EQ(std::vector<uint8_t>(wave->m_pData, wave->m_pData + bytes.size()), expected.bytes);
    }
}

TEST(SampleAdjustArithmetic, HeadroomBringsThePeakAboveTheZeroLevelToNinetyNinePercentInDecibels) {
    struct Case {
        const char* name;
        TWaveFormat format;
        float largest, smallest;
        float expected;
    };
    // The 99 percent applies to the full-scale level in decibels, not to the amplitude. For 16
    // bits 20·log10(32767) = 90.31, times 0.99 is 89.41, less 84.29 for the peak 16384 gives 5.12.
    // For 8 bits full scale is 128 above zero: 41.72 - 36.12 = 5.60. Float full scale is 0 dB, so
    // 0.5 leaves 6.02. Silence has no logarithm and gets the full 90.31.
    const Case cases[] = {
        {"16-bit peak 16384", Format(48000, 1, 2), 16384.0f, -100.0f, 5.12f},
        {"16-bit, the negative peak larger", Format(48000, 1, 2), 100.0f, -16384.0f, 5.12f},
        {"8-bit, 64 above the zero level 127", Format(8000, 1, 1), 191.0f, 127.0f, 5.60f},
        {"16-bit silence: the whole range", Format(48000, 1, 2), 0.0f, 0.0f, 90.31f},
        {"float peak 0.5", Format(48000, 1, 4, true), 0.5f, -0.25f, 6.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(GainHeadroomDb(c.format, c.largest, c.smallest), c.expected, 0.005f);
    }
}

TEST(SampleAdjustArithmetic, OffsetIsInTheCalibratedUnitOrInPercentOfFullScale) {
    const TWaveFormat f = Format(48000, 1, 2);
    // 0.1 units at a ratio of 2 units for full scale is a twentieth of 32767, or 1638.35.
    EXPECT_NEAR(DcOffsetSampleUnits(f, 0.1, true, 2.0f), 1638.35, 1e-9);
    EXPECT_NEAR(DcOffsetSampleUnits(f, 10.0, false, 2.0f), 3276.7, 1e-9);
    EXPECT_NEAR(DcOffsetSampleUnits(f, 10.0, true, 0.0f), 3276.7, 1e-9);  // no ratio: percent
    // For 8 bits full scale is half of the range 0 to 255, which is 127.5, and 50 percent of it is
    // 63.75.
    EXPECT_NEAR(DcOffsetSampleUnits(Format(8000, 1, 1), 50.0, false, 0.0f), 63.75, 1e-9);
}

}  // namespace
