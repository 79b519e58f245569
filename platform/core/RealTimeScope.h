#pragma once
// Marks real-time work on the calling thread: while a RealTimeScope lives, InRealTimeScope()
// is true on that thread. The driver callbacks open one, so that a test can check that nothing
// under them allocates, locks or does I/O. Costs one thread-local store each way.
namespace platform {

class RealTimeScope {
public:
    RealTimeScope();
    ~RealTimeScope();
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;

private:
    bool m_Outer;  // the mark as it was: scopes nest
};

bool InRealTimeScope();

}  // namespace platform
