/*
 * Opens an ALSA device in non-blocking mode, sets it up for interleaved samples and moves frames
 * to or from it. An installed opener takes precedence over the ALSA path; that path opens,
 * configures and queries the device and reports which step failed. A caller then transfers with
 * Read or Write, uses Wait when nothing can move, and hands negative transfer results to Recover.
 * Capture has to be started explicitly, while playback starts by itself once enough frames are
 * written.
 */
#include "platform/audio/AlsaPcmStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/audio/AlsaQuietScope.h"

namespace platform {

namespace {

std::mutex g_OpenerLock;
PcmStreamOpener g_Opener;

snd_pcm_format_t AlsaFormat(int bytesPerSample) {
    switch (bytesPerSample) {
    case 1: return SND_PCM_FORMAT_U8;
    case 2: return SND_PCM_FORMAT_S16_LE;
    // Packed samples of three bytes each, not 24 bits in a four-byte word, so the size matches
    // bytesPerSample.
    case 3: return SND_PCM_FORMAT_S24_3LE;
    case 4: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

// Applies the format and a buffer of about `bufferFrames` (0: half a second) in four periods.
// The failing step and its error, or PcmOpenStep::None.
PcmOpenStep Configure(snd_pcm_t* pcm, PcmDirection direction, const PcmFormat& format, uint32_t bufferFrames,
                      int* error) {
    snd_pcm_hw_params_t* hw;
    // Allocated on this function's stack, so no return path has to free it.
    snd_pcm_hw_params_alloca(&hw);
    // Stores the result of each call; as the chains stop at the first negative one, *error holds
    // the code of the call that failed.
    const auto failed = [error](int result) {
        *error = result;
        return result < 0;
    };
    // Starts from everything the device can do; each later call narrows that set, so it chooses
    // within what the earlier ones left. Resampling is allowed so that a converting device can
    // accept a rate its hardware lacks.
    if (failed(snd_pcm_hw_params_any(pcm, hw)) || failed(snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) ||
        failed(snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)))
        return PcmOpenStep::Setup;
    const snd_pcm_format_t sampleFormat = AlsaFormat(format.bytesPerSample);
    if (sampleFormat == SND_PCM_FORMAT_UNKNOWN) {
        *error = -EINVAL;
        return PcmOpenStep::Format;
    }
    if (failed(snd_pcm_hw_params_set_format(pcm, hw, sampleFormat))) return PcmOpenStep::Format;
    if (format.channels <= 0 || failed(snd_pcm_hw_params_set_channels(pcm, hw, unsigned(format.channels)))) {
        if (format.channels <= 0) *error = -EINVAL;
        return PcmOpenStep::Channels;
    }
    // A zero or negative rate is raised to 1 so that it does not turn into a huge unsigned number;
    // the comparison below then rejects it.
    unsigned rate = unsigned(std::max(format.rate, 1));
    if (failed(snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr))) return PcmOpenStep::Rate;
    // The nearest rate is not good enough: 44100 Hz audio on a device that settled on 48000 would
    // play too fast.
    if (int(rate) != format.rate) {
        *error = -EINVAL;
        return PcmOpenStep::Rate;
    }
    // At 44100 Hz with no size given, the buffer is 22050 frames and the period 22050 / 4 = 5512.
    snd_pcm_uframes_t buffer = bufferFrames > 0 ? bufferFrames : snd_pcm_uframes_t(format.rate / 2);
    snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(buffer / 4, 1);
    if (failed(snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) ||
        failed(snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) || failed(snd_pcm_hw_params(pcm, hw)))
        return PcmOpenStep::Setup;
    // The device may have settled on other sizes than asked for, and the start threshold must fit
    // the real ones.
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    // Playback starts once the buffer holds whole periods up to its size; a capture is started.
    const snd_pcm_uframes_t start = direction == PcmDirection::Playback ? (buffer / period) * period : buffer;
    // With a minimum of one period, a wait reports the device ready only when a whole period can
    // be moved.
    if (failed(snd_pcm_sw_params_current(pcm, sw)) || failed(snd_pcm_sw_params_set_start_threshold(pcm, sw, start)) ||
        failed(snd_pcm_sw_params_set_avail_min(pcm, sw, period)) || failed(snd_pcm_sw_params(pcm, sw)))
        return PcmOpenStep::Setup;
    return PcmOpenStep::None;
}

}  // namespace

void SetPcmStreamOpener(PcmStreamOpener opener) {
    std::lock_guard<std::mutex> lock(g_OpenerLock);
    g_Opener = std::move(opener);
}

std::unique_ptr<PcmStream> OpenPcmStream(const std::string& name, PcmDirection direction, const PcmFormat& format,
                                         uint32_t bufferFrames, PcmOpenFailure* failure) {
    {
        std::lock_guard<std::mutex> lock(g_OpenerLock);
        // The opener runs with the lock held, so it must not call SetPcmStreamOpener or
        // OpenPcmStream itself.
        if (g_Opener) return g_Opener(name, direction, format, bufferFrames, failure);
    }
    return AlsaPcmStream::Open(name, direction, format, bufferFrames, failure);
}

std::unique_ptr<AlsaPcmStream> AlsaPcmStream::Open(const std::string& name, PcmDirection direction,
                                                   const PcmFormat& format, uint32_t bufferFrames,
                                                   PcmOpenFailure* failure) {
    AlsaQuietScope quiet;
    const snd_pcm_stream_t stream =
        direction == PcmDirection::Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    snd_pcm_t* pcm = nullptr;
    // The mode also holds for later transfers: they return -EAGAIN instead of waiting.
    int error = snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK);
    PcmOpenStep step = error < 0 ? PcmOpenStep::Open : Configure(pcm, direction, format, bufferFrames, &error);
    std::unique_ptr<AlsaPcmStream> opened;
    if (step == PcmOpenStep::None) {
        // From here the object owns the handle, so a later failure closes it by destroying the
        // object; a failed Configure closes it directly.
        opened.reset(new AlsaPcmStream(pcm, direction, format, 0));
        const int count = snd_pcm_poll_descriptors_count(pcm);
        snd_pcm_uframes_t buffer = 0, period = 0;
        // Wait puts one more descriptor behind these in m_Fds, so that array needs a slot beyond
        // kMaxPollFds.
        if (count <= 0 || count > kMaxPollFds) {
            error = count < 0 ? count : -EINVAL;
            step = PcmOpenStep::Setup;
        } else if ((error = snd_pcm_get_params(pcm, &buffer, &period)) < 0) {
            step = PcmOpenStep::Setup;
        } else {
            opened->m_FdCount = snd_pcm_poll_descriptors(pcm, opened->m_Fds, unsigned(count));
            opened->m_BufferFrames = static_cast<uint32_t>(buffer);
        }
        if (step != PcmOpenStep::None) opened.reset();  // closes the device
    } else if (pcm) {
        snd_pcm_close(pcm);
    }
    if (step != PcmOpenStep::None && failure) {
        failure->step = step;
        failure->error = error;
        failure->text = name + ": " + snd_strerror(error);
    }
    return opened;
}

