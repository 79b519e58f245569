/*
 * Builds actions that open or close a window through its single toggle command; the slot form only
 * supplies a probe to the general one, whose action asks it anew at each run.
 */
#include "automation/DdeWindowToggle.h"

#include <utility>

#include "app/WindowSlot.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandSteps.h"

DdeAction DdeWindowCommand(bool open, DdeWindowProbe isOpen, int toggleCommand, uint32_t waitMs) {
    // Everything is captured by value because the action runs after this call has returned.
    return [open, isOpen = std::move(isOpen), toggleCommand, waitMs](AnalyzerCommands& analyzer, const DdeArgument&) {
        const auto run = [&] { analyzer.OnCommand(toggleCommand); };
        if (open)
            DdeOpenWindow(isOpen(analyzer), run);
        else
            DdeCloseWindow(isOpen(analyzer), run);
        if (waitMs != 0) DdePause(waitMs);
        return DdeAnswer::Ack;
    };
}

DdeAction DdeWindowCommand(bool open, WindowSlot slot, int toggleCommand, uint32_t waitMs) {
    // The probe asks with index 0 only, so no other index affects the choice.
    return DdeWindowCommand(
        open, [slot](const AnalyzerCommands& analyzer) { return analyzer.SlotWindowExists(slot, 0); }, toggleCommand,
        waitMs);
}
