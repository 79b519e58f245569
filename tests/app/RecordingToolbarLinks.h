/*
 * Stands in for the frame behind a toolbar: requests are turned into text and appended to one
 * list, and nothing is carried out. Because all kinds of request share that list, a test can check
 * their order as well as their content. The question about the active plot is answered from two
 * fields the test sets, and leaves no entry.
 */
#pragma once
// Links for a toolbar under test: each frame command, settings page, print and configuration
// load the bar asks for is recorded as text ("OnStop", "Page 6", "Print", "Load /x/A.cfg"), and
// the active plot view is scripted.
#include <string>
#include <utility>
#include <vector>

#include "app/ToolbarLinks.h"

struct RecordingToolbarLinks : ToolbarLinks {
    void Run(FrameCommand command) override { calls.push_back(NameOf(command)); }
    void ShowProcessingSettings(int startPage) override { calls.push_back("Page " + std::to_string(startPage)); }
    void PrintActivePlot() override { calls.push_back("Print"); }
    void RequestConfigurationLoad(const std::string& path) override { calls.push_back("Load " + path); }
    // With activeKind 0 it returns false and leaves both arguments as the caller had them. With
    // activeKind 2 and activeChannel 1 it sets kind to 2, channel to 1 and returns true. The
    // fields are read at each call, so a test can change them between calls.
    bool GetActivePlotKind(int& kind, int& channel) override {
        if (activeKind == 0) return false;
        kind = activeKind;
        channel = activeChannel;
        return true;
    }

    // Static, so a test can also get a command's expected text without an instance.
    static std::string NameOf(FrameCommand command) {
        static const std::pair<FrameCommand, const char*> kNames[] = {
            {FrameCommand::OnRun, "OnRun"},
            {FrameCommand::OnStop, "OnStop"},
            {FrameCommand::PlayRecording, "PlayRecording"},
            {FrameCommand::FastForward, "FastForward"},
            {FrameCommand::ApplyAveragingSettings, "ApplyAveragingSettings"},
            {FrameCommand::OnFileNew, "OnFileNew"},
            {FrameCommand::OnFileOpen, "OnFileOpen"},
            {FrameCommand::OnFileSave, "OnFileSave"},
            {FrameCommand::OnViewTimeSeries, "OnViewTimeSeries"},
            {FrameCommand::OnViewSpectrum, "OnViewSpectrum"},
            {FrameCommand::OnViewPhase, "OnViewPhase"},
            {FrameCommand::OnViewSpectrogram, "OnViewSpectrogram"},
            {FrameCommand::OnViewSurface, "OnViewSurface"},
            {FrameCommand::OnSignalGenerator, "OnSignalGenerator"},
            {FrameCommand::OnPeakFrequency, "OnPeakFrequency"},
            {FrameCommand::OnPeakAmplitude, "OnPeakAmplitude"},
            {FrameCommand::OnTotalPower, "OnTotalPower"},
            {FrameCommand::OnThd, "OnThd"},
            {FrameCommand::OnThdN, "OnThdN"},
            {FrameCommand::OnThdNVsFrequency, "OnThdNVsFrequency"},
            {FrameCommand::OnImd, "OnImd"},
            {FrameCommand::OnSnr, "OnSnr"},
            {FrameCommand::OnLeq, "OnLeq"},
            {FrameCommand::OnMacroProcessor, "OnMacroProcessor"},
            {FrameCommand::OnDataLoggingSetup, "OnDataLoggingSetup"},
            {FrameCommand::OnAlerts, "OnAlerts"},
            {FrameCommand::OnDelayFinder, "OnDelayFinder"},
            {FrameCommand::OnPhaseScope, "OnPhaseScope"},
            {FrameCommand::OnReverberationTime, "OnReverberationTime"},
        };
        // Linear search; the first matching entry wins.
        for (const auto& [known, name] : kNames)
            if (known == command) return name;
        // Commands missing from the table all record this same text, so a test that must tell one
        // apart needs an entry for it above.
        return "another command";
    }

    // Grows in call order and is not emptied here; a test that checks several steps clears it
    // between them.
    std::vector<std::string> calls;
    int activeKind = 0;  // 0: no plot view is active
    int activeChannel = 0;
};
