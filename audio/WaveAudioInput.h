#pragma once
// A wave-audio capture device behind TSoundInput. The device fills kWaveAudioBufferCount
// rotating buffers on its own thread and hands each full one to the GUI thread
// (platform::BufferHandOver), where the object filters it, appends it to the recording target
// and to its capture ring, and queues it again.
#include <cstdint>

#include "audio/RecordingTarget.h"
#include "audio/WaveAudioPort.h"

class InputRingBuffer;

class WaveAudioInput : public WaveAudioPort {
public:
    // Capture is running (set by StartCapture, cleared by Close).
    virtual bool IsInputStarted() const = 0;
    virtual void SetRecordingTarget(const RecordingTarget& target) = 0;
    // Sizes the capture buffers and the ring for analysis blocks of `blockFrames`.
    virtual bool SetupBuffers(uint32_t blockFrames) = 0;
    // Gives buffer `index` (0 to kWaveAudioBufferCount - 1) to the device to fill; a failure is
    // reported by the object.
    virtual bool QueueBuffer(int index) = 0;
    // Starts the device capturing into the queued buffers; on success the input is started.
    virtual bool StartCapture() = 0;
    virtual const InputRingBuffer& GetRing() const = 0;
};
