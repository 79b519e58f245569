#pragma once
// The signals that ask a program to end (SIGTERM at logout or from a script, SIGINT from the
// terminal, SIGHUP when the terminal goes) turned into an event of the owner's loop: the handler
// only writes the signal's number into a pipe, so all the work of ending runs on the owner's
// thread, outside the handler. The owner watches Fd() and calls Take() when it becomes
// readable. One watch at a time in a process; its handlers go, and the earlier ones come back,
// when it is destroyed. GUI thread; the handler itself may run on any thread.
//
// Once a signal has been taken, EndRequested() holds for the rest of the process, so that code
// far from the owner (a long job's cancel poll) can stop early.
namespace platform {

class TerminationSignalWatch {
public:
    TerminationSignalWatch();
    ~TerminationSignalWatch();
    TerminationSignalWatch(const TerminationSignalWatch&) = delete;
    TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

    // Readable once a signal has come; -1 when no pipe could be made (the signals then keep
    // their earlier handling).
    int Fd() const { return m_ReadFd; }
    // The first signal that came since the last call, or 0; sets EndRequested() when one did.
    int Take();

private:
    int m_ReadFd = -1;
};

// A termination signal has been taken: the program is ending.
bool EndRequested();

}  // namespace platform
