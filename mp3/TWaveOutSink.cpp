/*
 * Plays decoded samples through three blocks used in rotation. Samples go to interleaved offsets
 * in the block being filled; EndOfFrame counts frames and, when a block is full, passes it on and
 * chooses the next. The output keeps pointers to these blocks, so a queued block must not be
 * written to until the device has finished it or has been reset. The destructor either plays out
 * the remainder or, after Abort, discards it.
 */
#include "mp3/TWaveOutSink.h"

#include "mp3/MPEG_Args.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegHeader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The device list's number of card `card` (-1: the system's default PCM), with `names` the
// playable devices, "default" first when it is listed.
int DeviceOfCard(int card, const std::vector<std::string>& names) {
    if (card <= 0) return -1;
    const bool defaultListed = !names.empty() && names.front() == "default";
    // With the list "default", A, B card 1 is entry 1; with only A, B it is entry 0. Both mean
    // device A.
    return defaultListed ? card : card - 1;
}

int CardCountOf(const std::vector<std::string>& names) {
    const bool defaultListed = !names.empty() && names.front() == "default";
    // Card 0 counts even when "default" is not listed: A, B gives 3 cards, numbered 0 to 2.
    return static_cast<int>(names.size()) + (defaultListed ? 0 : 1);
}

}  // namespace

int TWaveOutSink::CardCount() { return CardCountOf(platform::PlaybackDeviceNames()); }

TWaveOutSink::TWaveOutSink(int channels, MPEG_Args& args) : m_Channels(channels), m_Handle(args.m_WaveOutHandle) {
    const TMpegHeader* header = args.m_FrameHeader;
    m_Format.rate = header != nullptr ? header->SamplingRate() : 44100;
    m_Format.channels = channels;
    const int samplesPerFrame = header != nullptr ? header->SamplesPerFrame() : 1152;
    // Stereo with 1152 samples per frame gives 2 * 32 * 1152 * 2 = 147456 bytes.
    m_BlockBytes = static_cast<size_t>(channels) * kFramesPerBlock * samplesPerFrame * 2;

    const int card = args.m_WaveOutDevice;
    const std::vector<std::string> names = platform::PlaybackDeviceNames();
    if (card < -1 || card > CardCountOf(names) - 1) throw TMp3Error("Output device failure");
    m_Output = platform::OpenPcmOutput(DeviceOfCard(card, names), m_Format);
    if (!m_Output) throw TMp3Error("Output device failure");
    if (m_Handle != nullptr) *m_Handle = m_Output.get();

    for (Block& block : m_Blocks) {
        block.buffer.assign(m_BlockBytes, 0);
        // The device reads through this pointer, so the buffer must not be resized from here on;
        // only its bytes change.
        block.pcm = platform::PcmBlock{block.buffer.data(), m_BlockBytes};
    }
    RestartOffsets();
}

TWaveOutSink::~TWaveOutSink() {
    if (m_Aborted) {
        // The queue is dropped first because closing the output would otherwise play it out.
        m_Output->Reset();
    } else {
        if (m_BlocksSent == 1) QueueBlock(0);  // the first block is full but not yet sent
        // Pad from the first sample frame not completely written (every channel's samples
        // after it are stale) to the end of the block.
        size_t filled = m_BlockBytes;
        for (int c = 0; c < m_Channels; ++c) filled = std::min(filled, m_Offset[c] - static_cast<size_t>(2 * c));
        // Zero means that no complete sample frame has arrived since the last block change, so
        // there is nothing to pad or send.
        if (filled > 0) {
            Block& block = m_Blocks[m_Filling];
            std::fill(block.buffer.begin() + static_cast<std::ptrdiff_t>(filled), block.buffer.end(), 0);
            QueueBlock(m_Filling);
        }
        for (int i = 0; i < 3; ++i)
            if (m_Blocks[i].queued) WaitForBlock(i);
    }
    m_Output.reset();  // plays out what the device still holds, then closes it
    if (m_Handle != nullptr) *m_Handle = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
}

