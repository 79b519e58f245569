#pragma once
// A scripted PCM device in place of ALSA's (platform::SetPcmStreamOpener), for as long as a
// ScopedScriptedPcm lives: opening fails at the step the script names; a capture produces
// numbered frames (the first four bytes of frame k hold k, little-endian, the rest are 0) and
// can report an overrun once or fail for good after a given number of frames; a playback takes
// every frame it is given and keeps them. The device's thread and the test share the script
// (atomics where the device thread writes). Header only: binaries that use it link
// quorvex_platform_audio.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/PcmStream.h"

namespace testing_support {

struct PcmScript {
    // Opening
    platform::PcmOpenStep failStep = platform::PcmOpenStep::None;
    int failError = 0;
    uint32_t bufferFrames = 4096;  // the device buffer it reports
    // Capture
    std::atomic<bool> hold{false};       // reads find nothing until it is cleared
    std::atomic<int64_t> overrunAt{-1};  // after this many frames one read reports an overrun
    long overrunLost = 0;                // the frames that overrun lost
    std::atomic<int64_t> failAt{-1};     // after this many frames every read fails
    std::atomic<uint64_t> framesRead{0};
    std::atomic<uint32_t> largestRead{0};  // frames asked for in one read, at most
    // Playback
    std::mutex lock;
    std::vector<uint8_t> played;  // every byte written
    // What was opened
    std::atomic<int> opened{0};
    std::atomic<int> live{0};
    std::string name;
    platform::PcmDirection direction = platform::PcmDirection::Capture;
    platform::PcmFormat format;
    uint32_t bufferAsked = 0;
};

class ScriptedPcmStream : public platform::PcmStream {
public:
    ScriptedPcmStream(PcmScript& script, const platform::PcmFormat& format)
        : m_Script(script), m_FrameBytes(size_t(format.channels) * format.bytesPerSample) {
        ++m_Script.live;
    }
    ~ScriptedPcmStream() override { --m_Script.live; }

    uint32_t BufferFrames() const override { return m_Script.bufferFrames; }
    int Start() override { return 0; }
    long Read(void* frames, uint32_t count) override {
        uint32_t largest = m_Script.largestRead.load();
        while (count > largest && !m_Script.largestRead.compare_exchange_weak(largest, count)) {}
        const uint64_t at = m_Script.framesRead.load();
        const int64_t failAt = m_Script.failAt.load();
        if (failAt >= 0 && at >= uint64_t(failAt)) return -EIO;
        const int64_t overrunAt = m_Script.overrunAt.load();
        if (overrunAt >= 0 && at >= uint64_t(overrunAt)) {
            m_Script.overrunAt.store(-1);
            return -EPIPE;
        }
        if (m_Script.hold.load()) return -EAGAIN;
        // A read stops at the frame where the overrun or the failure comes.
        for (int64_t limit : {overrunAt, failAt})
            if (limit >= 0) count = uint32_t(std::min<int64_t>(count, limit - int64_t(at)));
        uint8_t* out = static_cast<uint8_t*>(frames);
        std::memset(out, 0, count * m_FrameBytes);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t number = uint32_t(at + k);
            std::memcpy(out + k * m_FrameBytes, &number, std::min<size_t>(4, m_FrameBytes));
        }
        m_Script.framesRead.fetch_add(count);
        return long(count);
    }
    long Write(const void* frames, uint32_t count) override {
        std::lock_guard<std::mutex> guard(m_Script.lock);
        const uint8_t* in = static_cast<const uint8_t*>(frames);
        m_Script.played.insert(m_Script.played.end(), in, in + count * m_FrameBytes);
        return long(count);
    }
    int Wait(int wakeFd, int timeoutMs) override {
        // A held device is never ready: the wait ends on the wake-up or the timeout.
        pollfd fd{wakeFd, POLLIN, 0};
        poll(&fd, wakeFd >= 0 ? 1 : 0, timeoutMs < 0 || timeoutMs > 5 ? 5 : timeoutMs);
        return m_Script.hold.load() ? 0 : 1;
    }
    long Recover(int error) override { return error == -EPIPE ? m_Script.overrunLost : error; }
    void Drop() override {}
    long Delay() override { return 0; }

private:
    PcmScript& m_Script;
    size_t m_FrameBytes;
};

// Routes every PCM open to a ScriptedPcmStream of `script` while it lives.
class ScopedScriptedPcm {
public:
    ScopedScriptedPcm() {
        platform::SetPcmStreamOpener([this](const std::string& name, platform::PcmDirection direction,
                                            const platform::PcmFormat& format, uint32_t bufferFrames,
                                            platform::PcmOpenFailure* failure) -> std::unique_ptr<platform::PcmStream> {
            ++script.opened;
            script.name = name;
            script.direction = direction;
            script.format = format;
            script.bufferAsked = bufferFrames;
            if (script.failStep != platform::PcmOpenStep::None) {
                if (failure) *failure = platform::PcmOpenFailure{script.failStep, script.failError, name + ": refused"};
                return nullptr;
            }
            return std::make_unique<ScriptedPcmStream>(script, format);
        });
    }
    ~ScopedScriptedPcm() { platform::SetPcmStreamOpener(nullptr); }
    ScopedScriptedPcm(const ScopedScriptedPcm&) = delete;
    ScopedScriptedPcm& operator=(const ScopedScriptedPcm&) = delete;

    PcmScript script;
};

}  // namespace testing_support
