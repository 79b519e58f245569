#include "platform/audio/AlsaPcmOutput.h"

#include "platform/audio/AlsaQuietScope.h"
#include "platform/audio/AudioDeviceList.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_OpenerLock;
PcmOutputOpener g_Opener;

constexpr uint32_t kPeriodFrames = 1024;
constexpr int kStallLimit = 30;  // waits of 100 ms without room in the device buffer

}  // namespace

void SetPcmOutputOpener(PcmOutputOpener opener)
{
    std::lock_guard<std::mutex> lock(g_OpenerLock);
    g_Opener = std::move(opener);
}

std::unique_ptr<PcmOutput> OpenPcmOutput(int device, const PcmFormat& format, std::string* error,
                                         PcmOpenFailure* failure)
{
    {
        std::lock_guard<std::mutex> lock(g_OpenerLock);
        if (g_Opener)
            return g_Opener(device, format);
    }
    std::string name = "default";
    if (device >= 0) {
        const std::vector<std::string> names = PlaybackDeviceNames();
        if (device >= static_cast<int>(names.size())) {
            if (error)
                *error = "no playback device " + std::to_string(device);
            return nullptr;
        }
        name = names[static_cast<size_t>(device)];
    } else if (device != -1) {
        if (error)
            *error = "no playback device " + std::to_string(device);
        return nullptr;
    }
    return AlsaPcmOutput::Open(name, format, error, failure);
}

std::unique_ptr<AlsaPcmOutput> AlsaPcmOutput::Open(const std::string& name, const PcmFormat& format,
                                                   std::string* error, PcmOpenFailure* failure)
{
    PcmOpenFailure failed;
    // Non-blocking (the stream is), so that a device that stops taking samples cannot hang its owner.
    std::unique_ptr<PcmStream> stream = OpenPcmStream(name, PcmDirection::Playback, format, 0, &failed);
    if (!stream) {
        if (error)
            *error = failed.text;
        if (failure)
            *failure = failed;
        return nullptr;
    }
    return std::unique_ptr<AlsaPcmOutput>(new AlsaPcmOutput(std::move(stream), format));
}

AlsaPcmOutput::AlsaPcmOutput(std::unique_ptr<PcmStream> stream, const PcmFormat& format)
    : m_Stream(std::move(stream)), m_Format(format), m_Thread([this] { PlaybackLoop(); })
{
}

AlsaPcmOutput::~AlsaPcmOutput()
{
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Let the queue play out, but no longer than its duration and a margin.
        size_t bytes = 0;
        for (const PcmBlock* block : m_Queue)
            bytes += block->bytes;
        const double seconds = double(bytes) / (double(m_Format.rate) * double(FrameBytes()));
        const auto limit = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0) + 2000);
        // A paused queue would never play out: it is dropped.
        if (m_Paused || !m_Changed.wait_for(lock, limit, [this] { return m_Queue.empty() || m_Failed; })) {
            m_Queue.clear();
            m_ResetPending = true;
            ++m_Generation;
        }
        m_Closing = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
    m_Stream.reset();
}

bool AlsaPcmOutput::Queue(const PcmBlock* block)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Failed)
            return false;
        m_Queue.push_back(block);
    }
    m_Changed.notify_all();
    return true;
}

bool AlsaPcmOutput::IsPlaying(const PcmBlock* block) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const PcmBlock* queued : m_Queue)
        if (queued == block)
            return true;
    return false;
}

void AlsaPcmOutput::Reset()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Queue.clear();
    m_ResetPending = true;
    ++m_Generation;
    m_Changed.notify_all();
    // The playback thread drops what the device holds; wait for that, so that sound queued
    // after the reset never follows sound from before it.
    m_Changed.wait(lock, [this] { return !m_ResetPending || m_Failed; });
}

void AlsaPcmOutput::Pause()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Paused = true;
}

void AlsaPcmOutput::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Paused = false;
    }
    m_Changed.notify_all();
}

void AlsaPcmOutput::SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_BlockDone = std::move(handler);
}

bool AlsaPcmOutput::WriteBlock(const PcmBlock* block, uint64_t generation)
{
    const size_t frameBytes = FrameBytes();
    const uint8_t* data = block->data;
    uint32_t left = static_cast<uint32_t>(block->bytes / frameBytes);
    int stalls = 0;
    while (left > 0) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (generation != m_Generation)
                return false;
        }
        const uint32_t chunk = left < kPeriodFrames ? left : kPeriodFrames;
        long written = m_Stream->Write(data, chunk);
        if (written == -EAGAIN) {
            // The device buffer is full: wait for room, but give up on a device that stalls.
            if (m_Stream->Wait(-1, 100) == 0 && ++stalls > kStallLimit) {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Failed = true;
                return false;
            }
            continue;
        }
        if (written < 0)
            written = m_Stream->Recover(static_cast<int>(written)) < 0 ? -1 : 0;
        if (written < 0) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Failed = true;
            return false;
        }
        stalls = 0;
        data += static_cast<size_t>(written) * frameBytes;
        left -= static_cast<uint32_t>(written);
    }
    return true;
}

void AlsaPcmOutput::PlaybackLoop()
{
    AlsaQuietScope quiet;  // this thread is ours: its ALSA messages stay off stderr
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_ResetPending || m_Closing || (!m_Paused && !m_Queue.empty()); });
        if (m_ResetPending) {
            lock.unlock();
            m_Stream->Drop();
            lock.lock();
            m_ResetPending = false;
            m_Changed.notify_all();
            continue;
        }
        if (m_Queue.empty() || m_Failed || m_Paused) {
            if (m_Closing)
                break;
            if (m_Failed) {
                m_Queue.clear();
                m_Changed.notify_all();
            }
            continue;
        }
        const PcmBlock* block = m_Queue.front();
        const uint64_t generation = m_Generation;
        lock.unlock();
        const bool complete = WriteBlock(block, generation);
        lock.lock();
        if (complete && generation == m_Generation && !m_Queue.empty() && m_Queue.front() == block) {
            m_Queue.pop_front();
            if (m_BlockDone) {
                auto handler = m_BlockDone;
                lock.unlock();
                handler(block);
                lock.lock();
            }
        }
        m_Changed.notify_all();
    }
    const bool failed = m_Failed;
    lock.unlock();
    if (failed)
        return;
    // Let the device play what it holds: poll its delay instead of a blocking drain, bounded
    // by its buffer time and a margin.
    for (int waited = 0; waited < 1500; waited += 20) {
        if (m_Stream->Delay() <= 0)
            break;
        usleep(20000);
    }
}

}  // namespace platform
