// The DTMF analysis of a wave: the block plan by rate, key sequences synthesised here at the
// analyzer's usual rates, one and two channels, noise after the keys, ranges past the wave, a
// cancel midway and the result text.
#include "utilities/DtmfAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/DtmfFrequencies.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "audio/GeneratorCodes.h"
#include "audio/WaveformBuilder.h"
#include "platform/core/UserHooks.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/OneBlockSpectrumSettings.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFile.h"

namespace {

// Builds waves whose keys are known, runs the analysis over them and compares the keys it lists.
// Key strings become samples in DialSequence and MakeWave, come from the signal generator in
// GeneratorDialWave, or are drawn at random in HardDialWave. Analyzer then supplies settings for
// the same rate and channel count as the wave, and Seconds the end of the range to analyse. Two
// tests stand apart: one checks the block plan alone, the other compares two ways of averaging a
// spectrum. The cancel test installs a poll hook outside its own scope, which it has to remove
// before it ends.
constexpr double kTwoPi = 6.283185307179586;

// 100 ms of each key then 100 ms of silence; the column tone 3 dB above the row tone.
std::vector<double> DialSequence(const std::string& keys, uint32_t rate) {
    // Tone and pause both take this many samples. At 8000 Hz that is 800, so sixteen keys fill 16
    // * 1600 = 25600 samples, or 3.2 s.
    const uint32_t tone = rate / 10;
    std::vector<double> out;
    for (char key : keys) {
        int row = 0, column = 0;
        EXPECT_TRUE(FindDtmfKey(key, &row, &column));
        // Time restarts at zero for each key, so both sines begin at a zero crossing. The
        // amplitudes add up to at most 0.603, which keeps the sum inside the 16-bit range when
        // MakeWave scales it, and 0.353 / 0.25 = 1.412 is the 3 dB between the tones.
        for (uint32_t i = 0; i < tone; ++i) {
            const double t = double(i) / rate;
            out.push_back(0.25 * std::sin(kTwoPi * kDtmfRowFrequencies[row] * t) +
                          0.353 * std::sin(kTwoPi * kDtmfColumnFrequencies[column] * t));
        }
        out.insert(out.end(), tone, 0.0);
    }
    return out;
}

// Turns samples in the range −1 to 1 into a 16-bit wave. An empty right channel means a mono wave;
// otherwise the wave is as long as the longer channel.
std::unique_ptr<TWaveFile> MakeWave(uint32_t rate, const std::vector<double>& left,
                                    const std::vector<double>& right = {}) {
    const unsigned channels = right.empty() ? 1 : 2;
    const uint32_t frames = uint32_t(std::max(left.size(), right.size()));
    auto wave = std::make_unique<TWaveFile>(frames, TWaveFormat(rate, channels, 2), std::string());
    auto* data = reinterpret_cast<int16_t*>(wave->m_pData);
    for (uint32_t i = 0; i < frames; ++i) {
        // Frames are interleaved, so the left sample of frame i sits at i * channels and the right
        // one just after it. A channel that has run out is filled with silence.
        data[i * channels] = int16_t(std::lround(32767.0 * (i < left.size() ? left[i] : 0.0)));
        if (channels == 2) data[i * channels + 1] = int16_t(std::lround(32767.0 * (i < right.size() ? right[i] : 0.0)));
    }
    wave->m_Length = frames;
    return wave;
}

// Default settings with only the format replaced. The rate and channel count passed here have to
// be those of the wave under test.
FftSettings Analyzer(uint32_t rate, unsigned channels) {
    FftSettings fft = FftSettings::Defaults();
    fft.Format = TWaveFormat(rate, channels, 2);
    return fft;
}

// The wave's full length as an end time for the analysis: 25600 frames at 8000 Hz give 3.2.
float Seconds(const TWaveFile& wave) { return float(wave.GetLength()) / float(wave.GetFormat().SamplingRate); }

TEST(DtmfAnalysisTest, BlockPlanFollowsTheRate) {
    struct Row {
        uint32_t rate, n, h;
    };
    // Each expected hop is a hundredth of the block size, rounded down: 512 gives 5 and 8192 gives
    // 81. The rates 50000 and 50001 sit on either side of a step, which pins the limit as
    // inclusive.
    const Row rows[] = {{8000, 512, 5},    {16000, 1024, 10}, {34000, 2048, 20}, {44100, 4096, 40},
                        {50000, 4096, 40}, {50001, 8192, 81}, {96000, 8192, 81}};
    for (const Row& r : rows) {
        const DtmfBlockPlan plan = DtmfBlockPlanForRate(r.rate);
        EXPECT_EQ(plan.FftSize, r.n) << r.rate;
        EXPECT_EQ(plan.Hop, r.h) << r.rate;
    }
}

TEST(DtmfAnalysisTest, ListsADialSequenceAtEachRate) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    const std::string keys = "1234567890*#ABCD";
    for (uint32_t rate : {8000u, 44100u}) {
        SCOPED_TRACE(rate);
        auto wave = MakeWave(rate, DialSequence(keys, rate));
        // A position other than zero, so that the check after the run can tell an untouched or
        // restored position from one that was merely reset.
        wave->SetPosition(1234);
        const DtmfAnalysisResult r =
            RunDtmfAnalysis(*wave, Analyzer(rate, 1), ScalingSettings::Defaults(), 0.0f, Seconds(*wave), {});
        ASSERT_TRUE(r.Ran);
        EXPECT_EQ(r.Channels, 1);
        EXPECT_EQ(r.Keys[0], keys);
        EXPECT_EQ(DtmfResultText(r), "DTMF keys = " + keys);
        EXPECT_EQ(wave->GetPosition(), 1234u);
    }
}

