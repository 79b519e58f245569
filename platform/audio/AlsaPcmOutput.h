#pragma once
// PcmOutput on a playback PcmStream (an ALSA device, or a scripted one in tests). A playback
// thread of its own writes the queued blocks to the device in order, one period at a time, so
// that Reset and Pause take effect within a period; a block has finished once all of it has
// been written to the device. The device is driven without blocking: one that takes no samples
// for 3 s is given up (Queue fails from then on). Destruction plays out what is queued (waiting
// no longer than its duration plus a margin; a paused output drops it), lets the device play
// what it holds (at most 1.5 s more) and closes it.
//
// The owner's thread and the playback thread share no lock: blocks go to the playback thread
// through a lock-free ring of kQueueCapacity slots, and requests (reset, pause, close) and
// progress through atomics, with an eventfd each way to wake the side that waits. The owner may
// itself run at real-time priority (an MP3 player): Queue, IsPlaying, Pause and Resume never
// block. The playback thread runs as real-time code (RealTimeMark) apart from its device calls
// and wake-ups, and calls the block-done handler in place, without copying it.
#include "platform/audio/PcmOutput.h"

#include <atomic>
#include <thread>

namespace platform {

class AlsaPcmOutput : public PcmOutput {
public:
    // Blocks queued and not yet finished, at most.
    static constexpr uint32_t kQueueCapacity = 256;

    // Opens device `name` ("default", a card or a defined PCM); nullptr with the reason in
    // `error` and what failed in `failure` when it cannot be opened for the format.
    static std::unique_ptr<AlsaPcmOutput> Open(const std::string& name, const PcmFormat& format, std::string* error,
                                               PcmOpenFailure* failure = nullptr);
    ~AlsaPcmOutput() override;

    // False when the device has failed or kQueueCapacity blocks are queued.
    bool Queue(const PcmBlock* block) override;
    bool IsPlaying(const PcmBlock* block) const override;
    void Reset() override;
    void Pause() override;
    void Resume() override;
    void SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler) override;

private:
    enum class WriteEnd { Complete, Reset, Failed };

    AlsaPcmOutput(std::unique_ptr<PcmStream> stream, const PcmFormat& format);
    void PlaybackLoop();
    // Writes one block, period by period, until it is written, a reset is asked for (one beyond
    // `resetsSeen`) or the device fails.
    WriteEnd WriteBlock(const PcmBlock* block, uint32_t resetsSeen);
    // Owner: asks the playback thread to drop everything queued and what the device holds.
    uint32_t RequestReset();
    // Owner: waits (at most `timeoutMs`, -1 without limit) until `done` holds; false on time-out.
    template <class Done>
    bool WaitForPlayback(Done done, int timeoutMs) const;
    // Wakes the playback thread / the owner.
    void WakePlayback() const;
    void NoteProgress() const;
    // Playback thread: sleeps until woken; clears the wake-up.
    void SleepUntilWoken() const;
    // Clears a pending wake-up of the playback thread; whether there was one.
    bool TakeWakeUp() const;
    size_t FrameBytes() const { return static_cast<size_t>(m_Format.channels) * m_Format.bytesPerSample; }

    std::unique_ptr<PcmStream> m_Stream;
    PcmFormat m_Format;
    std::atomic<const PcmBlock*> m_Slots[kQueueCapacity] = {};
    alignas(64) std::atomic<uint64_t> m_Head{0};  // first block not finished: the playback thread's
    alignas(64) std::atomic<uint64_t> m_Tail{0};  // next slot to fill: the owner's
    std::atomic<uint32_t> m_ResetRequests{0};     // counted by the owner
    std::atomic<uint32_t> m_ResetsDone{0};        // the last request the playback thread carried out
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_Closing{false};
    std::atomic<bool> m_Failed{false};
    std::function<void(const PcmBlock*)> m_BlockDone;  // set before the first Queue
    int m_WakeFd = -1;                                 // owner to playback thread
    int m_ProgressFd = -1;                             // playback thread to owner: a block finished, a reset was done
    std::thread m_Thread;
};

}  // namespace platform
