#include "platform/audio/PcmCapture.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/audio/AlsaQuietScope.h"
#include "platform/core/RealTimeMark.h"

namespace platform {

PcmCapture::PcmCapture(std::unique_ptr<PcmStream> stream, uint32_t frameBytes, BufferHandOver* handOver)
    : m_Stream(std::move(stream)),
      m_FrameBytes(frameBytes),
      m_DeviceBuffer(m_Stream->BufferFrames()),
      m_HandOver(handOver),
      m_Lent(kMaxBuffers),
      m_WakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_Rate(m_Stream->FramesPerSecond()) {}

PcmCapture::~PcmCapture() {
    m_Stop.store(true, std::memory_order_release);
    Wake();
    if (m_Thread.joinable()) m_Thread.join();
    m_Stream->Drop();
    m_Stream.reset();
    if (m_WakeFd >= 0) close(m_WakeFd);
}

bool PcmCapture::AddBuffer(uint32_t index, uint8_t* data, uint32_t frames) {
    if (index >= kMaxBuffers || !data || frames == 0) return false;
    Slot& slot = m_Slots[index];
    if (slot.lent.load(std::memory_order_acquire)) return false;
    slot.data = data;
    slot.frames = frames;
    slot.recorded = 0;
    slot.lent.store(true, std::memory_order_relaxed);
    if (!m_Lent.Push(index)) {
        slot.lent.store(false, std::memory_order_relaxed);
        return false;
    }
    Wake();
    return true;
}

void PcmCapture::TakeBuffersBack() {
    if (m_Thread.joinable()) return;
    uint32_t index = 0;
    while (m_Lent.Pop(&index)) m_Slots[index].lent.store(false, std::memory_order_relaxed);
}

bool PcmCapture::Start() {
    if (m_Thread.joinable() || m_WakeFd < 0 || m_Stream->Start() < 0) return false;
    m_Thread = std::thread([this] { CaptureLoop(); });
    return true;
}

void PcmCapture::Wake() {
    const uint64_t one = 1;
    // Fails only when the counter would overflow, and then the thread is woken anyway.
    [[maybe_unused]] ssize_t written = write(m_WakeFd, &one, sizeof one);
}

void PcmCapture::Sleep(bool onDevice) {
    {
        RealTimeExemption wait;
        if (onDevice) {
            m_Stream->Wait(m_WakeFd, -1);
        } else {
            pollfd fd{m_WakeFd, POLLIN, 0};
            poll(&fd, 1, -1);
        }
    }
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(m_WakeFd, &count, sizeof count);
}

namespace {

int64_t SteadyNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

void PcmCapture::Pace(uint64_t frames) {
    if (m_Rate == 0 || frames == 0) return;
    RealTimeExemption clock;
    const int64_t now = SteadyNs();
    if (m_StartNs < 0) m_StartNs = now;
    m_FramesSinceStart += frames;
    // A real device never gets a buffer ahead of its clock; one that does is not paced by its
    // hardware, and waits here until the frames it gave would have arrived.
    const uint64_t lead = std::max<uint32_t>(m_DeviceBuffer, 1);
    while (!m_Stop.load(std::memory_order_acquire)) {
        const int64_t elapsed = SteadyNs() - m_StartNs;
        const uint64_t due = uint64_t(double(std::max<int64_t>(elapsed, 0)) * 1e-9 * m_Rate);
        if (m_FramesSinceStart <= due + lead) return;
        const uint64_t ahead = m_FramesSinceStart - due - lead;
        const int waitMs = int(std::min<uint64_t>(ahead * 1000 / m_Rate + 1, 1000));
        pollfd fd{m_WakeFd, POLLIN, 0};
        poll(&fd, 1, waitMs);  // a stop (or an added buffer) wakes it early; the loop checks again
        if (fd.revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t got = read(m_WakeFd, &count, sizeof count);
        }
    }
}

void PcmCapture::CaptureLoop() {
    AlsaQuietScope quiet;  // set up before the mark: its first use looks ALSA up
    RealTimeScope realTime;
    int64_t current = -1;  // the buffer being filled
    uint32_t filled = 0;
    while (!m_Stop.load(std::memory_order_acquire)) {
        if (current < 0) {
            uint32_t index = 0;
            if (!m_Lent.Pop(&index)) {
                Sleep(false);
                continue;
            }
            current = index;
            filled = 0;
        }
        Slot& slot = m_Slots[current];
        // Never more than the device buffer in one read: a file device skips the rest.
        const uint32_t want = std::min(slot.frames - filled, std::max<uint32_t>(m_DeviceBuffer, 1));
        long got;
        {
            RealTimeExemption read;
            got = m_Stream->Read(slot.data + size_t(filled) * m_FrameBytes, want);
        }
        if (got == 0 || got == -EAGAIN) {
            Sleep(true);
            continue;
        }
        if (got < 0) {
            long lost;
            {
                RealTimeExemption recover;
                lost = m_Stream->Recover(static_cast<int>(got));
            }
            if (lost < 0) {
                m_Failed.store(true, std::memory_order_release);
                m_HandOver->Post(kFailureNotice);
                break;
            }
            m_Dropped.fetch_add(static_cast<uint64_t>(lost), std::memory_order_relaxed);
            m_FramesSinceStart += static_cast<uint64_t>(lost);
            continue;
        }
        filled += static_cast<uint32_t>(std::min<long>(got, long(want)));
        Pace(static_cast<uint64_t>(std::min<long>(got, long(want))));
        if (filled < slot.frames) continue;
        slot.recorded = filled;
        slot.lent.store(false, std::memory_order_release);
        // Every lent buffer (and the failure notice) fits in the hand-over: the post cannot fail.
        m_HandOver->Post(static_cast<uint32_t>(current));
        current = -1;
    }
}

}  // namespace platform
