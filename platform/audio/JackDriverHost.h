#pragma once
// The JACK servers as the platform's callback drivers. The driver list is the one server the
// program reaches: the one JACK_DEFAULT_SERVER names, else "default". Probing or opening never
// starts a server, and libjack's own error and information lines are kept off the terminal.
// GUI thread only; the clients it opens follow CallbackDriverClient's rules.
#include <string>

#include "platform/audio/CallbackDriverHost.h"

namespace platform {

class JackDriverHost : public CallbackDriverHost {
public:
    JackDriverHost();
    std::vector<std::string> ListDrivers() override;
    bool Probe(const std::string& name, DriverProbe* out) override;
    std::unique_ptr<CallbackDriverClient> Open(const std::string& name, const std::string& clientName,
                                               CallbackDriverEvents* events) override;
};

// The process's JACK host.
CallbackDriverHost& SystemJackDriverHost();

// The name of the one server the host reaches: JACK_DEFAULT_SERVER, or "default" when unset.
std::string DefaultJackServerName();

// The ALSA card that a JACK port alias of the ALSA backend names ("alsa_pcm:hw:1,0:out1" gives
// "1", "alsa_pcm:hw:CARD=USB:out2" gives "USB"); empty for an alias of any other kind.
std::string AlsaCardOfJackAlias(const std::string& alias);

}  // namespace platform
