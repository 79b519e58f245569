#include "audio/SoundPortFactory.h"

#include "audio/TASIOSoundPort.h"
#include "platform/audio/JackDriverHost.h"

namespace {

// The system's devices: the JACK server as the callback driver. The ALSA wave-audio ports are
// made here once they exist; until then a wave-audio port has no implementation object and
// answers false or 0.
class SystemSoundPortFactory : public SoundPortFactory {
public:
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t) override { return nullptr; }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t) override { return nullptr; }
    std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() override {
        return std::make_unique<TASIOSoundPort>(platform::SystemJackDriverHost());
    }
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
