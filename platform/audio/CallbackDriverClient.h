#pragma once
// One client of a callback driver (a JACK client here): two input and two output ports of
// 32-bit float samples, connected to the server's ports by name. While it is active the driver
// calls its events' OnProcess once per period on the driver's real-time thread.
//
// Threads: every operation but the two buffer accessors is for the GUI thread. The buffer
// accessors are for OnProcess alone: they neither lock nor allocate. Destroying the client
// deactivates and closes it.
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kDriverClientChannels = 2;

class CallbackDriverClient {
public:
    virtual ~CallbackDriverClient() = default;

    // The client is still known to its server (no shutdown has been reported).
    virtual bool IsAlive() const = 0;
    virtual uint32_t SampleRate() const = 0;
    // Frames per period.
    virtual uint32_t PeriodFrames() const = 0;

    // Starts the periods. False when the server refuses. After Deactivate returns, OnProcess
    // is not running and is not called again until the next Activate.
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;

    // Connects input `channel` (0 or 1) from the server's port `source`, or output `channel`
    // to the server's port `destination`; false when the server refuses. Only while active.
    virtual bool ConnectInput(int channel, const std::string& source) = 0;
    virtual bool ConnectOutput(int channel, const std::string& destination) = 0;
    // Removes every connection of input or output `channel`.
    virtual void DisconnectInput(int channel) = 0;
    virtual void DisconnectOutput(int channel) = 0;
    // Whether input or output `channel` has any connection, made by us or by anyone else.
    virtual bool IsInputConnected(int channel) const = 0;
    virtual bool IsOutputConnected(int channel) const = 0;
    // The full name of our own port, as other clients connect to it ("quorvex:in_1").
    virtual std::string InputPortName(int channel) const = 0;
    virtual std::string OutputPortName(int channel) const = 0;

    // OnProcess only: the samples of this period; null for an unknown channel.
    virtual const float* InputBuffer(int channel, uint32_t frames) = 0;
    virtual float* OutputBuffer(int channel, uint32_t frames) = 0;
};

}  // namespace platform
