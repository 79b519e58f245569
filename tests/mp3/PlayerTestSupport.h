#pragma once
// Test material for the players of the MP3 library: LAME-encoded tones, waiting for a run to
// end, reading WAV files back, and a scripted sound-card output that records what it is given
// and finishes its blocks only when the test lets it.
#include "platform/audio/PcmOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mp3test {

struct EncodedTone {
    std::string mp3;
    std::vector<int16_t> pcm;  // interleaved source samples
    int rate = 44100;
    int channels = 2;
};

// Encodes `seconds` of a sine of `frequency` Hz (amplitude 0.5) with the LAME encoder.
EncodedTone EncodeTone(const std::string& folder, const std::string& name, int rate, int channels, double seconds,
                       double frequency, const std::vector<std::string>& lameOptions);

// Polls the done flag (and the player's state) until the run ended; false after `limitMs`.
bool WaitForEnd(int player, bool& done, int limitMs = 60000);
// Polls only the done flag, calling nothing of the library (every call clears the last error
// that the run may have left); false after `limitMs`.
bool WaitForDoneFlag(bool& done, int limitMs = 60000);

// The interleaved samples of a WAV file's "data" chunk, and its whole bytes.
std::vector<int16_t> WavSamples(const std::string& path);

// Records every block it is given; while `hold` is set its blocks stay playing.
class ScriptedPcmOutput : public platform::PcmOutput {
public:
    struct Event {
        enum Kind { Queue, Reset, Destroy } kind;
        std::vector<int16_t> samples;  // a queued block's samples
    };
    struct Script {
        std::mutex lock;
        std::vector<Event> events;
        std::atomic<bool> hold{false};
        std::atomic<int> opened{0};
        std::atomic<int> playingPolls{0};
        std::vector<platform::PcmFormat> formats;
    };

    explicit ScriptedPcmOutput(std::shared_ptr<Script> script) : m_Script(std::move(script)) {}
    ~ScriptedPcmOutput() override;
    bool Queue(const platform::PcmBlock* block) override;
    bool IsPlaying(const platform::PcmBlock* block) const override;
    void Reset() override;
    // The players never hold their output paused.
    void Pause() override {}
    void Resume() override {}
    void SetBlockDoneHandler(std::function<void(const platform::PcmBlock*)>) override {}

private:
    std::shared_ptr<Script> m_Script;
    mutable std::mutex m_Lock;
    std::vector<const platform::PcmBlock*> m_Queued;
};

// Routes every sound-card open to a ScriptedPcmOutput of `script` while it lives.
class ScopedScriptedOutput {
public:
    ScopedScriptedOutput();
    ~ScopedScriptedOutput();
    std::shared_ptr<ScriptedPcmOutput::Script> script;
};

// A test of the players: every test ends with no player and the sound card routed back, its
// scripted output (when the test made one) let go first.
class PlayerTest : public testing::Test {
protected:
    void TearDown() override;
    std::unique_ptr<ScopedScriptedOutput> m_Output;
};

}  // namespace mp3test
