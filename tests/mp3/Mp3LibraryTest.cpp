#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "PlayerTestSupport.h"
#include "mp3/Brindec.h"
#include "mp3/MPEG_Args.h"
#include "mp3/TPlayerThread.h"
#include "mp3/TWaveOutSink.h"
#include "support/TestTempDir.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

constexpr int64_t kAny = INT64_MIN;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitForState(int player, int state, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 2) {
        if (MP3GetPlayerMode(player) == state) return true;
        SleepMs(2);
    }
    return false;
}

// Every test starts and ends with no player.
class Mp3Library : public mp3test::PlayerTest {
public:
    void TearDown() override { PlayerTest::TearDown(); }

    const mp3test::EncodedTone& LongTone() {
        if (m_Long.mp3.empty())
            m_Long = mp3test::EncodeTone(m_Dir.Path().string(), "long", 44100, 2, 6.0, 440.0, {"-b", "128"});
        return m_Long;
    }
    const mp3test::EncodedTone& ShortTone() {
        if (m_Short.mp3.empty())
            m_Short = mp3test::EncodeTone(m_Dir.Path().string(), "short", 44100, 2, 0.5, 1000.0, {"-b", "128"});
        return m_Short;
    }

    // Brings player `p` into `state` (-1: not created); false when that failed.
    bool Prepare(int p, int state) {
        if (state < 0) return true;
        if (!MP3Init(p)) return false;
        if (state == 0) return true;
        if (state == 2) {
            MP3SetDevice(p, 2, m_Dir.File("out.wav").c_str());
            if (!MP3Open(p, ShortTone().mp3.c_str()) || MP3Play(p, 0, 0, &m_Done) != 0) return false;
            return mp3test::WaitForEnd(p, m_Done) && MP3GetPlayerMode(p) == 2;
        }
        if (!MP3Open(p, LongTone().mp3.c_str())) return false;
        if (state == 1) return true;
        // Playing on a scripted sound card that holds its blocks: the thread waits for the
        // first block, so the player stays in state 3.
        m_Output = std::make_unique<mp3test::ScopedScriptedOutput>();
        m_Output->script->hold = true;
        if (MP3Play(p, 0, 0, &m_Done) != 0) return false;
        if (state == 3) return MP3GetPlayerMode(p) == 3;
        MP3Pause(p, false);
        m_Output->script->hold = false;
        return WaitForState(p, 4);
    }

    testing_support::TestTempDir m_Dir;
    mp3test::EncodedTone m_Long, m_Short;
    bool m_Done = false;
};

struct Expect {
    int64_t result;
    int32_t error;
};

struct CallRow {
    const char* name;
    std::function<int64_t(int p, Mp3Library& test)> call;
    Expect byState[6];  // not created, then states 0 to 4
};

