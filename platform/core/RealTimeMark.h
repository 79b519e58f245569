#pragma once
// A thread-local mark for real-time code (a capture loop, a driver callback): such code takes
// no lock, allocates nothing and does no I/O but its device's own calls and wake-ups. The mark
// costs a thread-local store; it lets a test that interposes the allocator, the mutex and file
// writes see whether any of them is called while the mark is set. The device calls the code is
// allowed to make run under an exemption, which lifts the mark for their duration.
namespace platform {

// Sets the mark on the calling thread for the scope's lifetime.
class RealTimeScope {
public:
    RealTimeScope();
    ~RealTimeScope();
    RealTimeScope(const RealTimeScope&) = delete;
    RealTimeScope& operator=(const RealTimeScope&) = delete;

private:
    bool m_Previous;
};

// Lifts the mark for the scope's lifetime: a device read or write, or a wait on the device.
class RealTimeExemption {
public:
    RealTimeExemption();
    ~RealTimeExemption();
    RealTimeExemption(const RealTimeExemption&) = delete;
    RealTimeExemption& operator=(const RealTimeExemption&) = delete;

private:
    bool m_Previous;
};

// The calling thread runs marked real-time code.
bool InRealTimeCode();

}  // namespace platform
