// One step of the FIR filter and the filtering pass over a wave, checked against a direct form
// written here: each product in single precision, the sum in double, frames before the segment
// silent, the wave's own frames after it, silence past its end.
#include "analysis/WaveFilterPass.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/TFirFilter.h"
#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFile.h"

namespace {

// One second is 48000 frames at this rate, so a selection of 120000 frames lasts 2.5 s. The step
// boundaries and tone periods in the tests below are worked out from this number.
constexpr uint32_t kRate = 48000;

TWaveFormat Format(unsigned channels, unsigned bytes, bool isFloat = false, uint32_t rate = kRate) {
    TWaveFormat f;
    f.Set(rate, channels, bytes, isFloat);
    return f;
}

std::string Describe(const TWaveFormat& f) {
    return std::to_string(f.NumChannels) + " ch " + std::to_string(f.BitsPerSample) + (f.IsFloat ? " float" : " int");
}

// Both channel flags are set, even where the wave is mono; tests that care about the choice of
// channel override them.
FilterSettings LowPass(int taps, float gainDb = 0.0f) {
    FilterSettings s;
    s.Type = kFilterLowPass;
    s.NumTaps = taps;
    s.LPCutoffHz = 3000;
    s.FilterGainDB = gainDb;
    s.DoLeft = 1;
    s.DoRight = 1;
    return s;
}

// A memory-mode wave of noise at `fraction` of full scale around the zero level.
std::unique_ptr<TWaveFile> NoiseWave(const TWaveFormat& f, uint32_t frames, const std::string& folder,
                                     double fraction = 0.6, unsigned seed = 7) {
    // Samples go straight into m_pData, so the wave has to hold its frames in memory. The
    // generator is seeded with a fixed value, so repeated calls with the same arguments build the
    // same noise.
    auto wave = std::make_unique<TWaveFile>(frames, f, folder);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-fraction, fraction);
    const double half = f.GetHalfRange();
    for (uint32_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < f.NumChannels; ++c)
            EncodeSampleClipped(wave->m_pData + (size_t(i) * f.NumChannels + c) * f.BytesPerSample, f,
                                f.ZeroLevel + value(generator) * half);
    // The length is set by hand because the samples bypassed the wave's own write methods; Bytes
    // and the range checks go by m_Length.
    wave->m_Length = frames;
    return wave;
}

// Snapshot of the stored frames, channels interleaved. An empty result means either that the wave
// has no frames or that the read failed.
std::vector<uint8_t> Bytes(const TWaveFile& wave) {
    std::vector<uint8_t> out(size_t(wave.m_Length) * wave.m_Format.NumChannels * wave.m_Format.BytesPerSample);
    if (!out.empty() && !wave.ReadBlock(out.data(), 0, wave.m_Length, 2)) out.clear();
    return out;
}

// Channels are interleaved, so in 24-bit stereo frame 10 of channel 1 starts at byte (10 * 2 + 1)
// * 3 = 63. The caller keeps frame and channel inside the snapshot.
double Sample(const std::vector<uint8_t>& bytes, const TWaveFormat& f, uint32_t frame, int channel) {
    return DecodeSample(&bytes[(size_t(frame) * f.NumChannels + channel) * f.BytesPerSample], f);
}

// The direct form over frames [first, last) of one channel of the original bytes: the sum
// (zero level included) and the sum of the products' magnitudes, the scale of its rounding.
struct Expected {
    // Entry h of both vectors belongs to frame first + h.
    std::vector<double> sum;
    std::vector<double> magnitude;
};

