/*
 * Wraps a command's change in shared steps: stopping and restarting the analyzer, toggling a
 * window only when needed, and waiting.
 */
#include "automation/DdeCommandSteps.h"

#include "automation/AnalyzerCommands.h"
#include "platform/core/Clock.h"

void DdeStopAndRestart(AnalyzerCommands& analyzer, const std::function<void()>& change) {
    // Noted before OnStop, because the last step must go by the earlier state.
    const bool wasRunning = analyzer.IsRunning();
    analyzer.OnStop();
    if (change) change();
    analyzer.ApplySettings();
    if (wasRunning) analyzer.ResumeRun();
}

void DdeOpenWindow(bool isOpen, const std::function<void()>& toggle) {
    if (!isOpen && toggle) toggle();
}

void DdeCloseWindow(bool isOpen, const std::function<void()>& toggle) {
    if (isOpen && toggle) toggle();
}

void DdePause(uint32_t milliseconds) { platform::SleepMs(milliseconds); }
