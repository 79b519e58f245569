#pragma once
// A wave-audio capture port. It captures into kWaveAudioBufferCount rotating buffers, which a
// capture thread (platform::PcmCapture) fills from the device and hands to the GUI thread one
// by one; there OnWimData subtracts the module's offsets (Tormelin-200 only), runs the
// DC-blocking filter, appends the buffer to the recording target and to the capture ring, and
// queues it again. A device that fails while capturing is reported, once every buffer it filled
// has been handled, as one that refuses buffers ("SoundIO - Failure on waveInAddBuffer"), and
// closed. GUI thread only, apart from the capture thread inside PcmCapture.
#include <memory>

#include "audio/CaptureFilters.h"
#include "audio/InputRingBuffer.h"
#include "audio/TMMESoundPort.h"
#include "platform/audio/PcmCapture.h"
#include "wavedata/TWaveData.h"

// The ring's size: whole buffers of about ten seconds, at least two, and never fewer frames
// than 20 analysis blocks.
uint32_t WaveAudioRingFrames(uint32_t rate, uint32_t framesPerBuffer, uint32_t blockFrames);

// The DC-blocking filter's state of every wave-audio input of the process: never reset, so it
// carries over from run to run and from port to port. GUI thread.
DcBlockState& WaveAudioDcBlockState();

class TMMESoundInput : public TMMESoundPort<WaveAudioInput> {
public:
    explicit TMMESoundInput(int32_t deviceId);
    ~TMMESoundInput() override;

    bool IsInputStarted() const override { return m_bInputStarted; }
    void SetRecordingTarget(const RecordingTarget& target) override { m_Target = target; }
    // Frames per buffer from the rate (the debug line "m_NumInputDataBufferSamples = %d"), the
    // buffers and the ring made anew, silent; counters at 0. Refused while capturing, else true.
    bool SetupBuffers(uint32_t blockFrames) override;
    // Lends buffer `index` to the device. A buffer without storage ("SoundIO - Failure on
    // waveInPrepareHeader") or one the device refuses ("SoundIO - Failure on waveInAddBuffer")
    // closes the device.
    bool QueueBuffer(int index) override;
    bool StartCapture() override;
    const InputRingBuffer& GetRing() const override { return m_Ring; }

    // One buffer back from the device. Nothing unless the input is started and the header is
    // one of this port's with data. A buffer with no frames, or more than a buffer holds, is
    // queued again as it is; any other is filtered, recorded, copied into the ring and queued.
    void OnWimData(WaveBufferHeader* header);

    uint32_t GetFramesPerBuffer() const { return m_FramesPerBuffer; }
    const TWaveData* GetBuffer(int index) const { return m_Buffers[index].get(); }
    // Frames the device dropped since the input started (an overrun it recovered from).
    uint64_t GetDroppedFrames() const { return m_Capture ? m_Capture->DroppedFrames() : 0; }

private:
    bool OpenDevice(const std::string& pcmName, platform::PcmOpenFailure* failure) override;
    void CloseDevice() override;
    bool HasDevice() const override { return m_Capture != nullptr; }
    void OnHandOver(uint32_t index) override;
    // The debug line for frames the device dropped since the last one.
    void ReportDroppedFrames();

    RecordingTarget m_Target;
    std::unique_ptr<TWaveData> m_Buffers[kWaveAudioBufferCount];
    uint32_t m_FramesPerBuffer = 0;
    InputRingBuffer m_Ring;
    bool m_bInputStarted = false;
    uint64_t m_ReportedDrops = 0;
    std::string m_PcmName;                            // the open device's
    std::unique_ptr<platform::PcmCapture> m_Capture;  // the open device and its thread
};