Expected DirectForm(const std::vector<uint8_t>& original, const TWaveFormat& f, uint32_t length, int channel,
                    uint32_t first, uint32_t last, const TFirFilter& filter) {
    // The middle tap falls on the output frame, so the filter adds no delay: 39 taps give a centre
    // of 19, with 19 frames used on either side.
    const int taps = filter.m_NumTaps, centre = (taps - 1) / 2;
    std::vector<float> x(size_t(last - first) + size_t(taps), 0.0f);  // x[j] is frame first − centre + j
    // Starting at the centre leaves the entries before the segment at 0. With first = 700 and 39
    // taps, x[19] is frame 700 and x[0] to x[18] stay silent, although the wave has real frames
    // there.
    for (size_t j = size_t(centre); j < x.size(); ++j) {
        const uint64_t frame = first + j - size_t(centre);
        // Taking off the zero level makes silence 0 in any sample form. Frames at or past the
        // wave's length are skipped and keep the 0 they were filled with.
        if (frame < length) x[j] = float(Sample(original, f, uint32_t(frame), channel) - f.ZeroLevel);
    }
    Expected e;
    for (uint32_t h = 0; h < last - first; ++h) {
        double sum = 0.0, magnitude = 0.0;
        for (int n = 0; n < taps; ++n) {
            // Multiplying gain by sample first, then by tap, fixes where single precision rounds.
            // Taps run forward in time along with the samples, which equals a convolution when the
            // taps mirror around the centre.
            const float product = filter.m_Gain * x[h + size_t(n)] * filter.m_pCoefficients[n];
            sum += product;
            magnitude += std::fabs(product);
        }
        // The zero level removed from the input goes back in here, after the gain, so the gain
        // never scales the offset.
        e.sum.push_back(f.ZeroLevel + sum);
        e.magnitude.push_back(magnitude);
    }
    return e;
}

// The stored value of a filtered sum: limited to full scale, integers truncated toward zero.
double Stored(double sum, const TWaveFormat& f) {
    // The sum passes through single precision before it is limited, so a 32-bit integer result
    // carries the rounding of a float.
    const double y = double(float(sum));
    // Float samples skip the limit and may go beyond full scale.
    if (f.IsFloat) return y;
    // Truncation goes toward zero on both sides: 3.7 is stored as 3 and -3.7 as -3.
    return std::trunc(std::clamp(y, double(f.MinSample), double(f.MaxSample)));
}

// Each filtered sample is the direct form's, within float rounding of the sum: exactly its
// conversion for integers unless the reference lies that close to a step.
void ExpectFiltered(const std::vector<uint8_t>& original, const TWaveFile& wave, int channel, uint32_t first,
                    uint32_t last, const TFirFilter& filter) {
    const TWaveFormat& f = wave.m_Format;
    // Gain and taps come from the filter object passed in, so this checks the filtering arithmetic
    // and not the design of the response.
    const Expected e = DirectForm(original, f, wave.m_Length, channel, first, last, filter);
    const std::vector<uint8_t> now = Bytes(wave);
    int failures = 0;
    // Stops after five mismatches, so a wrong filter does not flood the log with one message per
    // frame.
    for (uint32_t h = 0; h < last - first && failures < 5; ++h) {
        const double actual = Sample(now, f, first + h, channel);
        // Scaled by the products and not by the sum, because large products of opposite sign can
        // cancel to a small sum and still leave their rounding behind. A magnitude of 20000 allows
        // 0.02.
        const double tolerance = 1e-6 * e.magnitude[h];
        bool ok;
        if (f.IsFloat) {
            // The second term allows for rounding the final sum to a stored float.
            ok = std::fabs(actual - e.sum[h]) <= tolerance + std::fabs(e.sum[h]) * 1e-7;
        } else {
            // Stored never decreases as its input grows, so the two ends bound the accepted steps.
            // A sum of 99.99 with tolerance 0.02 accepts 99 and 100, while 99.5 accepts 99 alone.
            ok = actual >= Stored(e.sum[h] - tolerance, f) && actual <= Stored(e.sum[h] + tolerance, f);
        }
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "channel " << channel << " frame " << first + h << ": " << actual << ", expected "
                          << Stored(e.sum[h], f) << " (sum " << e.sum[h] << ")";
        }
    }
}

