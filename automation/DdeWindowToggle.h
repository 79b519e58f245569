#pragma once
// The open and close commands of a window of the frame, for the families that bind them: the
// window's toggle runs only when that changes something (an open command toggles only a window
// that is not open, a close command only one that is), then the command's wait, in every case.
// GUI thread.
#include <cstdint>
#include <functional>

#include "automation/DdeCommandBindings.h"

class CMainFrame;

// Whether the window is open now.
using DdeWindowProbe = std::function<bool(const CMainFrame& frame)>;

// `waitMs` 0: no wait.
DdeAction DdeWindowCommand(bool open, DdeWindowProbe isOpen, void (CMainFrame::*toggle)(), uint32_t waitMs);

// The same for a window the frame holds in the pointer member `window` (open while it is set).
// The caller includes app/CMainFrame.h.
template <class Window, class Frame = CMainFrame>
DdeAction DdeWindowCommand(bool open, Window* Frame::*window, void (CMainFrame::*toggle)(), uint32_t waitMs) {
    return DdeWindowCommand(
        open, [window](const Frame& frame) { return frame.*window != nullptr; }, toggle, waitMs);
}
