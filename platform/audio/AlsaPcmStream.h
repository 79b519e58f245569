#pragma once
// PcmStream on an ALSA PCM device, opened non-blocking: interleaved access, the exact rate
// (resampled where the device needs it), a buffer of about the size asked for in four periods.
// A playback device starts by itself once its buffer is full; a capture starts on Start.
#include <poll.h>

#include "platform/audio/PcmStream.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform {

class AlsaPcmStream : public PcmStream {
public:
    static std::unique_ptr<AlsaPcmStream> Open(const std::string& name, PcmDirection direction, const PcmFormat& format,
                                               uint32_t bufferFrames, PcmOpenFailure* failure);
    ~AlsaPcmStream() override;

    uint32_t BufferFrames() const override { return m_BufferFrames; }
    uint32_t FramesPerSecond() const override { return uint32_t(m_Format.rate > 0 ? m_Format.rate : 0); }
    int Start() override;
    long Read(void* frames, uint32_t count) override;
    long Write(const void* frames, uint32_t count) override;
    int Wait(int wakeFd, int timeoutMs) override;
    long Recover(int error) override;
    void Drop() override;
    long Delay() override;

private:
    static constexpr int kMaxPollFds = 16;

    AlsaPcmStream(snd_pcm_t* pcm, PcmDirection direction, const PcmFormat& format, uint32_t bufferFrames);
    // The frames a stopped capture lost: what its buffer held and what arrived since it stopped.
    long LostFrames() const;

    snd_pcm_t* m_Pcm;
    PcmDirection m_Direction;
    PcmFormat m_Format;
    uint32_t m_BufferFrames;
    pollfd m_Fds[kMaxPollFds + 1] = {};  // the device's descriptors, then the caller's wake-up
    int m_FdCount = 0;
};

}  // namespace platform
