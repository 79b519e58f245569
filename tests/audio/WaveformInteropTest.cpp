// The generator's signals read by programs no one here wrote: sox's statistics and the DTMF
// decoder of multimon-ng.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestSupport.h"
#include "audio/GeneratorCodes.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

using namespace generator_test;
using testing_support::RunProgram;
using waveform_reference::DefaultSettings;

namespace {

// Reads the whole file into a string. A file that can't be opened gives an empty string and no
// error, so the callers find no fields or keys in it.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// sox's "stats" of a wave file: its fields by name.
std::map<std::string, double> SoxStats(const std::string& wave, const testing_support::TestTempDir& dir) {
    const std::string report = dir.File("stats.txt");
    // sox writes its statistics to standard error, so the report goes in the last argument. The
    // DTMF test uses the middle one for what its program prints.
    EXPECT_EQ(RunProgram({QUORVEX_SOX, wave, "-n", "stats"}, "", report), 0);
    std::map<std::string, double> fields;
    std::istringstream lines(ReadText(report));
    for (std::string line; std::getline(lines, line);) {
        // Names contain blanks themselves, so the last blank of the line separates name and value:
        // "Pk lev dB   -3.01" gives "Pk lev dB" and -3.01. This needs a mono file, since further
        // channels would add columns that stay in the name.
        const size_t split = line.find_last_of(' ');
        if (split == std::string::npos || split < 2) continue;
        std::string name = line.substr(0, split);
        name.erase(name.find_last_not_of(' ') + 1);
        // atof reads up to the first character that isn't part of a number and gives 0 when there
        // is none, so header lines do no harm.
        fields[name] = std::atof(line.c_str() + split + 1);
    }
    return fields;
}

TEST(WaveformInterop, TenTonesAtFullScaleReadAsTheReferenceInSoxAndNeverClip) {
    GeneratorSettings settings = DefaultSettings();
    settings.OutputLevel = 0.0f;
    settings.Left.SigType = kWaveMultipleTones;
    // The fixed seed gives the same phases on each run, which keeps a failure repeatable.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> phase(0.0f, 360.0f);
    for (bool randomPhases : {false, true}) {
        for (MultitoneEntry& tone : settings.Left.Tones.Tones) {
            tone.Enabled = 1;
            tone.PhaseDeg = randomPhases ? phase(random) : 0.0f;
        }
        const SignalBuildRequest request = MakeRequest(settings, 24000, 16, 1);
        const SignalBuildResult result = Build(request);
        ASSERT_EQ(result.Outcome, BuildOutcome::Built);
        // The expected samples come from the reference code for the same request, so peak and RMS
        // don't rest on the builder under test.
        const std::vector<int64_t> expected = waveform_reference::Signal(request, result.Length)[0];
        double peak = 0, sum = 0;
        for (int64_t v : expected) {
            peak = std::max(peak, std::fabs(double(v)));
            sum += double(v) * double(v);
        }
        const double rms = std::sqrt(sum / double(expected.size()));
        const std::vector<double> built = ChannelOf(*result.Signal, 0);
        const auto [low, high] = std::minmax_element(built.begin(), built.end());
        EXPECT_GT(*low, -32767.0) << "nothing clips";
        EXPECT_LT(*high, 32767.0);
        // The built peak must equal the reference exactly; only the figures sox prints get a
        // tolerance.
        EXPECT_EQ(std::max(-*low, *high), peak);

        testing_support::TestTempDir dir;
        const std::string wave = dir.File("tones.wav");
        ASSERT_TRUE(WriteWaveFile(wave, *result.Signal));
        std::map<std::string, double> stats = SoxStats(wave, dir);
        const char* what = randomPhases ? "random phases" : "0 degrees";
        // Levels are relative to 32768, the full scale of 16 bits. sox prints them with two
        // decimals, so rounding alone can cost 0.005.
        EXPECT_NEAR(stats["Pk lev dB"], 20 * std::log10(peak / 32768), 0.006) << what;
        EXPECT_NEAR(stats["RMS lev dB"], 20 * std::log10(rms / 32768), 0.006) << what;
        EXPECT_NEAR(stats["Crest factor"], peak / rms, 0.006) << what;
        EXPECT_NEAR(stats["Max level"], *high / 32768, 2e-6) << what;
    }
}

TEST(WaveformInterop, DtmfKeysAreDecodedByMultimon) {
    GeneratorSettings settings = DefaultSettings();
    settings.Left.SigType = kWaveDtmf;  // "1234567890*#ABCD", 100 ms tones, 100 ms apart
    // Raw input carries no header, so the signal must already be what the decoder assumes: 22050
    // Hz, 16 bits, mono.
    const SignalBuildResult result = Build(MakeRequest(settings, 22050, 16, 1));
    ASSERT_EQ(result.Outcome, BuildOutcome::Built);
    testing_support::TestTempDir dir;
    const std::string raw = dir.File("keys.raw");
    {
        // The block closes the stream, which flushes the file before the decoder opens it.
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(result.Signal->m_pData), result.Signal->m_ByteCapacity);
    }
    const std::string decoded = dir.File("decoded.txt");
    ASSERT_EQ(RunProgram({QUORVEX_MULTIMON, "-q", "-c", "-a", "DTMF", "-t", "raw", raw}, decoded, dir.File("log.txt")),
              0);
    std::string keys;
    std::istringstream lines(ReadText(decoded));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("DTMF: ", 0) == 0 && line.size() > 6) keys += line[6];
    // Checks order and count as well: a key decoded twice or missed changes the string.
    EXPECT_EQ(keys, "1234567890*#ABCD");
}

}  // namespace