// The generator's DTMF signal (its default keys, 100 ms tones 100 ms apart, 3 dB twist) as a
// wave; the right channel, when there is one, dials `rightKeys`.
std::unique_ptr<TWaveFile> GeneratorDialWave(uint32_t rate, uint32_t channels, const char* rightKeys) {
    GeneratorSettings settings = GeneratorSettings::Defaults();
    settings.FSVoltage = 1.0f;
    settings.Left.SigType = kWaveDtmf;
    settings.Right.SigType = kWaveDtmf;
    // Bounded by the size of the settings' own buffer, so a longer string is cut and still
    // terminated. Without a string the default keys stay.
    if (rightKeys) std::snprintf(settings.Right.DTMF.KeyString, sizeof settings.Right.DTMF.KeyString, "%s", rightKeys);
    SignalBuildRequest request;
    request.Settings = settings;
    // The order here is rate, bits and channels, unlike TWaveFormat, which takes the channels
    // before the bytes per sample.
    request.Format = {rate, 16, channels};
    BuildControl control;
    SignalBuildResult built = WaveformBuilder(request, control).BuildWaveform();
    EXPECT_EQ(built.Outcome, BuildOutcome::Built);
    // The expectation above does not stop the function, so a failed build has to leave before the
    // signal is dereferenced. The caller asserts on the null pointer.
    if (!built.Signal) return nullptr;
    const TWaveData& signal = *built.Signal;
    auto wave = std::make_unique<TWaveFile>(signal.m_Length, signal.GetFormat(), std::string());
    // The length counts frames, so the byte count is frames times channels times the two bytes of
    // a 16-bit sample. The copy is needed because the built signal goes away with this function.
    std::memcpy(wave->m_pData, signal.m_pData, size_t(signal.m_Length) * signal.GetFormat().NumChannels * 2);
    wave->m_Length = signal.m_Length;
    return wave;
}

TEST(DtmfAnalysisTest, ListsTheGeneratorsDialSequence) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    const struct {
        uint32_t rate, channels;
        const char* right;
        const char* text;
    } rows[] = {
        {8000, 1, nullptr, "DTMF keys = 1234567890*#ABCD"},
        {44100, 1, nullptr, "DTMF keys = 1234567890*#ABCD"},
        // The signal lasts as long as the longer sequence; the right channel's repeats within it.
        {48000, 2, "0#*D", "DTMF keys (Left)  = 1234567890*#ABCD\rDTMF keys (right) = 0#*D0#*D0#*D0#*D"},
    };
    // Sixteen keys of 200 ms last 3.2 s while the right channel's four last 0.8 s, which is why
    // its sequence is expected four times over.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.rate);
        auto wave = GeneratorDialWave(r.rate, r.channels, r.right);
        ASSERT_NE(wave, nullptr);
        const DtmfAnalysisResult result =
            RunDtmfAnalysis(*wave, Analyzer(r.rate, r.channels), ScalingSettings::Defaults(), 0.0f, Seconds(*wave), {});
        EXPECT_EQ(DtmfResultText(result), r.text);
    }
}