// Frames outside [first, last) of a channel kept their bytes.
void ExpectUntouchedOutside(const std::vector<uint8_t>& original, const TWaveFile& wave, int channel, uint32_t first,
                            uint32_t last) {
    const std::vector<uint8_t> now = Bytes(wave);
    for (uint32_t i = 0; i < wave.m_Length; ++i) {
        // An empty range such as first = last = 0 skips nothing, so the whole channel is compared.
        if (i >= first && i < last) continue;
        ASSERT_EQ(Sample(now, wave.m_Format, i, channel), Sample(original, wave.m_Format, i, channel))
            << "channel " << channel << " frame " << i;
    }
}

// Installs a scripted cancel poll for its own lifetime and records what it was asked. The
// installed function holds a pointer to this object, so the object must stay where it was built.
class CancelPollScript {
public:
    explicit CancelPollScript(std::function<bool(int call)> answer) {
        platform::SetCancelPoll([this, answer](platform::CancelKind kind) {
            // Recorded before the answer is asked for, so the script sees call numbers that start
            // at 1.
            kinds.push_back(kind);
            return answer(int(kinds.size()));
        });
    }
    // An empty poll is installed, not the one that was there before, so two scripts must not be
    // nested.
    ~CancelPollScript() { platform::SetCancelPoll({}); }
    std::vector<platform::CancelKind> kinds;
};

// Waves are locals of the test bodies, so they are destroyed before the folder and the message box
// presenter held here.
class WaveFilterPass : public testing::Test {
protected:
    std::string Folder() const { return m_Dir.Path().string(); }

    testing_support::TestTempDir m_Dir;
    testing_support::ScriptedMessageBoxPresenter m_Boxes;
};

// Steps of any length, one after another, give the segment the direct form's result: the
// histories carry each step's last input frames into the next.
TEST_F(WaveFilterPass, StepsMatchTheDirectForm) {
    // Some steps are shorter than half the filter, so one step's history is not enough. With 9999
    // taps the third step starts at frame 5700 and looks back 4999 frames to 701, across both
    // earlier steps.
    struct Case {
        int taps;
        std::vector<int> steps;
        std::vector<TWaveFormat> formats;
    } cases[] = {
        {39, {1000, 1, 37, 500}, {Format(2, 1), Format(2, 2), Format(2, 3), Format(2, 4), Format(2, 4, true)}},
        {999, {3000, 200, 1700}, {Format(2, 1), Format(2, 2), Format(2, 3), Format(2, 4), Format(2, 4, true)}},
        {9999, {2000, 3000, 9000}, {Format(2, 2), Format(2, 4, true)}},
    };
    for (const Case& c : cases) {
        for (const TWaveFormat& f : c.formats) {
            SCOPED_TRACE(std::to_string(c.taps) + " taps, " + Describe(f));
            const uint32_t first = 700;
            uint32_t last = first;
            for (int s : c.steps) last += uint32_t(s);
            // The look-ahead of the last step runs past the wave's end for the longest filter.
            auto wave = NoiseWave(f, last + 1500, Folder());
            // Filtering overwrites the wave in place, so the reference input has to be copied
            // before the first step.
            const std::vector<uint8_t> original = Bytes(*wave);
            // A gain other than 0 dB makes the comparison cover the gain factor as well.
            TFirFilter filter(f, LowPass(c.taps, -2.0f));
            ASSERT_TRUE(filter.IsDesigned());
            uint32_t p = first;
            for (int s : c.steps) {
                // One filter object serves all the steps, and each starts where the last ended;
                // the carried history would not fit a gap or a jump back.
                ASSERT_TRUE(filter.FilterBlock(wave.get(), p, s, true, true));
                p += uint32_t(s);
            }
            for (int ch = 0; ch < 2; ++ch) {
                ExpectFiltered(original, *wave, ch, first, last, filter);
                ExpectUntouchedOutside(original, *wave, ch, first, last);
            }
        }
    }
}

