#pragma once
// The macro command processor window: it edits, loads and runs macro scripts that drive the
// analyzer through its command set. The frame creates it (WindowSlot 18) and owns it while it
// is open. Until the processor itself is built, only its running flag works: loading, running
// and the window do nothing yet. GUI thread only.
#include <cstdint>
#include <string>

#include "platform/core/MainWindow.h"

class CMainFrame;

class TMacro {
public:
    TMacro() = default;
    TMacro(const TMacro&) = delete;
    TMacro& operator=(const TMacro&) = delete;

    // Creates the window "Macro Command Processor" at `rect` on the frame.
    void Create(CMainFrame* frame, const platform::ScreenRect& rect);
    // Loads a macro file (a bare name lies in the macro folder); reports a failure itself and
    // gives false.
    bool LoadFile(const std::string& path);
    // Starts the loaded macro; stops the running one.
    void OnRun();
    void OnStop();
    // False when the user refuses to close the window (a macro runs, or its file is unsaved).
    bool QueryClose();

    uint8_t m_bRunning = 0;  // set when a macro starts, cleared when it stops or ends
};
