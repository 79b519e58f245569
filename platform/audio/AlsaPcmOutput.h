#pragma once
// PcmOutput on an ALSA playback device. A playback thread of its own writes the queued blocks
// to the device in order, one period at a time, so that Reset takes effect within a period;
// a block has finished once all of it has been written to the device. The device is driven
// without blocking: one that takes no samples for 3 s is given up (Queue fails from then on).
// Destruction plays out what is queued (waiting no longer than its duration plus a margin),
// lets the device play what it holds (at most 1.5 s more) and closes it.
#include "platform/audio/PcmOutput.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

typedef struct _snd_pcm snd_pcm_t;

namespace platform {

class AlsaPcmOutput : public PcmOutput {
public:
    // Opens ALSA device `name` ("default", a card or a defined PCM); nullptr with the reason in
    // `error` when it cannot be opened for the format.
    static std::unique_ptr<AlsaPcmOutput> Open(const std::string& name, const PcmFormat& format,
                                               std::string* error);
    ~AlsaPcmOutput() override;

    bool Queue(const PcmBlock* block) override;
    bool IsPlaying(const PcmBlock* block) const override;
    void Reset() override;
    void SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler) override;

private:
    AlsaPcmOutput(snd_pcm_t* pcm, const PcmFormat& format);
    void PlaybackLoop();
    // Writes one block; false when a reset or the end interrupted it.
    bool WriteBlock(const PcmBlock* block, uint64_t generation);

    snd_pcm_t* m_Pcm;
    PcmFormat m_Format;
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<const PcmBlock*> m_Queue;  // front: the block being written
    uint64_t m_Generation = 0;            // counts resets
    bool m_ResetPending = false;
    bool m_Closing = false;
    bool m_Failed = false;
    std::function<void(const PcmBlock*)> m_BlockDone;
    std::thread m_Thread;
};

}  // namespace platform
