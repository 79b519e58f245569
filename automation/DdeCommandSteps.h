#pragma once
// Steps that many commands of the command language share, for the families that bind them.
// GUI thread.
#include <cstdint>
#include <functional>

class AnalyzerCommands;

// The waits some commands take after their work before they answer, milliseconds.
inline constexpr uint32_t kDdePauseShort = 100;
inline constexpr uint32_t kDdePauseEdit = 200;
inline constexpr uint32_t kDdePauseWindow = 500;
inline constexpr uint32_t kDdePauseLong = 1000;

// Stop and restart around a change of the input format, FFT size, channel processing, sound
// devices or calibration: the running flag noted, OnStop, `change`, ApplySettings, and OnRun
// when the analyzer had been running.
void DdeStopAndRestart(AnalyzerCommands& analyzer, const std::function<void()>& change);

// The window toggle pattern: an open command toggles only a window that is not open, a close
// command only one that is.
void DdeOpenWindow(bool isOpen, const std::function<void()>& toggle);
void DdeCloseWindow(bool isOpen, const std::function<void()>& toggle);

// A command's wait after its work (the GUI thread and the client wait; on the platform clock,
// so a test clock moves instead).
void DdePause(uint32_t milliseconds);
