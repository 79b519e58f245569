// The length rules of the signal buffer and the generator's output format rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "GeneratorTestSupport.h"
#include "audio/GeneratorCodes.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

using namespace generator_test;
using waveform_reference::DefaultChannel;
using waveform_reference::DefaultSettings;

namespace {

// Asks for the length of one channel as mono with two bytes per sample. The pink noise recording
// is passed for all codes, because code 1 takes its length from it.
int64_t LengthOf(const GeneratorChannelSettings& channel, uint32_t rate) {
    return WaveformBuilder::GetChannelLength(channel, TWaveFormat(rate, 1, 2), Pink().get());
}

TEST(WaveformLength, EveryWaveformWithItsDefaults) {
    struct Case {
        int32_t code;
        const char* what;
        // Applied to a fresh default channel after the code is set, so a row lists only what
        // differs from the defaults.
        std::function<void(GeneratorChannelSettings&)> edit;
        uint32_t rate;
        int64_t frames;
    };
    auto none = [](GeneratorChannelSettings&) {};
    // Periodic signals are cut to a whole number of frames per period and repeated until they pass
    // one second: at 44100 Hz a 1000 Hz period is 44 frames, 1002 of them make 44088, so 1003 are
    // needed. At 48000 Hz, 1000 periods of 48 reach one second exactly and one more is still
    // added. The linear steps are (22000 - 20) / 1000 + 1 = 22.98, cut to 22. The sweep of 300 ms
    // has 14400 frames and needs four passes.
    const Case cases[] = {
        {0, "60 s of white noise", none, 48000, 2880000},
        {1, "the recording less 20 samples", none, 48000, 2645980},
        {1, "at any rate", none, 8000, 2645980},
        {2, "one burst cycle", none, 48000, 96000},
        {3, "10000 cycles", none, 48000, 480000},
        {4, "whole cycles of tone 0", none, 48000, 2880000},
        {4, "whole cycles of the first enabled tone",
         [](GeneratorChannelSettings& c) {
             c.Tones.Tones[0].Enabled = 0;
             c.Tones.Tones[3] = {1, 997.3f, 0.0f, 1.0f, 0.0f};
         },
         48000, 2879952},
        {4, "tone 0 when none is enabled",
         [](GeneratorChannelSettings& c) {
             c.Tones.Tones[0] = {0, 333.3f, 0.0f, 1.0f, 0.0f};
         },
         8000, 479976},
        {5, "one burst cycle", none, 48000, 96000},
        {6, "one second", none, 48000, 48000},
        {7, "a sweep of 10 s", none, 48000, 480000},
        {7, "a single sweep of 1000 ms is played once",
         [](GeneratorChannelSettings& c) {
             c.FreqSweep.TimeMSec = 1000;
             c.FreqSweep.SingleSweepFlag = 1;
         },
         48000, 48000},
        {7, "a swept return doubles", [](GeneratorChannelSettings& c) { c.FreqSweep.ReturnSweepFlag = 1; }, 48000,
         960000},
        {7, "a short sweep repeats past one second", [](GeneratorChannelSettings& c) { c.FreqSweep.TimeMSec = 300; },
         48000, 14400 * 4},
        {8, "one sweep", none, 48000, 480000},
        {9, "44 x 1003", none, 44100, 44132},
        {9, "48 x 1001", none, 48000, 48048},
        {10, "48 x 1001", none, 48000, 48048},
        {11, "480 x 101", none, 48000, 48480},
        {11, "a one-shot pulse is one interval", [](GeneratorChannelSettings& c) { c.Pulse.OneShotFlag = 1; }, 48000,
         480},
        {12, "24 x 2001", none, 48000, 48024},
        {14, "16 keys of 200 ms", none, 48000, 153600},
        {14, "\"12\" at 8 kHz", [](GeneratorChannelSettings& c) { std::strcpy(c.DTMF.KeyString, "12"); }, 8000, 3200},
        {14, "a repeated short string passes one second",
         [](GeneratorChannelSettings& c) {
             std::strcpy(c.DTMF.KeyString, "12");
             c.DTMF.RepeatFlag = 1;
         },
         8000, 3200 * 3},
        {15, "one second", none, 48000, 48000},
        {16, "22 linear steps of a second", none, 48000, 22 * 48000},
        {16, "31 third-octave steps", [](GeneratorChannelSettings& c) { c.FreqStep.StepType = 2; }, 48000, 31 * 48000},
        {16, "a stepped return doubles",
         [](GeneratorChannelSettings& c) {
             c.FreqStep.ReturnStepFlag = 1;
             c.FreqStep.SingleStepFlag = 1;
         },
         48000, 44 * 48000},
        {17, "an unknown code: one second", none, 48000, 48000},
        {-1, "an unknown code: one second", none, 48000, 48000},
    };
    for (const Case& c : cases) {
        GeneratorChannelSettings channel = DefaultChannel();
        channel.SigType = c.code;
        c.edit(channel);
        EXPECT_EQ(LengthOf(channel, c.rate), c.frames) << c.code << ": " << c.what;
    }
}

TEST(WaveformLength, UserDefinedFileGivesItsFrameCount) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("user.wav");
    // Two samples per frame, so the buffer holds 1554 values while the expected length is 777.
    std::vector<int16_t> frames(2 * 777, 100);
    ASSERT_TRUE(WriteWaveFile(path, TWaveFormat(22050, 2, 2), frames.data(), 777));
    GeneratorChannelSettings channel = DefaultChannel();
    channel.SigType = kWaveUserDefined;
    std::strcpy(channel.UserDefined.WaveFileName, path.c_str());
    // The count is the file's own: it isn't converted from 22050 to 48000 Hz, and an odd number
    // stays odd at this stage.
    EXPECT_EQ(LengthOf(channel, 48000), 777);
    std::strcpy(channel.UserDefined.WaveFileName, dir.File("missing.wav").c_str());
    // A file that can't be opened gives 0 frames rather than the one second of an unknown code.
    EXPECT_EQ(LengthOf(channel, 48000), 0);
}

