#include "audio/SoundPortFactory.h"

#include "audio/SoundPortType.h"

namespace {

// The system's devices. The ALSA wave-audio ports and the JACK driver port are made here once
// they exist; until then a port has no implementation object and answers false or 0.
class SystemSoundPortFactory : public SoundPortFactory {
public:
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t) override { return nullptr; }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t) override { return nullptr; }
    std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() override { return nullptr; }
};

SystemSoundPortFactory g_SystemFactory;
SoundPortFactory* g_Factory = nullptr;
std::unique_ptr<CallbackDriverPort> g_SharedDriver;

}  // namespace

SoundPortFactory* SetSoundPortFactory(SoundPortFactory* factory) {
    SoundPortFactory* previous = g_Factory;
    g_Factory = factory;
    return previous;
}

SoundPortFactory& GetSoundPortFactory() { return g_Factory ? *g_Factory : g_SystemFactory; }

CallbackDriverPort* GetSharedCallbackDriver() {
    if (!g_SharedDriver) g_SharedDriver = GetSoundPortFactory().MakeCallbackDriver();
    return g_SharedDriver.get();
}

CallbackDriverPort* FindSharedCallbackDriver() { return g_SharedDriver.get(); }

void DeleteSharedCallbackDriver() { g_SharedDriver.reset(); }

bool AnyInputDevice(int portType) {
    if (portType == kWaveAudioPort) return GetSoundPortFactory().CountWaveAudioInputDevices() > 0;
    if (portType != kAsioPort) return false;
    const CallbackDriverPort* driver = GetSharedCallbackDriver();
    if (!driver) return false;
    for (int i = 0; i < kAsioDeviceListSize; ++i) {
        const AsioDeviceEntry* entry = driver->GetEntry(i);
        if (entry && entry->isValid && entry->numInputChannels > 0) return true;
    }
    return false;
}
