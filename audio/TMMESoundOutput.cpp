/*
 * Plays a frame range of a wave by passing a fixed set of buffers round between the GUI thread and
 * the output device. The port must be open before SetSource, which fills the first buffers and
 * queues them to the paused device; StartPlayback then lets it run. Each finished block comes back
 * through m_HandOver to OnHandOver, and OnWomDone refills and queues it again. m_Current is the
 * read position that carries on from one fill to the next, and a header's done flag tells whether
 * its buffer is with the device.
 */
#include "audio/TMMESoundOutput.h"

#include <algorithm>

#include "platform/audio/AlsaPcmOutput.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TWaveFile.h"

TMMESoundOutput::TMMESoundOutput(int32_t deviceId) : TMMESoundPort(deviceId, kSoundOutput) {}

// Close has to run here: it calls the virtual HasDevice and CloseDevice, which no longer reach
// this class once the base destructor runs.
TMMESoundOutput::~TMMESoundOutput() { Close(); }

bool TMMESoundOutput::OpenDevice(const std::string& pcmName, platform::PcmOpenFailure* failure) {
    const platform::PcmFormat format{int(m_Format.SamplingRate), int(m_Format.NumChannels),
                                     int(m_Format.BytesPerSample)};
    std::unique_ptr<platform::PcmOutput> output = platform::AlsaPcmOutput::Open(pcmName, format, nullptr, failure);
    if (!output) return false;
    output->Pause();  // the queued buffers wait for StartPlayback
    // On the playback thread: the finished buffer's index goes to the GUI thread.
    output->SetBlockDoneHandler(
        [this](const platform::PcmBlock* block) { m_HandOver.Post(static_cast<uint32_t>(block - m_Blocks)); });
    // Stored only when fully set up, so after a failed open HasDevice stays false. The handler
    // gets a buffer's index by pointer subtraction, which works because WriteBuffer queues
    // elements of m_Blocks and nothing else.
    m_Output = std::move(output);
    return true;
}

void TMMESoundOutput::CloseDevice() {
    m_bPlaybackRunning = false;
    m_Output->Pause();
    m_Output->Reset();
    m_Output.reset();  // ends the playback thread; nothing was left to play out
}

void TMMESoundOutput::OnHandOver(uint32_t index) {
    if (index >= uint32_t(kWaveAudioBufferCount)) return;
    // Set before OnWomDone, whose end test counts this buffer too.
    m_Headers[index].done = true;
    OnWomDone(&m_Headers[index]);
}

bool TMMESoundOutput::SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) {
    if (m_bPlaybackRunning) return false;
    m_pSource = source;
    m_bLoop = loop;
    if (source) {
        // The range is kept in signed 32-bit fields, so a larger capacity is cut to INT32_MAX. The
        // -1 defaults are resolved before the clamp, which would turn them into 0. With capacity
        // 1000 and position 200, start -1 and end 5000 give the range 200 to 1000.
        const int32_t capacity = static_cast<int32_t>(std::min<uint32_t>(source->m_FrameCapacity, INT32_MAX));
        if (start == -1) start = static_cast<int32_t>(source->GetPosition());
        if (end == -1) end = capacity;
        // Frames outside the source are never read.
        start = std::clamp(start, 0, capacity);
        end = std::clamp(end, 0, capacity);
    }
    m_Start = start;
    m_End = end;
    m_Current = start;
    if (!IsOpen()) {
        platform::ShowErrorMessage("SoundOut - failure opening device for playback");
        return false;
    }
    // Buffers still queued to the paused device are taken back before they are made anew.
    if (std::any_of(std::begin(m_Headers), std::end(m_Headers), [](const WaveBufferHeader& h) { return !h.done; })) {
        // The device must let go of the old buffers before their storage is replaced below. Drop
        // follows Reset so that an index posted up to then cannot later mark a newly queued buffer
        // as done.
        m_Output->Reset();
        m_HandOver.Drop();
        ResetHeaders();
    }
    m_FramesPerBuffer = WaveAudioFramesPerBuffer(m_Format.SamplingRate, kSoundOutput, 0);
    for (auto& buffer : m_Buffers) buffer = std::make_unique<TWaveData>(m_FramesPerBuffer, m_Format);
    if (end - start <= 0) return false;
    // Source frames are copied as they are: they must be the size of the port's.
    if (source && source->m_Format.NumChannels * source->m_Format.BytesPerSample != FrameBytes()) return false;
    // A short range leaves later buffers unqueued with done still true, so they do not hold up the
    // end test. At 48000 Hz a buffer has 8192 frames: 10000 frames without looping fill one
    // buffer, put 1808 frames and silence in the second, and FillBuffer refuses the rest.
    for (int i = 0; i < kWaveAudioBufferCount; ++i)
        if (FillBuffer(i)) WriteBuffer(i);
    return true;
}

