#include "automation/TMacro.h"

// Will create the processor window with its editor, buttons and quick-run bar.
void TMacro::Create(CMainFrame*, const platform::ScreenRect&) {}

// Will read the file into the editor; nothing is loaded yet, so nothing can run.
bool TMacro::LoadFile(const std::string&) { return false; }

// Will start the interpreter on the editor's script.
void TMacro::OnRun() {}

// Will ask before a running macro or an unsaved file is lost; nothing can be lost yet.
bool TMacro::QueryClose() { return true; }