TEST(WaveformLength, LengthsDoNotWrapIn32Bits) {
    GeneratorChannelSettings dtmf = DefaultChannel();
    dtmf.SigType = kWaveDtmf;
    // Fills the key string to 99 characters; the zero that ends it is set by hand on the next
    // line, as memset adds none.
    std::memset(dtmf.DTMF.KeyString, '5', 99);
    dtmf.DTMF.KeyString[99] = 0;
    dtmf.DTMF.PulseWidthMsec = 60000;
    dtmf.DTMF.PulseSpacingMsec = 60000;
    // 120000 x 192000 wraps in 32 bits.
    EXPECT_EQ(LengthOf(dtmf, 192000), int64_t(120000) * 192000 * 99 / 1000);

    GeneratorChannelSettings step = DefaultChannel();
    step.SigType = kWaveFreqStep;
    step.FreqStep.StepSize = 0.01f;
    // The second argument may be null when the caller doesn't want the start index.
    const int64_t steps = WaveformBuilder::CountFrequencySteps(step.FreqStep, nullptr);
    // The step size is a float, so the expected value widens the same float and not the decimal
    // 0.01. The result is 2198001 steps.
    EXPECT_EQ(steps, int64_t(std::trunc((22000.0 - 20.0) / double(0.01f) + 1)));
    EXPECT_GT(LengthOf(step, 48000), int64_t(1) << 32);
}

TEST(WaveformLength, FitLengthToRateRepeatsShortPeriodsPastOneSecond) {
    // A period shorter than one second becomes frames x (rate / frames + 1) with whole division:
    // 24 gives 24 x 2001 = 48024, and 47999 gives 2 x 47999. From one second on the length stays
    // as it is, and 0 or less becomes one second.
    const std::pair<int64_t, int64_t> cases[] = {{0, 48000},     {-5, 48000},    {1, 48001},      {24, 48024},
                                                 {47999, 95998}, {48000, 48000}, {100001, 100001}};
    for (auto [frames, expected] : cases)
        EXPECT_EQ(WaveformBuilder::FitLengthToRate(frames, 48000), expected) << frames;
    EXPECT_EQ(WaveformBuilder::FitLengthToRate(44, 44100), 44132);
}

