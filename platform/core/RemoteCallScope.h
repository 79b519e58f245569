#pragma once
// Whether the calling thread is serving a call of another program (a command or an automation
// method that came over the bus). While it is, a message box that only informs (OK alone) does
// not hold the call: it is left on the screen and the call goes on with the answer OK, so the
// caller gets its reply, and its error, at once. A box that asks a question still waits.
//
// A modal loop that waits for the user inside such a call (a box that asks, a dialog) holds a
// RemoteCallPause: what the user does there is the user's, and other calls served in it hold
// scopes of their own. Scopes and pauses nest; each thread has its own.
namespace platform {

class RemoteCallScope {
public:
    RemoteCallScope();
    ~RemoteCallScope();
    RemoteCallScope(const RemoteCallScope&) = delete;
    RemoteCallScope& operator=(const RemoteCallScope&) = delete;
};

class RemoteCallPause {
public:
    RemoteCallPause();
    ~RemoteCallPause();
    RemoteCallPause(const RemoteCallPause&) = delete;
    RemoteCallPause& operator=(const RemoteCallPause&) = delete;

private:
    int m_Depth;  // the calls paused, given back at the end
};

bool ServingRemoteCall();

}  // namespace platform
