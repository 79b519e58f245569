// Every waveform sample by sample against the reference, and the values at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GeneratorTestSupport.h"
#include "audio/GeneratorCodes.h"
#include "support/TestTempDir.h"

using namespace generator_test;
using waveform_reference::DefaultSettings;

namespace {

// Two user-defined files: a 16-bit stereo ramp and a float mono sine.
class UserFiles {
public:
    // The checks here are EXPECT_TRUE because gtest's ASSERT macros return from the function and
    // can't be used in a constructor. A failed write is reported, but the object is still built
    // and the test goes on.
    UserFiles() {
        std::vector<int16_t> ramp(2 * 1000);
        // Both slopes stay inside 16 bits: the left channel runs from -32500 to 999 x 65 - 32500 =
        // 32435, the right one from 20000 down to -16963. Opposite slopes make swapped channels
        // show up as mismatches.
        for (int i = 0; i < 1000; ++i) {
            ramp[2 * i] = int16_t(i * 65 - 32500);
            ramp[2 * i + 1] = int16_t(20000 - i * 37);
        }
        EXPECT_TRUE(WriteWaveFile(Stereo16(), TWaveFormat(8000, 2, 2), ramp.data(), 1000));
        std::vector<float> sine(777);
        // A peak of 0.9 stays below the float full scale of 1. One period is about 126 frames, so
        // the 777 frames end partway through a period, and the file is shorter than the 1000-frame
        // ramp.
        for (int i = 0; i < 777; ++i) sine[i] = float(0.9 * std::sin(i * 0.05));
        TWaveFormat f;
        f.Set(8000, 1, 4, true);
        EXPECT_TRUE(WriteWaveFile(MonoFloat(), f, sine.data(), 777));
    }
    std::string Stereo16() const { return m_Dir.File("stereo16.wav"); }
    std::string MonoFloat() const { return m_Dir.File("monofloat.wav"); }

private:
    testing_support::TestTempDir m_Dir;
};

using Edit = std::function<void(GeneratorChannelSettings&)>;

// One waveform case. The main test applies `left` to both channels and then `right` on top of it
// for the right channel, so `right` only has to name what differs, and an empty edit means both
// channels are set alike.
struct Row {
    int32_t code;
    const char* what;
    Edit left;   // the left channel's settings, from the defaults
    Edit right;  // the right channel's, when it differs
};

// Enables the tone and stores its level twice, in dB and as the matching factor, so the two can't
// disagree: -6 dB gives 10^(-6/20) = 0.5012. Tests that enable a tone should go through here
// rather than set the dB value alone.
void SetTone(MultitoneEntry& tone, float hz, float db, float phase) {
    tone = {1, hz, db, float(std::pow(10.0, db / 20.0)), phase};
}

// The user-file edits capture `files` by reference and ask for the path only when they run, so the
// UserFiles object has to outlive the returned rows.
std::vector<Row> Rows(const UserFiles& files) {
    auto none = [](GeneratorChannelSettings&) {};
    return {
        {0, "white noise", none, none},
        {1, "pink noise", none, none},
        {2, "noise burst",
         [](GeneratorChannelSettings& c) {
             c.NoiseBurst = {1, 100, 250};
         },
         [](GeneratorChannelSettings& c) {
             c.NoiseBurst = {0, 300, 500};
         }},
        {3, "1 kHz tone", none, none},
        {4, "multiple tones",
         [](GeneratorChannelSettings& c) {
             // Entries 0, 3 and 6 leave gaps on purpose visible in the result: a synthesis that
             // stopped at the first disabled entry would lose the later tones.
             SetTone(c.Tones.Tones[0], 440.0f, 0.0f, 0.0f);
             SetTone(c.Tones.Tones[3], 1250.0f, -6.0f, 45.0f);
             SetTone(c.Tones.Tones[6], 3100.0f, -12.0f, 270.0f);
         },
         [](GeneratorChannelSettings& c) {
             // The right channel has already received the left edit, so it still holds tones 3 and
             // 6. Switching off entry 0 and adding entry 4 leaves it with 1250, 300 and 3100 Hz,
             // here without dither.
             c.Tones.Tones[0].Enabled = 0;
             SetTone(c.Tones.Tones[4], 300.0f, -3.0f, 90.0f);
             c.Tones.ApplyDithering = 0;
         }},
        {4, "no tone enabled", [](GeneratorChannelSettings& c) { c.Tones.Tones[0].Enabled = 0; },
         [](GeneratorChannelSettings& c) {
             // Entry 0 is already off from the left edit. What differs is the dither: the left
             // channel is the zero level with dither on it, the right one the bare zero level.
             c.Tones.Tones[0].Enabled = 0;
             c.Tones.ApplyDithering = 0;
         }},
        {5, "tone burst",
         [](GeneratorChannelSettings& c) {
             c.ToneBurst = {1000, 100, 250};
         },
         [](GeneratorChannelSettings& c) {
             c.ToneBurst = {440, 200, 300};
         }},
        {6, "IMD tones", none,
         [](GeneratorChannelSettings& c) {
             c.IMD = {2, 300.0f, 3000.0f, 2.0f};
         }},
        {6, "IMD tone set 2", [](GeneratorChannelSettings& c) { c.IMD.IMDtype = 1; },
         [](GeneratorChannelSettings& c) {
             c.IMD = {2, 300.0f, 3000.0f, 0.0f};
         }},
        {7, "log sweep with return, linear single sweep down",
         [](GeneratorChannelSettings& c) { c.FreqSweep = {100.0f, 3000.0f, 1000, 2, 0, 1}; },
         [](GeneratorChannelSettings& c) { c.FreqSweep = {3000.0f, 200.0f, 500, 1, 1, 0}; }},
        {7, "log sweep down is stored backwards, linear with return",
         [](GeneratorChannelSettings& c) { c.FreqSweep = {2000.0f, 1000.0f, 700, 2, 0, 0}; },
         [](GeneratorChannelSettings& c) { c.FreqSweep = {200.0f, 3000.0f, 300, 1, 0, 1}; }},
        {7, "log sweep down with return, short log sweep",
         [](GeneratorChannelSettings& c) { c.FreqSweep = {3000.0f, 50.0f, 400, 2, 0, 1}; },
         [](GeneratorChannelSettings& c) { c.FreqSweep = {500.0f, 600.0f, 100, 2, 0, 0}; }},
        {8, "level sweep",
         [](GeneratorChannelSettings& c) {
             c.LevelSweep = {-20.0f, 0.0f, 500.0f, 1000};
         },
         [](GeneratorChannelSettings& c) {
             c.LevelSweep = {0.0f, -40.0f, 1000.0f, 300};
         }},
        {9, "sawtooth", none,
         [](GeneratorChannelSettings& c) {
             // At the test's 8000 Hz a 330 Hz period is 24.24 frames long, so this case covers a
             // period that is not a whole number of frames, and with a negative first setting as
             // well.
             c.Sawtooth = {-1, 330.0f};
         }},
        {10, "triangular", none, [](GeneratorChannelSettings& c) { c.Triangular.FreqHz = 333.0f; }},
        {11, "pulse", none,
         [](GeneratorChannelSettings& c) {
             c.Pulse = {1000, 5000, 1};
         }},
        {12, "square", none,
         [](GeneratorChannelSettings& c) {
             c.Square = {300.0f, 25};
         }},
        {13, "user defined, raw and converted",
         [&files](GeneratorChannelSettings& c) { std::strcpy(c.UserDefined.WaveFileName, files.Stereo16().c_str()); },
         [&files](GeneratorChannelSettings& c) { std::strcpy(c.UserDefined.WaveFileName, files.MonoFloat().c_str()); }},
        {14, "DTMF",
         [](GeneratorChannelSettings& c) {
             c.DTMF.PulseWidthMsec = 40;
             c.DTMF.PulseSpacingMsec = 20;
         },
         [](GeneratorChannelSettings& c) {
             // The string mixes a digit, a lower-case letter, a symbol and an x, which is not a
             // DTMF key, so the handling of letter case and of unknown keys is compared with the
             // reference too.
             std::strcpy(c.DTMF.KeyString, "9a#x");
             c.DTMF.PulseWidthMsec = 30;
             c.DTMF.PulseSpacingMsec = 30;
             c.DTMF.TwistDB = -6.0f;
             c.DTMF.RepeatFlag = 1;
         }},
        {15, "digital zero", none, none},
        {16, "linear steps with return, descending third octaves",
         [](GeneratorChannelSettings& c) { c.FreqStep = {100.0f, 1000.0f, 300.0f, 3, 50, 1, 0, 1}; },
         [](GeneratorChannelSettings& c) { c.FreqStep = {1000.0f, 100.0f, 0.0f, 3, 40, 2, 1, 0}; }},
        {17, "an unknown code", none, none},
    };
}

struct Layout {
    const char* what;
    uint32_t channels;
    uint8_t lock;
};
// The lock is combined with two channels only; a mono signal has no second channel for it to act
// on.
constexpr Layout kLayouts[] = {{"mono", 1, 0}, {"stereo", 2, 0}, {"locked stereo", 2, 1}};

// Equal sample for sample; 32-bit samples pass through single precision, so within its step.
int CountMismatches(const std::vector<double>& built, const std::vector<int64_t>& expected, unsigned bytes,
                    std::string* first) {
    // `expected` must hold at least as many samples as `built`, whose size sets the loop. `first`
    // is written at the first mismatch only and stays as the caller passed it when there is none.
    int bad = 0;
    for (size_t i = 0; i < built.size(); ++i) {
        const double e = double(expected[i]);
        // At 8, 16 and 24 bits the tolerance is 0, so the samples must be identical. At 32 bits it
        // is the spacing of floats at that size: for 2^30 it is 2^(30-23) = 128, and below 2^24 it
        // stays at 1. The inner max keeps ilogb away from 0, where it has no useful result.
        const double step =
            bytes == 4 ? std::max(1.0, std::ldexp(1.0, std::ilogb(std::max(1.0, std::fabs(e))) - 23)) : 0.0;
        if (std::fabs(built[i] - e) > step) {
            if (bad++ == 0)
                *first =
                    "frame " + std::to_string(i) + ": " + std::to_string(built[i]) + " instead of " + std::to_string(e);
        }
    }
    return bad;
}

TEST(WaveformSynthesis, EveryWaveformMatchesItsFormulaAtEveryWidthAndLayout) {
    const UserFiles files;
    for (const Row& row : Rows(files)) {
        for (uint32_t bits : {8u, 16u, 24u, 32u}) {
            for (const Layout& layout : kLayouts) {
                GeneratorSettings settings = DefaultSettings();
                settings.Left.SigType = settings.Right.SigType = row.code;
                row.left(settings.Left);
                // The left edit goes to the right channel as well, and the right edit must come
                // after it, since several right edits change only some fields and build on what
                // the left one set.
                row.left(settings.Right);
                row.right(settings.Right);
                // The right level is set apart from the left one so that a channel built with the
                // wrong level is caught. The locked layout gets it too, where it must have no
                // effect of its own.
                settings.OutputLevelR = -12.0f;
                settings.LockSignalGeneratorChannels = layout.lock;
                const SignalBuildRequest request = MakeRequest(settings, 8000, bits, layout.channels);
                const SignalBuildResult result = Build(request);
                const std::string where = std::string(row.what) + ", " + std::to_string(bits) + "-bit " + layout.what;
                // This has to be an ASSERT, because the lines below read the signal, which is only
                // expected after a successful build. The unknown code 17 must also build, and
                // without a message.
                ASSERT_EQ(result.Outcome, BuildOutcome::Built) << where;
                EXPECT_TRUE(result.Messages.empty()) << where;
                const auto expected = waveform_reference::Signal(request, result.Length);
                // A mono request compares the left channel only; the right channel's settings are
                // still filled in but not looked at.
                for (uint32_t c = 0; c < layout.channels; ++c) {
                    std::string first;
                    const int bad = CountMismatches(ChannelOf(*result.Signal, int(c)), expected[c], bits / 8, &first);
                    EXPECT_EQ(bad, 0) << where << ", channel " << c << ", first at " << first;
                }
            }
        }
    }
}

TEST(WaveformSynthesis, EqualSettingsGiveEqualSignals) {
    const SignalBuildRequest request = MakeRequest(kWaveWhiteNoise, 8000, 16, 2);
    const SignalBuildResult a = Build(request);
    const SignalBuildResult b = Build(request);
    // The lengths are checked first because memcmp reads the capacity of the first buffer from
    // both. Equality also requires the noise to start from the same random state in each build,
    // with nothing carried over from the one before.
    ASSERT_EQ(a.Length, b.Length);
    EXPECT_EQ(std::memcmp(a.Signal->m_pData, b.Signal->m_pData, a.Signal->m_ByteCapacity), 0);
    // The right channel continues the left one's random sequence.
    EXPECT_NE(ChannelOf(*a.Signal, 0), ChannelOf(*a.Signal, 1));
}

// --- 8-bit samples centre on the zero level ----------------------------------------------------

TEST(WaveformSynthesis, EightBitShapesCentreOnTheZeroLevel) {
    struct Case {
        int32_t code;
        double low, high;  // the levels at -6 dB (factor 0.5012)
    };
    // Traced for the square: 128 x 0.99999 is cut to 127, times 0.5012 is 63.65, cut to 63, so the
    // high level is 190. Below, -127 becomes -126, then -63.15, cut to -63, so the low level is
    // 64.
    const Case cases[] = {
        {kWaveSquare, 127 - 63, 127 + 63},    // 127 + trunc(trunc(128 or -127 x 0.99999) x a)
        {kWavePulse, 127, 127 + 64},          // was a pulse of 127 on 127: nothing
        {kWaveSawtooth, 127 - 63, 127 + 48},  // 8 frames a period: the ramp stops short of 255
        {kWaveTriangular, 127 - 63, 127 + 64},
    };
    for (const Case& c : cases) {
        const SignalBuildResult result = Build(MakeRequest(c.code, 8000, 8, 1));
        const std::vector<double> v = ChannelOf(*result.Signal, 0);
        EXPECT_EQ(*std::min_element(v.begin(), v.end()), c.low) << WaveformName(c.code);
        EXPECT_EQ(*std::max_element(v.begin(), v.end()), c.high) << WaveformName(c.code);
    }
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveMultipleTones;
    settings.Left.Tones.Tones[0].Enabled = 0;
    const SignalBuildResult silent = Build(MakeRequest(settings, 8000, 8, 1));
    const std::vector<double> v = ChannelOf(*silent.Signal, 0);
    // Comparing the set of values checks both directions: nothing lies further than one step from
    // 127, and the dither really reaches 126 and 128.
    EXPECT_EQ(std::set<double>(v.begin(), v.end()), (std::set<double>{126, 127, 128}))
        << "no tone enabled: the zero level and its dither";
}

TEST(WaveformSynthesis, UserFilesInAnotherSampleFormKeepTheirLevel) {
    testing_support::TestTempDir dir;
    std::vector<float> halfScale(100, 0.5f);
    TWaveFormat floats;
    floats.Set(8000, 1, 4, true);
    ASSERT_TRUE(WriteWaveFile(dir.File("float.wav"), floats, halfScale.data(), 100));
    std::vector<int16_t> quarterScale(100, 8192);
    ASSERT_TRUE(WriteWaveFile(dir.File("16.wav"), TWaveFormat(8000, 1, 2), quarterScale.data(), 100));
    struct Case {
        const char* file;
        uint32_t bits;
        double expected;  // at 0 dB
    };
    // The expected values follow from the full scales: 0.5 x 32767 = 16383.5 is cut to 16383, and
    // 8192 x 8388607 / 32767 = 2097215.75 to 2097215. At 8 bits, 8192 / 32767 x 128 is just over
    // 32, added to the zero level of 127.
    const Case cases[] = {
        {"float.wav", 16, 16383},  // was 0: the raw value 0.5 truncated
        {"16.wav", 24, 2097215},   // was 8192, 48 dB low
        {"16.wav", 16, 8192},      // the buffer's own form: copied raw
        {"16.wav", 8, 127 + 32},
    };
    for (const Case& c : cases) {
        GeneratorSettings settings = DefaultSettings();
        // At 0 dB the level factor is 1, so the sample shows the conversion alone.
        settings.OutputLevel = 0.0f;
        settings.Left.SigType = kWaveUserDefined;
        std::strcpy(settings.Left.UserDefined.WaveFileName, dir.File(c.file).c_str());
        const SignalBuildResult result = Build(MakeRequest(settings, 8000, c.bits, 1));
        EXPECT_EQ(ChannelOf(*result.Signal, 0)[50], c.expected) << c.file << " into " << c.bits << " bits";
    }
}

// --- settings only an edited configuration file holds ------------------------------------------

TEST(WaveformSynthesis, UndefinedSettingsLeaveTheChannelAtTheZeroLevel) {
    // These edits choose the waveform themselves. At 8000 Hz a 9000 Hz sawtooth has 0.89 frames a
    // period and a 5000 Hz triangle 1.6, so one whole frame. The 0 Hz tone is added beside the
    // default tone in entry 0, yet the whole channel must go silent, dither included.
    const std::pair<const char*, Edit> cases[] = {
        {"sawtooth of 0 Hz", [](GeneratorChannelSettings& c) { c.SigType = 9, c.Sawtooth.FreqHz = 0.0f; }},
        {"sawtooth above the rate", [](GeneratorChannelSettings& c) { c.SigType = 9, c.Sawtooth.FreqHz = 9000.0f; }},
        {"triangle of one frame", [](GeneratorChannelSettings& c) { c.SigType = 10, c.Triangular.FreqHz = 5000.0f; }},
        {"square of -5 Hz", [](GeneratorChannelSettings& c) { c.SigType = 12, c.Square.FreqHz = -5.0f; }},
        {"sweep of 0 ms", [](GeneratorChannelSettings& c) { c.SigType = 7, c.FreqSweep.TimeMSec = 0; }},
        {"log sweep of 0 ms", [](GeneratorChannelSettings& c) { c.SigType = 7, c.FreqSweep = {100, 200, 0, 2, 0, 0}; }},
        {"level sweep of 0 ms", [](GeneratorChannelSettings& c) { c.SigType = 8, c.LevelSweep.TimeMSec = 0; }},
        {"steps of no dwell", [](GeneratorChannelSettings& c) { c.SigType = 16, c.FreqStep.DwellTimeMSec = 0; }},
        {"keys of no time",
         [](GeneratorChannelSettings& c) { c.SigType = 14, c.DTMF.PulseWidthMsec = 0, c.DTMF.PulseSpacingMsec = 0; }},
        {"no keys", [](GeneratorChannelSettings& c) { c.SigType = 14, c.DTMF.KeyString[0] = 0; }},
        {"a tone of 0 Hz",
         [](GeneratorChannelSettings& c) { c.SigType = 4, SetTone(c.Tones.Tones[5], 0.0f, 0.0f, 30.0f); }},
        {"a noise burst of another type", [](GeneratorChannelSettings& c) { c.SigType = 2, c.NoiseBurst.Type = 2; }},
        {"code 17", [](GeneratorChannelSettings& c) { c.SigType = 17; }},
        {"code -1", [](GeneratorChannelSettings& c) { c.SigType = -1; }},
    };
    for (const auto& [what, edit] : cases) {
        for (uint32_t bits : {8u, 16u}) {
            GeneratorSettings settings = DefaultSettings();
            edit(settings.Left);
            const SignalBuildResult result = Build(MakeRequest(settings, 8000, bits, 1));
            ASSERT_EQ(result.Outcome, BuildOutcome::Built) << what;
            const std::vector<double> v = ChannelOf(*result.Signal, 0);
            // Both widths are run because their zero levels differ: unsigned 8-bit samples rest at
            // 127, 16-bit ones at 0.
            const double zero = bits == 8 ? 127 : 0;
            EXPECT_TRUE(std::all_of(v.begin(), v.end(), [zero](double x) { return x == zero; }))
                << what << ", " << bits;
        }
    }
}

TEST(WaveformSynthesis, PinkNoiseWithoutItsRecordingIsASilentSecond) {
    SignalBuildRequest request = MakeRequest(kWavePinkNoise, 8000, 16, 1);
    request.PinkNoise = nullptr;
    const SignalBuildResult result = Build(request);
    // The length is asserted before the samples, since all_of is also true for an empty range and
    // would then prove nothing.
    ASSERT_EQ(result.Length, 8000u);
    const std::vector<double> v = ChannelOf(*result.Signal, 0);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0; }));
}

