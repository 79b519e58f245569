#pragma once
// What the status bar needs beyond the frame's records: the frame's commands that its
// quick-settings menus run, the input port's answers, the run's elapsed time and the levels of
// a measuring utility window. By default the bar asks its frame; tests hand in links that
// record the commands and script the answers. GUI thread only.
#include <cstdint>

class StatusbarLinks {
public:
    virtual ~StatusbarLinks() = default;

    // ---- the frame's commands
    virtual void Stop() = 0;  // everything the main toolbar's Stop stops
    virtual void ApplySettings() = 0;
    virtual void Run() = 0;  // the run a quick setting stopped, started again
    virtual void SetOperatingMode(int mode) = 0;  // the mode switch, asking as the Mode menu does
    virtual void ClearConfigurationName() = 0;

    // ---- the frame's input port
    virtual bool HasInputPort() = 0;
    virtual bool IsFormatSupported(int rate, int bytesPerSample) = 0;
    virtual int64_t InputFilledFrames() = 0;  // frames held in the capture ring

    // ---- time and levels
    virtual double RunElapsedSeconds() = 0;
    // The level a measuring THD+N-versus-frequency or RT-60 window shows for the channel.
    virtual bool MeasuringUtilityLevel(int channel, int& level) = 0;
};
