#pragma once
// SoundPlayer: plays short sounds on the system's default output, once or looping, for the
// program's alert beeps. A thread of its own opens the device for each sound and feeds it in
// blocks of about 23 ms, so that a stop takes effect within one block.
//
// The calling (GUI) thread only posts a request and never waits: requests go through a one-slot
// mailbox (an atomic pointer; a newer request replaces one not yet taken). While a sound plays a
// new once or loop is dropped, with one exception: a loop asked for during a single play starts
// when that play ends (a stop meanwhile cancels it), so an alarm is never lost behind a beep.
// A device that cannot be opened (held by the analyzer or a JACK server) is skipped with a debug
// line. "AlertBeep.wav" is the program's own beep, made in memory: 44100 Hz mono 16-bit, 150 ms
// of 2 kHz at −10 dBFS with 5 ms raised-cosine edges, then 350 ms of silence. Other names are
// read as 16-bit PCM WAV files.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/LoopingSound.h"

namespace platform {

struct PlayableSound {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved
};

// The beep: 22050 frames.
std::shared_ptr<const PlayableSound> MakeAlertBeep();
// The sound a name stands for: the beep for "AlertBeep.wav" (any folder), else the WAV file read;
// null when it cannot be read.
std::shared_ptr<const PlayableSound> LoadPlayableSound(const std::string& path);

class SoundPlayer : public LoopingSoundPlayer {
public:
    static constexpr int kBlockFrames = 1024;

    SoundPlayer();
    ~SoundPlayer() override;  // stops what plays and ends the thread
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void PlayOnce(const std::string& path) override;
    void PlayLooping(const std::string& path) override;
    void Stop() override;

    // A sound is being played (as the player's thread last said).
    bool IsPlaying() const { return m_bPlaying.load(std::memory_order_acquire); }
    // Requests the thread has finished handling, taken or dropped (for tests that wait on it).
    uint64_t HandledRequests() const { return m_Handled.load(std::memory_order_acquire); }

private:
    enum class Kind { Once, Loop, Stop, Quit };
    struct Request {
        Kind kind;
        std::shared_ptr<const PlayableSound> sound;
    };
    void Post(Kind kind, std::shared_ptr<const PlayableSound> sound);
    void Run();

    std::atomic<Request*> m_Mailbox{nullptr};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<uint64_t> m_Handled{0};
    std::thread m_Thread;
};

}  // namespace platform