bool TMMESoundOutput::StartPlayback() {
    if (!m_Output) return false;
    m_Output->Resume();
    // Setting this after Resume loses no buffer: hand-overs are handled on the GUI thread, which
    // is still busy here.
    m_bPlaybackRunning = true;
    return true;
}

void TMMESoundOutput::ReadSource(TWaveData& buffer, uint32_t at, int32_t from, uint32_t count) const {
    // The port's frame size serves for the source as well, because SetSource refuses a source
    // whose frames differ in size.
    uint8_t* dst = buffer.m_pData + size_t(at) * FrameBytes();
    // A wave file may stream from its working file: its own block read reads there.
    if (const TWaveFile* file = dynamic_cast<const TWaveFile*>(m_pSource))
        file->ReadBlock(dst, uint32_t(from), count, 2);
    else
        m_pSource->ReadBlock(dst, uint32_t(from), count, 2);
}

bool TMMESoundOutput::FillBuffer(int index) {
    if (index < 0 || index >= kWaveAudioBufferCount) return false;
    TWaveData* buffer = m_Buffers[index].get();
    if (!buffer || !buffer->m_pData || !m_pSource || m_DeviceId < 0 || !m_Output) return false;
    // Taken in 64 bits, so the difference of the two positions cannot overflow.
    const int64_t remaining = int64_t(m_End) - m_Current;
    if (remaining <= 0 && !m_bLoop) return false;
    // An exact fit also ends here and leaves m_Current at m_End; a looping port then starts the
    // next fill from m_Start.
    if (remaining >= m_FramesPerBuffer) {
        ReadSource(*buffer, 0, m_Current, m_FramesPerBuffer);
        m_Current += int32_t(m_FramesPerBuffer);
        return true;
    }
    // WriteBuffer sends the whole capacity whatever was read, so the part left unfilled must hold
    // silence and not old frames.
    buffer->Silence();
    uint32_t filled = 0;
    if (remaining > 0) {
        ReadSource(*buffer, 0, m_Current, uint32_t(remaining));
        m_Current += int32_t(remaining);
        filled = uint32_t(remaining);
    }
    if (!m_bLoop) return true;  // the tail stays silent
    // The range from its start, as often as the rest of the buffer needs it.
    const int64_t segment = int64_t(m_End) - m_Start;
    // For the range 0 to 3000 and 8192 frames per buffer, the first fill reads 3000, 3000 and 2192
    // frames and leaves m_Current at 2192, where the next fill goes on. An empty range would never
    // advance, hence the test of segment.
    while (segment > 0 && filled < m_FramesPerBuffer) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(m_FramesPerBuffer - filled, segment));
        ReadSource(*buffer, filled, m_Start, chunk);
        filled += chunk;
        m_Current = m_Start + int32_t(chunk);
    }
    return true;
}

bool TMMESoundOutput::WriteBuffer(int index) {
    if (index < 0 || index >= kWaveAudioBufferCount || !m_Buffers[index] || m_DeviceId < 0 || !m_Output) return false;
    WaveBufferHeader& header = m_Headers[index];
    header.data = m_Buffers[index]->m_pData;
    header.bufferLength = m_Buffers[index]->m_ByteCapacity;
    header.user = uint32_t(index);
    if (!header.data) {
        platform::ShowErrorMessage("SoundOut - Failure preparing header for playback");
        Close();
        return false;
    }
    // The block is a member because the device hands its address back when it is finished; a local
    // would be gone by then.
    m_Blocks[index] = platform::PcmBlock{header.data, header.bufferLength};
    header.done = false;
    if (!m_Output->Queue(&m_Blocks[index])) {
        header.done = true;
        platform::ShowErrorMessage("SoundIO - Failure preparing header for playback");
        // Close also clears m_bPlaybackRunning, so hand-overs no longer refill anything.
        Close();
        return false;
    }
    return true;
}

void TMMESoundOutput::OnWomDone(WaveBufferHeader* header) {
    if (!header || !m_bPlaybackRunning || !header->data) return;
    if (header->user >= uint32_t(kWaveAudioBufferCount) || !m_Buffers[header->user]) return;
    // Done is set one hand-over at a time, so when several buffers finish before the GUI thread
    // gets to them, the first is still refilled. At the end of the range FillBuffer refuses, the
    // headers stay done one after another, and the last one ends playback.
    if (std::all_of(std::begin(m_Headers), std::end(m_Headers), [](const WaveBufferHeader& h) { return h.done; })) {
        m_bPlaybackRunning = false;  // playback is over
        return;
    }
    const int index = int(header->user);
    if (FillBuffer(index)) WriteBuffer(index);
}
