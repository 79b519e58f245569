#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "PlayerTestSupport.h"
#include "mp3/Brindec.h"
#include "mp3/BrindecOrdinals.h"
#include "mp3/MPEG_Args.h"
#include "mp3/TThread.h"
#include "support/TestAlsaDevices.h"
#include "support/TestTempDir.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

class Mp3Playback : public testing::Test {
protected:
    void TearDown() override {
        for (int p = 0; p < 3; ++p) MP3DeInit(p);
    }

    // Decodes `mp3` with player `p` into the WAV file `wav`; the WAV's samples.
    std::vector<int16_t> DecodeToWav(int p, const std::string& mp3, const std::string& wav) {
        bool done = false;
        EXPECT_TRUE(MP3Init(p));
        EXPECT_TRUE(MP3SetDevice(p, 2, wav.c_str()));
        EXPECT_TRUE(MP3Open(p, mp3.c_str()));
        EXPECT_EQ(MP3Play(p, 0, 0, &done), 0);
        EXPECT_TRUE(mp3test::WaitForEnd(p, done));
        EXPECT_EQ(MP3GetPlayerMode(p), 2);
        MP3DeInit(p);
        return mp3test::WavSamples(wav);
    }

    testing_support::TestTempDir m_Dir;
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

TEST_F(Mp3Playback, WavFileHasThe46ByteHeaderAndOtherReadersSeeOurSamples) {
    for (int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "tone", 22050, channels, 0.4, 700.0, {"-b", "64"});
        const std::string wav = m_Dir.File("out.wav");
        const std::vector<int16_t> samples = DecodeToWav(0, tone.mp3, wav);
        ASSERT_FALSE(samples.empty());
        const std::vector<uint8_t> file = mp3test::ReadBytes(wav);
        const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);

        std::vector<uint8_t> header;
        for (char c : std::string("RIFF")) header.push_back(static_cast<uint8_t>(c));
        Put32(header, 38 + dataBytes);
        for (char c : std::string("WAVEfmt ")) header.push_back(static_cast<uint8_t>(c));
        Put32(header, 18);
        header.insert(header.end(), {1, 0, static_cast<uint8_t>(channels), 0});
        Put32(header, 22050);
        Put32(header, 22050u * channels * 2);
        header.insert(header.end(), {static_cast<uint8_t>(channels * 2), 0, 16, 0, 0, 0});
        for (char c : std::string("data")) header.push_back(static_cast<uint8_t>(c));
        Put32(header, dataBytes);
        ASSERT_EQ(header.size(), 46u);
        ASSERT_EQ(file.size(), 46u + dataBytes);
        EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 46), header);

        // Python's wave module and sox read the same samples.
        const std::string pyRaw = m_Dir.File("python.raw"), pyInfo = m_Dir.File("python.txt");
        ASSERT_TRUE(mp3test::RunProgram(
            {QUORVEX_PYTHON3, "-c",
             "import sys, wave\n"
             "w = wave.open(sys.argv[1], 'rb')\n"
             "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n"
             "open(sys.argv[3], 'w').write('%d %d %d' % (w.getnchannels(), w.getframerate(), w.getsampwidth()))\n",
             wav, pyRaw, pyInfo}));
        std::ifstream info(pyInfo);
        int pyChannels = 0, pyRate = 0, pyWidth = 0;
        info >> pyChannels >> pyRate >> pyWidth;
        EXPECT_EQ(pyChannels, channels);
        EXPECT_EQ(pyRate, 22050);
        EXPECT_EQ(pyWidth, 2);
        const std::vector<uint8_t> data(file.begin() + 46, file.end());
        EXPECT_EQ(mp3test::ReadBytes(pyRaw), data);
        const std::string soxRaw = m_Dir.File("sox.raw");
        ASSERT_TRUE(mp3test::RunProgram(
            {QUORVEX_SOX, "-q", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", soxRaw}));
        EXPECT_EQ(mp3test::ReadBytes(soxRaw), data);
    }
}

// RMS level in dB of `x` over [from, from + count) with a step of `step` (one channel).
double LevelDb(const std::vector<int16_t>& x, size_t from, size_t count, size_t step) {
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double v = x[(from + i) * step];
        sum += v * v;
    }
    return 10.0 * std::log10(sum / count);
}