TEST(WaveformLength, FitLengthToCyclesKeepsWholeCyclesOfEvenLength) {
    struct Case {
        double f;
        int64_t n;
        int64_t expected;
    };
    // 997.3f lies slightly below 997.3, so 60 seconds hold 59837.999 cycles and only 59837 are
    // kept. They take 2879951.9 frames, which become 2879952. At 0.11 Hz a single cycle takes
    // 436363.6 frames and ends at 436364. NaN is treated like the frequencies of 0.1 Hz or less,
    // so no length is computed from it.
    const Case cases[] = {
        {1000.0, 480000, 480000},  // exactly 10000 cycles
        {1234.5, 480000, 479962},  // 12344 cycles are 479961 frames, rounded up to even
        {double(997.3f), 2880000, 2879952},
        {double(0.11f), 480000, 436364},  // never less than one cycle
        {0.1, 480000, 480000},            // 0.1 Hz or less: as it is
        {0.0, 480000, 480000},
        {-50.0, 480000, 480000},
        {std::nan(""), 480000, 480000},
    };
    for (const Case& c : cases) EXPECT_EQ(WaveformBuilder::FitLengthToCycles(c.f, c.n, 48000), c.expected) << c.f;
}

TEST(CountFrequencySteps, ThirdOctaveStepsAreTheBaseTenCentres) {
    FreqStepSettings step = DefaultChannel().FreqStep;
    // Type 2 selects octave steps. The default octave number of 3 makes them third octaves, and
    // the default range is 20 to 22000 Hz.
    step.StepType = 2;
    int64_t start = 0;
    EXPECT_EQ(WaveformBuilder::CountFrequencySteps(step, &start), 31);
    EXPECT_EQ(start, 13);  // 10^(13/10) = 19.95 Hz up to 10^(43/10) = 19953 Hz
    // With start and stop exchanged the count must stay 31, while the index now names the band at
    // 19953 Hz.
    std::swap(step.FStartHz, step.FStopHz);
    EXPECT_EQ(WaveformBuilder::CountFrequencySteps(step, &start), 31);
    EXPECT_EQ(start, 43) << "a descending run starts at the top band";
}

TEST(CountFrequencySteps, LinearOctaveAndOtherModes) {
    struct Case {
        const char* what;
        float start, stop, size;
        int32_t octave, type;
        int64_t steps, startIndex;
    };
    // The index is a band number in octave mode and -1 in the other modes. With twelfths the
    // exponent is 3j/120, so 1000 Hz is band 120 and 2000 Hz band 132, which makes 13. Bands below
    // -1 are raised to -1: 0.5 Hz would be band -3, so the run to band 3 has 5 steps instead of 7.
    // Negative frequencies put both ends at -1, which leaves one step. The descending run counts
    // 900 / 300 + 1 = 4.
    const Case cases[] = {
        {"linear", 20.0f, 22000.0f, 1000.0f, 3, 1, 22, -1},
        {"linear, descending", 1000.0f, 100.0f, 300.0f, 3, 1, 4, -1},
        {"linear, no step size counts 1 Hz steps", 100.0f, 110.0f, 0.0f, 3, 1, 11, -1},
        {"linear, one frequency", 500.0f, 500.0f, 100.0f, 3, 1, 1, -1},
        {"octaves", 100.0f, 1000.0f, 0.0f, 1, 2, 4, 7},  // 10^(3j/10) for j = 7 to 10: 125 Hz to 1 kHz
        {"no octave number counts octaves", 100.0f, 1000.0f, 0.0f, 0, 2, 4, 7},
        {"twelfths", 1000.0f, 2000.0f, 0.0f, 12, 2, 13, 120},
        {"below the first band", 0.5f, 2.0f, 0.0f, 3, 2, 5, -1},
        {"negative frequencies", -50.0f, -10.0f, 0.0f, 3, 2, 1, -1},
        {"another type is one step", 20.0f, 22000.0f, 1000.0f, 3, 5, 1, -1},
    };
    for (const Case& c : cases) {
        FreqStepSettings step = DefaultChannel().FreqStep;
        step.FStartHz = c.start;
        step.FStopHz = c.stop;
        step.StepSize = c.size;
        step.OctaveNumber = c.octave;
        step.StepType = c.type;
        // 99 is the expected index of no row, so a call that leaves the index unwritten is
        // noticed.
        int64_t start = 99;
        EXPECT_EQ(WaveformBuilder::CountFrequencySteps(step, &start), c.steps) << c.what;
        EXPECT_EQ(start, c.startIndex) << c.what;
    }
}

