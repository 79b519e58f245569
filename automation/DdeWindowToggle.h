#pragma once
// The open and close commands of a window of the frame, for the families that bind them: the
// window's toggle command runs only when that changes something (an open command toggles only a
// window that is not open, a close command only one that is), then the command's wait, in every
// case. GUI thread.
#include <cstdint>
#include <functional>

#include "automation/DdeCommandBindings.h"

enum WindowSlot : int;

// Whether the window is open now.
using DdeWindowProbe = std::function<bool(const AnalyzerCommands& analyzer)>;

// `toggleCommand` is the menu command that opens and closes the window; `waitMs` 0: no wait.
DdeAction DdeWindowCommand(bool open, DdeWindowProbe isOpen, int toggleCommand, uint32_t waitMs);

// The same for the window of a placement slot (open while the slot's window exists).
DdeAction DdeWindowCommand(bool open, WindowSlot slot, int toggleCommand, uint32_t waitMs);
