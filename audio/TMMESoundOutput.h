#pragma once
// A wave-audio playback port. It plays a TWaveData source (or a TWaveFile, read through the
// file) through kWaveAudioBufferCount rotating buffers on a platform::PcmOutput, which opens
// paused: the buffers queued by SetSource wait for StartPlayback. The output's playback thread
// hands each finished buffer to the GUI thread, where OnWomDone refills and writes it, until
// every buffer is done. GUI thread only, apart from the playback thread inside the output.
#include <memory>

#include "audio/TMMESoundPort.h"
#include "platform/audio/PcmOutput.h"
#include "wavedata/TWaveData.h"

class TMMESoundOutput : public TMMESoundPort<WaveAudioOutput> {
public:
    explicit TMMESoundOutput(int32_t deviceId);
    ~TMMESoundOutput() override;

    // Refused while playback runs. Stores the source (not owned) and the range: a start of -1
    // is the source's position, an end of -1 its frame capacity, both kept within the capacity.
    // A device that is not open is reported ("SoundOut - failure opening device for playback").
    // The buffers are made anew, then filled and written; false for an empty range or a source
    // whose frames differ in size from the port's format.
    bool SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) override;
    // Lets the paused device play; playback runs.
    bool StartPlayback() override;

    // Fills buffer `index` from the current frame. Short of the end it reads the rest and, when
    // looping, repeats the range from its start as often as the buffer needs; without looping
    // the tail stays silent. False at the end without looping, or without buffer or source.
    bool FillBuffer(int index);
    // Queues buffer `index` to the device. A buffer without storage ("SoundOut - Failure
    // preparing header for playback") or one the device refuses ("SoundIO - Failure preparing
    // header for playback") closes the device.
    bool WriteBuffer(int index);
    // One buffer back from the device: playback is over once every buffer is done, otherwise
    // the buffer is filled again and written.
    void OnWomDone(WaveBufferHeader* header);

    bool IsPlaybackRunning() const { return m_bPlaybackRunning; }
    uint32_t GetFramesPerBuffer() const { return m_FramesPerBuffer; }
    const TWaveData* GetBuffer(int index) const { return m_Buffers[index].get(); }
    int32_t GetCurrentFrame() const { return m_Current; }

private:
    bool OpenDevice(const std::string& pcmName, platform::PcmOpenFailure* failure) override;
    void CloseDevice() override;
    bool HasDevice() const override { return m_Output != nullptr; }
    void OnHandOver(uint32_t index) override;
    // Copies `count` source frames from `from` into buffer `buffer` at frame `at`.
    void ReadSource(TWaveData& buffer, uint32_t at, int32_t from, uint32_t count) const;

    TWaveData* m_pSource = nullptr;
    bool m_bLoop = false;
    int32_t m_Start = 0;
    int32_t m_End = 0;
    int32_t m_Current = 0;
    std::unique_ptr<TWaveData> m_Buffers[kWaveAudioBufferCount];
    platform::PcmBlock m_Blocks[kWaveAudioBufferCount];
    uint32_t m_FramesPerBuffer = 0;
    bool m_bPlaybackRunning = false;
    std::unique_ptr<platform::PcmOutput> m_Output;  // the open device and its thread
};