// --- the signal's length -----------------------------------------------------------------------

TEST(SignalLength, OddLengthsGainAFrameAndTheLongerChannelWins) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveFreqSweep;
    settings.Left.FreqSweep.TimeMSec = 10;  // 441 frames at 44.1 kHz, played once
    settings.Left.FreqSweep.SingleSweepFlag = 1;
    settings.Right.SigType = kWaveImdTones;  // 44100 frames
    struct Case {
        uint32_t channels;
        uint8_t lock;
        uint32_t frames;
    };
    // The left sweep has 441 frames and is made even at 442. A mono signal ignores the right
    // channel, and locked channels make the right one follow the left, so both give 442. Only two
    // unlocked channels take the longer 44100.
    for (const Case& c : {Case{1, 0, 442}, Case{2, 1, 442}, Case{2, 0, 44100}}) {
        settings.LockSignalGeneratorChannels = c.lock;
        const SignalBuildResult result = Build(MakeRequest(settings, 44100, 16, c.channels));
        ASSERT_EQ(result.Outcome, BuildOutcome::Built);
        EXPECT_EQ(result.Length, c.frames) << c.channels << " " << int(c.lock);
        EXPECT_EQ(result.Signal->m_FrameCapacity, c.frames);
        EXPECT_EQ(result.Signal->GetLength(), c.frames);
        // The buffer comes back filled to its capacity and positioned at its start, ready to be
        // read.
        EXPECT_EQ(result.Signal->GetPosition(), 0u);
        EXPECT_EQ(result.Signal->GetChannels(), c.channels);
    }
}

