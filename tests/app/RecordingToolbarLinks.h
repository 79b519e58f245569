#pragma once
// Links for a toolbar under test: each frame command, settings page, print and configuration
// load the bar asks for is recorded as text ("OnStop", "Page 6", "Print", "Load /x/A.cfg"), and
// the active plot view is scripted.
#include <string>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "app/ToolbarLinks.h"

struct RecordingToolbarLinks : ToolbarLinks {
    void Run(FrameCommand command) override { calls.push_back(NameOf(command)); }
    void ShowProcessingSettings(int startPage) override { calls.push_back("Page " + std::to_string(startPage)); }
    void PrintActivePlot() override { calls.push_back("Print"); }
    void RequestConfigurationLoad(const std::string& path) override { calls.push_back("Load " + path); }
    bool GetActivePlotKind(int& kind, int& channel) override {
        if (activeKind == 0) return false;
        kind = activeKind;
        channel = activeChannel;
        return true;
    }

    static std::string NameOf(FrameCommand command) {
        static const std::pair<FrameCommand, const char*> kNames[] = {
            {&CMainFrame::OnRun, "OnRun"},
            {&CMainFrame::OnStop, "OnStop"},
            {&CMainFrame::PlayRecording, "PlayRecording"},
            {&CMainFrame::FastForward, "FastForward"},
            {&CMainFrame::ApplyAveragingSettings, "ApplyAveragingSettings"},
            {&CMainFrame::OnFileNew, "OnFileNew"},
            {&CMainFrame::OnFileOpen, "OnFileOpen"},
            {&CMainFrame::OnFileSave, "OnFileSave"},
            {&CMainFrame::OnViewTimeSeries, "OnViewTimeSeries"},
            {&CMainFrame::OnViewSpectrum, "OnViewSpectrum"},
            {&CMainFrame::OnViewPhase, "OnViewPhase"},
            {&CMainFrame::OnViewSpectrogram, "OnViewSpectrogram"},
            {&CMainFrame::OnViewSurface, "OnViewSurface"},
            {&CMainFrame::OnSignalGenerator, "OnSignalGenerator"},
            {&CMainFrame::OnPeakFrequency, "OnPeakFrequency"},
            {&CMainFrame::OnPeakAmplitude, "OnPeakAmplitude"},
            {&CMainFrame::OnTotalPower, "OnTotalPower"},
            {&CMainFrame::OnThd, "OnThd"},
            {&CMainFrame::OnThdN, "OnThdN"},
            {&CMainFrame::OnThdNVsFrequency, "OnThdNVsFrequency"},
            {&CMainFrame::OnImd, "OnImd"},
            {&CMainFrame::OnSnr, "OnSnr"},
            {&CMainFrame::OnLeq, "OnLeq"},
            {&CMainFrame::OnMacroProcessor, "OnMacroProcessor"},
            {&CMainFrame::OnDataLoggingSetup, "OnDataLoggingSetup"},
            {&CMainFrame::OnAlerts, "OnAlerts"},
            {&CMainFrame::OnDelayFinder, "OnDelayFinder"},
            {&CMainFrame::OnPhaseScope, "OnPhaseScope"},
            {&CMainFrame::OnReverberationTime, "OnReverberationTime"},
        };
        for (const auto& [known, name] : kNames)
            if (known == command) return name;
        return "another command";
    }

    std::vector<std::string> calls;
    int activeKind = 0;  // 0: no plot view is active
    int activeChannel = 0;
};
