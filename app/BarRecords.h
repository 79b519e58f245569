#pragma once
// What the frame's three bars (the main toolbar, the secondary toolbar and the status bar) read
// and change of the frame: the records they show, the current wave, the chain's blocks and
// spectra, the open windows, and the links that run the frame's commands. The frame implements
// it; a bar holds it for its lifetime. GUI thread only.
#include <memory>
#include <string_view>

struct DataLogSettings;
struct DataPaths;
struct FftSettings;
struct FramePlotViews;
struct FrameRunState;
struct FrameUtilityWindows;
struct RunControlSettings;
struct TriggerSettings;
class StatusbarLinks;
class TProcessingChain;
class ToolbarLinks;
class TWaveFile;

class BarRecords {
public:
    // The averaging list and the quick-settings menus change these in place, then apply them.
    virtual FftSettings& BarFftSettings() = 0;
    virtual const FftSettings& GetFftSettings() const = 0;
    // The run buttons clear the remote run request; the level meter counts overloads.
    virtual FrameRunState& BarRunState() = 0;
    virtual const TriggerSettings& GetTriggerSettings() const = 0;
    virtual const RunControlSettings& GetRunControl() const = 0;
    virtual const DataLogSettings& BarDataLogging() const = 0;
    virtual const DataPaths& BarDataPaths() const = 0;
    virtual int OperatingMode() const = 0;
    virtual TWaveFile* CurrentWave() const = 0;  // null when no wave is open
    virtual const TProcessingChain& BarChain() const = 0;
    virtual const FramePlotViews& BarViews() const = 0;
    virtual const FrameUtilityWindows& BarUtilities() const = 0;
    // The frame's copy of the main toolbar's configuration name (cut to the frame's field).
    virtual void KeepConfigurationName(std::string_view name) = 0;
    // The current wave's position and end in seconds; 0 without a wave.
    virtual float GetFilePositionTime(bool withTimeOfDay) const = 0;
    virtual float GetFileEndTime(bool withTimeOfDay) const = 0;

    // Links that run the frame's own commands, for a bar given none.
    virtual std::unique_ptr<StatusbarLinks> MakeStatusbarLinks() = 0;
    virtual std::unique_ptr<ToolbarLinks> MakeToolbarLinks() = 0;

protected:
    ~BarRecords() = default;
};