// --- time structure -----------------------------------------------------------------------------

TEST(WaveformSynthesis, BurstsAndKeysFollowTheirTimes) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveNoiseBurst;  // burst 1000 ms in a cycle of 2000 ms
    const SignalBuildResult burst = Build(MakeRequest(settings, 48000, 16, 1));
    const std::vector<double> noise = ChannelOf(*burst.Signal, 0);
    ASSERT_EQ(noise.size(), 96000u);
    EXPECT_TRUE(std::all_of(noise.begin(), noise.begin() + 48000, [](double x) { return x == 0; }))
        << "starts with one second of silence";
    // The count stays below the full 48000 because a random sample may happen to be 0; up to 999
    // of them are allowed.
    EXPECT_GT(std::count_if(noise.begin() + 48000, noise.end(), [](double x) { return x != 0; }), 47000);

    settings.Left.SigType = kWaveDtmf;
    std::strcpy(settings.Left.DTMF.KeyString, "12");
    const SignalBuildResult keys = Build(MakeRequest(settings, 8000, 16, 1));
    // Two keys of 100 ms tone and 100 ms pause make 2 x 1600 = 3200 frames at 8000 Hz. The loop
    // below relies on this length for its iterators.
    ASSERT_EQ(keys.Length, 3200u);
    // Each key: 800 frames of tone, far above the dither, and 800 frames within one step of zero.
    const std::vector<double> v = ChannelOf(*keys.Signal, 0);
    for (int key = 0; key < 2; ++key) {
        const auto begin = v.begin() + key * 1600;
        // The sum of two sines passes through zero, so some frames of the tone are small as well;
        // more than 700 of the 800 must be above 1.5.
        EXPECT_GT(std::count_if(begin, begin + 800, [](double x) { return std::fabs(x) > 1.5; }), 700) << key;
        EXPECT_TRUE(std::all_of(begin + 800, begin + 1600, [](double x) { return std::fabs(x) <= 1; })) << key;
    }
}

TEST(WaveformSynthesis, LockedStereoCopiesTheLeftChannel) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveWhiteNoise;
    // The right channel asks for another waveform and level, so the two can only match if the lock
    // overrides both. Noise on the left makes this stricter, as a second run of the generator
    // would continue the random sequence and differ.
    settings.Right.SigType = kWaveSquare;
    settings.OutputLevelR = -20.0f;
    settings.LockSignalGeneratorChannels = 1;
    for (uint32_t bits : {8u, 16u, 24u, 32u}) {
        const SignalBuildResult result = Build(MakeRequest(settings, 8000, bits, 2));
        EXPECT_EQ(ChannelOf(*result.Signal, 0), ChannelOf(*result.Signal, 1)) << bits;
    }
}

}  // namespace