// What each export returns and leaves in the last error, by the player's state.
TEST_F(Mp3Library, ExportResultsAndErrorsByState) {
    const int devices = TWaveOutSink::CardCount();
    const std::vector<CallRow> rows = {
        {"MP3Close",
         [](int p, Mp3Library&) { return int64_t(MP3Close(p)); },
         {{0, 2}, {0, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3Open",
         [](int p, Mp3Library& t) { return int64_t(MP3Open(p, t.LongTone().mp3.c_str())); },
         {{0, 2}, {1, 0}, {1, 0}, {0, 2}, {0, 2}, {0, 2}}},
        {"MP3Open no name",
         [](int p, Mp3Library&) { return int64_t(MP3Open(p, nullptr)); },
         {{0, 2}, {0, 3}, {0, 3}, {0, 2}, {0, 2}, {0, 2}}},
        {"MP3Open no file",
         [](int p, Mp3Library& t) { return int64_t(MP3Open(p, t.m_Dir.File("none.mp3").c_str())); },
         {{0, 2}, {0, 1}, {0, 1}, {0, 2}, {0, 2}, {0, 2}}},
        {"MP3Open no frame",
         [](int p, Mp3Library& t) {
             mp3test::WriteBytes(t.m_Dir.File("junk.mp3"), std::vector<uint8_t>(5000, 0x41));
             return int64_t(MP3Open(p, t.m_Dir.File("junk.mp3").c_str()));
         },
         {{0, 2}, {0, 3}, {0, 3}, {0, 2}, {0, 2}, {0, 2}}},
        {"MP3Play",
         [](int p, Mp3Library& t) {
             MP3SetDevice(p, 2, t.m_Dir.File("play.wav").c_str());
             return int64_t(MP3Play(p, 0, 500, &t.m_Done));
         },
         {{1, 2}, {1, 2}, {0, 0}, {0, 0}, {1, 2}, {1, 2}}},
        {"MP3Stop",
         [](int p, Mp3Library&) { return int64_t(MP3Stop(p)); },
         {{0, 2}, {0, 2}, {0, 2}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3Pause",
         [](int p, Mp3Library&) { return int64_t(MP3Pause(p, false)); },
         {{0, 2}, {0, 2}, {0, 2}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3Restart",
         [](int p, Mp3Library& t) {
             MP3SetDevice(p, 2, t.m_Dir.File("restart.wav").c_str());
             return int64_t(MP3Restart(p));
         },
         {{0, 2}, {0, 2}, {1, 0}, {1, 0}, {0, 2}, {0, 2}}},
        {"MP3Seek",
         [](int p, Mp3Library&) { return int64_t(MP3Seek(p, 1000)); },
         {{0, 2}, {0, 2}, {0, 2}, {0, 2}, {1, 0}, {1, 0}}},
        {"MP3Seekable",
         [](int p, Mp3Library&) { return int64_t(MP3Seekable(p)); },
         {{0, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3GetCurrentPos",
         [](int p, Mp3Library&) { return int64_t(MP3GetCurrentPos(p)); },
         {{-1, 2}, {-1, 2}, {-26, 0}, {kAny, 0}, {kAny, 0}, {kAny, 0}}},
        {"MP3GetBitrate",
         [](int p, Mp3Library&) { return int64_t(MP3GetBitrate(p)); },
         {{-1, 2}, {-1, 2}, {128000, 0}, {128000, 0}, {128000, 0}, {128000, 0}}},
        {"MP3GetFrequency",
         [](int p, Mp3Library&) { return int64_t(MP3GetFrequency(p)); },
         {{-1, 2}, {-1, 2}, {44100, 0}, {44100, 0}, {44100, 0}, {44100, 0}}},
        {"MP3GetStereoMode",
         [](int p, Mp3Library&) { return int64_t(MP3GetStereoMode(p)); },
         {{1, 2}, {1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3GetPlayerMode",
         [](int p, Mp3Library&) { return int64_t(MP3GetPlayerMode(p)); },
         {{-1, 2}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"MP3GetLength",
         [](int p, Mp3Library&) { return int64_t(MP3GetLength(p) > 0 ? 1 : MP3GetLength(p)); },
         {{-1, 0}, {-1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3SetPriority",
         [](int p, Mp3Library&) { return int64_t(MP3SetPriority(p, -1)); },
         {{0, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3SetCard default",
         [](int p, Mp3Library&) { return int64_t(MP3SetCard(p, -1)); },
         {{0, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3SetCard past the last",
         [devices](int p, Mp3Library&) { return int64_t(MP3SetCard(p, devices)); },
         {{0, 2}, {0, 5}, {0, 5}, {0, 5}, {0, 5}, {0, 5}}},
        {"MP3SetCard below -1",
         [](int p, Mp3Library&) { return int64_t(MP3SetCard(p, -2)); },
         {{0, 2}, {0, 5}, {0, 5}, {0, 5}, {0, 5}, {0, 5}}},
        {"MP3SetDevice",
         [](int p, Mp3Library&) { return int64_t(MP3SetDevice(p, 7, nullptr)); },
         {{0, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3UseScaleFactor",
         [](int p, Mp3Library&) { return int64_t(MP3UseScaleFactor(p, true, 1000.0f)); },
         {{0, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3Init",
         [](int p, Mp3Library&) { return int64_t(MP3Init(p)); },
         {{1, 0}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}}},
        {"MP3DeInit",
         [](int p, Mp3Library&) { return int64_t(MP3DeInit(p)); },
         {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3GetMPEG_Args",
         [](int p, Mp3Library&) { return int64_t(MP3GetMPEG_Args(p) != nullptr); },
         {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"MP3GetPlayer",
         [](int p, Mp3Library&) { return int64_t(MP3GetPlayer(p) != nullptr); },
         {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}},
    };
    for (int state = -1; state <= 4; ++state) {
        for (const CallRow& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " in state " << state);
            const int p = (state + 1) % 3;
            ASSERT_TRUE(Prepare(p, state));
            MP3LastError(p);
            const int64_t result = row.call(p, *this);
            const Expect& expect = row.byState[state + 1];
            if (expect.result != kAny) {
                EXPECT_EQ(result, expect.result);
            }
            EXPECT_EQ(MP3LastError(p), expect.error);
            EXPECT_EQ(MP3LastError(p), 0);  // read and cleared
            TearDown();
        }
    }
}

TEST_F(Mp3Library, PlayerNumbersOutsideTheTableTouchNothing) {
    for (int p : {-1, 3, 1000}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(MP3Init(p));
        EXPECT_FALSE(MP3Open(p, "x.mp3"));
        EXPECT_EQ(MP3Play(p, 0, 0, nullptr), 1);
        EXPECT_EQ(MP3GetStereoMode(p), 1);
        EXPECT_EQ(MP3GetPlayerMode(p), -1);
        EXPECT_EQ(MP3GetLength(p), -1);
        EXPECT_EQ(MP3GetMPEG_Args(p), nullptr);
        EXPECT_EQ(MP3GetPlayer(p), nullptr);
        MP3SetExternalValues(p, true, nullptr, nullptr);
        MP3Suspend(p);
        MP3Resume(p);
        MP3ResetPlayerMode(p);
        EXPECT_EQ(MP3LastError(p), 2);  // no such player
    }
    // A repeat bit does not make a valid player of an invalid number.
    EXPECT_EQ(MP3Play(static_cast<int32_t>(0x80000003u), 0, 0, nullptr), 1);
}

// Files that merely contain a sync pattern are no MPEG audio stream: refused with error 3. A
// real stream after junk opens.
TEST_F(Mp3Library, OpenRefusesFilesThatAreNoFrameStream) {
    std::vector<uint8_t> random(200 * 1024);
    uint32_t state = 12345;
    for (uint8_t& b : random) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    std::vector<uint8_t> syncPairs;
    for (int i = 0; i < 20000; ++i) syncPairs.insert(syncPairs.end(), {0xFF, 0xFB});
    const std::string text = "This is a text file, not an MP3 file.\n";
    std::vector<uint8_t> textFile;
    for (int i = 0; i < 500; ++i) textFile.insert(textFile.end(), text.begin(), text.end());
    std::vector<uint8_t> wav;
    {
        mp3test::WriteWav16(m_Dir.File("renamed.wav"), 44100, 2, mp3test::Sine(44100, 2, 44100, 440.0, 0.9));
        wav = mp3test::ReadBytes(m_Dir.File("renamed.wav"));
    }
    std::vector<uint8_t> junkThenStream(100, 0x5A);
    junkThenStream[10] = 0xFF;  // a sync byte among the junk
    junkThenStream[11] = 0xFB;
    mp3test::Append(junkThenStream, mp3test::ReadBytes(ShortTone().mp3));
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool opens;
    };
    for (const Case& c : {Case{"a WAV file renamed", wav, false}, Case{"random bytes", random, false},
                          Case{"a text file", textFile, false}, Case{"repeated 0xFF 0xFB", syncPairs, false},
                          Case{"100 bytes of junk before the first frame", junkThenStream, true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = m_Dir.File("file.mp3");
        mp3test::WriteBytes(path, c.bytes);
        ASSERT_TRUE(MP3Init(0));
        EXPECT_EQ(MP3Open(0, path.c_str()), c.opens);
        EXPECT_EQ(MP3LastError(0), c.opens ? 0 : 3);
        EXPECT_EQ(MP3GetPlayerMode(0), c.opens ? 1 : 0);
        EXPECT_EQ(MP3GetLength(0) > 0, c.opens);
        MP3DeInit(0);
    }
}

TEST_F(Mp3Library, NamesLongerThanThePlayerBuffersAreRefused) {
    ASSERT_TRUE(MP3Init(0));
    // A WAV output without a name is refused at once, and the output stays as it was.
    EXPECT_FALSE(MP3SetDevice(0, 2, nullptr));
    EXPECT_EQ(MP3LastError(0), 3);
    EXPECT_FALSE(MP3SetDevice(0, 2, ""));
    EXPECT_EQ(MP3LastError(0), 3);
    EXPECT_EQ(MP3GetMPEG_Args(0)->m_OutputKind, 0);
    const std::string input(512, 'a'), output(260, 'b');
    EXPECT_FALSE(MP3Open(0, input.c_str()));
    EXPECT_EQ(MP3LastError(0), 3);
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_FALSE(MP3Open(0, none));
        EXPECT_EQ(MP3LastError(0), 3);
    }
    EXPECT_FALSE(MP3SetDevice(0, 2, output.c_str()));
    EXPECT_EQ(MP3LastError(0), 3);
    EXPECT_TRUE(MP3SetDevice(0, 2, output.substr(0, 259).c_str()));
    EXPECT_EQ(MP3GetMPEG_Args(0)->m_OutputKind, 2);
}

TEST_F(Mp3Library, OpenTakesTheLengthFromTheInfoTagOrEstimatesItFromTheFirstFrame) {
    const double msPerFrame = 1152.0 * 1000.0 / 44100.0;
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "Info tag" : "no tag");
        std::vector<std::string> options = {"-b", "128"};
        if (!tagged) options.push_back("-t");
        const auto tone =
            mp3test::EncodeTone(m_Dir.Path().string(), tagged ? "tagged" : "plain", 44100, 2, 6.0, 440.0, options);
        const std::vector<uint8_t> file = mp3test::ReadBytes(tone.mp3);
        const mp3test::LameInfo info = mp3test::ReadLameInfo(file);
        ASSERT_EQ(info.found, tagged);
        ASSERT_TRUE(MP3Init(0));
        ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
        // Tagged: the audio frames the tag counts. Without: 128 kbit/s at 44.1 kHz is 417 bytes
        // a frame without padding, so the file size gives the frame count.
        const double frames = tagged ? double(info.frames) : double(int64_t(file.size()) / 417);
        const int32_t expected = static_cast<int32_t>(std::trunc(msPerFrame * frames));
        EXPECT_EQ(MP3GetLength(0), expected);
        EXPECT_EQ(MP3GetMPEG_Args(0)->m_EndFrame, expected);
        EXPECT_EQ(MP3GetMPEG_Args(0)->m_StartFrame, 0);
        EXPECT_EQ(MP3GetMPEG_Args(0)->m_CurrentFrame, -1);
        EXPECT_NEAR(MP3GetLength(0), 6000, 60);
        MP3DeInit(0);
    }
}

// A file longer than an int32 of milliseconds (a sparse 3 GiB file of 36-byte frames of 36 ms)
// reports the longest length there is, not a wrapped negative one.
TEST_F(Mp3Library, LengthOfAHugeFileSaturates) {
    mp3test::FrameFields fields;
    fields.version = 0;
    fields.bitrateIndex = 1;
    fields.rateIndex = 2;
    fields.mode = 3;
    const std::string path = m_Dir.File("huge.mp3");
    std::vector<uint8_t> frames = mp3test::MakeFrame(fields, 1);
    mp3test::Append(frames, mp3test::MakeFrame(fields, 2));  // a first frame counts when one follows
    mp3test::WriteBytes(path, frames);
    std::filesystem::resize_file(path, uintmax_t(3) << 30);
    ASSERT_TRUE(MP3Init(0));
    ASSERT_TRUE(MP3Open(0, path.c_str()));
    EXPECT_EQ(MP3GetLength(0), INT32_MAX);
    EXPECT_EQ(MP3GetMPEG_Args(0)->m_EndFrame, INT32_MAX);
}

// Without an Info tag the length is estimated from the file's size; bytes after the last frame
// make the estimate longer than the frames are. A range that starts past the real end plays
// nothing and ends the run with error 3, and the length is then the real one.
TEST_F(Mp3Library, ARangePastTheRealEndOfAnEstimatedLengthEndsWithError3) {
    auto tone = mp3test::EncodeTone(m_Dir.Path().string(), "untagged", 44100, 2, 2.0, 440.0, {"-b", "128", "-t"});
    std::vector<uint8_t> file = mp3test::ReadBytes(tone.mp3);
    file.resize(file.size() + 40000, 0);  // about 2.5 s more of estimate, no frame in it
    mp3test::WriteBytes(tone.mp3, file);
    ASSERT_TRUE(MP3Init(0));
    ASSERT_TRUE(MP3SetDevice(0, 2, m_Dir.File("out.wav").c_str()));
    ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
    const int32_t estimate = MP3GetLength(0);
    ASSERT_GT(estimate, 4000);
    ASSERT_EQ(MP3Play(0, 3000, estimate - 100, &m_Done), 0);
    // The error is read first: any other call clears it.
    ASSERT_TRUE(mp3test::WaitForDoneFlag(m_Done));
    EXPECT_EQ(MP3LastError(0), 3);
    EXPECT_EQ(MP3GetPlayerMode(0), 2);
    EXPECT_NEAR(MP3GetLength(0), 2000, 100);
}

TEST_F(Mp3Library, PlayRunsToTheEndAndSetsTheDoneFlag) {
    const auto& tone = ShortTone();
    ASSERT_TRUE(MP3Init(1));
    ASSERT_TRUE(MP3SetDevice(1, 2, m_Dir.File("out.wav").c_str()));
    ASSERT_TRUE(MP3Open(1, tone.mp3.c_str()));
    // A start time without an end time is not applied: playback starts at the beginning.
    ASSERT_EQ(MP3Play(1, 5000, 0, &m_Done), 0);
    ASSERT_TRUE(mp3test::WaitForEnd(1, m_Done));
    EXPECT_TRUE(m_Done);
    EXPECT_EQ(MP3GetPlayerMode(1), 2);
    EXPECT_EQ(MP3GetMPEG_Args(1)->m_StartFrame, 0);
    const std::vector<int16_t> samples = mp3test::WavSamples(m_Dir.File("out.wav"));
    const mp3test::LameInfo info = mp3test::ReadLameInfo(mp3test::ReadBytes(tone.mp3));
    EXPECT_EQ(samples.size(), info.frames * 1152u * 2);  // every audio frame; the Info frame holds none
    // State 2 back to 1.
    MP3ResetPlayerMode(1);
    EXPECT_EQ(MP3GetPlayerMode(1), 1);
    EXPECT_FALSE(m_Done);
    // A range: 200 ms to 400 ms are audio frames 7 to 15, which follow the Info frame 0.
    ASSERT_EQ(MP3Play(1, 200, 400, &m_Done), 0);
    ASSERT_TRUE(mp3test::WaitForEnd(1, m_Done));
    EXPECT_EQ(MP3GetMPEG_Args(1)->m_StartFrame, 8);
    EXPECT_EQ(MP3GetMPEG_Args(1)->m_EndFrame, 16);
    // All nine of them: the frames before the first are decoded for its main data, silently.
    EXPECT_EQ(mp3test::WavSamples(m_Dir.File("out.wav")).size(), 9u * 1152 * 2);
    EXPECT_TRUE(MP3Stop(1));
    EXPECT_EQ(MP3GetPlayerMode(1), 1);
}

TEST_F(Mp3Library, ResetOnSeeingStateTwoKeepsTheDoneFlagCleared) {
    // A caller that polls the state, not the done flag, may reset the player while the run's
    // thread has yet to set the flag: once the reset returns, that thread writes nothing more.
    ASSERT_TRUE(MP3Init(0));
    ASSERT_TRUE(MP3SetDevice(0, 2, m_Dir.File("out.wav").c_str()));
    ASSERT_TRUE(MP3Open(0, ShortTone().mp3.c_str()));
    ASSERT_EQ(MP3Play(0, 0, 0, &m_Done), 0);
    ASSERT_TRUE(WaitForState(0, 2));
    MP3ResetPlayerMode(0);
    EXPECT_EQ(MP3GetPlayerMode(0), 1);
    ASSERT_NE(MP3GetPlayer(0), nullptr);
    EXPECT_FALSE(MP3GetPlayer(0)->Started());
    EXPECT_FALSE(std::atomic_ref<bool>(m_Done).load());
}

// Asks player 0 for a second seek from inside the reads of a seek in progress, once.
std::atomic<bool> g_SeekAgain{false};
int32_t SeekAgainDuringTheSeek(int32_t) {
    if (g_SeekAgain.exchange(false)) MP3Seek(0, 500);
    return 0;
}

TEST_F(Mp3Library, SeekAskedForDuringASeekIsNotLost) {
    ASSERT_TRUE(Prepare(0, 4));
    // Paused: the thread reads only for seeks, so the progress call comes from the seek's read.
    static int32_t counter = 0;
    std::atomic_ref<int32_t>(counter).store(0);
    MP3SetExternalValues(0, true, SeekAgainDuringTheSeek, &counter);
    std::atomic_ref<int32_t>(counter).store(102400);
    g_SeekAgain = true;
    ASSERT_TRUE(MP3Seek(0, 100));
    // The frame of 500 ms, counted from the Info frame 0.
    const int32_t wanted = static_cast<int32_t>(500 / (1152.0 * 1000.0 / 44100.0)) + 1;
    int32_t frame = -2;
    for (int i = 0; i < 2500 && frame != wanted; ++i) {
        SleepMs(2);
        frame = std::atomic_ref<int32_t>(MP3GetMPEG_Args(0)->m_CurrentFrame).load();
    }
    EXPECT_FALSE(g_SeekAgain.load());
    EXPECT_EQ(frame, wanted);
    EXPECT_TRUE(MP3Stop(0));
    MP3SetExternalValues(0, true, nullptr, nullptr);
}

// Asks player 0 for a seek to g_SecondSeekMs from inside the thread's next frame read, once.
std::atomic<bool> g_SeekFromRead{false};
std::atomic<uint32_t> g_SecondSeekMs{0};
int32_t SeekFromTheRead(int32_t) {
    if (g_SeekFromRead.exchange(false)) MP3Seek(0, g_SecondSeekMs);
    return 0;
}

// Once no seek is pending, the position is that of the seek asked for last: never one from
// before it, whether the thread was playing, paused, or in the middle of another seek.
TEST_F(Mp3Library, PositionAfterACompletedSeekIsNeverFromBeforeIt) {
    struct Case {
        const char* name;
        bool paused;
        bool secondSeekDuringTheFirst;
    };
    const double msPerFrame = 1152.0 * 1000.0 / 44100.0;
    static int32_t counter = 0;
    for (const Case& c :
         {Case{"playing", false, false}, Case{"paused", true, false}, Case{"playing, seek during seek", false, true},
          Case{"paused, seek during seek", true, true}}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            ASSERT_TRUE(Prepare(0, c.paused ? 4 : 3));
            // Forward seeks past the frames read so far, which read frame by frame to the target.
            const uint32_t first = 3000 + 400 * static_cast<uint32_t>(round);
            uint32_t wanted = first;
            if (c.secondSeekDuringTheFirst) {
                wanted = first + 1000;
                g_SecondSeekMs = wanted;
                std::atomic_ref<int32_t>(counter).store(0);
                MP3SetExternalValues(0, true, SeekFromTheRead, &counter);
                std::atomic_ref<int32_t>(counter).store(102400);
                g_SeekFromRead = true;
            }
            ASSERT_TRUE(MP3Seek(0, first));
            if (!c.paused) m_Output->script->hold = false;
            // Polled without sleeping, as a caller waiting for its seek would, so that a
            // position published after the request was cleared is seen.
            MPEG_Args& args = *MP3GetMPEG_Args(0);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::atomic_ref<bool>(args.m_SeekPending).load() && MP3GetPlayerMode(0) != 2 &&
                   std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            const int32_t position = MP3GetCurrentPos(0);
            const bool seekDone = !std::atomic_ref<bool>(args.m_SeekPending).load();
            const int32_t target = static_cast<int32_t>(std::trunc(std::trunc(wanted / msPerFrame) * msPerFrame));
            if (seekDone && c.paused) {
                EXPECT_EQ(position, target);
            } else if (seekDone) {
                EXPECT_GE(position, target);  // played on from the target
            } else {
                EXPECT_EQ(MP3GetPlayerMode(0), 2);  // the run ended first: nothing to check
            }
            EXPECT_FALSE(g_SeekFromRead.exchange(false));
            MP3SetExternalValues(0, true, nullptr, nullptr);
            TearDown();
        }
    }
}

TEST_F(Mp3Library, SeekPastTheLengthIsRefusedWithoutError) {
    ASSERT_TRUE(Prepare(0, 3));
    EXPECT_FALSE(MP3Seek(0, static_cast<uint32_t>(MP3GetLength(0)) + 1));
    EXPECT_EQ(MP3LastError(0), 0);
    EXPECT_TRUE(MP3Seek(0, static_cast<uint32_t>(MP3GetLength(0))));
    EXPECT_EQ(std::atomic_ref<int32_t>(MP3GetMPEG_Args(0)->m_SeekTarget).load(),
              static_cast<int32_t>(MP3GetLength(0) / (1152.0 * 1000.0 / 44100.0)) + 1);  // after the Info frame
}

TEST_F(Mp3Library, CurrentPositionBeforeTheFirstFrameIsMinusOneFrameTime) {
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        const auto tone =
            mp3test::EncodeTone(m_Dir.Path().string(), "t" + std::to_string(rate), rate, 1, 0.3, 500.0, {"-b", "64"});
        ASSERT_TRUE(MP3Init(2));
        ASSERT_TRUE(MP3Open(2, tone.mp3.c_str()));
        EXPECT_EQ(MP3GetCurrentPos(2), rate == 44100 ? -26 : -24);
        EXPECT_EQ(MP3GetStereoMode(2), 3);
        MP3DeInit(2);
    }
}

TEST_F(Mp3Library, StopWhilePausedEndsTheRunAndPausedThreadMakesNoPasses) {
    ASSERT_TRUE(Prepare(0, 4));
    TPlayerThread* thread = MP3GetPlayer(0);
    ASSERT_NE(thread, nullptr);
    const int64_t passes = thread->LoopPasses();
    SleepMs(150);
    EXPECT_EQ(thread->LoopPasses(), passes);
    // A seek while paused is carried out, and the thread stays paused.
    ASSERT_TRUE(MP3Seek(0, 2000));
    for (int i = 0; i < 1000 && std::atomic_ref<bool>(MP3GetMPEG_Args(0)->m_SeekPending).load(); ++i) SleepMs(2);
    EXPECT_EQ(std::atomic_ref<int32_t>(MP3GetMPEG_Args(0)->m_CurrentFrame).load(),
              static_cast<int32_t>(2000 / (1152.0 * 1000.0 / 44100.0)) + 1);  // after the Info frame
    EXPECT_EQ(MP3GetPlayerMode(0), 4);
    const int64_t afterSeek = thread->LoopPasses();
    SleepMs(100);
    EXPECT_EQ(thread->LoopPasses(), afterSeek);
    // Resume: passes go on. The sound card holds its blocks again, so the thread cannot play
    // the rest of the file to its end before the next pause arrives.
    m_Output->script->hold = true;
    ASSERT_TRUE(MP3Pause(0, true));
    ASSERT_TRUE(WaitForState(0, 3));
    for (int i = 0; i < 1000 && thread->LoopPasses() <= afterSeek + 1; ++i) SleepMs(2);
    EXPECT_GT(thread->LoopPasses(), afterSeek + 1);
    ASSERT_TRUE(MP3Pause(0, false));
    ASSERT_TRUE(WaitForState(0, 4));
    EXPECT_TRUE(MP3Stop(0));
    EXPECT_EQ(MP3GetPlayerMode(0), 1);
    EXPECT_FALSE(m_Done);
}

TEST_F(Mp3Library, SuspendedThreadHoldsUntilResumed) {
    ASSERT_TRUE(Prepare(0, 3));
    MP3Suspend(0);
    m_Output->script->hold = false;
    TPlayerThread* thread = MP3GetPlayer(0);
    SleepMs(100);
    const int64_t passes = thread->LoopPasses();
    SleepMs(100);
    EXPECT_EQ(thread->LoopPasses(), passes);
    EXPECT_EQ(MP3GetPlayerMode(0), 3);
    MP3Resume(0);
    for (int i = 0; i < 1000 && thread->LoopPasses() == passes; ++i) SleepMs(2);
    EXPECT_GT(thread->LoopPasses(), passes);
    // A stop releases a suspended thread too.
    MP3Suspend(0);
    EXPECT_TRUE(MP3Stop(0));
}

int32_t g_Calls = 0;
int32_t CountCalls(int32_t) { return ++g_Calls; }

TEST_F(Mp3Library, RepeatPlaysTheRangeAgainUntilStopped) {
    const auto& tone = ShortTone();
    const int32_t fileBytes = static_cast<int32_t>(mp3test::ReadBytes(tone.mp3).size());
    int32_t counter = 0;
    ASSERT_TRUE(MP3Init(0));
    MP3SetExternalValues(0, true, CountCalls, &counter);
    ASSERT_TRUE(MP3SetDevice(0, 2, m_Dir.File("repeat.wav").c_str()));
    ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
    ASSERT_EQ(MP3Play(static_cast<int32_t>(0x80000000u), 0, 0, &m_Done), 0);
    // The reader counts every frame's bytes: wait for more than three passes over the file
    // and for one progress call (past 102400 bytes).
    const int32_t enough = std::max(3 * fileBytes, 110000);
    for (int i = 0; i < 20000 && std::atomic_ref<int32_t>(counter).load() < enough; ++i) SleepMs(1);
    EXPECT_GE(std::atomic_ref<int32_t>(counter).load(), enough);
    EXPECT_EQ(MP3GetPlayerMode(0), 3);
    EXPECT_TRUE(MP3Stop(0));
    EXPECT_EQ(MP3GetPlayerMode(0), 1);
    MP3SetExternalValues(0, true, nullptr, nullptr);
    EXPECT_GT(g_Calls, 0);
}

TEST_F(Mp3Library, FailedOutputLeavesThePlayerOpen) {
    const auto& tone = ShortTone();
    ASSERT_TRUE(MP3Init(0));
    ASSERT_TRUE(MP3Open(0, tone.mp3.c_str()));
    // A WAV file that cannot be created.
    ASSERT_TRUE(MP3SetDevice(0, 2, (m_Dir.File("missing") + "/out.wav").c_str()));
    EXPECT_EQ(MP3Play(0, 0, 0, &m_Done), 1);
    EXPECT_EQ(MP3LastError(0), 5);
    EXPECT_EQ(MP3GetPlayerMode(0), 1);
    // A file that takes no bytes.
    ASSERT_TRUE(MP3SetDevice(0, 2, "/dev/full"));
    EXPECT_EQ(MP3Play(0, 0, 0, &m_Done), 1);
    EXPECT_EQ(MP3LastError(0), 5);
    EXPECT_EQ(MP3GetPlayerMode(0), 1);
    // A device number past the last one, set in the record directly.
    ASSERT_TRUE(MP3SetDevice(0, 0, nullptr));
    MP3GetMPEG_Args(0)->m_WaveOutDevice = TWaveOutSink::CardCount();
    EXPECT_EQ(MP3Play(0, 0, 0, &m_Done), 1);
    EXPECT_EQ(MP3LastError(0), 5);
    EXPECT_EQ(MP3GetPlayerMode(0), 1);
    // A null done flag is allowed.
    MP3GetMPEG_Args(0)->m_WaveOutDevice = -1;
    ASSERT_TRUE(MP3SetDevice(0, 2, m_Dir.File("out.wav").c_str()));
    ASSERT_EQ(MP3Play(0, 0, 0, nullptr), 0);
    ASSERT_TRUE(WaitForState(0, 2));
}

}  // namespace