TEST_F(WaveFilterPass, StepWithoutAWaveOrFramesFails) {
    TFirFilter filter(Format(1, 2), LowPass(39));
    auto wave = NoiseWave(Format(1, 2), 1000, Folder());
    EXPECT_FALSE(filter.FilterBlock(nullptr, 0, 100, true, false));
    EXPECT_FALSE(filter.FilterBlock(wave.get(), 0, 0, true, false));
    EXPECT_FALSE(filter.FilterBlock(wave.get(), 0, -5, true, false));
    EXPECT_FALSE(filter.FilterBlock(wave.get(), 0, 2000, true, false));  // beyond the wave's frames
}

// The pass runs one second of frames a step, the rest last; the cancel poll is asked after
// each full step.
TEST_F(WaveFilterPass, SelectionIsFilteredInStepsOfOneSecond) {
    struct Case {
        uint32_t start, end;
        // Expected percentages count finished full steps, not frames: 2.5 s has two full steps, so
        // the second reports 1 / 2 = 50, not 48000 / 120000 = 40. The shorter rest step reports
        // nothing.
        std::vector<int> percents;
    } cases[] = {
        {0, 24000, {0}},       // 0.5 s: one step of 24000
        {0, 120000, {0, 50}},  // 2.5 s: 48000, 48000 and 24000
        {10000, 58000, {0}},   // one step from frame 10000: what lies before is silence
        {24000, 72000 + 48000 * 2, {0, 33, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        auto wave = NoiseWave(Format(2, 2), 200000, Folder());
        const std::vector<uint8_t> original = Bytes(*wave);
        // Answers no each time, so the pass runs to its end and the script just counts the
        // questions.
        CancelPollScript poll([](int) { return false; });
        std::vector<int> percents;
        int started = 0, ended = 0;
        FilterPassProgress progress{[&] { ++started; }, [&](int p) { percents.push_back(p); }, [&] { ++ended; }};
        // Cleared first, so that the 1 found afterwards must come from the pass.
        wave->m_bModified = 0;
        ASSERT_EQ(FilterWaveSegment(wave.get(), c.start, c.end, LowPass(499), {}, progress),
                  FilterPassResult::Filtered);
        EXPECT_EQ(percents, c.percents);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(ended, 1);
        // One poll for each reported step; a rest step after full ones has neither a report nor a
        // poll.
        EXPECT_EQ(poll.kinds.size(), c.percents.size());
        for (auto kind : poll.kinds) EXPECT_EQ(kind, platform::CancelKind::EscapeOrLeftClick);
        EXPECT_EQ(wave->m_bModified, 1);
        // The pass keeps its filter to itself, so a second one built from the same format and
        // settings supplies the reference taps.
        TFirFilter filter(wave->m_Format, LowPass(499));
        for (int ch = 0; ch < 2; ++ch) {
            ExpectFiltered(original, *wave, ch, c.start, c.end, filter);
            ExpectUntouchedOutside(original, *wave, ch, c.start, c.end);
        }
    }
}

TEST_F(WaveFilterPass, SelectionToTheWavesEndFiltersAgainstSilence) {
    auto wave = NoiseWave(Format(1, 4, true), 60000, Folder());
    const std::vector<uint8_t> original = Bytes(*wave);
    // An end past the wave is cut to it.
    ASSERT_EQ(FilterWaveSegment(wave.get(), 50000, 90000, LowPass(999), {}), FilterPassResult::Filtered);
    TFirFilter filter(wave->m_Format, LowPass(999));
    // With 999 taps the window reaches 499 frames ahead, so from frame 59501 on it runs past the
    // last frame, 59999, into silence.
    ExpectFiltered(original, *wave, 0, 50000, 60000, filter);
    ExpectUntouchedOutside(original, *wave, 0, 50000, 60000);
}

// With no delay, an impulse comes out as the taps, centred on it.
TEST_F(WaveFilterPass, ImpulseGivesTheTapsCentredOnIt) {
    const TWaveFormat f = Format(1, 4, true);
    // A single sample is written below, so the result depends on the other frames of a new wave
    // being silent.
    auto wave = std::make_unique<TWaveFile>(96000u, f, Folder());
    wave->m_Length = 96000;
    const uint32_t impulse = 48000;
    wave->WriteSample(impulse, 0, 1.0f);
    ASSERT_EQ(FilterWaveSegment(wave.get(), 24000, 72000, LowPass(499), {}), FilterPassResult::Filtered);
    TFirFilter filter(f, LowPass(499));
    // 499 taps reach 249 frames to each side; the loop goes 11 further to see that the output
    // returns to zero.
    for (int d = -260; d <= 260; ++d) {
        // At 0 dB a unit impulse gives the taps unscaled. The direct form puts tap 249 - d at
        // offset d, so reading 249 + d also requires the taps to mirror around the centre.
        const float expected = std::abs(d) <= 249 ? filter.m_pCoefficients[249 + d] : 0.0f;
        ASSERT_FLOAT_EQ(wave->ReadSample(impulse + d, 0, false), expected) << d;
    }
}

TEST_F(WaveFilterPass, OnlyTheChosenChannelsAreFiltered) {
    struct Case {
        const char* name;
        unsigned channels;
        bool left, right;
    } cases[] = {
        {"mono, both asked for", 1, true, true},
        {"stereo, right only", 2, false, true},
        {"stereo, left only", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wave = NoiseWave(Format(c.channels, 2), 60000, Folder());
        const std::vector<uint8_t> original = Bytes(*wave);
        FilterSettings s = LowPass(99);
        s.DoLeft = c.left;
        s.DoRight = c.right;
        ASSERT_EQ(FilterWaveSegment(wave.get(), 1000, 50000, s, {}), FilterPassResult::Filtered);
        TFirFilter filter(wave->m_Format, s);
        for (unsigned ch = 0; ch < c.channels; ++ch) {
            // Channel 0 follows the left flag and channel 1 the right. In mono the right flag has
            // no channel to act on, and asking for it must do no harm.
            if (ch == 0 ? c.left : c.right)
                ExpectFiltered(original, *wave, int(ch), 1000, 50000, filter);
            else
                ExpectUntouchedOutside(original, *wave, int(ch), 0, 0);
        }
    }
}

// Gain may push the result beyond full scale: it is limited there, never wrapped.
TEST_F(WaveFilterPass, LoudResultClipsAtFullScale) {
    for (unsigned bytes : {2u, 3u}) {
        const TWaveFormat f = Format(1, bytes);
        auto wave = std::make_unique<TWaveFile>(48000u, f, Folder());
        wave->m_Length = 48000;
        // The 100 Hz tone at half of full scale has a period of 480 frames, so it peaks at frame
        // 120 and is lowest at frame 360.
        for (uint32_t i = 0; i < 48000; ++i)
            wave->WriteSample(i, 0, float(std::trunc(0.5 * f.MaxSample * std::sin(2.0 * M_PI * 100.0 * i / kRate))));
        // A gain of 20 dB is a factor of 10, which takes the tone to about five times full scale;
        // 100 Hz lies far below the 3000 Hz cutoff and passes through.
        ASSERT_EQ(FilterWaveSegment(wave.get(), 0, 48000, LowPass(99, 20.0f), {}), FilterPassResult::Filtered);
        float high = 0.0f, low = 0.0f;
        wave->MinMax(0, 48000, &high, &low, 0, false, false);
        EXPECT_EQ(high, float(f.MaxSample)) << bytes;
        EXPECT_EQ(low, float(f.MinSample)) << bytes;
        // Where the tone peaks, the sample sits at full scale of its own sign.
        EXPECT_EQ(wave->ReadSample(120, 0, false), float(f.MaxSample)) << bytes;
        EXPECT_EQ(wave->ReadSample(360, 0, false), float(f.MinSample)) << bytes;
    }
}

TEST_F(WaveFilterPass, MemoryAndFileModeGiveTheSameBytes) {
    const TWaveFormat f = Format(2, 3);
    auto memory = NoiseWave(f, 130000, Folder());
    const std::string path = m_Dir.File("streamed.wav");
    memory->SetFileName(path);
    ASSERT_TRUE(memory->Save());
    TWaveFile streamed(path, TWaveFile::kFileMode, false, Folder());
    ASSERT_FALSE(streamed.m_bError);
    // Both waves must start out equal, or the comparison after the pass would prove nothing.
    ASSERT_EQ(Bytes(streamed), Bytes(*memory));
    for (TWaveFile* wave : {memory.get(), &streamed}) {
        // A position away from the start shows that the pass puts it back, even where it has to
        // move around in a file.
        wave->SetPosition(1234);
        ASSERT_EQ(FilterWaveSegment(wave, 5000, 125000, LowPass(255, 3.0f), {}), FilterPassResult::Filtered);
        EXPECT_EQ(wave->GetPosition(), 1234u);
    }
    EXPECT_EQ(Bytes(streamed), Bytes(*memory));
}

TEST_F(WaveFilterPass, UndoAfterThePassRestoresTheSegment) {
    for (uint16_t mode : {TWaveFile::kMemoryMode, TWaveFile::kFileMode}) {
        auto wave = NoiseWave(Format(2, 2), 100000, Folder());
        std::unique_ptr<TWaveFile> streamed;
        if (mode == TWaveFile::kFileMode) {
            wave->SetFileName(m_Dir.File("undo.wav"));
            ASSERT_TRUE(wave->Save());
            streamed = std::make_unique<TWaveFile>(m_Dir.File("undo.wav"), mode, false, Folder());
            // The assignment destroys the memory wave once its frames are on disk, so the rest of
            // the loop works on the file-mode one.
            wave = std::move(streamed);
        }
        const std::vector<uint8_t> original = Bytes(*wave);
        ASSERT_EQ(FilterWaveSegment(wave.get(), 20000, 90000, LowPass(99), {}), FilterPassResult::Filtered);
        // Without a real change here, the undo check below would pass even if Undo did nothing.
        ASSERT_NE(Bytes(*wave), original);
        ASSERT_TRUE(wave->m_bCanUndo);
        wave->Undo();
        EXPECT_EQ(Bytes(*wave), original) << mode;
    }
}

TEST_F(WaveFilterPass, EscapeInTheSecondOfThreeStepsRestoresTheSelection) {
    auto wave = NoiseWave(Format(2, 2), 150000, Folder());
    const std::vector<uint8_t> original = Bytes(*wave);
    // The second poll comes after 96000 of the 120000 frames, so two filtered steps must be taken
    // back and the rest step of 24000 never runs.
    CancelPollScript poll([](int call) { return call == 2; });
    std::vector<int> percents;
    // The first and last callbacks are left empty, which the pass has to accept.
    FilterPassProgress progress{{}, [&](int p) { percents.push_back(p); }, {}};
    EXPECT_EQ(FilterWaveSegment(wave.get(), 0, 120000, LowPass(99), {}, progress), FilterPassResult::Cancelled);
    EXPECT_EQ(poll.kinds.size(), 2u);
    EXPECT_EQ(percents, (std::vector<int>{0, 50}));
    EXPECT_EQ(Bytes(*wave), original);
}

// A last, shorter step whose blocks cannot be made must not leave the selection half filtered.
TEST_F(WaveFilterPass, FailedStepRestoresTheWholeSelection) {
    auto wave = NoiseWave(Format(2, 2), 150000, Folder());
    const std::vector<uint8_t> original = Bytes(*wave);
    CancelPollScript poll([](int call) {
        // Armed from inside the poll because an earlier setting would hit the allocations of the
        // design or the full steps. Returning false afterwards makes the failed step, not a
        // cancel, end the pass.
        if (call == 2) platform::FailAllocationAfter(1);  // the rest step makes its blocks next
        return false;
    });
    EXPECT_EQ(FilterWaveSegment(wave.get(), 0, 120000, LowPass(99), {}), FilterPassResult::StepFailed);
    // Put back to 0 before the wave is read again, as the setting is not tied to this pass.
    platform::FailAllocationAfter(0);
    EXPECT_EQ(Bytes(*wave), original);
}

TEST_F(WaveFilterPass, RefusedResponseFileKeepsTheEarlierUndo) {
    auto wave = NoiseWave(Format(1, 2), 60000, Folder());
    const std::vector<uint8_t> original = Bytes(*wave);
    wave->MuteSegment(100, 5000);  // the user's previous edit, with its undo
    const std::vector<uint8_t> muted = Bytes(*wave);
    FilterSettings s = LowPass(99);
    s.Type = kFilterCustom;
    std::strcpy(s.FilterFilename, m_Dir.File("missing.flt").c_str());
    // The design has to fail before the pass makes its own undo copy, since that copy would
    // replace the one belonging to the mute.
    EXPECT_EQ(FilterWaveSegment(wave.get(), 0, 50000, s, {}), FilterPassResult::DesignFailed);
    EXPECT_EQ(m_Boxes.Count(), 1u);  // the response reader's own message
    EXPECT_EQ(Bytes(*wave), muted);
    ASSERT_TRUE(wave->m_bCanUndo);
    // Going back to the state before the mute proves that the undo still belongs to that edit.
    wave->Undo();
    EXPECT_EQ(Bytes(*wave), original);
}

// No temporary file can be made for the undo copy: a pass with no way back filters nothing.
TEST_F(WaveFilterPass, PassWithoutAnUndoCopyChangesNothing) {
    // A plain file stands where a folder is expected, so nothing can be created beneath it. The
    // path is used both as the wave's folder and as TMPDIR.
    const std::string notAFolder = m_Dir.File("plain-file");
    std::ofstream(notAFolder) << "x";
    auto wave = NoiseWave(Format(2, 2), 60000, notAFolder);
    const std::vector<uint8_t> original = Bytes(*wave);
    const char* previous = std::getenv("TMPDIR");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", notAFolder.c_str(), 1);
    // The result is kept and checked after TMPDIR is restored, so a failed check cannot leave the
    // changed variable to later tests.
    const FilterPassResult result = FilterWaveSegment(wave.get(), 0, 50000, LowPass(99), {});
    // A variable that was not set is removed again, which is different from setting it to an empty
    // string.
    if (previous)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(result, FilterPassResult::NoUndoCopy);
    EXPECT_EQ(Bytes(*wave), original);
    EXPECT_FALSE(wave->m_bCanUndo);
}

TEST_F(WaveFilterPass, NothingToFilter) {
    auto wave = NoiseWave(Format(1, 2), 1000, Folder());
    EXPECT_EQ(FilterWaveSegment(nullptr, 0, 100, LowPass(99), {}), FilterPassResult::NothingToFilter);
    EXPECT_EQ(FilterWaveSegment(wave.get(), 500, 500, LowPass(99), {}), FilterPassResult::NothingToFilter);
    EXPECT_EQ(FilterWaveSegment(wave.get(), 600, 500, LowPass(99), {}), FilterPassResult::NothingToFilter);
    // Frame 1000 is one past the last, so nothing is left once the end is cut to the wave.
    EXPECT_EQ(FilterWaveSegment(wave.get(), 1000, 2000, LowPass(99), {}), FilterPassResult::NothingToFilter);
    // With a rate of 0, a step of one second would hold no frames and the pass could not advance.
    wave->m_Format.SamplingRate = 0;
    EXPECT_EQ(FilterWaveSegment(wave.get(), 0, 500, LowPass(99), {}), FilterPassResult::NothingToFilter);
    // None of the refused calls may leave an undo behind.
    EXPECT_FALSE(wave->m_bCanUndo);
}

}  // namespace