TEST(DtmfAnalysisTest, TwoChannelsAreListedApartAndNoiseAfterTheKeysAddsNone) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    const uint32_t rate = 48000;
    std::vector<double> left = DialSequence("1234567890*#ABCD", rate);
    std::vector<double> right = DialSequence("0#*D", rate);
    // Half a second of noise at −50 dBFS after the keys on both channels.
    std::mt19937 random(7);
    // A uniform spread of ±a has an rms of a / √3, so 0.00548 gives 0.00316, which is −50 dB below
    // 1.
    std::uniform_real_distribution<double> noise(-0.00548, 0.00548);  // rms 0.00316
    for (int i = 0; i < int(rate / 2); ++i) left.push_back(noise(random));
    // Has to come after the left channel is complete. The right keys end at sample 38400, and
    // silence then fills the channel up to the left one's 177600 samples.
    right.resize(left.size(), 0.0);
    // Overwrites only the last 24000 samples, so the noise starts at sample 153600 on both
    // channels, straight after the left channel's last pause.
    for (size_t i = right.size() - rate / 2; i < right.size(); ++i) right[i] = noise(random);
    auto wave = MakeWave(rate, left, right);
    const DtmfAnalysisResult r =
        RunDtmfAnalysis(*wave, Analyzer(rate, 2), ScalingSettings::Defaults(), 0.0f, Seconds(*wave), {});
    EXPECT_EQ(DtmfResultText(r), "DTMF keys (Left)  = 1234567890*#ABCD\rDTMF keys (right) = 0#*D");
}

TEST(DtmfAnalysisTest, RangesOutsideTheWave) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto wave = MakeWave(8000, DialSequence("159", 8000));
    const FftSettings fft = Analyzer(8000, 1);
    // The wave lasts 0.6 s, so this range lies inside it and is refused only for being empty. The
    // next two are a reversed range and one that starts after the wave's end.
    EXPECT_FALSE(RunDtmfAnalysis(*wave, fft, ScalingSettings::Defaults(), 0.3f, 0.3f, {}).Ran);
    EXPECT_FALSE(RunDtmfAnalysis(*wave, fft, ScalingSettings::Defaults(), 2.0f, 1.0f, {}).Ran);
    EXPECT_FALSE(RunDtmfAnalysis(*wave, fft, ScalingSettings::Defaults(), 5.0f, 9.0f, {}).Ran);
    // An end far past the wave is the wave's end: the progress shown counts only its blocks.
    int reports = 0;
    // A start before zero counts as the wave's beginning, so all three keys are still found.
    const DtmfAnalysisResult r =
        RunDtmfAnalysis(*wave, fft, ScalingSettings::Defaults(), -1.0f, 40.0f, [&](int) { ++reports; });
    EXPECT_EQ(r.Keys[0], "159");
    EXPECT_LT(reports, 300);
}

TEST(DtmfAnalysisTest, ACancelMidwayGivesTheKeysSoFar) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto wave = MakeWave(8000, DialSequence("1234567890", 8000));
    int lastPercent = 0;
    bool secondPass = false;
    // Cancel once the second pass has passed its middle.
    platform::SetCancelPoll([&](platform::CancelKind kind) {
        EXPECT_EQ(kind, platform::CancelKind::EscapeOrLeftClick);
        // Both conditions are needed: the first pass also goes through 50 percent, and cancelling
        // there would stop the analysis before the pass under test.
        return secondPass && lastPercent >= 50;
    });
    const DtmfAnalysisResult r =
        RunDtmfAnalysis(*wave, Analyzer(8000, 1), ScalingSettings::Defaults(), 0.0f, Seconds(*wave), [&](int percent) {
            // Progress falls only when a new pass starts counting again. A report of 0 after 100
            // sets the flag, and the next line stores the 0 at once, so the old 100 cannot trigger
            // the cancel.
            if (percent < lastPercent) secondPass = true;
            lastPercent = percent;
        });
    // Removes the hook before the locals it refers to go out of scope; left in place, it would
    // also reach later tests.
    platform::SetCancelPoll({});
    EXPECT_TRUE(r.Cancelled);
    // Ten keys of 200 ms last 2 s, so the middle falls at 1 s, just after the fifth key and its
    // pause. Keys found before the cancel are kept in the result.
    EXPECT_EQ(r.Keys[0], "12345");
}

