// Where playback starts after a seek and at the start of a range, found in what comes out: the
// output is matched against the source PCM the test synthesised (the encoder delays it by its
// 1105 samples of lead-in, which the frames hold), for files at 32, 44.1 and 48 kHz, of a
// constant and a variable bit rate, with and without the encoder's Info frame.
#include <gtest/gtest.h>

#include "Mp3TestFiles.h"
#include "PlayerTestSupport.h"
#include "mp3/Brindec.h"
#include "mp3/MPEG_Args.h"
#include "support/TestTempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int kEncoderDelay = 1105;  // the encoder's lead-in with the decoder's own delay
constexpr double kSeconds = 8.0;

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 30000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return condition();
}

// Channel 0 of interleaved stereo samples.
std::vector<float> Left(const std::vector<int16_t>& interleaved) {
    std::vector<float> left;
    for (size_t i = 0; i < interleaved.size(); i += 2) left.push_back(interleaved[i]);
    return left;
}

// Low-passed noise from a fixed seed: no stretch of it looks like another, so the output
// matches the source at one place only.
std::vector<int16_t> Noise(int rate, int frames) {
    std::vector<int16_t> samples;
    uint32_t state = 2024;
    double y1 = 0, y2 = 0;
    const double pole = std::exp(-2.0 * M_PI * 2500.0 / rate);
    for (int n = 0; n < frames; ++n) {
        state = state * 1664525u + 1013904223u;
        const double white = (double(state >> 8) / double(1u << 24)) - 0.5;
        y1 = pole * y1 + (1 - pole) * white;
        y2 = pole * y2 + (1 - pole) * y1;
        const auto s = static_cast<int16_t>(std::lround(std::clamp(y2 * 90000.0, -30000.0, 30000.0)));
        samples.push_back(s);
        samples.push_back(static_cast<int16_t>(-s));
    }
    return samples;
}

struct Match {
    int sourceSample = 0;  // where the output's first sample lies in the source
    double correlation = 0;
};

// The source position of output sample 0: the lag within `from` .. `to` whose stretch of the
// source best matches the output's first samples (normalised correlation).
Match FindInSource(const std::vector<float>& output, const std::vector<float>& source, int from, int to) {
    constexpr size_t kCount = 1024;
    Match best;
    if (output.size() < kCount) return best;
    double outputEnergy = 0;
    for (size_t i = 0; i < kCount; ++i) outputEnergy += double(output[i]) * output[i];
    for (int lag = std::max(from, 0); lag <= to && size_t(lag) + kCount <= source.size(); ++lag) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < kCount; ++i) {
            const double s = source[size_t(lag) + i];
            dot += double(output[i]) * s;
            energy += s * s;
        }
        const double correlation = dot / std::sqrt(outputEnergy * energy + 1e-9);
        if (correlation > best.correlation) best = {lag, correlation};
    }
    return best;
}

class Mp3Seek : public mp3test::PlayerTest {
protected:
    // Checks that output asked to start at `requestMs` begins within one frame of it, at the
    // start of the frame that holds it: the output's place in the decoded stream (its place in
    // the source plus the encoder's delay) against the requested sample.
    void ExpectStartsAt(const std::vector<float>& output, int rate, int requestMs, const char* what) {
        SCOPED_TRACE(what);
        const int samplesPerFrame = 1152;
        const int request = static_cast<int>(int64_t(requestMs) * rate / 1000);
        const Match match = FindInSource(output, m_Source, request - kEncoderDelay - 3 * samplesPerFrame,
                                         request - kEncoderDelay + 3 * samplesPerFrame);
        ASSERT_GT(match.correlation, 0.8) << "the output is not the source";
        const int decoded = match.sourceSample + kEncoderDelay;
        EXPECT_LE(std::abs(decoded - request), samplesPerFrame)
            << "requested sample " << request << ", output starts at " << decoded;
        // Exactly at the start of the frame that holds the time asked for.
        EXPECT_NEAR(decoded, request / samplesPerFrame * samplesPerFrame, 2);
    }

    testing_support::TestTempDir m_Dir;
    std::vector<float> m_Source;
};