TEST_F(Mp3Playback, DecodedToneMatchesTheEncodedPcmWithinATenthOfADecibel) {
    // At 192 kbit/s the encoder scales its input by 0.97 (measured: -0.265 dB whatever the
    // other options, 0 dB at 320 kbit/s); its --scale option undoes that.
    const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "tone", 44100, 2, 2.0, 1000.0,
                                          {"-b", "192", "--scale", "1.0309278"});
    const std::vector<int16_t> decoded = DecodeToWav(1, tone.mp3, m_Dir.File("tone.wav"));
    ASSERT_GT(decoded.size(), tone.pcm.size());
    // Align by cross-correlation over the first channel: the encoder adds its delay in front.
    const size_t frames = tone.pcm.size() / 2;
    const size_t window = 20000, start = 10000;
    size_t bestLag = 0;
    double best = -1e300;
    for (size_t lag = 0; lag < 4000; ++lag) {
        double sum = 0.0;
        for (size_t n = start; n < start + window; ++n) sum += double(tone.pcm[n * 2]) * decoded[(n + lag) * 2];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    const size_t count = frames - start - 10000;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const std::vector<int16_t> source(tone.pcm.begin() + c, tone.pcm.end());
        const std::vector<int16_t> out(decoded.begin() + static_cast<std::ptrdiff_t>(bestLag * 2 + c), decoded.end());
        EXPECT_NEAR(LevelDb(out, start, count, 2), LevelDb(source, start, count, 2), 0.1);
        // And the waveform itself: the difference stays far below the tone.
        double error = 0.0, signal = 0.0;
        for (size_t n = start; n < start + count; ++n) {
            const double d = double(out[n * 2]) - source[n * 2];
            error += d * d;
            signal += double(source[n * 2]) * source[n * 2];
        }
        EXPECT_LT(10.0 * std::log10(error / signal), -30.0);
    }
}

// Files of every bit-rate kind the encoder makes, each with its Info tag and without (-t):
// played with end 0 each gives the whole source, its first audio frame where the other file's
// is, and the length at open is the source's (counted from the frames without a tag when
// they differ in bit rate).
TEST_F(Mp3Playback, EveryKindOfLameFilePlaysItsWholeLength) {
    struct Case {
        const char* name;
        int rate;
        int channels;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"CBR 128", 44100, 2, {"-b", "128"}},
        {"CBR 320", 44100, 2, {"-b", "320"}},
        {"VBR -V0", 44100, 2, {"-V", "0"}},
        {"VBR -V5", 44100, 2, {"-V", "5"}},
        {"ABR 96", 44100, 2, {"--abr", "96"}},
        {"mono", 44100, 1, {"-b", "64", "-m", "m"}},
        {"22.05 kHz", 22050, 2, {"-b", "64"}},
        {"ID3v2 and ID3v1 tags", 44100, 2, {"-V", "2", "--add-id3v2", "--tt", "Tone", "--ta", "Test"}},
    };
    const double seconds = 3.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> decoded[2];
        mp3test::LameInfo info;
        for (int tagged = 1; tagged >= 0; --tagged) {
            SCOPED_TRACE(tagged ? "with the Info tag" : "without it");
            std::vector<std::string> options = c.options;
            if (!tagged) options.push_back("-t");
            const std::string name = std::string("tone") + (tagged ? "-tagged" : "-plain");
            const auto tone =
                mp3test::EncodeTone(m_Dir.Path().string(), name, c.rate, c.channels, seconds, 440.0, options);
            ASSERT_FALSE(tone.mp3.empty());
            if (tagged) {
                info = mp3test::ReadLameInfo(mp3test::ReadBytes(tone.mp3));
                ASSERT_TRUE(info.found);
            }
            bool done = false;
            ASSERT_TRUE(MP3Init(0));
            ASSERT_TRUE(MP3SetDevice(0, 2, m_Dir.File(name + ".wav").c_str()));
            ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
            // The encoder may resample (ABR 96 comes out at 32 kHz): the stream's rate counts.
            const int rate = MP3GetFrequency(0);
            const int samplesPerFrame = rate < 32000 ? 576 : 1152;
            const double frameMs = 1000.0 * samplesPerFrame / rate;
            const double audioSamples = double(info.frames) * samplesPerFrame;
            // The length: the audio frames the tag counts, or (without a tag) those the frames
            // or the file size give.
            EXPECT_NEAR(MP3GetLength(0), 1000.0 * audioSamples / rate, frameMs);
            ASSERT_EQ(MP3Play(0, 0, 0, &done), 0);
            ASSERT_TRUE(mp3test::WaitForEnd(0, done));
            MP3DeInit(0);
            decoded[tagged] = mp3test::WavSamples(m_Dir.File(name + ".wav"));
            // Every audio frame, which hold the encoder's delay, the source and its padding:
            // nothing cut, and no frame of silence for the tag.
            const double frames = double(decoded[tagged].size()) / c.channels;
            EXPECT_EQ(frames, audioSamples);
            EXPECT_GE(frames, seconds * rate + info.encoderDelay - 2);
            EXPECT_NEAR(frames, seconds * rate + info.encoderDelay + info.encoderPadding, 2.0);
        }
        // The same audio frames follow the tag or start the file: the same samples come out,
        // so the first audio frame sits at the same place in both.
        EXPECT_TRUE(decoded[0] == decoded[1]);
    }
}

