// Rows 249-253 of the command language: the macro window opened and closed, a macro file
// loaded, and its run started and stopped.
#include <string>

#include "app/MainMenu.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeArgument.h"
#include "automation/DdeCommandBindings.h"
#include "automation/TMacro.h"

namespace {

DdeAnswer OpenMacroWindow(AnalyzerCommands& analyzer, const DdeArgument&) {
    // The same menu command also closes the window, so it is sent only while none is open.
    if (!analyzer.MacroWindow()) analyzer.OnCommand(kCmdMacroProcessor);
    return DdeAnswer::Ack;
}

DdeAnswer CloseMacroWindow(AnalyzerCommands& analyzer, const DdeArgument&) {
    TMacro* macro = analyzer.MacroWindow();
    // Without this return the command below would open a window instead of closing one.
    if (!macro) return DdeAnswer::Ack;
    // The run is stopped while the window still exists; the pointer is not used after the command.
    if (macro->m_bRunning) macro->OnStop();
    analyzer.OnCommand(kCmdMacroProcessor);
    return DdeAnswer::Ack;
}

// The file is loaded, not run; a name without ".mac" (or ".MAC") loads nothing.
DdeAnswer OpenMacroFile(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::string name = argument.Text();
    // The match may lie anywhere in the name but is case-exact, so "a.Mac" is acknowledged without
    // loading.
    if (name.find(".mac") == std::string::npos && name.find(".MAC") == std::string::npos) return DdeAnswer::Ack;
    if (TMacro* macro = analyzer.MacroWindow()) {
        // A run in progress ends before its macro is replaced.
        if (macro->m_bRunning) macro->OnStop();
    } else {
        analyzer.OnCommand(kCmdMacroProcessor);
    }
    // Looked up again because the command above may just have created the window; if there is
    // still none, nothing loads.
    if (TMacro* macro = analyzer.MacroWindow()) macro->LoadFile(name);
    return DdeAnswer::Ack;
}

DdeAnswer StartMacro(AnalyzerCommands& analyzer, const DdeArgument&) {
    TMacro* macro = analyzer.MacroWindow();
    // A start needs an open window, and one sent during a run does nothing.
    if (macro && !macro->m_bRunning) macro->OnRun();
    return DdeAnswer::Ack;
}

DdeAnswer StopMacro(AnalyzerCommands& analyzer, const DdeArgument&) {
    TMacro* macro = analyzer.MacroWindow();
    if (macro && macro->m_bRunning) macro->OnStop();
    return DdeAnswer::Ack;
}

}  // namespace

void BindDdeMacroCommands(DdeCommandBindings& commands) {
    commands.Bind("[Open Macro]", OpenMacroWindow);
    commands.Bind("[Close Macro]", CloseMacroWindow);
    // The key has no closing bracket because the file name follows it.
    commands.Bind("[Open Macro File", OpenMacroFile);
    commands.Bind("[Start Macro]", StartMacro);
    commands.Bind("[Stop Macro]", StopMacro);
}
