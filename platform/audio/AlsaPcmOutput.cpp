#include "platform/audio/AlsaPcmOutput.h"

#include "platform/audio/AlsaQuietScope.h"
#include "platform/audio/AudioDeviceList.h"

#include "platform/core/RealTimeMark.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace platform {

namespace {

std::mutex g_OpenerLock;
PcmOutputOpener g_Opener;

constexpr uint32_t kPeriodFrames = 1024;
constexpr int kStallLimit = 30;  // waits of 100 ms without room in the device buffer

}  // namespace

void SetPcmOutputOpener(PcmOutputOpener opener) {
    std::lock_guard<std::mutex> lock(g_OpenerLock);
    g_Opener = std::move(opener);
}

std::unique_ptr<PcmOutput> OpenPcmOutput(int device, const PcmFormat& format, std::string* error,
                                         PcmOpenFailure* failure) {
    {
        std::lock_guard<std::mutex> lock(g_OpenerLock);
        if (g_Opener) return g_Opener(device, format);
    }
    std::string name = "default";
    if (device >= 0) {
        const std::vector<std::string> names = PlaybackDeviceNames();
        if (device >= static_cast<int>(names.size())) {
            if (error) *error = "no playback device " + std::to_string(device);
            return nullptr;
        }
        name = names[static_cast<size_t>(device)];
    } else if (device != -1) {
        if (error) *error = "no playback device " + std::to_string(device);
        return nullptr;
    }
    return AlsaPcmOutput::Open(name, format, error, failure);
}

std::unique_ptr<AlsaPcmOutput> AlsaPcmOutput::Open(const std::string& name, const PcmFormat& format, std::string* error,
                                                   PcmOpenFailure* failure) {
    PcmOpenFailure failed;
    // Non-blocking (the stream is), so that a device that stops taking samples cannot hang its owner.
    std::unique_ptr<PcmStream> stream = OpenPcmStream(name, PcmDirection::Playback, format, 0, &failed);
    if (!stream) {
        if (error) *error = failed.text;
        if (failure) *failure = failed;
        return nullptr;
    }
    return std::unique_ptr<AlsaPcmOutput>(new AlsaPcmOutput(std::move(stream), format));
}

AlsaPcmOutput::AlsaPcmOutput(std::unique_ptr<PcmStream> stream, const PcmFormat& format)
    : m_Stream(std::move(stream)),
      m_Format(format),
      m_WakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_ProgressFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    m_Thread = std::thread([this] { PlaybackLoop(); });
}

AlsaPcmOutput::~AlsaPcmOutput() {
    // Let the queue play out, but no longer than its duration and a margin.
    size_t bytes = 0;
    const uint64_t tail = m_Tail.load(std::memory_order_relaxed);
    for (uint64_t at = m_Head.load(std::memory_order_acquire); at < tail; ++at)
        bytes += m_Slots[at % kQueueCapacity].load(std::memory_order_relaxed)->bytes;
    const double seconds = double(bytes) / (double(m_Format.rate) * double(FrameBytes()));
    const int limitMs = static_cast<int>(seconds * 1000.0) + 2000;
    const auto playedOut = [this, tail] {
        return m_Head.load(std::memory_order_acquire) >= tail || m_Failed.load(std::memory_order_acquire);
    };
    // A paused queue would never play out: it is dropped.
    if (m_Paused.load(std::memory_order_relaxed) || !WaitForPlayback(playedOut, limitMs)) RequestReset();
    m_Closing.store(true, std::memory_order_release);
    WakePlayback();
    m_Thread.join();
    m_Stream.reset();
    if (m_WakeFd >= 0) close(m_WakeFd);
    if (m_ProgressFd >= 0) close(m_ProgressFd);
}

void AlsaPcmOutput::WakePlayback() const {
    const uint64_t one = 1;
    // Fails only when the counter would overflow, and then the thread is woken anyway.
    [[maybe_unused]] ssize_t written = write(m_WakeFd, &one, sizeof one);
}

void AlsaPcmOutput::NoteProgress() const {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_ProgressFd, &one, sizeof one);
}

bool AlsaPcmOutput::TakeWakeUp() const {
    uint64_t count = 0;
    return read(m_WakeFd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

void AlsaPcmOutput::SleepUntilWoken() const {
    {
        RealTimeExemption wait;
        pollfd fd{m_WakeFd, POLLIN, 0};
        poll(&fd, 1, -1);
    }
    TakeWakeUp();
}

template <class Done>
bool AlsaPcmOutput::WaitForPlayback(Done done, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait = static_cast<int>(left.count()) + 1;
        }
        // Cleared before the condition is looked at again, so that no progress is missed.
        pollfd fd{m_ProgressFd, POLLIN, 0};
        poll(&fd, 1, wait);
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = read(m_ProgressFd, &count, sizeof count);
    }
    return true;
}

bool AlsaPcmOutput::Queue(const PcmBlock* block) {
    if (m_Failed.load(std::memory_order_acquire)) return false;
    const uint64_t tail = m_Tail.load(std::memory_order_relaxed);
    if (tail - m_Head.load(std::memory_order_acquire) >= kQueueCapacity) return false;
    m_Slots[tail % kQueueCapacity].store(block, std::memory_order_relaxed);
    m_Tail.store(tail + 1, std::memory_order_release);
    WakePlayback();
    return true;
}

