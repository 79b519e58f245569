#pragma once
// A wave-audio port: one device of the system's sound device list (platform/audio's
// AudioDeviceList: an ALSA PCM, "default" first) in one direction, with its format, for the
// sound port facade. The device number indexes the list of the port's direction. The port
// reads the device's full name at construction and recognises the Tormelin-200 by it (then it
// restricts the input formats and subtracts the module's DC offsets) and the USB sensors.
//
// The device works on its own thread and hands each finished buffer to the GUI thread through
// the port's BufferHandOver, the value being the buffer's index: there the port's OnHandOver
// runs the direction's buffer handler (TMMESoundInput::OnWimData, TMMESoundOutput::OnWomDone).
// Everything else runs on the GUI thread.
//
// TMMESoundPort<Interface> holds what both directions share; Interface is WaveAudioInput or
// WaveAudioOutput. Failures are shown in message boxes titled "Quorvia-KV Tesmara"; the open
// failures and the device-information failure have no icon.
#include <cstdint>
#include <string>

#include "audio/SoundPortType.h"
#include "audio/WaveAudioInput.h"
#include "audio/WaveAudioOutput.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/core/BufferHandOver.h"
#include "wavedata/TWaveFormat.h"

// One buffer as the port and its device share it.
struct WaveBufferHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;   // bytes
    uint32_t bytesRecorded = 0;  // capture: bytes the device filled
    uint32_t user = 0;           // the buffer's index
    bool done = true;            // not with the device
};

// Frames per buffer at `rate`, the same for input and output: 64 up to 500 Hz, doubling at
// 1000, 4000, 8000, 12000, 20000, 40000, 80000, 160000 and 200000 Hz (32768); above 200000 Hz
// the analysis block (`blockFrames`) for input and 8192 for output.
uint32_t WaveAudioFramesPerBuffer(uint32_t rate, SoundDirection direction, uint32_t blockFrames);

// The text of a failed device open (no icon): the device error in the terms of the failure
// table, or the advice to check the microphone's access.
std::string WaveAudioOpenFailureText(const platform::PcmOpenFailure& failure);

template <typename Interface>
class TMMESoundPort : public Interface, protected platform::HandOverReceiver {
public:
    ~TMMESoundPort() override = default;
    TMMESoundPort(const TMMESoundPort&) = delete;
    TMMESoundPort& operator=(const TMMESoundPort&) = delete;

    // Stores the format (float off) and gives IsFormatSupported's answer.
    bool SetFormat(unsigned channels, uint32_t rate, unsigned bytesPerSample) override;
    // Every format, but for the Tormelin-200's input: 2 or 3 bytes at 4000, 6000, 8000, 12000,
    // 24000, 48000, 96000 or 192000 Hz.
    bool IsFormatSupported(uint32_t rate, unsigned bytesPerSample) const override;
    // Counts the devices again (none: the device number becomes -1; one beyond the last: the
    // last), closes an open device, tests the format ("Sound Card not present or sampling rate
    // not supported.") and opens the device in it; an output opens paused.
    bool Open() override;
    // Stops and closes the device, drops its hand-overs and resets every header. Nothing when
    // the device is not open.
    void Close() override;
    bool IsOpen() const override { return m_bOpen && m_DeviceId >= 0 && HasDevice(); }
    void SetInputOffsets(int32_t left, int32_t right) override;
    bool IsDaqDevice() const override { return m_bDaq; }
    std::string GetDeviceName() const override { return m_DeviceName; }
    std::string GetPcmName() const override { return m_PcmName; }

    // The device's name names a digital accelerometer (A) or the digital ICP interface (B).
    bool HasSensorA() const { return m_bSensorA; }
    bool HasSensorB() const { return m_bSensorB; }
    int32_t GetDeviceId() const { return m_DeviceId; }
    const TWaveFormat& GetFormat() const { return m_Format; }
    // Header `index` (0 to kWaveAudioBufferCount - 1).
    const WaveBufferHeader& GetHeader(int index) const { return m_Headers[index]; }

protected:
    // A port for device number `deviceId` of the direction's list; reads its name and flags.
    TMMESoundPort(int32_t deviceId, SoundDirection direction);

    // Opens PCM `pcmName` in the port's format; false with what failed in `failure`.
    virtual bool OpenDevice(const std::string& pcmName, platform::PcmOpenFailure* failure) = 0;
    // Stops the device and closes it; no hand-over is posted after it returns.
    virtual void CloseDevice() = 0;
    // The device is open (a handle exists).
    virtual bool HasDevice() const = 0;

    // Name, DAQ flag and sensor flags of device `m_DeviceId` of `devices`.
    void GetDeviceCaps(const std::vector<platform::AudioDevice>& devices);
    void ResetHeaders();
    uint32_t FrameBytes() const { return uint32_t(m_Format.NumChannels) * m_Format.BytesPerSample; }

    bool m_bDaq = false;
    bool m_bSensorA = false;
    bool m_bSensorB = false;
    SoundDirection m_Direction;
    int32_t m_DeviceId;
    TWaveFormat m_Format;
    std::string m_DeviceName;
    std::string m_PcmName;
    WaveBufferHeader m_Headers[kWaveAudioBufferCount];
    bool m_bOpen = false;
    int32_t m_OffsetLeft = 0;
    int32_t m_OffsetRight = 0;
    // Destroyed after the derived class has closed its device, so nothing posts to it then.
    platform::BufferHandOver m_HandOver;
};

extern template class TMMESoundPort<WaveAudioInput>;
extern template class TMMESoundPort<WaveAudioOutput>;
