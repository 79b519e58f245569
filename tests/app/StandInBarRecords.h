#pragma once
// The records a bar under test reads and changes, without a frame: each settings record at its
// first-start value, no wave until the test sets one, an empty chain, no open window. A bar made
// on these must be handed its links: there is no frame to run commands.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/TProcessingChain.h"
#include "app/BarRecords.h"
#include "app/DataPaths.h"
#include "app/FramePlotViews.h"
#include "app/FrameRunState.h"
#include "app/FrameUtilityWindows.h"
#include "app/RunControlSettings.h"
#include "app/StatusbarLinks.h"
#include "app/ToolbarLinks.h"
#include "automation/DataLogSettings.h"
#include "wavedata/TriggerSettings.h"

struct StandInBarRecords : BarRecords {
    FftSettings& BarFftSettings() override { return fft; }
    const FftSettings& GetFftSettings() const override { return fft; }
    FrameRunState& BarRunState() override { return run; }
    const TriggerSettings& GetTriggerSettings() const override { return trigger; }
    const RunControlSettings& GetRunControl() const override { return runControl; }
    const DataLogSettings& BarDataLogging() const override { return dataLogging; }
    const DataPaths& BarDataPaths() const override { return dataPaths; }
    int OperatingMode() const override { return operatingMode; }
    TWaveFile* CurrentWave() const override { return wave; }
    const TProcessingChain& BarChain() const override { return chain; }
    const FramePlotViews& BarViews() const override { return views; }
    const FrameUtilityWindows& BarUtilities() const override { return utilities; }
    void KeepConfigurationName(std::string_view name) override { configurationName = name; }
    float GetFilePositionTime(bool) const override { return 0.0f; }
    float GetFileEndTime(bool) const override { return 0.0f; }
    std::unique_ptr<StatusbarLinks> MakeStatusbarLinks() override {
        ADD_FAILURE() << "a status bar on stand-in records needs links of its own";
        return nullptr;
    }
    std::unique_ptr<ToolbarLinks> MakeToolbarLinks() override {
        ADD_FAILURE() << "a toolbar on stand-in records needs links of its own";
        return nullptr;
    }

    FftSettings fft = FftSettings::Defaults();
    FrameRunState run;
    TriggerSettings trigger = TriggerSettings::Defaults();
    RunControlSettings runControl = RunControlSettings::Defaults();
    DataLogSettings dataLogging = DataLogSettings::Defaults();
    DataPaths dataPaths;  // no folders: the configuration list stays empty
    int operatingMode = kModeRealTime;
    TWaveFile* wave = nullptr;  // not owned
    TProcessingChain chain;
    FramePlotViews views;
    FrameUtilityWindows utilities;
    std::string configurationName;
};
