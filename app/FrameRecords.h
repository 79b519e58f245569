#pragma once
// The records the analyzer's frame owns: its settings, the run state, the current wave, the
// processing chain, the open views and utility windows, file names and folders. CMainFrame
// inherits them privately, so that only its own methods reach them and every other file goes
// through the frame's narrow interfaces; tests reach them through RecordsOf (app/CMainFrame.h).

#include <cstdint>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TProcessingChain.h"
#include "app/CommandLine.h"
#include "app/DataPaths.h"
#include "app/FileIoSettings.h"
#include "app/FramePlotViews.h"
#include "app/FrameRunState.h"
#include "app/FrameUtilityWindows.h"
#include "app/PrintOptions.h"
#include "app/RunControlSettings.h"
#include "app/WindowSlot.h"
#include "audio/DeviceSettings.h"
#include "audio/GeneratorSettings.h"
#include "audio/SoundPorts.h"
#include "automation/DataLogFile.h"
#include "automation/DataLogSettings.h"
#include "automation/DdeServerState.h"
#include "automation/DdeTablePieces.h"
#include "automation/ForkJoinWorkers.h"
#include "automation/MacroOptions.h"
#include "plots/MarkerSettings.h"
#include "plots/PhasePlotSettings.h"
#include "plots/PlotViewFactories.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "utilities/AlertChannelSettings.h"
#include "utilities/CselSettings.h"
#include "utilities/DelayFinderSettings.h"
#include "utilities/LeqSettings.h"
#include "utilities/PhaseScopeSettings.h"
#include "utilities/ReverbSettings.h"
#include "utilities/ThdFreqSettings.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/ExportSettings.h"
#include "wavedata/FilterSettings.h"
#include "wavedata/ImportSettings.h"
#include "wavedata/TriggerSettings.h"

class CToolbar;
class CToolbar2;
class CStatusbar;
class TDaqDevice;
class TWaveFile;
namespace platform {
class PrinterSetup;
class TimerService;
class PeerInstances;
}  // namespace platform

