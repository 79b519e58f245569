#pragma once
// What a sound port needs of the wave-audio object it owns, in either direction: one of the
// system's sound devices with its format, opened and closed on the GUI thread. The ALSA ports
// implement it; tests put scripted objects in their place (SoundPortFactory).
//
// Destroying the object closes the device: its thread has ended and its hand-overs not yet
// delivered are dropped before its buffers and ring are freed.
#include <cstdint>
#include <string>

class WaveAudioPort {
public:
    virtual ~WaveAudioPort() = default;

    // Stores the format (channels 1 or 2, float off) and gives IsFormatSupported's answer.
    virtual bool SetFormat(unsigned channels, uint32_t rate, unsigned bytesPerSample) = 0;
    virtual bool IsFormatSupported(uint32_t rate, unsigned bytesPerSample) const = 0;
    // Opens the device in the stored format; failures are reported by the object itself.
    virtual bool Open() = 0;
    // Stops and closes the device; nothing when it is not open. It can be opened again.
    virtual void Close() = 0;
    // An open device with a valid device number and handle.
    virtual bool IsOpen() const = 0;
    // The module's two DC offsets, which the capture subtracts from every sample of the module.
    virtual void SetInputOffsets(int32_t left, int32_t right) = 0;
    // The device is the Tormelin-200 (recognised by its full name).
    virtual bool IsDaqDevice() const = 0;
    // The device's full name (at most 255 characters); empty without a device.
    virtual std::string GetDeviceName() const = 0;
    // The device's own short name, the one that opens it (an ALSA PCM name); empty when it has
    // none beside the full name.
    virtual std::string GetPcmName() const { return std::string(); }
};