void TWaveOutSink::RestartOffsets() {
    for (int c = 0; c < m_Channels; ++c) m_Offset[c] = static_cast<size_t>(2 * c);
}

void TWaveOutSink::PutSample(int channel, int16_t value) {
    size_t& offset = m_Offset[channel & 1];
    if (offset + 2 > m_BlockBytes) return;  // more samples than a block of 32 frames holds: dropped
    uint8_t* at = m_Blocks[m_Filling].buffer.data() + offset;
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    offset += static_cast<size_t>(m_Channels) * 2;
}

void TWaveOutSink::PutSamples(int channel, const int16_t* values, int count) {
    // The run in one go: as many samples as still fit, every channel-th pair of bytes.
    size_t& offset = m_Offset[channel & 1];
    const size_t stride = static_cast<size_t>(m_Channels) * 2;
    const size_t size = m_BlockBytes;
    const size_t room = offset + 2 <= size ? (size - offset - 2) / stride + 1 : 0;
    const size_t n = std::min(static_cast<size_t>(count > 0 ? count : 0), room);
    uint8_t* at = m_Blocks[m_Filling].buffer.data() + offset;
    for (size_t i = 0; i < n; ++i, at += stride) {
        at[0] = static_cast<uint8_t>(values[i] & 0xFF);
        at[1] = static_cast<uint8_t>((values[i] >> 8) & 0xFF);
    }
    offset += n * stride;
}

void TWaveOutSink::QueueBlock(int index) {
    Block& block = m_Blocks[index];
    // A refused block stays marked as not queued, so WaitForBlock returns at once for it and it
    // can be refilled.
    if (m_Output->Queue(&block.pcm)) block.queued = true;
}

void TWaveOutSink::WaitForBlock(int index) {
    Block& block = m_Blocks[index];
    if (!block.queued) return;
    int queued = 0;
    for (const Block& b : m_Blocks) queued += b.queued ? 1 : 0;
    // A stereo block of 147456 bytes at 44100 Hz lasts about 0.836 s. With all three queued the
    // limit is 2507 + 2000 = 4507 ms.
    const double blockSeconds = double(m_BlockBytes) / (m_Format.rate * m_Format.channels * 2.0);
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int64_t>(queued * blockSeconds * 1000.0) + 2000);
    while (m_Output->IsPlaying(&block.pcm)) {
        if (std::chrono::steady_clock::now() > limit) {
            // The device never finishes: drop what it holds rather than wait for ever.
            m_Output->Reset();
            // The reset dropped every block, not just the one waited for, so all of them are free
            // again.
            for (Block& b : m_Blocks) b.queued = false;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    }
    block.queued = false;
}

void TWaveOutSink::EndOfFrame() {
    if (++m_FramesInBlock < kFramesPerBlock) return;
    m_FramesInBlock = 0;
    // The first full block is held back. When the second is full both are queued and block 2 is
    // filled; after that each full block is queued at once.
    if (m_BlocksSent == 0) {
        m_Filling = 1;
        m_BlocksSent = 1;
    } else if (m_BlocksSent == 1) {
        QueueBlock(0);
        QueueBlock(1);
        m_Filling = 2;
        m_BlocksSent = 2;
    } else {
        QueueBlock(m_Filling);
        // Blocks are queued in the order 0, 1, 2, 0, so the one after the block just queued is the
        // oldest: after 2 comes 0.
        const int earliest = (m_Filling + 1) % 3;
        WaitForBlock(earliest);
        m_Filling = earliest;
    }
    RestartOffsets();
}

void TWaveOutSink::Reset() {
    // The device must let go of the blocks before their buffers are overwritten below.
    m_Output->Reset();
    for (Block& block : m_Blocks) {
        block.queued = false;
        std::fill(block.buffer.begin(), block.buffer.end(), 0);
    }
    m_FramesInBlock = 0;
    // Back to the starting state, so two full blocks are collected again before sound resumes.
    m_BlocksSent = 0;
    m_Filling = 0;
    RestartOffsets();
}

// Only sets the flag; the queued audio is dropped when the sink is destroyed.
void TWaveOutSink::Abort() { m_Aborted = true; }
