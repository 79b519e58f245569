#pragma once
// PcmOutput on a playback PcmStream (an ALSA device, or a scripted one in tests). A playback
// thread of its own writes the queued blocks to the device in order, one period at a time, so
// that Reset and Pause take effect within a period; a block has finished once all of it has
// been written to the device. The device is driven without blocking: one that takes no samples
// for 3 s is given up (Queue fails from then on). Destruction plays out what is queued (waiting
// no longer than its duration plus a margin; a paused output drops it), lets the device play
// what it holds (at most 1.5 s more) and closes it.
#include "platform/audio/PcmOutput.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

class AlsaPcmOutput : public PcmOutput {
public:
    // Opens device `name` ("default", a card or a defined PCM); nullptr with the reason in
    // `error` and what failed in `failure` when it cannot be opened for the format.
    static std::unique_ptr<AlsaPcmOutput> Open(const std::string& name, const PcmFormat& format,
                                               std::string* error, PcmOpenFailure* failure = nullptr);
    ~AlsaPcmOutput() override;

    bool Queue(const PcmBlock* block) override;
    bool IsPlaying(const PcmBlock* block) const override;
    void Reset() override;
    void Pause() override;
    void Resume() override;
    void SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler) override;

private:
    AlsaPcmOutput(std::unique_ptr<PcmStream> stream, const PcmFormat& format);
    void PlaybackLoop();
    // Writes one block; false when a reset or the end interrupted it.
    bool WriteBlock(const PcmBlock* block, uint64_t generation);
    size_t FrameBytes() const { return static_cast<size_t>(m_Format.channels) * m_Format.bytesPerSample; }

    std::unique_ptr<PcmStream> m_Stream;
    PcmFormat m_Format;
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<const PcmBlock*> m_Queue;  // front: the block being written
    uint64_t m_Generation = 0;            // counts resets
    bool m_ResetPending = false;
    bool m_Paused = false;
    bool m_Closing = false;
    bool m_Failed = false;
    std::function<void(const PcmBlock*)> m_BlockDone;
    std::thread m_Thread;
};

}  // namespace platform