// The sound card: the test device writes what it plays into a WAV file.
TEST_F(Mp3Playback, SoundCardPlaysTheWavSinkSamplesFollowedByTheBlockPadding) {
    const std::string played = testing_support::UseTestAlsaDevices();
    struct Case {
        const char* name;
        double seconds;
    };
    for (const Case c : {Case{"several blocks", 2.5}, Case{"shorter than one block", 0.3}}) {
        SCOPED_TRACE(c.name);
        const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "tone", 44100, 2, c.seconds, 440.0, {"-b", "128"});
        const std::vector<int16_t> wav = DecodeToWav(0, tone.mp3, m_Dir.File("ref.wav"));
        ASSERT_FALSE(wav.empty());

        bool done = false;
        ASSERT_TRUE(MP3Init(0));
        ASSERT_TRUE(MP3SetCard(0, -1));
        ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
        ASSERT_EQ(MP3Play(0, 0, 0, &done), 0);
        ASSERT_TRUE(mp3test::WaitForEnd(0, done));
        MP3DeInit(0);

        const std::vector<int16_t> sound = mp3test::WavSamples(played);
        const size_t block = 32u * 1152 * 2;
        ASSERT_EQ(sound.size() % block, 0u);
        ASSERT_EQ(sound.size(), (wav.size() + block - 1) / block * block);
        EXPECT_TRUE(std::equal(wav.begin(), wav.end(), sound.begin()));
        EXPECT_TRUE(std::all_of(sound.begin() + static_cast<std::ptrdiff_t>(wav.size()), sound.end(),
                                [](int16_t v) { return v == 0; }));
    }
}

TEST_F(Mp3Playback, ThreePlayersAtOnceDecodeAsEachDoesAlone) {
    std::vector<mp3test::EncodedTone> tones;
    tones.push_back(mp3test::EncodeTone(m_Dir.Path().string(), "a", 44100, 2, 1.5, 440.0, {"-b", "128"}));
    tones.push_back(mp3test::EncodeTone(m_Dir.Path().string(), "b", 22050, 1, 1.5, 1000.0, {"-b", "64", "-m", "m"}));
    tones.push_back(mp3test::EncodeTone(m_Dir.Path().string(), "c", 48000, 2, 1.5, 3000.0, {"-b", "192", "-m", "j"}));
    std::vector<std::vector<uint8_t>> alone;
    for (int p = 0; p < 3; ++p) {
        DecodeToWav(p, tones[p].mp3, m_Dir.File("alone" + std::to_string(p) + ".wav"));
        alone.push_back(mp3test::ReadBytes(m_Dir.File("alone" + std::to_string(p) + ".wav")));
        ASSERT_GT(alone.back().size(), 46u);
    }
    bool done[3] = {false, false, false};
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(MP3Init(p));
        ASSERT_TRUE(MP3SetDevice(p, 2, m_Dir.File("together" + std::to_string(p) + ".wav").c_str()));
        ASSERT_TRUE(MP3Open(p, tones[p].mp3.c_str()));
    }
    for (int p = 0; p < 3; ++p) ASSERT_EQ(MP3Play(p, 0, 0, &done[p]), 0);
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(mp3test::WaitForEnd(p, done[p]));
        EXPECT_EQ(MP3GetPlayerMode(p), 2);
        EXPECT_TRUE(MP3Close(p));
    }
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(mp3test::ReadBytes(m_Dir.File("together" + std::to_string(p) + ".wav")), alone[p]) << p;
}

