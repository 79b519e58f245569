#pragma once
// One opened PCM device in one direction, in the few operations that our playback and capture
// threads make on it, so that tests can put a scripted device in its place (SetPcmStreamOpener).
// The device is driven without blocking: reads and writes take what is ready, Wait waits.
//
// Threads: opened and destroyed on one thread; in between one thread at a time drives it (the
// playback or capture thread while it runs). Read, Write, Wait and Recover allocate nothing and
// take no lock of ours.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class PcmDirection { Playback, Capture };

// Interleaved little-endian integer samples: 1 byte unsigned, 2 signed (the default), 3 signed
// packed, 4 signed.
struct PcmFormat {
    int rate = 44100;
    int channels = 2;
    int bytesPerSample = 2;
};

// The step at which opening a device failed, and the device's error (a negative errno).
enum class PcmOpenStep { None, Open, Format, Rate, Channels, Setup };
struct PcmOpenFailure {
    PcmOpenStep step = PcmOpenStep::None;
    int error = 0;
    std::string text;  // the device's name and the error in words
};

class PcmStream {
public:
    virtual ~PcmStream() = default;  // closes the device, dropping what it holds

    // The device buffer, in frames.
    virtual uint32_t BufferFrames() const = 0;
    // The frames a second the device runs at; 0 when it keeps its own time (nothing paces it).
    virtual uint32_t FramesPerSecond() const { return 0; }
    // Capture: starts recording. Negative errno on failure.
    virtual int Start() = 0;
    // Frames read (capture) or written (playback), at most `count`; -EAGAIN when the device has
    // nothing or no room now; another negative errno on an error (Recover may mend it).
    virtual long Read(void* frames, uint32_t count) = 0;
    virtual long Write(const void* frames, uint32_t count) = 0;
    // Waits until the device can be read or written, `wakeFd` (-1: none) becomes readable, or
    // `timeoutMs` (-1: no limit) passes. 1 when the device is ready, 0 otherwise, or a negative
    // errno. The caller reads `wakeFd` itself.
    virtual int Wait(int wakeFd, int timeoutMs) = 0;
    // After an error of Read or Write: makes the device run again (a capture restarts). The
    // frames the device lost meanwhile (0 when it lost none or cannot tell), or the error when
    // the device cannot go on.
    virtual long Recover(int error) = 0;
    // Stops at once, drops what the device holds, and leaves it ready to run again.
    virtual void Drop() = 0;
    // Frames written and not yet played; negative errno when the device cannot tell.
    virtual long Delay() = 0;
};

// Opens device `name` ("default", a card's device, a defined PCM) for `direction` and
// `format`, with a device buffer of about `bufferFrames` (0: half a second). Null on failure,
// with what failed in `failure` (optional). ALSA's own messages go to the debug output.
std::unique_ptr<PcmStream> OpenPcmStream(const std::string& name, PcmDirection direction, const PcmFormat& format,
                                         uint32_t bufferFrames, PcmOpenFailure* failure = nullptr);

// Tests: makes OpenPcmStream call `opener` instead of opening an ALSA device (empty: ALSA again).
using PcmStreamOpener =
    std::function<std::unique_ptr<PcmStream>(const std::string& name, PcmDirection direction, const PcmFormat& format,
                                             uint32_t bufferFrames, PcmOpenFailure* failure)>;
void SetPcmStreamOpener(PcmStreamOpener opener);

}  // namespace platform
