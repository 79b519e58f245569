// The command language: the text of one command matched against the command table and handed
// to the matched entry's action; the program's actions of every family.
#include <string>

#include "app/CMainFrame.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandTable.h"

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
        DdeAnswer answer = DdeAnswer::Refused;
        try {
            answer = (*action)(*this, DdeArgument(DdeCommandArgument(command, text)));
        } catch (const DdeNumberRefused&) {
            return 0;
        }
        switch (answer) {
        case DdeAnswer::Ack: return kDdeAck;
        case DdeAnswer::Refused: return 0;
        case DdeAnswer::RefusedGoOn:
            if (!command.goesOn) return 0;
            break;  // the later entries try the text
        }
    }
    return 0;
}
