#pragma once
// The hand-over of finished buffers from a sound port's own thread to the GUI thread, the way
// a sound device posts each recorded or played buffer to a window: the port's thread posts a
// value (a buffer index) and the GUI thread delivers it to the port's receiver, in posting
// order, the next time it pumps.
//
// Every hand-over of the process shares one eventfd. The program's event loop watches it
// (HandOverEventFd) and calls PumpHandOvers when it becomes readable; tests call
// PumpHandOvers themselves. Posting is lock-free and allocates nothing; it writes the eventfd
// only when the GUI thread has not been woken since its last pump.
//
// Threads: construction, destruction, Drop and the pump on the GUI thread; Post on one posting
// thread at a time (the port's capture, playback or driver thread).
#include <cstdint>

#include "platform/core/IndexQueue.h"

namespace platform {

// What a hand-over delivers to, on the GUI thread.
class HandOverReceiver {
public:
    virtual void OnHandOver(uint32_t value) = 0;

protected:
    ~HandOverReceiver() = default;
};

class BufferHandOver {
public:
    // Room for `capacity` values posted and not yet delivered.
    BufferHandOver(HandOverReceiver* receiver, uint32_t capacity);
    // Call it only after the posting thread has ended. Values not yet delivered are dropped;
    // a pump that is running (the receiver destroying its hand-over from within its own
    // handler) delivers nothing more to it.
    ~BufferHandOver();
    BufferHandOver(const BufferHandOver&) = delete;
    BufferHandOver& operator=(const BufferHandOver&) = delete;

    // Posting thread: queues `value` and wakes the GUI thread. False, with nothing queued, when
    // `capacity` values are already waiting.
    bool Post(uint32_t value);
    // GUI thread: drops the values posted and not yet delivered.
    void Drop();

private:
    friend int PumpHandOvers();

    HandOverReceiver* m_Receiver;
    IndexQueue m_Queue;
};

// The descriptor that becomes readable while hand-overs wait to be delivered. It lives as long
// as the process; the event loop only reads it through PumpHandOvers.
int HandOverEventFd();

// GUI thread: delivers the values waiting on every hand-over, at most one queue's capacity per
// hand-over and call, and returns how many it delivered. A receiver may pump again from within
// its handler (a modal loop) and may destroy any hand-over, its own included.
int PumpHandOvers();

}  // namespace platform
