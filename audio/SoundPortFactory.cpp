/*
 * Chooses between an installed factory and the built-in system one, and caches the single
 * callback-driver port that the chosen factory makes. The cached port stays until
 * DeleteSharedCallbackDriver resets it, so installing another factory in the meantime does not
 * replace it. AnyInputDevice asks the factory for a device count on wave audio, and walks the
 * driver's refreshed entries on the callback driver.
 */
#include "audio/SoundPortFactory.h"

#include "audio/SoundPortType.h"
#include "audio/TASIOSoundPort.h"
#include "audio/TMMESoundInput.h"
#include "audio/TMMESoundOutput.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/audio/JackDriverHost.h"

namespace {

// The system's devices: ALSA wave-audio ports, and the JACK server as the callback driver.
class SystemSoundPortFactory : public SoundPortFactory {
public:
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t device) override {
        return std::make_unique<TMMESoundInput>(device);
    }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t device) override {
        return std::make_unique<TMMESoundOutput>(device);
    }
    int CountWaveAudioDevices(SoundDirection direction) override {
        return int(platform::SystemAudioDevices(direction == kSoundInput ? platform::PcmDirection::Capture
                                                                         : platform::PcmDirection::Playback)
                       .size());
    }
    std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() override {
        return std::make_unique<TASIOSoundPort>(platform::SystemJackDriverHost());
    }
};

SystemSoundPortFactory g_SystemFactory;
SoundPortFactory* g_Factory = nullptr;
// Declared after g_SystemFactory, so at program exit it is destroyed before that factory.
std::unique_ptr<CallbackDriverPort> g_SharedDriver;

}  // namespace

SoundPortFactory* SetSoundPortFactory(SoundPortFactory* factory) {
    SoundPortFactory* previous = g_Factory;
    g_Factory = factory;
    return previous;
}

SoundPortFactory& GetSoundPortFactory() { return g_Factory ? *g_Factory : g_SystemFactory; }

CallbackDriverPort* GetSharedCallbackDriver() {
    // A null result leaves the pointer empty, so the next call asks the factory again.
    if (!g_SharedDriver) g_SharedDriver = GetSoundPortFactory().MakeCallbackDriver();
    return g_SharedDriver.get();
}

CallbackDriverPort* FindSharedCallbackDriver() { return g_SharedDriver.get(); }

void DeleteSharedCallbackDriver() { g_SharedDriver.reset(); }

CallbackDriverPort* CurrentCallbackDriverList() {
    // Read before GetSharedCallbackDriver, which may make the port; afterwards a new port could
    // not be told from an old one and would be enumerated a second time.
    const bool existed = FindSharedCallbackDriver() != nullptr;
    CallbackDriverPort* driver = GetSharedCallbackDriver();
    if (driver && existed && !driver->IsDriverLoaded()) driver->EnumerateDevices(nullptr);
    return driver;
}

bool AnyInputDevice(int portType) {
    if (portType == kWaveAudioPort) return GetSoundPortFactory().CountWaveAudioDevices(kSoundInput) > 0;
    if (portType != kAsioPort) return false;
    const CallbackDriverPort* driver = CurrentCallbackDriverList();
    if (!driver) return false;
    // The walk stops at the smaller of the entry count and the list size, and passes over null or
    // invalid entries.
    for (int i = 0; i < driver->GetEntryCount() && i < kAsioDeviceListSize; ++i) {
        const AsioDeviceEntry* entry = driver->GetEntry(i);
        if (entry && entry->isValid && entry->numInputChannels > 0) return true;
    }
    return false;
}
