#pragma once
// What a utility window asks of the frame that holds it: the close notices of its window, the
// little it needs to know of the run, the values it shows that are no record of their own, the
// steps of a measurement on the frame's ports and printing. The frame implements it; the
// records, ports and chain a window reads are handed to it beside this interface
// (UtilityWindowContext). The macro processor runs its commands through AnalyzerCommands.
// GUI thread only.
#include <functional>
#include <string>

#include "app/WindowSlot.h"

class QObject;
class TPlotBase;
class TWaveFile;
struct PrintOptions;
namespace platform {
class Canvas;
}

class UtilityWindowActions {
public:
    // ---- closing
    // The window asks to close; the frame runs its toggle command once control is back in the
    // event loop (the window cannot go from inside its own close event).
    virtual void PostUtilityCloseNotice(QObject* window) = 0;
    // A window on the plot base asks to close from its close handler: its toggle command runs at
    // once (it may refuse); nothing of the window may be touched afterwards.
    virtual int OnClosingUtility(const void* window) = 0;
    // The toggle command of a slot's window, at once: it closes (and deletes) an open window.
    virtual void ToggleUtilityWindow(WindowSlot slot) = 0;

    // ---- the run and the current wave
    // An acquisition, a recorder playback or a Post Process run is going on.
    virtual bool IsRunning() const = 0;
    // A segment or a recording is being played.
    virtual bool IsPlaybackRunning() const = 0;
    // 1 Real Time, 2 Post Process, 3 Recorder.
    virtual int OperatingMode() const = 0;
    // The current wave file; null without one. It may change between calls.
    virtual TWaveFile* CurrentWave() const = 0;

    // ---- values shown
    // The left channel's SNR less the right's, or the reverse, by the noise-figure direction;
    // 0 without both channels' spectra.
    virtual float GetNoiseFigure() const = 0;
    // Seconds of the current wave's position (0 without a wave).
    virtual float GetFilePositionTime(bool withTimeOfDay) const = 0;
    // The program ini file, which holds display and debug options; the program's base name.
    virtual std::string ProgramIniPath() const = 0;
    virtual std::string ProgramBaseName() const = 0;

    // ---- a measurement on the frame's ports
    // The analyzer's run stopped, and the generator's output, before a measurement takes the ports.
    virtual void StopRunAndGenerator() = 0;
    // The frame's running flag, which the status bar and the commands read, set while a
    // measurement acquires.
    virtual void SetMeasurementRunning(bool running) = 0;
    // The status bar refreshed (2 its layout and state, 3 its meters); nothing without one.
    virtual void RefreshStatusbar(int part) = 0;
    // The status bar's progress message (CStatusbar's show, hide or set to `value` percent), at
    // once or, `queued`, once control is back in the event loop; nothing without a bar.
    virtual void SendStatusbarProgress(int message, unsigned value, bool queued) = 0;
    // The analyzer's Stop command; on the callback driver it stops the generator's output too.
    virtual void OnStop() = 0;
    // When the input port is the DAQ module and its link is there: the device choice's input
    // gain, transducer power and power-down flag written to it. False only when that write failed.
    virtual bool ConfigureModuleInput() = 0;
    // Prints a measurement window as `document`: header, title lines, the window's own box drawn
    // by `extras`, the comment block and the window's plot. `ask`: after the print and
    // annotations dialogs (a cancel prints nothing); without, at once on the held printer.
    virtual void PrintUtilityWindow(TPlotBase& view, const char* document,
                                    const std::function<void(platform::Canvas&, const PrintOptions&)>& extras,
                                    bool ask) = 0;

    // ---- what the viewers change beside their own records
    // A settings change outside a configuration load: the configuration's name is no longer
    // the settings'.
    virtual void ToolbarClearConfigurationName() = 0;
    // The alerts viewer's "Settings..." button: the alert settings sheet on a copy.
    virtual void EditAlertSettings() = 0;
    // The cSEL viewer's beep, once.
    virtual void PlayAlertBeepOnce() = 0;

protected:
    ~UtilityWindowActions() = default;
};