// The detection forms only the averaged power and its dB values of each block: the levels it
// reads are those of the whole averaging, bit for bit, block after block, at every block size.
TEST(DtmfAnalysisTest, TheDetectionsLevelsAreThoseOfTheWholeAveraging) {
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 3000.0f);
    for (uint32_t rate : {8000u, 16000u, 32000u, 44100u, 96000u}) {
        const DtmfBlockPlan plan = DtmfBlockPlanForRate(rate);
        SCOPED_TRACE(plan.FftSize);
        FftSettings fft = OneBlockFftSettings(Analyzer(rate, 1), int32_t(plan.FftSize), 4);
        ScalingSettings scaling = OneBlockScaling(ScalingSettings::Defaults(), 1);
        scaling.OctaveNumber = 3;
        TSpectralData whole(fft, scaling, 0, false), detection(fft, scaling, 0, false);
        TSmoothing window(plan.FftSize, 4, 1);
        // Both spectra have to start from the same empty averages, or the first block would
        // already differ for reasons other than the way it is averaged.
        for (TSpectralData* s : {&whole, &detection}) {
            ASSERT_FALSE(s->m_bError);
            s->SetPeakHoldMode(0);
            s->ClearAverages();
        }
        // The averages are not cleared between blocks, so a difference in what one path carries
        // over to the next block shows up too.
        for (int block = 0; block < 5; ++block) {
            // One draw is stored in both work buffers, which gives the two paths identical input.
            for (uint32_t i = 0; i < plan.FftSize; ++i) whole.m_pWork[i] = detection.m_pWork[i] = noise(random);
            whole.ComputeWindowedSpectrum(window);
            whole.Average(false);
            detection.ComputeWindowedSpectrum(window);
            detection.AverageReference();
            detection.UpdateAveragedDb();
            for (unsigned k = 0; k < whole.m_NumBins; ++k) {
                const float a = whole.GetValue(k, false), b = detection.GetValue(k, false);
                // Compares the bits rather than the values, so even 0 and −0 count as different.
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "bin " << k << " of block " << block;
            }
        }
    }
}

