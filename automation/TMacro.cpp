#include "automation/TMacro.h"

// Will create the processor window with its editor, buttons and quick-run bar.
void TMacro::Create(CMainFrame*, const platform::ScreenRect&) {}

// Will read the file into the editor; nothing is loaded yet, so nothing can run.
bool TMacro::LoadFile(const std::string&) { return false; }

// Will start the interpreter on the editor's script.
void TMacro::OnRun() {}

// Will end the interpreter at its current line; until then only the running flag goes.
void TMacro::OnStop() { m_bRunning = 0; }

// Will ask before a running macro or an unsaved file is lost; nothing can be lost yet.
bool TMacro::QueryClose() { return true; }
