#pragma once
// A sound port for capture: prepares the capture buffers and ring (with the recording target),
// starts capture, and reads the capture ring of its implementation (InputRingBuffer) for the
// acquisition. Read results are raw stored samples as floats; see InputRingBuffer for the
// rules of each read. GUI thread only.
#include <cstdint>

#include "audio/RecordingTarget.h"
#include "audio/TSoundPort.h"
#include "audio/WaveAudioInput.h"

class InputRingBuffer;
class TWaveData;
class TWaveFile;
struct TriggerSettings;

class TSoundInput : public TSoundPort {
public:
    // A port for input device `deviceIndex` of port type `portType` (SoundPortType).
    TSoundInput(int32_t deviceIndex, int32_t portType);
    ~TSoundInput() override;

    void RecreateDevice() override;

    // Makes `target` (or none) the wave every captured buffer is appended to (a recording's
    // wave file, or a plain buffer filled up to its capacity), keeping the caller's trigger
    // settings beside it, and sizes the buffers and the ring for analysis
    // blocks of `blockFrames` (the ring holds at least 20 of them). Refused while the input is
    // started, and for the callback type unless its driver is loaded. A wave-audio device that
    // is not open is reported ("SoundIO - Failure opening device for input").
    bool PrepareBuffers(TWaveData* target, int32_t blockFrames, const TriggerSettings* trigger = nullptr);
    // Wave-audio: queues every capture buffer and starts the device; a device that will not
    // start is reported ("SoundIO - Failure starting input") and closed. Callback type: starts
    // the driver. False when the input is started already.
    bool Start();

    // The input this port started has ended without a Stop: its device failed or its server
    // went away (the port said so in a message box).
    bool HasInputEnded() const;

    // The recording target PrepareBuffers gave the implementation, as changed since.
    const RecordingTarget& GetRecordingTarget() const { return m_Target; }
    // Records into `file` from the next buffer on, keeping the trigger settings and the wrap.
    // Allowed while the input runs: both kinds of port append on the GUI thread.
    void SetRecordingFile(TWaveFile* file);
    // Makes the recording that the next PrepareBuffers sets up circular past `limitFrames` or at
    // the file's capacity, each wrap's position stored in `*wrapPoint` (0 or null: linear).
    void SetRecordingWrap(uint32_t limitFrames, uint32_t* wrapPoint);
    // Moves what the callback driver's thread has handed over to the GUI side (the captured
    // frames to the recording target); nothing for a wave-audio port, which delivers itself.
    void ServiceBuffers();

    int32_t GetFilledCount() const;
    int32_t GetRingSize() const;
    int32_t GetWriteIndex() const;
    // Frames per capture buffer: the granularity of the ring, which the trigger search steps by.
    int32_t GetFramesPerBuffer() const;
    int32_t GetAvailable(int32_t readIndex, int32_t count) const;
    bool GetLatestSamples(int32_t n, float* left, float* right, uint64_t* firstFrame = nullptr) const;
    // The free-running acquisition's next block of n frames: the first (since the last
    // PrepareBuffers or Start) is the newest n frames, each further one starts `hop` frames
    // after the one before, so that every hop of input is analysed once, in order, and blocks
    // overlap by n - hop frames. False, reading nothing, until the ring holds the whole next
    // block. A reader that fell so far behind that the block was overwritten resumes with the
    // newest n frames. `firstFrame` (optional) receives the block's absolute first frame.
    bool ReadNextBlock(int32_t n, int32_t hop, float* left, float* right, uint64_t* firstFrame = nullptr);
    // The absolute first frame of the block ReadNextBlock reads next, once it has read one;
    // else ~0.
    uint64_t GetNextBlockFrame() const { return m_NextBlockFrame; }
    bool ReadFrom(int32_t start, int32_t count, float* left, float* right, int32_t* next,
                  uint64_t* firstFrame = nullptr) const;
    bool Read(int32_t start, int32_t count, float* left, float* right, uint64_t* firstFrame = nullptr) const;

    // The implementation's ring; null without an implementation object.
    const InputRingBuffer* GetRing() const;
    WaveAudioInput* GetWaveAudioInput() const { return m_pWaveInput; }

private:
    // Gives m_Target to the implementation object.
    void PassRecordingTarget();
    // m_Target for `wave` and `trigger`, keeping the wrap.
    void SetTarget(TWaveData* wave, const TriggerSettings* trigger);

    WaveAudioInput* m_pWaveInput = nullptr;  // the wave-audio object, typed
    RecordingTarget m_Target;
    // The absolute first frame of the next free-running block; none yet.
    static constexpr uint64_t kNoBlockRead = ~uint64_t(0);
    uint64_t m_NextBlockFrame = kNoBlockRead;
};
