// Rows 249-253 of the command language: the macro window opened and closed, a macro file
// loaded, and its run started and stopped.
#include <string>

#include "app/CMainFrame.h"
#include "automation/DdeArgument.h"
#include "automation/DdeCommandBindings.h"
#include "automation/TMacro.h"

namespace {

DdeAnswer OpenMacroWindow(CMainFrame& frame, const DdeArgument&) {
    if (!frame.m_pMacro) frame.OnMacroProcessor();
    return DdeAnswer::Ack;
}

DdeAnswer CloseMacroWindow(CMainFrame& frame, const DdeArgument&) {
    if (!frame.m_pMacro) return DdeAnswer::Ack;
    if (frame.m_pMacro->m_bRunning) frame.m_pMacro->OnStop();
    frame.OnMacroProcessor();
    return DdeAnswer::Ack;
}

// The file is loaded, not run; a name without ".mac" (or ".MAC") loads nothing.
DdeAnswer OpenMacroFile(CMainFrame& frame, const DdeArgument& argument) {
    const std::string name = argument.Text();
    if (name.find(".mac") == std::string::npos && name.find(".MAC") == std::string::npos) return DdeAnswer::Ack;
    if (frame.m_pMacro) {
        if (frame.m_pMacro->m_bRunning) frame.m_pMacro->OnStop();
    } else {
        frame.OnMacroProcessor();
    }
    if (frame.m_pMacro) frame.m_pMacro->LoadFile(name);
    return DdeAnswer::Ack;
}

DdeAnswer StartMacro(CMainFrame& frame, const DdeArgument&) {
    if (frame.m_pMacro && !frame.m_pMacro->m_bRunning) frame.m_pMacro->OnRun();
    return DdeAnswer::Ack;
}

DdeAnswer StopMacro(CMainFrame& frame, const DdeArgument&) {
    if (frame.m_pMacro && frame.m_pMacro->m_bRunning) frame.m_pMacro->OnStop();
    return DdeAnswer::Ack;
}

}  // namespace

void BindDdeMacroCommands(DdeCommandBindings& commands) {
    commands.Bind("[Open Macro]", OpenMacroWindow);
    commands.Bind("[Close Macro]", CloseMacroWindow);
    commands.Bind("[Open Macro File", OpenMacroFile);
    commands.Bind("[Start Macro]", StartMacro);
    commands.Bind("[Stop Macro]", StopMacro);
}
