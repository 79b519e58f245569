#pragma once
// Playback of PCM in blocks, the way a sound-card output is driven: the owner queues blocks
// that it keeps alive and unchanged until they have played, asks whether the oldest has
// finished before it refills it, can drop everything queued at once, can hold the queue paused
// until it lets it play, and closes the output by destroying it, which lets what is queued play
// out first. Blocks play in queue order.
//
// An output is used by one thread at a time (its owner); a block-done handler, when set, is
// called on the output's own playback thread. Outputs come from OpenPcmOutput, which tests can
// redirect to a scripted output.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/PcmStream.h"

namespace platform {

// One block of samples; the owner keeps `data` valid until the block is no longer playing.
struct PcmBlock {
    const uint8_t* data = nullptr;
    size_t bytes = 0;
};

class PcmOutput {
public:
    virtual ~PcmOutput() = default;  // plays out what is queued (bounded), then closes

    // Queues a block behind the blocks already queued; false when the device has failed.
    virtual bool Queue(const PcmBlock* block) = 0;
    // True while the block is queued and has not finished playing.
    virtual bool IsPlaying(const PcmBlock* block) const = 0;
    // Stops at once: every queued block is dropped and no longer playing.
    virtual void Reset() = 0;
    // Holds the queue: no further block starts playing until Resume. An output plays from its
    // opening unless it is paused.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Called on the playback thread after each block has finished (not for dropped ones). Set
    // it before the first block is queued.
    virtual void SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler) = 0;
};

// The PCM names of the playback device list (AudioDeviceList.h); a device number indexes it, -1
// is the system's default device.
std::vector<std::string> PlaybackDeviceNames();

// Opens device `device` (-1: default) for `format`; nullptr when it cannot be opened, with the
// reason in `error` and what failed in `failure`.
std::unique_ptr<PcmOutput> OpenPcmOutput(int device, const PcmFormat& format, std::string* error = nullptr,
                                         PcmOpenFailure* failure = nullptr);

// Tests: makes OpenPcmOutput call `opener` instead of opening an ALSA device (empty: ALSA again).
using PcmOutputOpener = std::function<std::unique_ptr<PcmOutput>(int device, const PcmFormat& format)>;
void SetPcmOutputOpener(PcmOutputOpener opener);

}  // namespace platform