TEST_F(Mp3Seek, SeeksAndRangesStartWithinOneFrameOfTheTimeAsked) {
    struct Kind {
        const char* name;
        std::vector<std::string> options;
    };
    const Kind kinds[] = {{"CBR", {"-b", "128"}}, {"VBR", {"-V", "2"}}};
    for (int rate : {32000, 44100, 48000}) {
        const std::vector<int16_t> pcm = Noise(rate, static_cast<int>(rate * kSeconds));
        m_Source = Left(pcm);
        const std::string wav = m_Dir.File("source.wav");
        mp3test::WriteWav16(wav, rate, 2, pcm);
        for (const Kind& kind : kinds) {
            for (bool tagged : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz " << kind.name << (tagged ? " with" : " without") << " the Info frame");
                const std::string mp3 = m_Dir.File("noise.mp3");
                std::vector<std::string> args = kind.options;
                if (!tagged) args.push_back("-t");
                args.push_back(wav);
                args.push_back(mp3);
                ASSERT_TRUE(mp3test::RunLame(args));
                const mp3test::LameInfo info = mp3test::ReadLameInfo(mp3test::ReadBytes(mp3));
                ASSERT_EQ(info.found, tagged);

                // The whole file: every audio frame, and the length they make.
                bool done = false;
                const std::string out = m_Dir.File("out.wav");
                ASSERT_TRUE(MP3Init(0));
                ASSERT_TRUE(MP3SetDevice(0, 2, out.c_str()));
                ASSERT_TRUE(MP3Open(0, mp3.c_str()));
                ASSERT_EQ(MP3GetFrequency(0), rate);
                const int32_t length = MP3GetLength(0);
                ASSERT_EQ(MP3Play(0, 0, 0, &done), 0);
                ASSERT_TRUE(mp3test::WaitForDoneFlag(done));
                EXPECT_EQ(MP3LastError(0), 0);
                const std::vector<int16_t> whole = mp3test::WavSamples(out);
                ASSERT_EQ(whole.size() % (2 * 1152), 0u);
                const size_t frames = whole.size() / (2 * 1152);
                if (tagged) {
                    EXPECT_EQ(frames, info.frames);
                }
                EXPECT_NEAR(length, frames * 1152 * 1000.0 / rate, 1.0) << frames << " frames";
                EXPECT_EQ(MP3GetLength(0), length);

                // A range.
                MP3ResetPlayerMode(0);
                ASSERT_EQ(MP3Play(0, 2500, 4000, &done), 0);
                ASSERT_TRUE(mp3test::WaitForEnd(0, done));
                const std::vector<float> range = Left(mp3test::WavSamples(out));
                ExpectStartsAt(range, rate, 2500, "MP3Play(2500, 4000)");
                EXPECT_NEAR(range.size(), 1500.0 * rate / 1000, 2 * 1152.0);
                MP3Stop(0);

                // A seek while paused, on a sound card that records what it is given: the
                // blocks after the seek's reset are what plays from the new place on.
                m_Output = std::make_unique<mp3test::ScopedScriptedOutput>();
                m_Output->script->hold = true;
                ASSERT_TRUE(MP3SetDevice(0, 0, nullptr));
                ASSERT_EQ(MP3Play(0, 1, length, &done), 0);
                ASSERT_TRUE(MP3Pause(0, false));
                m_Output->script->hold = false;
                ASSERT_TRUE(WaitFor([] { return MP3GetPlayerMode(0) == 4; }));
                ASSERT_TRUE(MP3Seek(0, 5000));
                MPEG_Args& record = *MP3GetMPEG_Args(0);
                ASSERT_TRUE(WaitFor([&] { return !std::atomic_ref<bool>(record.m_SeekPending).load(); }));
                EXPECT_EQ(MP3GetCurrentPos(0),
                          static_cast<int32_t>(std::trunc(5000 / (1152000.0 / rate)) * (1152000.0 / rate)));
                ASSERT_TRUE(MP3Pause(0, true));
                ASSERT_TRUE(mp3test::WaitForEnd(0, done));
                MP3DeInit(0);
                std::vector<int16_t> afterSeek;
                {
                    std::lock_guard<std::mutex> lock(m_Output->script->lock);
                    for (const auto& event : m_Output->script->events) {
                        if (event.kind == mp3test::ScriptedPcmOutput::Event::Reset)
                            afterSeek.clear();
                        else if (event.kind == mp3test::ScriptedPcmOutput::Event::Queue)
                            afterSeek.insert(afterSeek.end(), event.samples.begin(), event.samples.end());
                    }
                }
                m_Output.reset();
                ExpectStartsAt(Left(afterSeek), rate, 5000, "MP3Seek(5000)");
            }
        }
    }
}

}  // namespace
