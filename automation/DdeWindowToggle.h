#pragma once
// The open and close commands of a window the frame toggles with one command: the toggle runs
// only when it changes something (an open command for a window that is not open, a close command
// for one that is), and the command waits kDdePauseWindow in every case. GUI thread.
#include <utility>

#include "app/CMainFrame.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"

// `isOpen(frame)` tells whether the window is open; `toggle` is the frame's toggle command.
template <class IsOpen>
DdeAction DdeWindowToggleAction(bool open, IsOpen isOpen, void (CMainFrame::*toggle)()) {
    return [open, isOpen = std::move(isOpen), toggle](CMainFrame& frame, const DdeArgument&) {
        const bool wasOpen = isOpen(frame);
        const auto run = [&] { (frame.*toggle)(); };
        if (open)
            DdeOpenWindow(wasOpen, run);
        else
            DdeCloseWindow(wasOpen, run);
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// The same for a window the frame holds in one pointer member.
template <class Window>
DdeAction DdeWindowToggleAction(bool open, Window* CMainFrame::*window, void (CMainFrame::*toggle)()) {
    return DdeWindowToggleAction(
        open, [window](const CMainFrame& frame) { return frame.*window != nullptr; }, toggle);
}