// Keys of random lengths, levels and twists in noise, some too short to count and some near the
// threshold, in each sample form the block reads, one and two channels: the keys each analysis
// found when the analysis was first written, recorded here.
std::unique_ptr<TWaveFile> HardDialWave(uint32_t rate, const TWaveFormat& format, unsigned seed) {
    // The recorded keys depend on the exact sequence of draws. Adding, dropping or reordering a
    // draw below changes all samples after it and makes the recorded texts meaningless.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> keyOf(0, 15), toneMs(12, 70), gapMs(8, 60);
    std::uniform_real_distribution<double> level(0.003, 0.4), twist(-6.0, 6.0), unit(-1.0, 1.0);
    const char* keys = "123A456B789C*0#D";
    std::vector<double> channels[2];
    for (unsigned c = 0; c < format.NumChannels; ++c) {
        std::vector<double>& out = channels[c];
        const double noise = c == 0 ? 0.002 : 0.01;
        for (int k = 0; k < 40; ++k) {
            int row = 0, column = 0;
            FindDtmfKey(keys[keyOf(random)], &row, &column);
            const uint32_t tone = uint32_t(toneMs(random)) * rate / 1000, gap = uint32_t(gapMs(random)) * rate / 1000;
            // The twist is in dB, so +6 makes the column tone about twice the row tone. With a at
            // 0.4 the sum can reach about 1.2, beyond full scale, which is why the samples are
            // clipped when they are encoded.
            const double a = level(random), b = a * std::pow(10.0, twist(random) / 20.0);
            for (uint32_t i = 0; i < tone; ++i) {
                // Time runs on over the whole channel, so a tone starts at whatever phase its
                // position gives, unlike in DialSequence.
                const double t = double(out.size()) / rate;
                out.push_back(a * std::sin(kTwoPi * kDtmfRowFrequencies[row] * t) +
                              b * std::sin(kTwoPi * kDtmfColumnFrequencies[column] * t) + noise * unit(random));
            }
            for (uint32_t i = 0; i < gap; ++i) out.push_back(noise * unit(random));
        }
    }
    // The second vector stays empty for a mono format and then counts as zero. With two channels
    // the random lengths differ, and the shorter one is padded with silence.
    const uint32_t frames = uint32_t(std::max(channels[0].size(), channels[1].size()));
    auto wave = std::make_unique<TWaveFile>(frames, format, std::string());
    // Measured from the zero level to the largest sample, so a form whose silence is not stored as
    // 0 is scaled correctly as well.
    const double full = format.IsFloat ? 1.0 : double(format.MaxSample) - format.ZeroLevel;
    for (uint32_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < format.NumChannels; ++c) {
            const double v = f < channels[c].size() ? channels[c][f] : 0.0;
            // Integer forms are rounded to whole steps and floats to six decimals, so 0.1234567
            // becomes 0.123457.
            EncodeSampleClipped(wave->m_pData + (size_t(f) * format.NumChannels + c) * format.BytesPerSample, format,
                                format.ZeroLevel + std::round(v * full * (format.IsFloat ? 1e6 : 1.0)) /
                                                       (format.IsFloat ? 1e6 : 1.0));
        }
    wave->m_Length = frames;
    return wave;
}

TEST(DtmfAnalysisTest, HardSequencesGiveTheKeysRecordedForThem) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    auto format = [](uint32_t rate, unsigned channels, unsigned bytes, bool isFloat = false) {
        TWaveFormat f;
        f.Set(rate, channels, bytes, isFloat);
        return f;
    };
    // The texts are what the analysis lists, not what was dialled: the first row has 30 keys out
    // of 40. A change that finds more keys therefore fails here as well.
    const struct {
        TWaveFormat format;
        const char* text;
    } rows[] = {
        {format(8000, 1, 2), "DTMF keys = 0534C49A4#50185887CD0#1D367940"},
        {format(8000, 1, 1), "DTMF keys = 483754643B5057264BD79A*444540"},
        {format(11025, 1, 2), "DTMF keys = *70#ACCDDBD57BDA*B916"},
        {format(22050, 2, 3), "DTMF keys (Left)  = 01A99450251C8**#A61DB2\rDTMF keys (right) = 5C6B6735BC16D9*3D65612DA519"},
        {format(44100, 1, 2), "DTMF keys = 292A3D6184C0093*5775C385"},
        {format(48000, 2, 4, true), "DTMF keys (Left)  = 1435B7025C*6*530BC26D*#D43#6#4\rDTMF keys (right) = 0454C02A99*4C#969544B5D6D90"},
        {format(96000, 1, 4), "DTMF keys = #2BAAD8C5BC6A5#380#B861DC1C"},
    };
    // Seeds follow the order of the rows, 1 for the first and 7 for the last. A row inserted
    // before others shifts their seeds, and their recorded texts no longer apply; new rows belong
    // at the end.
    unsigned seed = 1;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.format.SamplingRate << " Hz, " << r.format.BitsPerSample << " bits");
        auto wave = HardDialWave(r.format.SamplingRate, r.format, seed++);
        FftSettings fft = Analyzer(r.format.SamplingRate, r.format.NumChannels);
        const DtmfAnalysisResult result =
            RunDtmfAnalysis(*wave, fft, ScalingSettings::Defaults(), 0.0f, Seconds(*wave), {});
        EXPECT_EQ(DtmfResultText(result), r.text);
    }
}

}  // namespace