bool AlsaPcmOutput::IsPlaying(const PcmBlock* block) const {
    // The slots from the playback thread's head to the tail are the owner's own, unchanged.
    const uint64_t tail = m_Tail.load(std::memory_order_relaxed);
    for (uint64_t at = m_Head.load(std::memory_order_acquire); at < tail; ++at)
        if (m_Slots[at % kQueueCapacity].load(std::memory_order_relaxed) == block) return true;
    return false;
}

uint32_t AlsaPcmOutput::RequestReset() {
    const uint32_t request = m_ResetRequests.fetch_add(1, std::memory_order_acq_rel) + 1;
    WakePlayback();
    return request;
}

void AlsaPcmOutput::Reset() {
    const uint32_t request = RequestReset();
    // The playback thread drops what the device holds; wait for that, so that sound queued
    // after the reset never follows sound from before it.
    WaitForPlayback([this, request] { return m_ResetsDone.load(std::memory_order_acquire) == request; }, -1);
}

void AlsaPcmOutput::Pause() { m_Paused.store(true, std::memory_order_release); }

void AlsaPcmOutput::Resume() {
    m_Paused.store(false, std::memory_order_release);
    WakePlayback();
}

void AlsaPcmOutput::SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler) {
    // Before the first block is queued: the queue's hand-over publishes it to the thread.
    m_BlockDone = std::move(handler);
}

AlsaPcmOutput::WriteEnd AlsaPcmOutput::WriteBlock(const PcmBlock* block, uint32_t resetsSeen) {
    const size_t frameBytes = FrameBytes();
    const uint8_t* data = block->data;
    uint32_t left = static_cast<uint32_t>(block->bytes / frameBytes);
    int stalls = 0;
    while (left > 0) {
        if (m_ResetRequests.load(std::memory_order_acquire) != resetsSeen) return WriteEnd::Reset;
        const uint32_t chunk = left < kPeriodFrames ? left : kPeriodFrames;
        long written;
        {
            RealTimeExemption device;
            written = m_Stream->Write(data, chunk);
        }
        if (written == -EAGAIN) {
            // The device buffer is full: wait for room (or a request), but give up on a device
            // that stalls.
            int ready;
            {
                RealTimeExemption device;
                ready = m_Stream->Wait(m_WakeFd, 100);
            }
            if (ready == 0 && !TakeWakeUp() && ++stalls > kStallLimit) return WriteEnd::Failed;
            continue;
        }
        if (written < 0) {
            RealTimeExemption device;
            written = m_Stream->Recover(static_cast<int>(written)) < 0 ? -1 : 0;
        }
        if (written < 0) return WriteEnd::Failed;
        stalls = 0;
        data += static_cast<size_t>(written) * frameBytes;
        left -= static_cast<uint32_t>(written);
    }
    return WriteEnd::Complete;
}

void AlsaPcmOutput::PlaybackLoop() {
    AlsaQuietScope quiet;  // this thread is ours: its ALSA messages stay off stderr
    {
        RealTimeScope realTime;
        uint32_t resetsSeen = 0;
        for (;;) {
            const uint32_t requested = m_ResetRequests.load(std::memory_order_acquire);
            if (requested != resetsSeen) {
                {
                    RealTimeExemption device;
                    m_Stream->Drop();
                }
                // The owner waits in Reset (or closes): nothing is queued meanwhile.
                m_Head.store(m_Tail.load(std::memory_order_acquire), std::memory_order_release);
                resetsSeen = requested;
                m_ResetsDone.store(requested, std::memory_order_release);
                NoteProgress();
                continue;
            }
            const uint64_t head = m_Head.load(std::memory_order_relaxed);
            const uint64_t tail = m_Tail.load(std::memory_order_acquire);
            const bool failed = m_Failed.load(std::memory_order_relaxed);
            if (failed && head != tail) {
                // A failed device plays nothing more: what is queued is no longer playing.
                m_Head.store(tail, std::memory_order_release);
                NoteProgress();
                continue;
            }
            if (head == tail || failed || m_Paused.load(std::memory_order_acquire)) {
                if (m_Closing.load(std::memory_order_acquire)) break;
                SleepUntilWoken();
                continue;
            }
            const PcmBlock* block = m_Slots[head % kQueueCapacity].load(std::memory_order_relaxed);
            const WriteEnd end = WriteBlock(block, resetsSeen);
            if (end == WriteEnd::Complete) {
                m_Head.store(head + 1, std::memory_order_release);
                if (m_BlockDone) m_BlockDone(block);
                NoteProgress();
            } else if (end == WriteEnd::Failed) {
                m_Failed.store(true, std::memory_order_release);
                NoteProgress();
            }
        }
    }
    if (m_Failed.load(std::memory_order_acquire)) return;
    // Let the device play what it holds: poll its delay instead of a blocking drain, bounded
    // by its buffer time and a margin.
    for (int waited = 0; waited < 1500; waited += 20) {
        if (m_Stream->Delay() <= 0) break;
        usleep(20000);
    }
}

}  // namespace platform
