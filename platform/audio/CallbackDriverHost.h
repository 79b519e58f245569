#pragma once
// The callback driver model of the platform: the list of drivers the program can reach (JACK
// servers here), what each one reports, and opening a client on one. The program uses the JACK
// host (JackDriverHost); tests put a scripted server in its place. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/CallbackDriverClient.h"
#include "platform/audio/CallbackDriverEvents.h"

namespace platform {

// What a running driver reports of itself.
struct DriverProbe {
    std::string name;  // the driver's (server's) name
    uint32_t sampleRate = 0;
    uint32_t periodFrames = 0;
    // The server's physical ports by full name, in the server's order: those that capture
    // (sources of our inputs) and those that play (destinations of our outputs).
    std::vector<std::string> capturePorts;
    std::vector<std::string> playbackPorts;
    // The names of the sound cards that the capture ports belong to, as far as the ports say.
    std::vector<std::string> captureCardNames;
};

class CallbackDriverHost {
public:
    virtual ~CallbackDriverHost() = default;
    // The names of the drivers the program reaches, without starting any.
    virtual std::vector<std::string> ListDrivers() = 0;
    // Asks the running driver `name` what it is; false when it does not answer.
    virtual bool Probe(const std::string& name, DriverProbe* out) = 0;
    // Opens a client called `clientName` (the server may make the name unique) with its two
    // inputs and outputs on driver `name`, reporting to `events` (not owned; it outlives the
    // client). Null when the driver does not answer.
    virtual std::unique_ptr<CallbackDriverClient> Open(const std::string& name, const std::string& clientName,
                                                       CallbackDriverEvents* events) = 0;
};

}  // namespace platform
