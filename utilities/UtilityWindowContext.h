#pragma once
// What the frame hands every utility window beside the window's own settings record: the
// frame's two interfaces, the sound ports, and the records and chain the window reads. All of
// it is the frame's and outlives the window. The chain and the analyzer's and channels' records
// are read only; the working copy of the data folders is the one the file dialogs move on.
// GUI thread only.
class FrameActions;
class QWidget;
class SoundPorts;
class TProcessingChain;
class UtilityWindowActions;
struct CalibrationSettings;
struct DataPaths;
struct FftSettings;
struct ScalingSettings;

struct UtilityWindowContext {
    UtilityWindowActions& actions;
    FrameActions& plotActions;  // what a window on the plot base asks as a plot view
    QWidget* parent;            // the main window, null without one: the tool windows' owner
    SoundPorts& ports;
    const TProcessingChain& chain;
    const FftSettings& fft;
    const ScalingSettings* scaling;          // left, right
    const CalibrationSettings* calibration;  // left, right
    const DataPaths& dataPaths;
    DataPaths& workingPaths;  // the last-browsed folder of each kind
};
