#include "automation/DdeWindowToggle.h"

#include <utility>

#include "app/CMainFrame.h"
#include "automation/DdeCommandSteps.h"

DdeAction DdeWindowCommand(bool open, DdeWindowProbe isOpen, void (CMainFrame::*toggle)(), uint32_t waitMs) {
    return [open, isOpen = std::move(isOpen), toggle, waitMs](CMainFrame& frame, const DdeArgument&) {
        const auto run = [&] { (frame.*toggle)(); };
        if (open)
            DdeOpenWindow(isOpen(frame), run);
        else
            DdeCloseWindow(isOpen(frame), run);
        if (waitMs != 0) DdePause(waitMs);
        return DdeAnswer::Ack;
    };
}