AlsaPcmStream::AlsaPcmStream(snd_pcm_t* pcm, PcmDirection direction, const PcmFormat& format, uint32_t bufferFrames)
    : m_Pcm(pcm), m_Direction(direction), m_Format(format), m_BufferFrames(bufferFrames) {}

AlsaPcmStream::~AlsaPcmStream() {
    AlsaQuietScope quiet;
    snd_pcm_close(m_Pcm);
}

int AlsaPcmStream::Start() { return snd_pcm_start(m_Pcm); }

long AlsaPcmStream::Read(void* frames, uint32_t count) { return snd_pcm_readi(m_Pcm, frames, count); }

// Returns the frames taken, which may be fewer than count, or a negative ALSA error.
long AlsaPcmStream::Write(const void* frames, uint32_t count) { return snd_pcm_writei(m_Pcm, frames, count); }

int AlsaPcmStream::Wait(int wakeFd, int timeoutMs) {
    if (wakeFd < 0) return snd_pcm_wait(m_Pcm, timeoutMs);
    // The wake-up descriptor goes last, so the first m_FdCount entries remain exactly those ALSA
    // has to interpret.
    m_Fds[m_FdCount] = pollfd{wakeFd, POLLIN, 0};
    const int result = poll(m_Fds, nfds_t(m_FdCount + 1), timeoutMs);
    // A signal counts as nothing ready, and the caller simply tries again.
    if (result < 0) return errno == EINTR ? 0 : -errno;
    unsigned short revents = 0;
    if (snd_pcm_poll_descriptors_revents(m_Pcm, m_Fds, unsigned(m_FdCount), &revents) < 0) return 1;
    // A wake-up through wakeFd alone gives 0, just like a time-out; the caller tells them apart by
    // reading that descriptor.
    return revents != 0 ? 1 : 0;  // an error shows in the next read or write
}

long AlsaPcmStream::LostFrames() const {
    snd_pcm_status_t* status;
    snd_pcm_status_alloca(&status);
    if (snd_pcm_status(m_Pcm, status) < 0) return 0;
    const snd_pcm_state_t state = snd_pcm_status_get_state(status);
    if (state != SND_PCM_STATE_XRUN && state != SND_PCM_STATE_SUSPENDED) return 0;
    snd_htimestamp_t now, stopped;
    snd_pcm_status_get_htstamp(status, &now);
    snd_pcm_status_get_trigger_htstamp(status, &stopped);
    // The trigger time is when the stream stopped, so this is how long nothing was captured: 0.25
    // s at 44100 Hz is about 11025 frames.
    const double seconds = double(now.tv_sec - stopped.tv_sec) + double(now.tv_nsec - stopped.tv_nsec) * 1e-9;
    // Frames captured but not yet read are lost too; after an overrun the reported number can
    // exceed the buffer, hence the cap.
    const long held = std::min<long>(long(snd_pcm_status_get_avail(status)), long(m_BufferFrames));
    return held + (seconds > 0 ? long(seconds * m_Format.rate) : 0);
}

long AlsaPcmStream::Recover(int error) {
    const bool capture = m_Direction == PcmDirection::Capture;
    // Measured before recovering, because recovery clears the stopped state and its time stamp.
    const long lost = capture && (error == -EPIPE || error == -ESTRPIPE) ? LostFrames() : 0;
    int result = snd_pcm_recover(m_Pcm, error, 1);
    // Recovery leaves a capture prepared but not running; playback starts again at its threshold.
    if (result >= 0 && capture) result = snd_pcm_start(m_Pcm);
    return result < 0 ? result : lost;
}

void AlsaPcmStream::Drop() {
    snd_pcm_drop(m_Pcm);
    // Dropping leaves the device stopped and unable to take frames until it is prepared again.
    snd_pcm_prepare(m_Pcm);
}

long AlsaPcmStream::Delay() {
    snd_pcm_sframes_t delay = 0;
    const int result = snd_pcm_delay(m_Pcm, &delay);
    // An error comes back negative, so a loop that waits for a delay of 0 or less ends on it as
    // well.
    return result < 0 ? result : long(delay);
}

}  // namespace platform