// Three players, each driven from a thread of its own, opened, started and closed at once, over
// and over: each close meets its playback thread starting, running or done (run under a race
// detector, scripts/test-sanitizers.sh).
TEST_F(Mp3Playback, PlayersClosedAsTheirThreadsStartFromThreeCallers) {
    const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "short", 44100, 2, 0.3, 440.0, {"-b", "128"});
    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (int p = 0; p < 3; ++p) {
        callers.emplace_back([&, p] {
            bool done = false;
            if (!MP3Init(p) || !MP3SetDevice(p, 2, m_Dir.File("close" + std::to_string(p) + ".wav").c_str()))
                ++failures;
            for (int round = 0; round < 25; ++round) {
                if (!MP3Open(p, tone.mp3.c_str()) || MP3Play(p, 0, 0, &done) != 0 || !MP3Close(p)) ++failures;
            }
            MP3DeInit(p);
        });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Brindec, SharedLibraryExportsExactlyTheTwentySevenFunctions) {
    // The ordinal table: 1 to 27, alphabetical.
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(kBrindecExports[i].ordinal, i + 1);
        if (i > 0) {
            EXPECT_LT(std::strcmp(kBrindecExports[i - 1].name, kBrindecExports[i].name), 0) << kBrindecExports[i].name;
        }
    }
    // The library's dynamic symbols are those names and no others.
    testing_support::TestTempDir dir;
    const std::string list = dir.File("brindec-symbols.txt");
    ASSERT_TRUE(mp3test::RunProgram({"/usr/bin/nm", "-D", "--defined-only", QUORVEX_BRINDEC}, list));
    std::ifstream in(list);
    std::vector<std::string> names;
    // Lines of "address type name": the name is the third field.
    for (std::string address, type, name; in >> address >> type >> name;) names.push_back(name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& e : kBrindecExports) expected.push_back(e.name);
    EXPECT_EQ(names, expected);

    // And they work: a player of the loaded library.
    void* library = dlopen(QUORVEX_BRINDEC, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto init = reinterpret_cast<bool (*)(int32_t)>(dlsym(library, "MP3Init"));
    auto mode = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(library, "MP3GetPlayerMode"));
    auto lastError = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(library, "MP3LastError"));
    auto deinit = reinterpret_cast<bool (*)(int32_t)>(dlsym(library, "MP3DeInit"));
    ASSERT_TRUE(init && mode && lastError && deinit);
    EXPECT_TRUE(init(2));
    EXPECT_FALSE(init(2));
    EXPECT_EQ(lastError(2), 2);
    EXPECT_EQ(mode(2), 0);
    EXPECT_TRUE(deinit(2));
    EXPECT_EQ(dlsym(library, "TPlayerThread"), nullptr);
    dlclose(library);
}

std::atomic<int> g_HostAlsaErrors{0};
void CountHostAlsaError(const char*, int, const char*, int, const char*, ...) { ++g_HostAlsaErrors; }