struct FrameRecords {
    // ---- command server state
    DdeServerState m_DdeServer;
    // The request tables' text, long ones written side by side by a few threads.
    DdeTablePieces m_DdeTables{ForkJoinWorkers::HelpersUpTo(3)};
    // ---- data logging: each channel's log file while logging runs
    DataLogChannelRun m_DataLogRun[2];
    // The threads that share the building of a row's long per-bin lists; they run from the
    // first such row until logging stops.
    ForkJoinWorkers m_DataLogWorkers{ForkJoinWorkers::HelpersUpTo(3)};
    // ---- main toolbar, secondary toolbar, status bar (with its progress control)
    CToolbar* m_pToolbar = nullptr;
    CToolbar2* m_pToolbar2 = nullptr;
    CStatusbar* m_pStatusbar = nullptr;
    // ---- bar visibility: [Toolbars] Main, Buttons, Statusbar
    uint8_t m_bShowToolbar = 0;
    uint8_t m_bShowToolbar2 = 0;
    uint8_t m_bShowStatusbar = 0;
    // ---- operating mode
    int16_t m_OperatingMode = kModeRealTime;
    // ---- analyzer settings
    FftSettings m_FftSettings;
    // ---- scaling, left then right
    ScalingSettings m_Scaling[2] = {};
    // ---- calibration, left then right
    CalibrationSettings m_Calibration[2] = {};
    // ---- trigger (its run-time state is in m_Run)
    TriggerSettings m_Trigger;
    // ---- wave filter
    FilterSettings m_FilterSettings;
    // ---- device choice. The module's input settings are part of the same record (its
    // second half), so the I/O Device page can take and give back the whole choice as one copy.
    DeviceSettings m_Device;
    // ---- the active sound ports, made for m_Device
    SoundPorts m_SoundPorts{m_Device};
    // ---- DAQ module link
    TDaqDevice* m_pDaqDevice = nullptr;
    // ---- run control
    RunControlSettings m_RunControl;
    // ---- the run's state: trigger counts, the counted-run request, the running flags, counts
    FrameRunState m_Run;
    // ---- remembered wave name: [FileHistory] OpenFileName
    char m_OpenFileName[kPathChars] = {};
    // ---- current wave
    TWaveFile* m_pWaveFile = nullptr;
    // ---- file I/O options
    FileIoSettings m_FileIo;
    // ---- playback copy of the recording (Recorder mode)
    TWaveFile* m_pPlaybackWave = nullptr;
    // ---- processing chain: per channel the sample block (also the channel's time-series
    // display block), the window and the spectrum; then the combined and coherence results
    TProcessingChain m_Chain;
    // ---- the open plot views
    FramePlotViews m_Views;
    // ---- plot options
    TimeSeriesPlotSettings m_SeriesOpts;
    MarkerSettings m_Markers[2];
    SpectrumPlotSettings m_SpectrumOpts[2];
    PhasePlotSettings m_PhaseOpts[2];
    SpectrogramPlotSettings m_SpectrogramOpts[2];
    SurfacePlotSettings m_SurfaceOpts[2];
    // ---- file names
    char m_ProgramFilePath[kPathChars] = {};
    char m_InstallIniPath[kPathChars] = {};
    char m_ProgramIniPath[kPathChars] = {};
    char m_DataRoot[kPathChars] = {};
    uint8_t m_bWindowsInstall = 0;
    char m_StartupConfigPath[kPathChars] = {};
    char m_ProgramBaseName[kPathChars] = {};
    // ---- folders and their working copy (the last-browsed folder of each kind)
    DataPaths m_DataPaths;
    DataPaths m_WorkingDataPaths;
    // ---- current configuration name: base name of the configuration last loaded or saved
    char m_CurrentConfigName[kPathChars] = {};
    // The configuration at a first start, written right after the construction defaults: the
    // values an out-of-range setting is reset to.
    std::string m_FirstStartConfig;
    // ---- window placements
    WindowPlacementEntry m_WindowPlacements[kPlacementEntries];
    // ---- signal generator settings (the channel lock is the record's last field)
    GeneratorSettings m_GeneratorSettings;
    // ---- the open utility windows (the generator's too), then their options
    FrameUtilityWindows m_Utilities;
    int16_t m_NoiseFigurePolarity = 0;  // 6 left vs right, 7 right vs left
    LeqSettings m_LeqSettings;
    ThdFreqSettings m_ThdFreqSettings;
    ReverbSettings m_ReverbSettings;
    MacroOptions m_MacroOptions;
    DelayFinderSettings m_DelayFinderSettings;
    PhaseScopeSettings m_PhaseScopeSettings;
    CselSettings m_CselSettings;
    DataLogSettings m_DataLogSettings;
    AlertChannelSettings m_AlertSettings[2];
    // ---- alerts
    uint16_t m_AlertOutputWord = 0;  // the digital output lines, rebuilt in every block
    // ---- print options, followed by the printer setup chosen last (not saved)
    PrintOptions m_PrintOptions;
    platform::PrinterSetup* m_pPrinterSetup = nullptr;
    // ---- the window's start: the command line of this start (the file named on it and whether
    // it began "-Embedding"), the timers, the accelerator table
    CommandLineInfo m_CommandLine;
    platform::TimerService* m_pTimers = nullptr;  // owned: timers by id
    int m_AcceleratorTable = 0;
    // ---- the options and folders of the import, export and gain commands, kept for the program run
    ImportSettings m_ImportSettings;
    std::string m_LastImportFolder;
    ExportSettings m_ExportSettings;
    float m_GainAdjustDb = 0.0f;
    // ---- trigger search position and the real-time buffer's wrap point
    int32_t m_TriggerBlockStart = 0;   // ring index of the first frame of the triggered block
    int32_t m_TriggerSearchIndex = 0;  // ring index where the next trigger search begins
    // Frames written to the real-time buffer before it last wrapped to frame 0; 0: never.
    uint32_t m_RealTimeWrapFrames = 0;
    // ---- the start-up splash asked for (the Help menu shows it)
    uint8_t m_bShowSplash = 0;
    // ---- the other instances on the session bus (owned; null without a window or a bus)
    platform::PeerInstances* m_pInstancePeers = nullptr;
    // ---- playback state (whose playback it is: m_bRecorderPlayback)
    uint32_t m_PlaybackRate = 0;  // Hz of a segment playback; 0: not chosen yet
    uint8_t m_bPlaybackLoop = 0;
    double m_SegmentStart = 0.0;  // seconds
    double m_PlaybackCursor = 0.0;
    double m_SegmentEnd = 0.0;
    double m_LastCursorTick = 0.0;         // time of day of the cursor's last tick; 0: none
    uint32_t m_ArbitraryPlaybackRate = 0;  // the rate last entered for Arbitrary Speed
    // How new views are made, one factory per kind (DefaultPlotViewFactories).
    PlotViewFactories m_ViewFactories = DefaultPlotViewFactories();
    // The rms conversion's duration kept for the program's run.
    float m_RmsDurationSeconds = 0.1f;
    uint32_t m_RmsDurationSamples = 100;
};
