#include "platform/audio/AlsaPcmOutput.h"

#include "platform/audio/AlsaQuietScope.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_OpenerLock;
PcmOutputOpener g_Opener;

constexpr snd_pcm_uframes_t kPeriodFrames = 1024;
constexpr int kStallLimit = 30;  // waits of 100 ms without room in the device buffer

}  // namespace

void SetPcmOutputOpener(PcmOutputOpener opener)
{
    std::lock_guard<std::mutex> lock(g_OpenerLock);
    g_Opener = std::move(opener);
}

std::unique_ptr<PcmOutput> OpenPcmOutput(int device, const PcmFormat& format, std::string* error)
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
    return AlsaPcmOutput::Open(name, format, error);
}

std::unique_ptr<AlsaPcmOutput> AlsaPcmOutput::Open(const std::string& name, const PcmFormat& format,
                                                   std::string* error)
{
    AlsaQuietScope quiet;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so that a device that stops taking samples cannot hang its owner.
    int result = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result >= 0) {
        result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    static_cast<unsigned>(format.channels), static_cast<unsigned>(format.rate),
                                    1, 500000);
        if (result < 0)
            snd_pcm_close(pcm);
    }
    if (result < 0) {
        if (error)
            *error = name + ": " + snd_strerror(result);
        return nullptr;
    }
    return std::unique_ptr<AlsaPcmOutput>(new AlsaPcmOutput(pcm, format));
}

AlsaPcmOutput::AlsaPcmOutput(snd_pcm_t* pcm, const PcmFormat& format)
    : m_Pcm(pcm), m_Format(format), m_Thread([this] { PlaybackLoop(); })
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
        const double seconds = double(bytes) / (m_Format.rate * m_Format.channels * 2.0);
        const auto limit = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0) + 2000);
        if (!m_Changed.wait_for(lock, limit, [this] { return m_Queue.empty() || m_Failed; })) {
            m_Queue.clear();
            m_ResetPending = true;
            ++m_Generation;
        }
        m_Closing = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
    AlsaQuietScope quiet;
    snd_pcm_close(m_Pcm);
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

void AlsaPcmOutput::SetBlockDoneHandler(std::function<void(const PcmBlock*)> handler)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_BlockDone = std::move(handler);
}

bool AlsaPcmOutput::WriteBlock(const PcmBlock* block, uint64_t generation)
{
    const size_t frameBytes = static_cast<size_t>(m_Format.channels) * 2;
    const uint8_t* data = block->data;
    snd_pcm_uframes_t left = block->bytes / frameBytes;
    int stalls = 0;
    while (left > 0) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (generation != m_Generation)
                return false;
        }
        const snd_pcm_uframes_t chunk = left < kPeriodFrames ? left : kPeriodFrames;
        snd_pcm_sframes_t written = snd_pcm_writei(m_Pcm, data, chunk);
        if (written == -EAGAIN) {
            // The device buffer is full: wait for room, but give up on a device that stalls.
            if (snd_pcm_wait(m_Pcm, 100) == 0 && ++stalls > kStallLimit) {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Failed = true;
                return false;
            }
            continue;
        }
        if (written < 0)
            written = snd_pcm_recover(m_Pcm, static_cast<int>(written), 1);
        if (written < 0) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Failed = true;
            return false;
        }
        stalls = 0;
        data += static_cast<size_t>(written) * frameBytes;
        left -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
}

void AlsaPcmOutput::PlaybackLoop()
{
    AlsaQuietScope quiet;  // this thread is ours: its ALSA messages stay off stderr
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_ResetPending || m_Closing || !m_Queue.empty(); });
        if (m_ResetPending) {
            lock.unlock();
            snd_pcm_drop(m_Pcm);
            snd_pcm_prepare(m_Pcm);
            lock.lock();
            m_ResetPending = false;
            m_Changed.notify_all();
            continue;
        }
        if (m_Queue.empty() || m_Failed) {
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
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(m_Pcm, &delay) < 0 || delay <= 0)
            break;
        usleep(20000);
    }
}

}  // namespace platform