// The library keeps ALSA's messages about its own calls off stderr without taking the host
// program's: a failing open of the host's still reaches the host's handler.
TEST(Brindec, TheHostsOwnAlsaErrorsStillReachItsHandler) {
    snd_lib_error_set_handler(CountHostAlsaError);
    ASSERT_TRUE(MP3Init(2));
    EXPECT_TRUE(MP3SetCard(2, -1));
    MP3SetCard(2, 0);
    MP3DeInit(2);
    g_HostAlsaErrors = 0;
    snd_pcm_t* pcm = nullptr;
    EXPECT_LT(snd_pcm_open(&pcm, "no_such_device_of_the_host", SND_PCM_STREAM_PLAYBACK, 0), 0);
    EXPECT_GT(g_HostAlsaErrors.load(), 0);
    snd_lib_error_set_handler(nullptr);
}

// The WAV file of a player that was playing when its process exited: sizes that agree with
// the file, and whole sample frames.
void ExpectFinishedWav(const std::string& path, int channels) {
    const std::vector<uint8_t> file = mp3test::ReadBytes(path);
    ASSERT_GT(file.size(), 46u);
    auto le32 = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
               uint32_t(file[at + 3]) << 24;
    };
    EXPECT_EQ(le32(4), file.size() - 8);
    EXPECT_EQ(le32(42), file.size() - 46);
    EXPECT_GT(le32(42), 0u);
    EXPECT_EQ(le32(42) % (2u * channels), 0u);
}

// A process that exits while its player plays: it exits with status 0, and the library
// finished the WAV file first. From Python through ctypes, and from a forked child.
TEST_F(Mp3Playback, ExitDuringPlaybackIsCleanAndFinishesTheWav) {
    const auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "long", 44100, 2, 30.0, 440.0, {"-b", "128"});
    ASSERT_FALSE(tone.mp3.empty());
    const std::string script =
        "import ctypes, sys\n"
        "lib = ctypes.CDLL(sys.argv[1])\n"
        "done = ctypes.c_bool(False)\n"
        "assert lib.MP3Init(0)\n"
        "assert lib.MP3SetDevice(0, 2, sys.argv[3].encode())\n"
        "assert lib.MP3Open(0, sys.argv[2].encode())\n"
        "assert lib.MP3Play(0, 0, 0, ctypes.byref(done)) == 0\n"
        "while lib.MP3GetCurrentPos(0) < 500 and lib.MP3GetPlayerMode(0) == 3:\n"
        "    pass\n"
        "sys.exit(0)\n";
    // (A sanitized library loads only into programs that start with the sanitizer's runtime,
    // which Python does not: the sanitizer builds check the forked child alone.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const std::string fromPython = m_Dir.File("python.wav");
    EXPECT_TRUE(mp3test::RunProgram({QUORVEX_PYTHON3, "-c", script, QUORVEX_BRINDEC, tone.mp3, fromPython}));
    ExpectFinishedWav(fromPython, 2);
#endif

    const std::string fromChild = m_Dir.File("child.wav");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool done = false;
        const bool started = MP3Init(0) && MP3SetDevice(0, 2, fromChild.c_str()) && MP3Open(0, tone.mp3.c_str()) &&
                             MP3Play(0, 0, 0, &done) == 0;
        // Some frames played, the run still going: exit.
        while (started && MP3GetCurrentPos(0) < 500 && MP3GetPlayerMode(0) == 3) sched_yield();
        std::exit(started ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectFinishedWav(fromChild, 2);
}

TEST(TThread, MapsWindowsPrioritiesToLinux) {
    struct Row {
        int32_t priority;
        int policy;
        int value;
    };
    const Row rows[] = {
        {-15, SCHED_IDLE, 0}, {-2, SCHED_OTHER, 10}, {-1, SCHED_OTHER, 5},
        {0, SCHED_OTHER, 0},  {1, SCHED_OTHER, -5},  {2, SCHED_OTHER, -10},
        {15, SCHED_FIFO, 50}, {-7, SCHED_OTHER, 10}, {7, SCHED_OTHER, -10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.priority);
        const LinuxPriority mapped = LinuxPriorityFor(row.priority);
        EXPECT_EQ(mapped.policy, row.policy);
        EXPECT_EQ(mapped.value, row.value);
    }
}

}  // namespace
