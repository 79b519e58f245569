#pragma once
// What the two toolbars need of the frame beyond its records: the frame's commands that their
// buttons and lists run, the settings sheet and printing, the hand-over of a configuration to
// load, and which plot view is active. By default a toolbar asks its frame; tests hand in links
// that record the commands and script the answers. GUI thread only.
#include <memory>
#include <string>

class BarRecords;

class ToolbarLinks {
public:
    // The frame's commands that take nothing, each named after the frame's method it runs.
    enum class FrameCommand {
        OnRun,
        OnStop,
        PlayRecording,
        FastForward,
        ApplyAveragingSettings,
        OnFileNew,
        OnFileOpen,
        OnFileSave,
        OnViewTimeSeries,
        OnViewSpectrum,
        OnViewPhase,
        OnViewSpectrogram,
        OnViewSurface,
        OnSignalGenerator,
        OnPeakFrequency,
        OnPeakAmplitude,
        OnTotalPower,
        OnThd,
        OnThdN,
        OnThdNVsFrequency,
        OnImd,
        OnSnr,
        OnLeq,
        OnMacroProcessor,
        OnDataLoggingSetup,
        OnAlerts,
        OnDelayFinder,
        OnPhaseScope,
        OnReverberationTime,
    };

    virtual ~ToolbarLinks() = default;

    virtual void Run(FrameCommand command) = 0;
    // The Processing Settings sheet at a page code (-1: the page shown last).
    virtual void ShowProcessingSettings(int startPage) = 0;
    // Prints the active plot view, asking first as the Print command does.
    virtual void PrintActivePlot() = 0;
    // Loads the configuration file once control is back in the event loop. The path travels
    // as text, by value: no message carries an address.
    virtual void RequestConfigurationLoad(const std::string& path) = 0;
    // The active plot view's kind (1 to 5) and channel; false when no plot view is active.
    virtual bool GetActivePlotKind(int& kind, int& channel) = 0;
};

// `links` when given; otherwise the frame's own links, made into `own`.
ToolbarLinks* ChooseToolbarLinks(BarRecords& frame, ToolbarLinks* links, std::unique_ptr<ToolbarLinks>& own);
