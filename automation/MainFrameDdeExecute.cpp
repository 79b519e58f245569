// The command language: the text of one command matched against the command table and handed
// to the matched entry's action; the program's actions of every family; the shared steps.
#include <string>

#include "app/CMainFrame.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/DdeCommandTable.h"
#include "platform/core/Clock.h"

namespace {

constexpr uint32_t kDdeAck = 0x8000;

}  // namespace

const DdeCommandBindings& ProgramDdeCommands() {
    static const DdeCommandBindings commands = [] {
        DdeCommandBindings all;
        BindDdeRunCommands(all);
        BindDdeEditCommands(all);
        BindDdeOverlayCommands(all);
        BindDdeFileCommands(all);
        BindDdeScalingCommands(all);
        BindDdePlotCommands(all);
        BindDdeViewCommands(all);
        BindDdeGeneratorCommands(all);
        BindDdeMacroCommands(all);
        BindDdeBarCommands(all);
        return all;
    }();
    return commands;
}

uint32_t CMainFrame::OnDdeExecute(std::string_view data) {
    const std::string text = ReceiveDdeText(data);
    const DdeCommandBindings& commands = m_DdeServer.pCommands ? *m_DdeServer.pCommands : ProgramDdeCommands();
    for (int row = MatchDdeCommand(text); row != 0; row = MatchDdeCommand(text, row)) {
        const DdeCommand& command = *FindDdeCommand(row);
        const DdeAction* action = commands.Find(row);
        if (!action) return 0;
        switch ((*action)(*this, DdeArgument(DdeCommandArgument(command, text)))) {
        case DdeAnswer::Ack: return kDdeAck;
        case DdeAnswer::Refused: return 0;
        case DdeAnswer::RefusedGoOn:
            if (!command.goesOn) return 0;
            break;  // the later entries try the text
        }
    }
    return 0;
}

void DdeStopAndRestart(CMainFrame& frame, const std::function<void()>& change) {
    const bool wasRunning = frame.m_bRunning != 0;
    frame.OnStop();
    if (change) change();
    frame.ApplySettings();
    if (wasRunning) frame.ResumeRun();
}

void DdeOpenWindow(bool isOpen, const std::function<void()>& toggle) {
    if (!isOpen && toggle) toggle();
}

void DdeCloseWindow(bool isOpen, const std::function<void()>& toggle) {
    if (isOpen && toggle) toggle();
}

void DdePause(uint32_t milliseconds) { platform::SleepMs(milliseconds); }
