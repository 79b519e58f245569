#pragma once
// Makes the implementation objects behind the sound ports, and holds the one callback-driver
// port that all ports of that type share. The program uses the system's factory (ALSA devices,
// the JACK server); tests install a scripted one. GUI thread only.
#include <cstdint>
#include <memory>

#include "audio/CallbackDriverPort.h"
#include "audio/SoundPortType.h"
#include "audio/WaveAudioInput.h"
#include "audio/WaveAudioOutput.h"

class SoundPortFactory {
public:
    virtual ~SoundPortFactory() = default;
    // Null when the object cannot be made; the port then does nothing and answers false or 0.
    virtual std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t device) = 0;
    virtual std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t device) = 0;
    // Its construction enumerates the drivers.
    virtual std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() = 0;
    // How many devices of `direction` the system has now for wave-audio ports: the device
    // numbers 0 to count - 1. A factory that cannot tell answers 1, so that nothing is refused
    // on its account.
    virtual int CountWaveAudioDevices(SoundDirection /*direction*/) { return 1; }
};

// Installs `factory` (not owned; nullptr: the system's) and returns the previous one. Delete
// the shared callback driver before the factory that made it goes.
SoundPortFactory* SetSoundPortFactory(SoundPortFactory* factory);
SoundPortFactory& GetSoundPortFactory();

// The shared callback-driver port, made by the factory on first use; null when none can be
// made. Making it counts no reference (TSoundPort counts the ports that hold it).
CallbackDriverPort* GetSharedCallbackDriver();
// The shared port if it exists, without making one.
CallbackDriverPort* FindSharedCallbackDriver();
// Destroys the shared port (it closes itself); the next GetSharedCallbackDriver makes a new one.
void DeleteSharedCallbackDriver();
// The shared port with its list of servers as they are now: listed again unless a driver is
// loaded (an open client's list stays as it was loaded) or the port was made just now (and
// listed then). A server started after the program is found this way.
CallbackDriverPort* CurrentCallbackDriverList();

// Whether the system has an input device for ports of `portType`: a wave-audio capture device,
// or an entry with inputs in the callback driver's list (a server that answered).
bool AnyInputDevice(int portType);
