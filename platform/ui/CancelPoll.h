#pragma once
// The cancel poll of long jobs on the GUI thread. Each poll lets Qt deliver what is waiting
// (painting, the job's own progress, posted work) while it holds back the user's input: key
// presses and releases are taken out and dropped, noting Esc; mouse clicks and wheel turns are
// kept and delivered once the job is over and no modal window is up, noting a left-button
// press; a close request from the window system is kept too and repeated then. So a queued
// Ctrl+O or a click on Close never runs a command in the middle of the job.
#include "platform/core/UserHooks.h"

namespace platform {

// One poll: true when Esc was pressed since the last poll, or (EscapeOrLeftClick) a left
// button, and always once the program has been asked to end (EndRequested). Off the GUI thread, or without a QApplication, it pumps nothing and gives false.
bool PollForCancel(CancelKind kind);

// True while a poll is delivering events; timers by id skip their ticks then.
bool InCancelPoll();

// True while a poll or a device wait holds the user's input back: work that arrives from
// outside (a command server's calls) waits then, as the held input does.
bool HoldingUserInput();

// A wait on the GUI thread for a device: waits at most `maxWaitMs` for the next event (a buffer
// hand-over, a timer, the window system's) and delivers what is waiting, the user's input held
// back as by a poll. Unlike a poll it lets timers tick, which a device may need to deliver.
// Without a QApplication it waits for a buffer hand-over and delivers the hand-overs only; off
// the application's thread it only waits.
void WaitForEventsHoldingInput(unsigned maxWaitMs);

// Binds platform::CancelRequested to PollForCancel (and `false` restores the default).
void InstallCancelPoll(bool install = true);

}  // namespace platform
