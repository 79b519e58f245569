#pragma once
// What a callback driver's client tells its owner from the driver's own threads. OnProcess runs
// on the driver's real-time thread once per period, the others on its notification threads.
// None of them may lock, allocate, block or call the driver: they run while the GUI thread
// works on the same owner, so everything they touch is an atomic or belongs to the real-time
// thread alone.
#include <cstdint>

namespace platform {

class CallbackDriverEvents {
public:
    // One period of `frames` frames: read the client's input buffers and fill its output
    // buffers (CallbackDriverClient::InputBuffer, OutputBuffer), which are valid only here.
    virtual void OnProcess(uint32_t frames) = 0;
    // The server's period becomes `frames`; later OnProcess calls get that many.
    virtual void OnPeriodChange(uint32_t frames) = 0;
    // The server missed a period (an overrun or underrun of its device).
    virtual void OnXrun() = 0;
    // The server went away or dropped the client: no OnProcess follows, and the client is dead.
    virtual void OnShutdown() = 0;

protected:
    ~CallbackDriverEvents() = default;
};

}  // namespace platform