TEST(SignalLength, ASignalNoBufferCanHoldGetsTheMemoryMessage) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveFreqStep;
    settings.Left.FreqStep.StepSize = 0.01f;  // about 10^11 frames
    const SignalBuildResult result = Build(MakeRequest(settings, 48000, 16, 1));
    EXPECT_EQ(result.Outcome, BuildOutcome::OutOfMemory);
    // A failed build returns no buffer, so callers must look at the outcome before they use the
    // signal. The message box text is returned in the result.
    EXPECT_EQ(result.Signal, nullptr);
    ASSERT_EQ(result.Messages.size(), 1u);
    EXPECT_EQ(result.Messages[0].text, "Signal Generator - insufficient memory available to build selected waveform.");
    EXPECT_EQ(result.Messages[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(result.Messages[0].icon, platform::MessageBoxIcon::Error);
}

// --- the output format rule ---------------------------------------------------------------------

class UpdateFormatTest : public ::testing::Test {
protected:
    // Writes 100 frames of zero bytes under the given format and returns the path. The tests need
    // only the format in the header, so the content doesn't matter.
    std::string File(const char* name, uint32_t rate, unsigned channels, unsigned bytes, bool isFloat = false) {
        TWaveFormat format;
        format.Set(rate, channels, bytes, isFloat);
        std::vector<uint8_t> frames(size_t(100) * channels * bytes);
        const std::string path = m_Dir.File(name);
        EXPECT_TRUE(WriteWaveFile(path, format, frames.data(), 100));
        return path;
    }
    // Builds the analyzer side of the rule; the defaults mean driver mode 0 and an input that
    // isn't the module, so a plain format is passed through.
    static AnalyzerOutputSettings Analyzer(uint32_t rate, unsigned channels, unsigned bytes, int32_t driver = 0,
                                           bool module = false) {
        AnalyzerOutputSettings a;
        a.Format.Set(rate, channels, bytes, false);
        a.SoundCardDriverMode = driver;
        a.InputIsDaqModule = module;
        return a;
    }
    // The fixture is built anew for each test, so files of the same name in two tests can't meet.
    testing_support::TestTempDir m_Dir;
};

TEST_F(UpdateFormatTest, TheAnalyzersFormatAndTheModulesLowestRate) {
    const GeneratorSettings settings = DefaultSettings();
    struct Case {
        const char* what;
        AnalyzerOutputSettings analyzer;
        GeneratorFormat expected;
    };
    // The rate is raised to 48000 only when the module and driver mode 1 come together and the
    // rate is lower. The other rows change one of these conditions at a time and keep the
    // analyzer's rate. Widths arrive in bytes and leave in bits, so 3 becomes 24.
    const Case cases[] = {
        {"stereo 24-bit", Analyzer(96000, 2, 3), {96000, 24, 2}},
        {"mono 8-bit", Analyzer(8000, 1, 1), {8000, 8, 1}},
        {"the module on the callback driver", Analyzer(44100, 2, 2, 1, true), {48000, 16, 2}},
        {"the module on the callback driver above 48 kHz", Analyzer(96000, 2, 2, 1, true), {96000, 16, 2}},
        {"the module on wave-audio", Analyzer(44100, 2, 2, 0, true), {44100, 16, 2}},
        {"another input on the callback driver", Analyzer(44100, 2, 2, 1, false), {44100, 16, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(WaveformBuilder::UpdateFormat(settings, c.analyzer), c.expected) << c.what;
}

TEST_F(UpdateFormatTest, UserDefinedFilesGiveRateWidthAndChannels) {
    const std::string left = File("left.wav", 22050, 1, 2);
    const std::string right = File("right.wav", 96000, 2, 3);
    const std::string slow = File("slow.wav", 11025, 1, 1);
    const std::string missing = m_Dir.File("missing.wav");
    struct Case {
        const char* what;
        int32_t leftCode, rightCode;
        std::string leftFile, rightFile;
        GeneratorFormat expected;
    };
    // Code 13 is the user-defined wave and 3 stands for any other. right.wav has two channels, yet
    // as the only user file it gives a signal of one; two files that open give two. When one of
    // two is missing, the result is that of the other alone, even where its rate and width are
    // below the analyzer's.
    const Case cases[] = {
        {"no user file", 3, 3, left, right, {48000, 16, 1}},
        {"the left file", 13, 3, left, right, {22050, 16, 1}},
        {"the right file", 3, 13, left, right, {96000, 24, 1}},
        {"two files: the higher rate, more bits, two channels", 13, 13, left, right, {96000, 24, 2}},
        {"two files: the left one's when it is the larger", 13, 13, right, slow, {96000, 24, 2}},
        {"a file that does not open changes nothing", 13, 3, missing, right, {48000, 16, 1}},
        {"one of two files opens", 13, 13, missing, slow, {11025, 8, 1}},
    };
    for (const Case& c : cases) {
        GeneratorSettings settings = DefaultSettings();
        settings.Left.SigType = c.leftCode;
        settings.Right.SigType = c.rightCode;
        // Both names are set in every row, so a file whose channel has another code must be
        // ignored.
        std::strcpy(settings.Left.UserDefined.WaveFileName, c.leftFile.c_str());
        std::strcpy(settings.Right.UserDefined.WaveFileName, c.rightFile.c_str());
        EXPECT_EQ(WaveformBuilder::UpdateFormat(settings, Analyzer(48000, 1, 2)), c.expected) << c.what;
    }
}

TEST(TakeBuildCopy, FullScaleVoltageOfZeroBecomesOneInTheRecord) {
    // Zero and a negative voltage are treated alike: both are replaced by 1.
    for (float fs : {0.0f, -2.0f}) {
        GeneratorSettings record = DefaultSettings();
        record.FSVoltage = fs;
        const SignalBuildRequest request = WaveformBuilder::TakeBuildCopy(record, {48000, 16, 2}, nullptr);
        // The call corrects the caller's record as well as the copy in the request, so it needs a
        // record it may change.
        EXPECT_EQ(record.FSVoltage, 1.0f) << fs;
        EXPECT_EQ(request.Settings.FSVoltage, 1.0f);
        EXPECT_EQ(request.Format, (GeneratorFormat{48000, 16, 2}));
    }
    GeneratorSettings record = DefaultSettings();
    record.FSVoltage = 2.5f;
    // The returned request is dropped on purpose, since only the record matters here: a positive
    // voltage must come through untouched.
    WaveformBuilder::TakeBuildCopy(record, {}, nullptr);
    EXPECT_EQ(record.FSVoltage, 2.5f);
}

}  // namespace
