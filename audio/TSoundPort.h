#pragma once
// The device-neutral handle through which the analyzer opens, starts, stops and reads a sound
// device. A port is a wave-audio port, which owns its wave-audio object (one system sound
// device), or a callback-driver port, which holds the one CallbackDriverPort of the process
// shared by every port of that type. Every operation tests the port type and passes the call
// to that object; when the object is missing it does nothing and answers false or 0.
// TSoundInput adds the capture buffers and the ring reads, TSoundOutput the playback source.
//
// GUI thread only. Deleting a port that it started stops it first; deleting the last port of
// the callback type destroys the shared driver port, so the next one enumerates the drivers
// again.
#include <cstdint>
#include <memory>

#include "audio/CallbackDriverPort.h"
#include "audio/SoundPortType.h"
#include "audio/WaveAudioPort.h"
#include "wavedata/TWaveFormat.h"

class TSoundPort {
public:
    virtual ~TSoundPort();
    TSoundPort(const TSoundPort&) = delete;
    TSoundPort& operator=(const TSoundPort&) = delete;

    // Wave-audio: closes the device. Callback driver: stops, disposes the buffers and unloads
    // the driver.
    virtual void Close();
    // Wave-audio input or output: a new wave-audio object for the same device index (its name
    // read again). Nothing for the base or the callback type.
    virtual void RecreateDevice();
    // Callback type: takes a reference to the shared driver port. Nothing when the port holds
    // one already or none can be made.
    virtual void AttachAsio();

    // Channels, rate and bytes per sample for the implementation; the answer of its format test.
    bool SetFormat(const TWaveFormat& format);
    bool IsFormatSupported(uint32_t rate, unsigned bytesPerSample);
    // IsFormatSupported for the record's rate and bytes per sample.
    bool CheckFormat(const TWaveFormat& format);
    // The Tormelin-200's DC offsets, subtracted from every sample it captures.
    void SetInputOffsets(int32_t left, int32_t right);
    // Wave-audio: closes the device. Callback driver: ends this port's direction and leaves the
    // driver loaded.
    void Stop();
    // The device is the Tormelin-200: the wave-audio object's flag, or the flag of the driver's
    // list entry at the device index (false from index 256 on).
    bool IsDaqDevice();
    // Opens the device with the format. Callback driver: selects the entry as this direction's,
    // refuses an input and output of different drivers, loads the driver unless it is loaded,
    // and applies the format last.
    bool Open(const TWaveFormat& format);

    SoundDirection GetDirection() const { return m_Direction; }
    int16_t GetPortType() const { return m_PortType; }
    int32_t GetDeviceIndex() const { return m_DeviceIndex; }
    WaveAudioPort* GetWaveAudio() const { return m_pWaveAudio.get(); }
    CallbackDriverPort* GetAsioPort() const { return m_pAsio; }

protected:
    TSoundPort(SoundDirection direction, int32_t deviceIndex, int32_t portType);

    bool IsWaveAudio() const { return m_PortType == kWaveAudioPort; }
    bool IsAsio() const { return m_PortType == kAsioPort; }
    // Owns `object` as the wave-audio object (null: none), `typed` pointing at it as well.
    template <typename T>
    void SetWaveAudio(std::unique_ptr<T> object, T*& typed) {
        typed = object.get();
        m_pWaveAudio = std::move(object);
    }
    // Deletes the wave-audio object (which closes it) and clears `typed`.
    template <typename T>
    void DeleteWaveAudio(T*& typed) {
        typed = nullptr;
        if (m_pWaveAudio) m_bStarted = false;
        m_pWaveAudio.reset();
    }
    // Callback type: starts the shared driver.
    bool StartAsio();

    SoundDirection m_Direction;
    int16_t m_PortType;
    int32_t m_DeviceIndex;
    std::unique_ptr<WaveAudioPort> m_pWaveAudio;  // wave-audio type; null for the other
    CallbackDriverPort* m_pAsio = nullptr;        // callback type: shared, counted, not owned
    bool m_bStarted = false;                      // this port started its device and has not stopped it since

private:
    bool OpenAsio();
};

// How many ports hold the shared callback-driver port.
int GetAsioPortRefCount();
