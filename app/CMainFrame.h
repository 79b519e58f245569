#pragma once
// The analyzer's hub: one CMainFrame owns every settings record, the sound ports, the module
// link, the current wave file, the processing chain, and every plot and utility window.
// Its state sits in records it owns and keeps to itself (FrameRecords, app/FrameRecords.h): the
// settings records, the run state (m_Run), the open plot views (m_Views) and the open utility
// windows (m_Utilities).
//
// The frame reaches the screen only through platform services, so a test constructs one
// without a display. Every pointer member refers to an object the frame owns; null means
// "none". All members are used on the GUI thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TProcessingChain.h"
#include "app/BarRecords.h"
#include "app/CommandLine.h"
#include "app/DataPaths.h"
#include "app/FileIoSettings.h"
#include "app/FramePlotViews.h"
#include "app/FrameRecords.h"
#include "app/FrameRunState.h"
#include "app/FrameUtilityWindows.h"
#include "app/PrintOptions.h"
#include "app/RunControlSettings.h"
#include "app/WindowSlot.h"
#include "audio/DeviceSettings.h"
#include "audio/GeneratorSettings.h"
#include "audio/SoundPorts.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DataLogFile.h"
#include "automation/DataLogSettings.h"
#include "automation/DdeServerState.h"
#include "automation/DdeTablePieces.h"
#include "automation/ForkJoinWorkers.h"
#include "automation/MacroOptions.h"
#include "platform/core/MainWindow.h"
#include "plots/FrameActions.h"
#include "plots/MarkerSettings.h"
#include "plots/PhasePlotSettings.h"
#include "plots/PlotViewFactories.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "utilities/AlertChannelSettings.h"
#include "utilities/AnalysisValueText.h"
#include "utilities/CselSettings.h"
#include "utilities/DelayFinderSettings.h"
#include "utilities/LeqSettings.h"
#include "utilities/PhaseScopeSettings.h"
#include "utilities/ReverbSettings.h"
#include "utilities/ThdFreqSettings.h"
#include "utilities/UtilityWindowActions.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/ExportSettings.h"
#include "wavedata/FilterSettings.h"
#include "wavedata/ImportSettings.h"
#include "wavedata/TriggerSettings.h"

class CalibrationContext;
struct ConfigRow;
namespace platform {
class IniDocument;
struct IniEntry;
}  // namespace platform
class QObject;
class QWidget;
class CToolbar;
class CToolbar2;
class CStatusbar;
class TDaqDevice;
class TWaveData;
class TWaveFile;
class TSampleBlock;
struct SegmentBlockPlan;
struct UtilityWindowContext;
class TSpectralData;
class TPlotBase;
struct SeriesViewBinding;
struct SpectrumViewBinding;
namespace platform {
class Canvas;
class PrinterSetup;
class FrameWindow;
class FrameWindowHandler;
class TimerService;
class PeerInstances;
}  // namespace platform

inline constexpr int kAcquisitionTimer = 101;  // the acquisition poll while input runs

class CMainFrame final : public FrameActions,
                         public UtilityWindowActions,
                         public AnalyzerCommands,
                         public BarRecords,
                         private FrameRecords {
    // Tests set up and read the records through it (tests/support/FrameRecordsAccess.h).
    friend struct FrameRecordsAccess;

public:
    // Sets every settings record to its first-start value, builds the program's file names,
    // finds the data root and sets the data folders from it, copies the shipped data folders
    // on a first start, then reads the program ini file and the start-up configuration. It
    // cannot fail: whatever is missing leaves its default. Last it connects the DAQ module.
    CMainFrame();
    // Stops data logging and the command server, frees the processing chain, the sound ports
    // and the current wave, writes the program ini file and then the start-up configuration
    // file, closes the module link and ends the main window if it is still there.
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Construction steps, in the order the constructor calls them.
    // The install ini lies beside the program file: its folder, base name + "Install.ini".
    // Stays empty when the program path is unknown.
    void FindInstallIni();
    // Sets m_DataRoot (ending with "/") and m_bWindowsInstall from the install ini's
    // [Install] WindowsInstall: non-zero puts the root in the user's documents folder,
    // "<documents>/Quorvia_KV/"; zero (or no ini) in the program folder, cut before its first
    // folder named exactly "bin". When the documents folder cannot be found the program-folder
    // root is used and the flag cleared, so the frame behaves as a program-folder install.
    void FindDataRoot();
    // Every folder of `paths` set to the data root followed by its default sub-folder name.
    void SetDefaultDataPaths(DataPaths& paths) const;
    // With a documents-folder root that does not exist yet, copies everything under
    // "<common data folder>/Quorvia_KV" into it. The copy is made beside the root and renamed
    // into place, so an interrupted copy never leaves a root that blocks the next attempt.
    void CopyDataFoldersOnFirstRun();

    // ---- configuration files (.cfg)
    // Sets every setting the file holds and every one it lacks to the reader's default. A file
    // that cannot be opened or read, or that is no configuration, changes nothing and gives
    // false.
    bool ReadConfigFile(const std::string& path);
    // The rows of a configuration file, read before anything is changed for it. False when the
    // file cannot be opened or read (the user is told only with `reportUnreadable`), and when
    // it is not a file or holds no section of a configuration (the user is told, naming it).
    bool ReadConfigurationRows(const std::string& path, std::vector<ConfigRow>& rows, bool reportUnreadable = false);
    // Whether the rows hold at least one section of a configuration.
    bool IsConfiguration(const std::vector<ConfigRow>& rows);
    // Sets every setting from the rows of ReadConfigurationRows (of the file `source`). A value
    // its field cannot hold or does not accept takes the field's first-start value, and one
    // warning lists every setting reset so ("Some settings in x.cfg were out of range and were
    // reset: SamplingRate, ...").
    void ApplyConfigRows(const std::vector<ConfigRow>& rows, const std::string& source);
    // The text WriteConfigFile writes.
    std::string ConfigFileText();
    // Writes every setting; a file that cannot be written is left as it was, the user is told
    // and the result is false.
    bool WriteConfigFile(const std::string& path);

    // ---- program ini file: folders, file I/O options, current configuration name
    void ReadProgramIni(const std::string& path);
    void WriteProgramIni(const std::string& path);
    // What ReadProgramIni takes from the file, and the keys WriteProgramIni sets in it (every
    // other key of the file stays).
    // Out-of-range numbers are reset as in a configuration file, and the warning names `source`.
    void ApplyProgramIni(const platform::IniDocument& ini, const std::string& source);
    std::vector<platform::IniEntry> ProgramIniEntries() const;

    // ---- window placements
    // Every entry closed and empty, except the main frame's (open, filling the desktop less
    // 28 pixels) and the left spectrum view's (open, no placement).
    void FillDefaultPlacements();
    // Records whether the slot's window is open and, for the main frame, its placement.
    void StoreWindowPlacement(WindowSlot slot, int channel);
    bool IsWindowStoredOpen(WindowSlot slot, int channel) const;
    // False when the text holds no placement; else the placement, corrected for the desktop.
    bool ParseWindowPlacement(std::string_view text, platform::WindowPlacement& placement) const;
    // The rectangle a new window of the slot gets when nothing is stored.
    void GetDefaultWindowRect(platform::ScreenRect& rect, WindowSlot slot, int channel) const;
    // The rectangle a new window of the slot is created in; `maximized` (optional) tells
    // whether it was stored maximised.
    void GetStoredWindowRect(platform::ScreenRect& rect, WindowSlot slot, int channel, bool* maximized = nullptr) const;
    // Applies the stored placement to the slot's existing window.
    void RestoreWindowPlacement(WindowSlot slot);
    bool SlotWindowExists(WindowSlot slot, int channel) const override;
    // The object behind the slot's window pointer (the main window for slot 0); null: closed.
    const void* SlotWindowObject(WindowSlot slot, int channel) const;
    // Where the slot's open window registered its placement; null when it has none.
    platform::PlacedWindow* SlotPlacedWindow(WindowSlot slot, int channel) const override;

    // ---- processing chain (analysis/MainFrameProcessingChain.cpp)
    // Deletes the chain and builds it again for the current format, FFT, scaling, calibration
    // and channel-processing settings: every average and peak hold starts empty. Then hands the
    // new objects to the open views and refreshes them. Objects whose allocation failed stay in
    // the chain with their error flags set (they have shown their own messages).
    void SetupProcessingChain() override;
    // Deletes every chain object (m_Chain.Free).
    void FreeProcessingChain();
    // The per-block computation of the current channel-processing mode (m_Chain.Compute), after
    // each channel's block has reached its spectrum's work buffer; the arguments are the
    // chain's left, right, combined and coherence objects, t the block's time stamp in seconds.
    // False, with nothing computed, when an object the mode needs is missing; true otherwise.
    bool ComputeSpectra(TSpectralData* left, TSpectralData* right, TSpectralData* combined, TSpectralData* coherence,
                        float t);
    // The chain's answers (TProcessingChain) for the current settings: the linear and dB unit
    // labels of the transfer function of modes 4, 5, 8, 9, 11 and 12, each into a buffer of 60
    // characters (nothing for null buffers or other modes); the object standing for channel A
    // (k 0) or B (k 1) of the current mode, for the utilities, data logging and remote control;
    // the primary and the second trace of plot window 0 or 1 of a kind. Null when none.
    void GetTransferFunctionLabels(char* linear, char* log) const;
    TSpectralData* GetChannelSpectralData(int k) const;
    TSpectralData* GetViewSpectralData(int view) const;
    TSpectralData* GetViewSecondarySpectralData(int view) const;
    // The last step of SetupProcessingChain: the chain's objects to the open views, every view
    // bound before any refreshes.
    void HandChainToViews();
    // Every open view lets go of the chain's objects, without repainting: before they are freed.
    void DetachViewsFromChain();
    // The chain's current objects into the open views, without refreshing; the phase,
    // spectrogram and 3-D surface views with a new copy of their channel's scaling.
    void BindViewsToChain();
    // What the time-series view draws: the frame's records, the chain's blocks and `wave`; and
    // what a channel's spectrum view draws (plots/MainFrameViews.cpp).
    SeriesViewBinding SeriesViewBindingOf(const TWaveFile* wave);
    SpectrumViewBinding SpectrumViewBindingOf(int channel);
    // The time-series view, when open, bound to the chain's blocks and `wave` (null: none).
    void BindTimeSeriesView(const TWaveFile* wave);

    // ---- construction defaults (app/MainFrameDefaults.cpp)
    // Gives every settings record the value it holds at a first start, before the program ini
    // file and the start-up configuration are read. The constructor calls it once, first.
    void SetConstructionDefaults();

    // ---- command server (automation/MainFrameDdeServer.cpp, automation/DdeCallback.cpp),
    // macro processor and data logging
    // Starts the D-Bus command server under the program ini's [DDE] ServerName: the state reset
    // (the pass string and "File Closed" text kept), the bus connected, the service name asked
    // for. No bus: no server, silently; a bus that refuses: "DdeInitialize failed."; a name the
    // bus refuses: "DDE setup failed." (the server then has no name). A server running is
    // restarted (RestartDdeServer). While the frame starts up, the server's calls wait.
    void StartDdeServer();
    // Restarts the command server where it runs: every conversation ends (its client is told
    // Disconnected, its links go) and the state is reset as by a start, on the same bus
    // connection and under the same service name, so that a client that found the server
    // finds it again and no call meets a server without a name. Starts it when none runs.
    void RestartDdeServer();
    // A start's reset of the server state: no conversation recorded, no name, the peak-search
    // band 0 .. 9999999 Hz and the time segment 0 .. 0.
    void ResetDdeServerState();
    // Asks for the service name of the program ini's [DDE] ServerName on the running server
    // (none for an empty name).
    void RegisterDdeService();
    // Stops the command server: each recorded conversation's client is told Disconnected, the
    // name and the connection go. Nothing when it is not running. Called from inside one of its
    // transactions, it lets that transaction be answered first.
    void StopDdeServer() override;
    bool IsStartingUp() const override { return m_bStartingUp; }
    // Tells the clients linked to item `item` of the topic "Data" its new text, asked of
    // OnDdeRequest once; nothing for a number of 153 or more, or when no client is linked.
    void PostDdeAdvise(int item) override;
    // The same for every item of the topic "Data", in table order.
    void PostAllDdeAdvise();
    // Whether `topic` is "Data" and `item` one of its 153 items (case ignored); poke items are not.
    bool IsDdeTopicItem(const std::string& topic, const std::string& item) const override;
    // The number of the item; 0 (also "Peak Frequency") when it is none.
    uint16_t FindDdeItem(const std::string& item) const override;
    // One command of the command language: its bytes up to the first zero, at most 279 of them,
    // matched against the command table; the matched entry's action runs. 0x8000 when it was
    // carried out, 0 when no entry matched, the entry has no action yet or it refused.
    uint32_t OnDdeExecute(std::string_view data) override;
    // The text of item `number`; none: no data.
    std::optional<std::string> OnDdeRequest(int number) override;
    // Data poked into `item` (automation/MainFrameDdePoke.cpp): 0x8000 taken, 0x4000 busy (not
    // in Real Time mode), 0 not taken. Items are matched ignoring case.
    uint32_t OnDdePoke(const std::optional<std::vector<uint8_t>>& data, const std::string& item) override;
    // 16-bit values analysed as the newest block (a run is stopped first); twice the FFT size
    // of them are interleaved left and right.
    uint32_t PokeTimeSeriesData(const std::optional<std::vector<uint8_t>>& data);
    // A 2048-byte calibration block: both channels' records, their ratios, the settings applied.
    uint32_t PokeCalibrationData(const std::optional<std::vector<uint8_t>>& data);
    // Frames of the analyzer's wave format as a new unnamed current wave (none when the
    // real-time wave buffer is off).
    uint32_t PokeWaveData(const std::optional<std::vector<uint8_t>>& data);
    // Command 57879: opens the macro processor window, or closes it when the user agrees.
    void OnMacroProcessor();
    // Command 57912: stops the analyzer, opens the macro window when closed, loads the macro
    // folder's "Demo.mac" and runs it (a missing file is told by the window).
    void OnRunDemoMacro();
    // Command 57828: runs the "Data Logging Settings" sheet.
    void OnDataLoggingSetup();
    // Commands 57826 and 57827: data logging enabled and its files opened, or disabled and its
    // files closed; then the secondary toolbar.
    void OnDataLoggingOn() override;
    void OnDataLoggingOff() override;
    // Data logging (automation/MainFrameDataLogging.cpp). Opens the log file of each enabled
    // logging channel whose result exists (files still open are closed first), while logging is
    // enabled; LogFileName then holds the path opened. A file that cannot be opened is named in
    // a warning and that channel logs nothing. The overwrite setting empties the files for a run
    // the user starts; within ResumeRun they are appended to.
    void StartDataLogging() override;
    // Writes the stop lines and closes both channels' log files.
    void StopDataLogging() override;
    // Appends an item's column name(s) to *text. False for a channel or item out of range, a
    // null text or a channel without a result.
    bool GetLogItemName(int channel, int item, std::string* text) const;
    // The item's single value into `value` (left as it was by the items that print several
    // numbers) and, with `text`, its text appended. False for a channel or item out of range, a
    // channel without a result, the Leq item while the Leq viewer lacks the channel, and the
    // cSEL item without a wave.
    bool FormatLogItem(int channel, int item, float& value, std::string* text);
    // FormatLogItem's Leq, per-bin and complex items, which give no single value.
    bool FormatLogItemText(int channel, int item, std::string* text);
    // A line into the channel's open log file; a failed write closes it with a warning.
    void WriteLogText(int channel, std::string_view text);

    // ---- sound ports (audio/MainFrameSoundPorts.cpp), held by m_SoundPorts
    // The ports of the device choice: a new output port, then a new input port, which gets the
    // sampling format of FftSettings. Ports held before are deleted first.
    void CreateSoundPorts();
    // The input port deleted and made anew for the device choice, with that format.
    void RecreateInputPort() override;
    // Deletes the output port, then the input port.
    void DeleteSoundPorts();

    // ---- a state the status bar reaches (utilities/MainFrameUtilities.cpp). Run and Stop have a
    // block of their own, and so have the mode switches and ApplySettings.
    // While the THD+N-versus-frequency or the RT-60 window measures: its input level of the
    // channel in percent, and true; false otherwise (the RT-60 window's one level serves both
    // channels).
    bool GetMeasuringUtilityLevel(int channel, int& level) const;

    // ---- alerts (utilities/MainFrameAlerts.cpp)
    // The value of alert source `source` for the channel; false (value untouched) when none.
    bool GetAlertValue(int channel, int source, float& value);
    // Seconds: the wave's position in Post Process mode, else the tick count.
    float AlertNow() const;
    // The "Settings..." button of the alerts viewer: the "Alert Settings" sheet on a copy.
    void EditAlertSettings() override;
    // The marker options dialog on marker set 0 or 1; OK repaints the views of that channel.
    void EditChannelMarkers(int markerSet);

    // ==== the window: start-up, messages, closing (app/MainFrameStartup.cpp,
    // app/MainFrameWindowMessages.cpp, app/MainFrameCommandMap.cpp)
    // Makes the main window (menu bar, accelerator table 2, bar places, MDI area) and runs the
    // window creation steps. False when the window could not be made; the program then ends.
    bool CreateFrameWindow();
    // The program's own start, before CreateFrameWindow: the command line it was given, and the
    // start-up splash, which a frame made by other code does not show.
    void SetProgramStart(const CommandLineInfo& commandLine);
    // Prepares the main window before it is made; false stops its creation.
    bool PreCreateWindow();
    // The window creation steps: splash, bars, menu checks, drops, ports, chain. 0, or -1.
    int OnCreate();
    // Lays the frame out; the first call once the MDI area exists finishes the start-up: the
    // configuration or macro named on the command line, or the windows open at the last exit.
    void OnSize(int type, int cx, int cy);
    // Names, in one message, the recordings an earlier run left unsaved in the temporary-file
    // folder (UnsavedRecordings.h); they stay where they are. The copies and outputs it left,
    // which can be made again, are removed first when no other instance is running.
    void ReportUnsavedRecordings();
    // Places the bars that exist and the MDI area in the client area (hidden bars take none).
    void RecalcLayout();
    // The close request: asks what may refuse, records every window's placement, destroys the
    // utility windows and then the main window. Anything refused leaves every window open.
    void OnClose() override;
    // The program is asked to end (a termination signal): the close without any question. A
    // wave holding changes nobody saved stays on disk as a working file of the temporary-file
    // folder, which the next start names; every other working file goes with the wave.
    void EndWithoutQuestions();
    // The wave's changes stay on disk for the next start: a file-mode wave keeps its working
    // file, a memory wave is written into a new one. Nothing for an unchanged wave or in Real
    // Time mode.
    void KeepUnsavedWave();
    // The end of a close: records every window's placement, destroys the utility windows and
    // then the main window.
    void CloseWindows();
    // A key released over the window or a plot view: Enter and keypad + step the post
    // processing forward, keypad − back, while a plot view is active.
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    // Files dropped on the window: only the first counts; a configuration loads, anything else
    // opens as the current wave.
    void OnDropFiles(const std::vector<std::string>& paths);
    // A sound device came or went: refresh the devices 500 ms after the last of a burst
    // (timer 105), unless acquisition or playback runs. Always true.
    bool OnDeviceChange(unsigned event, uintptr_t data);
    // Menu and accelerator commands by id; a command without a handler is greyed.
    void OnCommand(int id) override;
    bool IsCommandEnabled(int id) const;
    // Window timers by id; setting a running id replaces it. Ticks go to OnTimer.
    void SetTimer(int id, unsigned intervalMs);
    void KillTimer(int id);
    bool IsTimerSet(int id) const;
    // Loads accelerator table 2 or 191 (Space starts and stops) in place of the one in use.
    void SelectAcceleratorTable(int table);
    // Gives the input port the module's input offsets (registers 42 and 50) when the input
    // device is the module; unreadable or implausible values count as 0.
    void ApplyModuleInputOffsets();
    // The main window: its bar places take the real bars (FrameWindow::SetBarWidget), its
    // MDI area the views. nullptr before CreateFrameWindow and after the window has gone.
    platform::FrameWindow* MainWindow() const override { return m_pFrameWindow; }
    // Ends the main window (and with it the bars and views it owns; their pointers are cleared).
    void DestroyFrameWindow();
    // The destructor's last step: the window if it is still there, its timers and handler.
    void ReleaseWindow();
    // Commands the window handles itself.
    void OnAppExit();
    void OnWindowCascade();
    void OnWindowTileHorizontally();
    void OnWindowTileVertically();

    // ==== the current wave: file commands and recent files (wavedata/MainFrameFileCommands.cpp)
    // Every command first stops a running acquisition and playback.
    void OnFileNew();     // 57779: a new recording in Recorder mode
    void OnFileOpen();    // 57776
    void OnFileClose();   // 57778
    void OnFileSave();    // 57777
    void OnFileSaveAs();  // 57780
    void OnFileDelete();  // 57781
    // 57868 to 57871: entry 1 to 4 of the file history.
    void OnRecentFile1();
    void OnRecentFile2();
    void OnRecentFile3();
    void OnRecentFile4();
    void OnRecentFile(int entry);
    // Opens a wave file by name as the current wave (after closing the one open); a path
    // shorter than 3 characters is ignored. Outside Real Time mode only.
    void OpenWaveFile(const std::string& path) override;
    // Drops the current wave, asking first whether a changed one is to be saved. True when the
    // caller may go on: no wave is left or the one left is unchanged. False when the user
    // cancelled or the save failed; the wave then stays open with its edits. forgetName clears
    // the remembered wave name as the wave goes (the exit and a configuration load keep it).
    bool CloseWaveFile(bool forgetName) override;
    // Asks for a name and saves the current wave under it; a failed save keeps the wave open,
    // changed and named as before. False when nothing was saved.
    bool SaveWaveAs();
    // Saves the current wave under `path`, which becomes its name and the remembered one; a save
    // that fails is reported and leaves the wave changed and named as before. False then.
    bool SaveWaveUnder(const std::string& path) override;
    // Puts a path at the top of the program ini's [FileHistory] (keys "1" to "4"); a path that
    // names the same file as an entry, or has the same text, leaves the list as it is.
    void AddToFileHistory(const std::string& path);
    // The history entries as the last items of the File menu, "%d. %s".
    void UpdateFileHistoryMenu();
    // Stops a running acquisition and then a running playback.
    void StopAcquisitionAndPlayback() override;
    // Rebuilds the processing chain, gives the current wave (or none) to the time-series view
    // and resets and redraws the views.
    void RefreshAnalysis() override;
    // Saves the current wave after its file name was set: the wave's own result and error flag.
    bool SaveCurrentWave() override;
    // Deletes the current wave; the time-series view lets go of it.
    void DestroyCurrentWave() override;
    // The wave file dialog: save (asks before overwriting) or open (the file must exist),
    // starting in the last-browsed wave folder; "" when cancelled.
    std::string AskWaveFileName(const std::string& title, bool save) const;

    // ==== edit commands on the current wave (wavedata/MainFrameEditCommands.cpp)
    void OnEditUndo();                  // 57802
    void OnEditCut() override;          // 57793
    void OnEditCopy() override;         // 57794
    void OnEditPasteInsert() override;  // 57795
    void OnEditPasteOver();             // 57796
    void OnEditMute() override;         // 57803
    void OnEditSelectAll() override;    // 57806
    void OnEditMetadata();              // 57923
    // The time-series view's "Save to Wave File..." (910): the selection as a new file.
    void SaveSelectionAsWave() override;
    // Enabling, worked out when a menu opens and again before a key runs the command.
    bool OnUpdateEditUndo() const;
    bool OnUpdateEditCut() const;  // also Mute
    bool OnUpdateEditCopy() const;
    bool OnUpdateEditPaste() const;  // Paste Insert and Paste Over
    bool OnUpdateEditSelectAll() const;
    bool OnUpdateEditMetadata() const;
    // The active time view (kind 1, 4 or 5): the time-series view or the channel's spectrogram
    // or 3-D surface view; nullptr for other views or none.
    TPlotBase* GetActiveTimeView() const;
    // The selection of the view as frames of the current wave, end exclusive.
    void GetSelectedFrames(TPlotBase* view, uint32_t* start, uint32_t* end) const;
    // Asks before an edit changes a wave file in place without a backup; false: do not edit.
    bool ConfirmDiskFileEdit() const;
    // After an edit: the toolbar's file position (unless muting), the time-series view and the
    // spectrogram and surface views that were computed from the wave.
    void RefreshViewsAfterEdit(bool filePosition);
    void PasteAsCurrentWave();
    // The clipboard's wave as a new wave of its own (not yet the current one): unnamed, changed,
    // rewound, held as the file I/O options say. Null when the clipboard holds none or it cannot
    // be read; a temporary file that cannot be written is reported.
    TWaveFile* WaveFromClipboard() const override;
    void PasteAtPosition(bool insert);

    // ==== filtering the selection of a time view (wavedata/MainFrameFilterCommand.cpp)
    void OnEditFilter() override;  // 57797
    // The enabling of Filter and of the play commands: a time view is active and has a selection.
    bool OnUpdateSelectionCommand() const;
    // Runs the FIR filter of m_FilterSettings over frames start … end − 1 of the wave, with the
    // status bar's progress and a caption that says Esc cancels. True when the pass ran to its
    // end; a cancelled or failed pass leaves the wave as it was (a failure is reported).
    bool ApplyFilter(TWaveFile* wave, unsigned start, unsigned end) override;

    // ==== file processing: decimation and merge (wavedata/MainFrameDecimateMerge.cpp), import
    // and export (wavedata/MainFrameImportExport.cpp), gain and DC offset
    // (wavedata/MainFrameGainOffset.cpp)
    // Command 57874: with a wave open outside Real Time mode, stops any run, asks for the ratio,
    // the filter and the target's name, then DecimateFile.
    void OnFileDecimate();
    // Writes a copy of the current wave at its rate ÷ ratio under `targetName`, through the
    // decimation low-pass when `lowPass` is set; with calibration on either channel and
    // IncludeCalibrationData both calibrations go with it. Nothing without a wave or for a ratio
    // outside 2 to 50; a failure is reported and leaves no file (an existing target stays).
    void DecimateFile(const std::string& targetName, int ratio, bool lowPass) override;
    // Command 57875: refused while a wave is open outside Real Time mode; stops everything,
    // explains, asks for the left and the right source, then MergeFiles.
    void OnFileMerge();
    // The two mono files as one new stereo wave that becomes the current wave, unnamed and
    // modified; nothing while a wave is open. Sources that cannot be merged, and a read or write
    // that fails, are reported and leave no wave; Esc keeps what was merged by then.
    void MergeFiles(const std::string& leftPath, const std::string& rightPath) override;
    // Command 57788: the import options, the source and the target, the conversion in its status
    // dialog, and the new file opened as the current wave.
    void OnFileImport();
    // Command 57789: the export options and the target, then the conversion in its status dialog.
    void OnFileExport();
    // Commands 57804 and 57805, enabled as Copy: a gain in dB, or an offset, over the selection of
    // the active time view in one channel of the current wave, with an undo copy.
    void OnEditGainAdjust();
    void OnEditDcOffset();
    void AdjustSelection(bool gain);
    // The channel of a stereo wave that Gain Adjust and DC Offset process: the one the active view
    // shows (kind and channel as GetActivePlotKind gives them), else the user's choice; -1 when
    // the user closed the question.
    int ChannelToAdjust(int kind, int channel);

    // ==== post-processing source (audio/MainFramePostProcessFile.cpp)
    // Opens the remembered wave name as the current wave (Post Process and Recorder modes) and
    // takes its format, calibration and channel layout into the analyzer. False in Real Time
    // mode and when the file cannot be opened or read (reported to the user).
    bool OpenWaveFileForPostProcessing() override;
    // `name` as the open of a wave file reads it: a bare name in the wave folder.
    std::string WaveFolderPath(const std::string& name) const;
    // Gives the current wave with its calibration, or the live blocks, to the time-series view.
    void AttachWaveDataToTimeSeries() override;
    // Moves the current wave and the time-series marker to a time.
    void SeekToTime(float seconds) override;

    // ==== the window title (plots/MainFrameTitle.cpp)
    // The product title, and outside Real Time mode the current wave's name in brackets.
    void UpdateTitle() override;

    // ==== operating modes and applying settings (app/MainFrameModes.cpp)
    // Checks the Mode menu item of the current mode and unchecks the other two.
    void UpdateModeMenuChecks() override;
    // Command 57773: closes the current wave (asking to save a changed one; a cancel changes
    // nothing) and, outside Real Time mode, switches to it and rebuilds the processing chain.
    void OnRealTime() override;
    // Switch to Recorder or Post Process mode; nothing when already there. Leaving Real Time
    // mode with a real-time buffer held as the current wave keeps it for processing when `ask`
    // is set and the user agrees; otherwise the buffer is discarded and the settings re-applied.
    void SetRecorderMode(bool ask) override;
    void SetPostProcessMode(bool ask) override;
    // Commands 57774 and 57775: the two switches, asking.
    void OnRecorder();
    void OnPostProcess();
    // Re-applies every setting, in order: a new input port (with the module's offsets), the
    // channel-processing rules, the views, the processing chain, the utilities, the processing
    // delay, the title, the bars, the menus, the generator and the accelerator table. A step
    // that fails reports itself and the rest still run. Also command 57914 "&Clear All Plots".
    void ApplySettings() override;
    // Gives AverageBlocks and AverageSpeed to both channels' spectra.
    void ApplyAveragingSettings() override;
    // Clears the averages and the peak hold of both channels' spectra.
    void ResetAveragesAndPeakHold() override;
    // The processing delay in samples from DelayTimeMsec at the sampling rate, rounded.
    void UpdateDelaySamples() override;

    // ==== configuration commands (app/MainFrameConfigCommands.cpp)
    // Loads a configuration: stops a run, closes the wave (a cancel at its save prompt ends the
    // load with nothing changed), saves the current state as "-Undo.cfg" in the configuration
    // folder, closes every window, reads the file, re-applies the settings and reopens the
    // windows it marks open. A bare name lies in the configuration folder. A file that cannot
    // be read is reported; the settings then stay as they were.
    void LoadConfiguration(const std::string& path) override;
    // Records every window's placement and writes the configuration to `path`.
    void SaveConfiguration(const std::string& path) override;
    // Commands 57786 (F8) and 57785 (F7): the open and save dialogs for configuration files.
    void OnLoadConfiguration();
    void OnSaveConfiguration();
    // The configuration list's request: loads `path` once control is back in the event loop,
    // since the load refills the list the request came from. Dropped without a main window.
    void PostLoadConfiguration(const std::string& path);
    void OnLoadConfigurationMessage(const std::string& path);
    // Applies the main frame's stored placement, reopens every window marked open and updates
    // the title: the windows open at the last exit, at start-up.
    void ReopenSavedWindows();
    // Opens every window marked open in the placement table that is not open yet, each by its
    // own command: the time series; the left, then the right spectrum, phase, spectrogram and
    // surface views; the generator and the utility windows in the order of their slots.
    void ReopenStoredWindows();
    // Records the placement of the main frame (slot 0), then of slots 1 to 5 for the left and
    // then the right channel.
    void StorePlotPlacements();

    // ==== the signal generator's window and commands (audio/MainFrameGenerator.cpp)
    // Command 57811 (F11): opens the generator window at its stored place (slot 6), which builds
    // its signal at once, or closes it, recording its placement.
    void OnSignalGenerator();
    // Command 57877: the right channel plays the left one's signal, or its own again.
    void OnLockGeneratorChannels();
    // Command 57812, while the generator window is open: everything stops, the multiple of the
    // signal's length and the file are asked for, and the signal is written that many times.
    void OnSaveSignalToWaveFile();
    bool IsSignalGeneratorOpen() const { return m_Utilities.m_pSigGen != nullptr; }
    // The open generator window rebuilds its signal for the new settings.
    void RebuildSignalGenerator();
    // The open generator window stops its output; starts it (after its build, if one runs).
    void StopSignalGenerator() override;
    void StartSignalGenerator() override;
    // Deletes the generator window (its build ended first) without recording its placement.
    void DestroySignalGenerator();

    // ==== menu check marks (app/MainFrameMenuChecks.cpp)
    // The Utilities menu: the generator, its channel lock and every utility window that is open.
    void UpdateUtilityMenuChecks();
    // The View menu: the three bars by their flags, each plot toolbar by its ShowToolbar (the
    // left or the right one for the kinds with two).
    void UpdateBarMenuChecks();

    // ==== the View menu's bar and strip toggles (app/MainFrameBars.cpp)
    // Commands 57808 to 57810: the flag inverted, the bar shown or hidden, the frame laid out
    // again (a hidden bar takes no room), the checks.
    void OnMainToolbar();
    void OnSecondaryToolbar();
    void OnLowerStatusbar();
    void ToggleBar(uint8_t& flag, int barId);
    // Commands 57838 to 57842: the kind's ShowToolbar flipped (for the kinds with two channels:
    // both shown when neither was, else both hidden) and each open view of the kind told.
    void OnTimeSeriesToolbar();
    void OnSpectrumToolbar();
    void OnPhaseToolbar();
    void OnSpectrogramToolbar();
    void OnSurfaceToolbar();

    // ==== calibration capture and the calibration functions' context
    // (analysis/MainFrameCalibration.cpp)
    // Records a reference signal of `format`'s rate, channels and width (integer samples) from
    // input device `inputDevice` of driver kind `driverKind` into `target`: one second and 32768
    // frames, through a temporary input port. On the module it writes `daq` and `powerDown`
    // first (a write that fails is reported and the capture goes on). With the generator window
    // open the generator plays during the capture on `outputDevice` of that driver kind; the
    // frame's own device choice is the same afterwards. False, with the target empty, for a
    // null target, an input that cannot be opened, prepared or started, or one that delivers no
    // frame for 5 seconds (reported). User input waits until the capture is over.
    bool CaptureCalibrationSignal(TWaveFormat format, TWaveData* target, DaqInputSettings daq, bool powerDown,
                                  int inputDevice, int outputDevice, short driverKind) override;
    // The frame as what the calibration functions ask about the analyzer (mode, open wave, the
    // module as input and its range, the calibration folder); made by the constructor, removed
    // by the destructor.
    void InstallCalibrationContext();
    void RemoveCalibrationContext();

    // ==== starting and stopping input (audio/MainFrameInput.cpp)
    // Starts an acquisition in Real Time or Recorder mode: checks the temporary folder, makes
    // and opens the input port, checks the format, prepares the module, the recording or the
    // real-time buffer, the processing chain and the run state, starts the port and arms the
    // acquisition timer. Nothing in Post Process mode or while running. Every failure is told to
    // the user; the run then does not start (the running flag stays clear, the timer off).
    void StartInput() override;
    // Recorder mode: reuses the open recording (grown to the longest recording held in memory)
    // or creates a new one in the wave folder. False, told to the user, when it cannot be made.
    bool CreateRecorderFile();
    // Ends an acquisition, in any mode and whenever called: stops the port, turns a wrapped
    // real-time buffer into a file in time order, hands the data to the time-series view and
    // puts the views and data logging back to idle.
    void StopInput() override;
    // Binds the channels' calibration to a recording: with calibration each channel's samples
    // scale by its ratio while it is calibrated (else 1), and `storeRecords` also writes both
    // records into the file; without, both channels scale by 1.
    void BindRecordingCalibration(TWaveFile& file, bool withCalibration, bool storeRecords);
    // The frames ReadInputBlock reads for one block: the left block's samples (the analysis
    // block and the decimation filter's look-ahead) and the inter-channel delay.
    int32_t InputBlockReadFrames() const;
    // Input frames from one free-running block to the next: the overlap's block advance times
    // the decimation ratio, at least 1.
    uint32_t LiveBlockAdvanceFrames() const;
    // The delayed channel's delay in samples, and 0 for the other (only with two channels).
    int32_t ChannelDelaySamples(int channel) const;

    // ==== triggering and reading blocks from the capture ring (audio/MainFrameTrigger.cpp)
    // A run starts searching afresh: nothing found, waited for, forced or counted, the search
    // from ring index 0.
    void ResetTriggerState();
    // True when a block is ready to be read: at once without triggering; with triggering once a
    // trigger point was found in the ring, its block has fully arrived and (when asked for) the
    // user accepted it.
    bool CheckTrigger();
    // Shows the triggered block in the time-series view and asks the user to accept it, when
    // the trigger settings ask for that; true when accepted. Cancel stops the input.
    bool ConfirmTrigger();
    // The weight of sample i of a channel as a triggered block is shown for the user's decision
    // (the window's shape without its normalisation), and the view that shows it: opened,
    // active, both channels when it showed only the other one, zoomed out and redrawn.
    float TriggerDisplayWeight(int channel, uint32_t i) const;
    void ShowTriggeredBlock(bool stereo);
    // The trigger delay in samples of `block`'s rate: negative before the trigger point.
    int32_t GetTriggerDelaySamples(const TSampleBlock* block) const;
    // Reads the newest block, or the triggered block from the trigger's block start, into the
    // chain's frame buffers and feeds it to the chain (TProcessingChain::Feed: each channel
    // shifted by its delay, decimated, and on to the spectra's work buffers). False, with the
    // chain's blocks unchanged, when the ring does not hold the frames.
    bool ReadInputBlock(bool triggered);
    // The frames of one block as ReadInputBlock reads them into the chain's frame buffers (a
    // channel without a block has none), and the count and delays that feed them to the chain;
    // none when the ring does not hold them. The acquisition step analyses them in one call.
    struct InputFrames {
        const float* left = nullptr;
        const float* right = nullptr;
        uint32_t count = 0;
        ChannelDelays delays;
    };
    std::optional<InputFrames> ReadInputFrames(bool triggered);

    // ==== calls the acquisition makes into the views
    void ShiftViewHistoryTimes(double seconds);
    void ActivateTimeSeriesView();
    void ZoomTimeSeriesFull();

    // ==== the toolbars (app/MainFrameBars.cpp) and the current wave's position
    // (audio/MainFrameFilePosition.cpp)
    // The main toolbar shows the current wave's position and end time; nothing without it.
    void UpdateToolbarFilePosition() override;
    // The main toolbar takes m_CurrentConfigName and refills its configuration list.
    void ShowConfigurationInToolbar();
    // The main toolbar empties its configuration name and refills its list; without the
    // toolbar only the frame's copy is emptied. Every settings change outside a load calls it.
    void ToolbarClearConfigurationName() override;
    // The main toolbar refills its averaging list; the main toolbar takes the operating mode,
    // refills its configuration list and arranges its controls for the mode.
    void FillToolbarAveragingList() override;
    void ShowModeInToolbar();
    // The main toolbar's Run, Stop, Play and Record buttons show the running state; the
    // secondary toolbar's buttons show which windows and features are on.
    void UpdateTransportButtons();
    void RefreshSecondaryToolbar() override;
    // With a current wave: its position moves to its end (unless the end lies beyond its
    // capacity), the time-series marker follows and the main toolbar shows the position.
    void FastForward() override;
    // The current wave's position and length in seconds (0 without a wave or rate); with
    // `withTimeOfDay`, plus the wave's time of day when it carries a time stamp and shows
    // absolute times.
    float GetFilePositionTime(bool withTimeOfDay) const override;
    float GetFileEndTime(bool withTimeOfDay) const override;

    // ==== the bars and the data-acquisition module's link
    void CreateBarControls();
    // ---- what the bars read and change (BarRecords; app/MainFrameBars.cpp)
    FftSettings& BarFftSettings() override { return m_FftSettings; }
    FrameRunState& BarRunState() override { return m_Run; }
    const DataLogSettings& BarDataLogging() const override { return m_DataLogSettings; }
    const DataPaths& BarDataPaths() const override { return m_DataPaths; }
    const TProcessingChain& BarChain() const override { return m_Chain; }
    const FramePlotViews& BarViews() const override { return m_Views; }
    const FrameUtilityWindows& BarUtilities() const override { return m_Utilities; }
    void KeepConfigurationName(std::string_view name) override;
    std::unique_ptr<StatusbarLinks> MakeStatusbarLinks() override;
    std::unique_ptr<ToolbarLinks> MakeToolbarLinks() override;
    void RefreshBarsForMode();
    bool ReadModuleRegister(int reg, int* value);
    void ConnectDaqModule();
    void CloseDaqLink();

    // ==== the readout windows that the mode switches and the configuration commands open
    void OnPeakFrequency();
    void OnPeakAmplitude();
    void OnTotalPower();
    void OnThd();
    void OnThdN();
    void OnImd();
    void OnSnr();
    void OnSinad();
    void OnThdNVsFrequency();
    void ToggleNoiseFigureView(int direction);
    // ==== the single-value viewers (utilities/MainFrameAnalysisViews.cpp)
    void OnNoiseFigureLeftVsRight();
    void OnNoiseFigureRightVsLeft();
    // SNR(left) − SNR(right) with NoiseFigurePolarity 6, the other way round otherwise; 0
    // unless both channel spectra exist.
    float GetNoiseFigure() const override;
    CAnalysisView*& AnalysisViewPointer(WindowSlot slot);  // slots 7 to 14 and 19
    void OpenAnalysisView(WindowSlot slot, AnalysisKind kind);
    void ToggleAnalysisView(WindowSlot slot);
    // ==== the cSEL viewer's beep
    void PlayAlertBeepOnce() override;
    void OnDelayFinder();
    void OnPhaseScope();
    void OnCsel();
    void OnAlerts();
    // ==== the Processing Settings sheet (app/MainFrameProcessingSettings.cpp)
    // Stops acquisition and playback, runs the sheet at a page code (-1: the page of the last
    // OK) on copies of the records, and only on OK writes them back, brings the right channel
    // into line, recomputes the calibration ratios and applies the settings.
    void ShowProcessingSettings(int startPage);
    // Commands 57769 (F4, the page of the last OK), 57917 (F6, Triggering), 57916 (F9, the left
    // Calibration page).
    void OnProcessingSettings();
    void OnTriggeringSettings();
    void OnCalibrationSettings();

    // ==== the Plot Options sheet (plots/MainFramePlotOptions.cpp)
    // Command 57768 (F5): the next key release is skipped (F5's own), then the sheet on the
    // active view's kind and channel, or the time-series page and the left channel.
    void OnPlotOptions();
    // Runs the sheet on copies of the plot records; OK writes all of them back and refreshes the
    // open views whose records changed, then the utility windows. Cancel changes nothing.
    void ShowPlotOptions(int kind, int channel);

    // ==== the Help menu (app/MainFrameHelpCommands.cpp)
    // The About box as the start-up splash (closing itself after two seconds), when the program
    // asked for one with m_bShowSplash; frames made by other code show none.
    void ShowSplash();
    // Command 57784: the About box, kept open until OK; it restarts the command server.
    void OnAbout();
    // Commands 57831 (F1), 57862 and 57832: the help's contents, its Getting Started topic
    // (880) and its search page.
    void OnHelpContents();
    void OnGettingStarted();
    void OnHelpSearch();
    // Commands 57835 and 57837: readme.txt and disclaim.txt of the documents folder opened by
    // the desktop.
    void OnReleaseNotes();
    void OnLicenseAgreement();
    void OpenShippedDocument(const std::string& name);
    // Command 57836: the install ini's [Install] WebSite opened by the desktop; without one the
    // user is told where to set it.
    void OnWebSite();
    // The folder of the documents shipped with the program: <common data>/doc/quorvex.
    std::string DocumentsFolderPath() const;

    // ==== the data folders and the file I/O options (app/MainFrameFolderCommands.cpp)
    // Command 57792: the Set Paths dialog over m_DataPaths; OK also resets the working copy,
    // refills the toolbar's configuration list and writes the program ini file.
    void OnSetPaths();
    // Command 57790: stops a run; refused (told) while a wave is open outside Real Time mode;
    // else the File I/O Options dialog on a copy, kept on OK (written to the ini at exit).
    void OnFileIoOptions();

    // ==== printing (app/MainFramePrinting.cpp)
    // Prints the active plot view on one page: header, settings summary, title lines, the
    // comment block when enabled, and the view between the margins. `ask` shows the print
    // dialog and then the annotations dialog (Cancel in either prints nothing); without it the
    // default printer takes the page at once, and with no default printer the user is told and
    // nothing is printed. A running acquisition stops first; nothing when no plot view is active.
    // True when the page went to a printer.
    bool PrintActivePlot(bool ask) override;
    // Command 57782 (Ctrl+P): PrintActivePlot with the dialogs.
    void OnPrint();
    // Command 57783: the page-setup dialog on the printer setup held for the run.
    void OnPrintSetup();
    // Command 57791: the annotations dialog over m_PrintOptions.
    void OnPrintAnnotations();
    // The page elements, each in 9-point Arial on a printer canvas. The comment block raises
    // m_PrintOptions.MarginBottom by its 1.4 inches; the caller puts it back after the page.
    void PrintHeader(platform::Canvas& dc);
    void PrintSettingsSummary(platform::Canvas& dc, int kind, int channel);
    void PrintAnnotations(platform::Canvas& dc);
    void PrintCommentBlock(platform::Canvas& dc);
    // The open view of a kind (1 time series ... 5 3-D surface) and channel; null when closed.
    TPlotBase* PlotViewOf(int kind, int channel) const override;
    // The printer setup of the run, made (landscape) when first asked for.
    platform::PrinterSetup& PrinterSetupHeld();
    // The current wave's metadata text; "" without a wave or metadata.
    std::string CurrentWaveMetadata() const;
    // The print and annotations dialogs; false when either was cancelled.
    bool AskPrintAndAnnotations();
    // One page named `document` on the held printer, the main window disabled meanwhile: `draw`
    // puts the frame's elements on it, then `view` prints itself; the bottom margin the comment
    // block raised is put back.
    void PrintPage(TPlotBase& view, const char* document, bool selfLayout,
                   const std::function<void(platform::Canvas&)>& draw);
    // Prints a measurement window as the document `document`: header, title lines, the window's
    // own box drawn by `extras`, the comment block and the window's plot; with `ask` after the
    // print and annotations dialogs (Cancel in either prints nothing), else at once.
    void PrintUtilityWindow(TPlotBase& view, const char* document,
                            const std::function<void(platform::Canvas&, const PrintOptions&)>& extras,
                            bool ask) override;

    // ==== plot views: opening, closing and refreshing them (plots/MainFrameViews.cpp)
    // The View commands 57863 to 57867: close the open views of the kind (left, then right),
    // or open them: the left view, and the right one too with independent channels, a stereo
    // input and ChannelProcessing 1 or 2. Then the title.
    void OnViewTimeSeries();
    void OnViewSpectrum();
    void OnViewPhase();
    void OnViewSpectrogram();
    void OnViewSurface();

    // ==== Run and Stop, the acquisition poll and the other instances (audio/MainFrameRunStop.cpp,
    // audio/MainFrameAcquisition.cpp, automation/MainFrameStopAll.cpp)
    // Command 57765 (Alt+R): a playback is stopped first and the alarms end; then input starts
    // (Real Time, Recorder) or the Post Process run does, and the other instances are told when
    // bStartMultipleInstances is 1. A start that fails has shown its own message.
    void OnRun() override;
    // Command 57766 (Alt+S): stops playback, input, the Post Process run, the alarms and the
    // generator, clears the counted-run request and tells the other instances when that option
    // is set. Harmless when nothing runs.
    void OnStop() override;
    // Run again after the program itself stopped the run (a recording that rolls over to a new
    // file, a setting changed while running): OnRun, with the data logs going on in the files
    // they wrote instead of starting them again.
    void ResumeRun() override;
    // F2 (57919): Stop, then Run. F3 (57920): Stop. Space (57922): Stop while running, else Run;
    // nothing unless bEnableSpacebar is 1.
    void OnStopThenRun();
    void OnStopHotKey();
    void OnToggleRunStop();
    // Run and Stop from another instance, wParam its input device index: Run is ignored (0)
    // outside Post Process mode on the same input device; otherwise the local Run happens (in
    // Post Process mode only with a wave open) and the answer is 1. Stop stops whatever runs and
    // answers 1. Neither is sent on.
    int64_t OnInstanceRun(int64_t wParam, int64_t lParam);
    int64_t OnInstanceStop(int64_t wParam, int64_t lParam);
    // Stops playback, then input (Real Time, Recorder) or the Post Process run, then the
    // generator; 0 (S_OK). Unlike OnStop it leaves the alarms and tells no other instance.
    int32_t StopAll() override;
    // Sends Run or Stop (WM_INSTANCE_RUN, WM_INSTANCE_STOP) with this frame's input device index
    // to every other instance in turn, each given at most 1000 ms; the answers are not used.
    void SendToOtherInstances(unsigned message);
    // Serves this instance's Run and Stop to the others on the session bus (from the window's
    // creation on); nothing without a session bus.
    void StartInstancePeers();

    // Window timers: 101 the acquisition poll (Real Time, Recorder and its playback, Post
    // Process), 103 and 104 playback, 105 the idle ports dropped after a device change.
    void OnTimer(unsigned id);
    // Timer 101. Steps while every step finds a block and no more than 100 ms (1 ms during a
    // recorder playback) have passed, then re-arms: 10 ms when every step found a block, 20 ms
    // otherwise, and not at all once the run was stopped inside.
    void OnAcquisitionTimer();
    // One acquisition step: run limits, start delay and trigger, one block read, converted and
    // analysed, views, alerts and logging fed. True when a block was analysed.
    bool ProcessInputTick();
    // After an analysed block: each open view shows it in the frame's order (TPlotBase::
    // ShowAnalysedBlock: redrawn at `redrawTime`, or a history's newest entry at `historyTime`
    // with its label), each channel's views followed by its alerts and its logging row written
    // at `logTime`.
    void ShowAnalysedBlock(float redrawTime, float historyTime, float historyLabel, float logTime);
    // The checks after a step that left the run going; false when the handler is to end now.
    bool AfterInputStep();
    // The recorder playback's step: the block being heard is analysed; false once the playback
    // reached the end of the recording (it has been stopped).
    bool RecorderPlaybackStep();
    // A disk recording past MaxDiskRecordingSizeBytes is saved as "recording_<local time>.wav"
    // in the wave folder and recording goes on in a new file. A save that fails keeps the
    // working file and names it to the user; a new file that cannot be made ends the run.
    void RollOverDiskRecording();
    // Before the input port is prepared: the real-time buffer is to wrap to frame 0 past
    // RealTimeWaveBufferLengthSecs or at its capacity, as the port appends to it (so no frame
    // is dropped at the wrap), m_RealTimeWrapFrames keeping the frames written before the last
    // wrap; a recording is linear.
    void ArmRealTimeBufferWrap();
    // Timer 105: when nothing runs, both idle ports are deleted (the next Run makes them anew)
    // and the module's cached input settings are forgotten.
    void OnDeviceChangeTimer();
    // Seconds since the run time began counting (the first step, the end of the start delay or
    // the first accepted trigger), on the monotonic clock, so midnight changes nothing; 0 while
    // it has not begun.
    double GetRunElapsedSeconds() const;

    // ==== the Post Process run (audio/MainFramePostProcessRun.cpp)
    // Run in Post Process mode: the current wave from its position, one block a tick of timer
    // 101; while single-stepping one block between a start and a stop. Without a wave the user
    // is told (not while single-stepping).
    void StartPostProcessing() override;
    // Ends the run in any mode: the timer, the running flag, the views back on the wave, the
    // wave's cSEL sums kept as the frame's, the counted-run request cleared.
    void StopPostProcessing() override;
    // One block of the current wave analysed, from a step key (+1) or back one block (−1).
    void PostProcessStep(int direction) override;
    // One step of the run: run limits, the trigger search in the wave, one block read,
    // analysed and shown. A step that analyses no block ends the run. True once the run has
    // analysed a block.
    bool ProcessNextFileBlock();
    // The wave's position to 0 (its energy count too), or to `sample` unless that lies beyond
    // its capacity; the time-series marker follows. Nothing without a wave.
    void Rewind() override;
    void SeekToSample(uint32_t sample) override;
    // What the trigger search in the wave left to the step: a block to analyse at the position,
    // nothing found (the position moved on a block advance), or the step is over.
    enum class FileTriggerStep { BlockReady, NotFound, StepEnded };
    FileTriggerStep SearchFileTrigger();
    // Shows the triggered block of the wave in the time-series view and asks the user: Yes
    // gives the block, No the step's end, Cancel the run's end.
    FileTriggerStep AskToAcceptFileTrigger();
    // Reads and analyses the block at `position` (its middle at `time` seconds); false when
    // no block was analysed (a read failure is told to the user).
    bool AnalyseFileBlock(TWaveFile& wave, uint32_t position, float time, bool triggered);
    void ShowFileReadFailure() const;

    // ==== playback of the current wave (audio/MainFramePlayback.cpp)
    // Recorder mode, neither playing nor running: the recording from its position to its end,
    // analysed by timer 101 as it is heard.
    void PlayRecording() override;
    // The segment [start, end) seconds of the current wave at the playback rate (the wave's when
    // 0); a second Play while playing stops the playback instead. False when nothing plays.
    bool PlaySegment(float startSeconds, float endSeconds) override;
    bool StartSegmentPlayback(uint32_t startFrame, uint32_t endFrame);
    // Ends either playback; the running flag only when it ends a recorder playback.
    void StopPlayback() override;
    // Commands 57798, 57801, 57799, 57800 and 57807: with a wave and a time series, spectrogram or
    // 3-D surface view active, the view's selection plays at the wave's rate, in a loop, at half
    // or double the rate, or at a rate the user enters in dialog 170 (nothing on Cancel).
    void OnPlay();
    void OnPlayLoop();
    void OnPlayHalfSpeed();
    void OnPlayDoubleSpeed();
    void OnPlayArbitrarySpeed();
    void PlayActiveSelection(uint32_t rate, bool loop);
    // Timers 103 (the cursor moves on) and 104 (the end of a segment).
    void OnPlaybackCursorTimer();
    void OnPlaybackEndTimer();
    // A new output port opened and checked for the format; null, told to the user, when it
    // cannot play it.
    TSoundOutput* OpenPlaybackPort(const TWaveFormat& format, const char* rateRefused);

    // ==== Post Process, playback, generator and utility entry points
    // Frames between analysis blocks: (100 − OverlapPercent) × FFT size / 100, at least 1.
    uint32_t GetBlockAdvance() const;
    // Whether the generator window's output plays.
    bool IsSignalGeneratorRunning() const;
    // Alerts, utility windows and data logging fed after each analysed block; alarms ended.
    void StopAlarms();
    void CheckAlerts(int channel);
    // The channel's row after an analysed block at `time` (the time of day, or the block's time
    // in Post Process), when its interval has passed and its threshold is exceeded.
    void LogDataRow(int channel, float time);
    // One view of a kind and channel, made by the kind's factory at its stored rectangle (shown
    // maximised when it was stored so) and bound to the frame's records and data; nothing when
    // it is open already, when the channel's views are not allowed, or when the kind has no
    // factory yet. Without a main window the view is made without a window of its own.
    void OpenTimeSeriesView();
    void OpenSpectrumView(int channel);
    void OpenPhaseView(int channel);
    void OpenSpectrogramView(int channel);
    void OpenSurfaceView(int channel);
    // Records an open view's placement, ends its window and deletes it; in every case then the
    // View menu's checks and the secondary toolbar.
    void CloseTimeSeriesView();
    void CloseSpectrumView(int channel);
    void ClosePhaseView(int channel);
    void CloseSpectrogramView(int channel);
    void CloseSurfaceView(int channel);
    // Command 57915: every view closed, the time series first, then each channel's.
    void OnCloseAllPlots();
    // Deletes every view without recording placements (the main window is going).
    void DestroyPlotViews();
    // The open views in the frame's order: the time series, then the spectrum, phase,
    // spectrogram and 3-D surface views of the left channel, then of the right. With a channel,
    // only its views; with kBothChannelViews, only the views of both channels (the time series).
    static constexpr int kBothChannelViews = -1;
    std::vector<TPlotBase*> OpenPlotViews() const;
    std::vector<TPlotBase*> OpenPlotViews(int channel) const;
    // Whether views of a channel may open: always without independent channels; with them
    // ChannelProcessing 1 allows only the right channel, 2, 11 and 12 both, others the left.
    bool IsChannelViewAllowed(int channel) const;
    // After a change of mode or processing: closes the views of the channel no longer shown
    // (with independent channels by ChannelProcessing: 1 the left, 2 none, others the right;
    // without them the right), then the title.
    void CloseViewsOfUnusedChannel();
    // Both display blocks at their zero level, both channels' averages and peak hold cleared,
    // every open view refreshed in the frame's order; a spectrum view showing quefrency goes
    // back to frequency.
    void ResetAndRefreshViews() override;
    // The watermark of every open view shown (a run stopped) or hidden (a run started).
    void ShowViewLogos();
    void HideViewLogos();
    // The View menu: 57863 to 57867 checked by the open views of each kind.
    void UpdateViewMenuChecks() override;
    // True with the kind (1 time series, 2 spectrum, 3 phase, 4 spectrogram, 5 3-D surface)
    // and channel of the MDI area's active view; false, the outputs unchanged, when the active
    // window is none of the plot views.
    bool GetActivePlotKind(int* kind, int* channel) const override;
    // The system colours changed: every open view takes the new ones.
    void OnSysColorChange();
    // Notices of the views and utility windows, each with the sending window; each returns 1.
    // 1435, a view's close box: the view is closed (the generator window toggled off), then
    // the bars, the View menu and the title are brought up to date.
    int OnClosingView(const void* window) override;
    // 1436, a view became the active MDI child: the bars are brought up to date.
    int OnRefreshBars(const void* window) override;
    // 1444, a utility window asks to close: its toggle command closes it.
    int OnClosingUtility(const void* window) override;
    // Runs the toggle command of a utility window's slot (6 to 23; the noise figure with its
    // stored polarity); nothing for other slots.
    void ToggleUtilityWindow(WindowSlot slot) override;

    // ==== utility windows on the frame (utilities/MainFrameUtilities.cpp)
    // Command 57855: opens the Leq viewer at its stored place (hidden while the frame is
    // minimised), or closes it, recording its placement; then the bars and menu checks.
    void OnLeq();
    // A run starts: the open Leq viewer restarts its measurement. A run ends (`final`) or a
    // block was analysed: it takes a block and recalculates when due.
    void RefreshLeqView();
    void UpdateLeqView(bool final);
    // After every analysed block: each open utility window gets the newest results, in a fixed
    // order (the single-value viewers, Leq, noise figure, delay finder, phase scope, cSEL,
    // alerts). Nothing when none is open.
    void UpdateUtilityWindows();
    // After a settings change: each open utility window is laid out and recomputed in the same
    // order; the Leq viewer restarts its measurement.
    void RefreshUtilityWindows() override;
    // Command 57830: every open utility window closed by its toggle command (so its placement is
    // recorded); a window that refuses stays, and so does a macro processor running a macro.
    void OnCloseAllUtilities();
    // Deletes the slot's utility window without recording its placement and clears its pointer.
    void DestroyUtilityWindow(WindowSlot slot);
    // A tool window of `slot`, `view`, opened: `create(rect, hidden)` makes its window at the
    // slot's stored rectangle, hidden while the frame is minimised; then the slot's stored
    // placement is applied.
    void OpenToolWindow(WindowSlot slot, QWidget& view,
                        const std::function<void(const platform::ScreenRect&, bool)>& create);
    // The slot's placement recorded, then its window deleted.
    void CloseToolWindow(WindowSlot slot);
    // The toggle command of a tool window: closed when `isOpen`, else opened by `open`; then the
    // secondary toolbar's buttons and the Utilities menu's checks.
    void ToggleToolWindow(WindowSlot slot, bool isOpen, const std::function<void()>& open);
    // Whether the slot's window lets its results go: the RT-60 (17) window asks about unsaved
    // data; every other slot answers true.
    bool QueryCloseUtility(WindowSlot slot);
    // What a utility window is handed beside its own settings: the frame's interfaces, the ports,
    // the chain and the records it reads.
    UtilityWindowContext UtilityContext();
    // ---- the rest of what the utility windows ask (UtilityWindowActions)
    int OperatingMode() const override { return m_OperatingMode; }
    std::string ProgramBaseName() const override;
    // A run stopped (OnStop) and the generator's output stopped, each when it is going on.
    void StopRunAndGenerator() override;
    void SetMeasurementRunning(bool running) override { m_Run.m_bRunning = running ? 1 : 0; }
    void RefreshStatusbar(int part) override;
    void SendStatusbarProgress(int message, unsigned value, bool queued) override;
    // (audio/MainFrameDaqModule.cpp)
    bool ConfigureModuleInput() override;

    // ==== the reverberation-time window (utilities/MainFrameReverb.cpp)
    // Command 57823: closes the window when its close query agrees, recording its placement, or
    // opens it at the stored place (hidden while the frame is minimised); then the bars and the
    // menu checks.
    void OnReverberationTime();
    // The reverberation time of the current wave's segment [start, end] seconds, in the window
    // (opened when closed). False without a wave, and when start equals end (told to the user).
    bool ComputeReverbFromSegment(float startSeconds, float endSeconds) override;
    // A utility window's close box: the frame runs the window's toggle command (OnClosingUtility)
    // once control is back in the event loop, since the window cannot go from inside its own
    // close event; nothing if the window has gone by then.
    void PostUtilityCloseNotice(QObject* window) override;

    // ==== analyses of a stretch of the open wave (analysis/MainFrameSegmentAnalysis.cpp)
    // The average spectrum of the blocks of [start, end) seconds in the chain's spectra and
    // views; a segment shorter than a block asks for zero padding or neighbouring frames.
    void ComputeSegmentAverageSpectrum(float start, float end) override;
    // The spectrum of the one block centred on `seconds`; the wave's position and the time
    // series' marker go to that time.
    void AnalyzeBlockAtTime(float seconds) override;
    void ShowSegmentInTimeSeries(float start, float end) override;  // audio/MainFramePlayback.cpp
    void ShowBlockInTimeSeries(float seconds) override;
    void OpenOrActivateTimeSeries();
    // Every view's Play button released; the time views' labels rewritten (a playback ended).
    void ReleasePlayButtons();
    // The channel's spectrum view brought to the front, or opened.
    void ActivateOrOpenSpectrumView(int channel);
    // Each non-null block filled with its channel's frames from `position` (less the channel's
    // delay) and decimated; false when the wave could not be read.
    bool ReadSegmentBlocks(TSampleBlock* const (&blocks)[2], int64_t position, uint32_t frames);
    // The blocks converted into the chain's spectra and computed with block time `seconds`.
    void ComputeSegmentBlock(TSampleBlock* const (&blocks)[2], float seconds);
    // The planned blocks averaged (after the question for a short segment); false when the
    // question was cancelled and nothing was computed.
    bool AverageSegmentBlocks(const SegmentBlockPlan& plan, TSampleBlock* const (&blocks)[2],
                              const std::vector<TSpectralData*>& spectra, float start);

    // ==== the time-series view's segment analyses; start and end are seconds of the current wave
    void AnalyzeDtmf(float start, float end) override;
    void ShowCalculationResults(float start, float end) override;
    void ConvertToRms(float start, float end) override;
    void ComputePsiT(float start, float end) override;
    void ComputeCrestFactor(float start, float end) override;
    void ExportPeakValues(unsigned channel, float start, float end) override;

    // ==== the spectrogram and 3-D surface views rebuilt from the wave (analysis/MainFrameViewRebuilds.cpp)
    // [start, end] seconds of the current wave, one block a time step, into view 0 (left) or 1
    // (right), opened when missing; activate brings an open view to the front.
    void RebuildSpectrogramFromWave(float start, float end, int view, bool activate) override;
    void RebuildSurfacePlotFromWave(float start, float end, int view, bool activate) override;
    // The same over the time range the view shows, when it is open and holds one.
    void RebuildSpectrogram(int view) override;
    void RebuildSurfacePlot(int view) override;

    // ==== calculations on the time series' data (analysis/MainFrameTimeCalculations.cpp)
    // Each replaces the analysis blocks by the result over [start, end) seconds of the wave (or
    // works on the blocks the view shows) and shows the blocks in the time-series view.
    void ComputeHilbertEnvelope(float start, float end) override;
    void ComputeSchroederIntegration(float start, float end) override;
    void ComputeCumulativeSel(float start, float end) override;
    // The channel's analysis block replaced by a new one of `count` samples of `format` with the
    // channel's calibration (and the wave's time of day from `start` seconds on); on a failed
    // allocation the memory message, the channel without a block, and null.
    TSampleBlock* ReplaceAnalysisBlock(int channel, uint32_t count, const TWaveFormat& format, float start,
                                       const char* memoryMessage);
    // [start, end) of the wave's channel read into a new analysis block (n × decimation ratio
    // samples); the frames read, 0 when nothing was (no wave, an empty segment, no memory).
    uint32_t SegmentIntoAnalysisBlock(int channel, float start, float end, const char* memoryMessage);
    // The time-series view shows the analysis blocks (opened or brought to the front, whole
    // span, refreshed), with its cSEL flag as given.
    void ShowCalculatedBlocks(bool cselTrace);
    // The time-series view draws the chain's current blocks (after a calculation that replaced
    // them ended early), so it never keeps a deleted one.
    void RebindSeriesBlocks();

    // ---- what the spectrum view's menu asks of the frame (channel: the clicked one)
    // The cepstrum of the channel's spectrum, shown in quefrency mode.
    void ComputeCepstrum(unsigned channel) override;
    // The inverse FFT of the channel's spectrum into the time series.
    void InverseFftToTimeSeries(unsigned channel) override;
    // The peak's half-power bandwidth and Q factor between f1 and f2 Hz.
    void ShowPeakBandwidth(unsigned channel, float f1, float f2) override;
    // The level of `bin` becomes the channel's 0 dBr reference (interactive: after asking).
    void SetRelativeLevelReference(unsigned channel, unsigned bin, bool interactive) override;

    // ---- the rest of what the views ask (FrameActions; plots/MainFrameViewActions.cpp)
    bool IsRunning() const override { return m_Run.m_bRunning != 0; }
    bool IsPlaybackRunning() const override { return m_Run.m_bPlaybackRunning != 0; }
    bool IsPostProcessMode() const override { return m_OperatingMode == kModePostProcess; }
    std::string ProgramIniPath() const override;
    // The trigger enabled on `channel` at `threshold`, and the secondary toolbar brought up to date.
    void SetTriggerThreshold(int channel, float threshold) override;
    // The channel's phase, spectrogram and 3-D surface views drawn again.
    void InvalidateChannelViews(int channel) override;
    // RebuildSpectrogram(channel) when `view` is the frame's spectrogram view of the channel.
    void RebuildSpectrogramOf(const void* view, int channel) override;
    std::string OverlayFolder() const override;
    std::string LastOverlayFolder() const override;
    void SetLastOverlayFolder(const std::string& folder) override;
    SpectrumPlotSettings& SpectrumOptions(int channel) override;
    void RefreshSpectrumViews() override;
    // A view's command on a spectrum it shows, carried out on the chain's own object.
    void ClearAverages(const TSpectralData& spectrum) override;
    void ResetPeakHold(const TSpectralData& spectrum) override;
    void SetPeakHoldMode(const TSpectralData& spectrum, uint16_t mode) override;
    void SmoothMagnitudes(const TSpectralData& spectrum, int bins) override;

    // ==== overlays of the frame (plots/MainFrameOverlays.cpp)
    // The channel's live (source 1: peak-hold) spectrum over bins first … end − 1 against its
    // overlay n (1 to 14, with the slot's offset): 0 every bin above it, 1 every bin at or
    // below it, 2 both; −1 for a bad n or an overlay not shown or not loadable; −2 for another
    // channel, no spectrum, peak hold asked while the slot's view has it off, or no bin.
    int TestSpectrumAgainstOverlay(int channel, int source, int n, int firstBin, int endBin);
    // Each existing channel spectrum's live trace written as "AmbientLeft.mic" / "AmbientRight.mic"
    // (named "Ambient Left" / "Ambient Right") in the microphone-compensation folder, then
    // enabled as that channel's compensation file and loaded by its spectrum.
    void SaveAmbientMicFiles() override;

    // ---- what the command language and the automation object ask beyond the frame's own
    // operations (AnalyzerCommands; automation/MainFrameAnalyzerCommands.cpp)
    const FftSettings& GetFftSettings() const override;
    void SetFftSettings(const FftSettings& settings) override;
    const ScalingSettings& GetScaling(int channel) const override;
    void SetScaling(int channel, const ScalingSettings& scaling) override;
    const CalibrationSettings& GetCalibration(int channel) const override;
    void SetCalibration(int channel, const CalibrationSettings& calibration) override;
    const TriggerSettings& GetTriggerSettings() const override;
    void SetTriggerSettings(const TriggerSettings& trigger) override;
    const FilterSettings& GetFilterSettings() const override;
    void SetFilterSettings(const FilterSettings& filter) override;
    const DeviceSettings& GetDeviceSettings() const override;
    void SetDeviceSettings(const DeviceSettings& device) override;
    const GeneratorSettings& GetGeneratorSettings() const override;
    void SetGeneratorSettings(const GeneratorSettings& generator) override;
    const RunControlSettings& GetRunControl() const override;
    void SetRunControl(const RunControlSettings& run) override;
    const FileIoSettings& GetFileIoSettings() const override;
    void SetFileIoSettings(const FileIoSettings& fileIo) override;
    const DataLogSettings& GetDataLogSettings() const override;
    void SetDataLogSettings(const DataLogSettings& logging) override;
    const MacroOptions& GetMacroOptions() const override;
    void SetMacroOptions(const MacroOptions& options) override;
    const PrintOptions& GetPrintOptions() const override;
    void SetPrintOptions(const PrintOptions& print) override;
    const DataPaths& GetDataPaths() const override;
    const DataPaths& GetWorkingDataPaths() const override;
    void SetWorkingDataPaths(const DataPaths& paths) override;
    const AlertChannelSettings& GetAlertSettings(int channel) const override;
    const SpectrumPlotSettings& GetSpectrumPlotSettings(int channel) const override;
    void SetSpectrumPlotSettings(int channel, const SpectrumPlotSettings& options) override;
    const PhasePlotSettings& GetPhasePlotSettings(int channel) const override;
    void SetPhasePlotSettings(int channel, const PhasePlotSettings& options) override;
    const SpectrogramPlotSettings& GetSpectrogramPlotSettings(int channel) const override;
    void SetSpectrogramPlotSettings(int channel, const SpectrogramPlotSettings& options) override;
    const SurfacePlotSettings& GetSurfacePlotSettings(int channel) const override;
    void SetSurfacePlotSettings(int channel, const SurfacePlotSettings& options) override;
    const TimeSeriesPlotSettings& GetTimeSeriesPlotSettings() const override;
    void SetTimeSeriesPlotSettings(const TimeSeriesPlotSettings& options) override;
    const MarkerSettings& GetMarkerSettings(int channel) const override;
    void SetMarkerSettings(int channel, const MarkerSettings& markers) override;
    int16_t GetOperatingMode() const override;
    int32_t GetBlocksAnalysed() const override;
    int32_t GetTriggerCount() const override;
    int32_t GetOverloadCount(int channel) const override;
    void ResetOverloadCounts() override;
    void RequestRemoteRun(int32_t count) override;
    void ClearRemoteRunRequest() override;
    bool TakeSkipStep() override;
    void StartSingleStep() override;
    std::string GetOpenFileName() const override;
    void SetOpenFileName(std::string_view path) override;
    void RefreshStatusbar() override;
    bool IsBarShown(FrameBar bar) const override;
    TWaveFile* CurrentWave() const override;
    void AdoptWave(TWaveFile* wave) override;
    TSpectralData* TargetSpectrum(int32_t target) const override;
    const TSampleBlock* AnalysedBlock(int channel) const override;
    TSpectraPlot* SpectrumView(int channel) const override;
    TSeriesPlot* SeriesView() const override;
    TPhasePlot* PhaseView(int channel) const override;
    void OpenPlotView(int kind, int channel) override;
    void ClosePlotView(int kind, int channel) override;
    CSigGen* GeneratorWindow() const override;
    TMacro* MacroWindow() const override;
    TReverb* ReverbWindow() const override;
    TTHDFreq* ThdFreqWindow() const override;
    TDelayFinder* DelayFinderWindow() const override;
    CLeqAnalysisView* LeqWindow() const override;
    TSoundInput* InputPort() const override;
    TSoundOutput* OutputPort() const override;
    TDaqDevice* DaqDevice() const override;
    void RecreateOutputPort() override;
    std::string DdeServiceName() const override;
    void NoteDdeConversation(uint32_t conversation, bool connected) override;
    void SetPeakSearchBand(float lowHz, float highHz) override;
    void SetDdeTimeSegment(float startSeconds, float endSeconds) override;
    void PassDdeString(std::string_view text) override;
    void NoteMacroOutputClosed(std::string_view path) override;

private:
    // The records, for the helpers in the frame's own files that work on them.
    FrameRecords& Records() { return *this; }
    const FrameRecords& Records() const { return *this; }

    // ---- state that only the frame's own methods use
    platform::FrameWindow* m_pFrameWindow = nullptr;           // owned until it is destroyed
    platform::FrameWindowHandler* m_pWindowHandler = nullptr;  // owned: passes window events on
    uint8_t m_bStartupDone = 0;  // the first resize has finished the start-up
    // The window's creation or the first resize's start-up is under way: the remote calls wait,
    // since a command served meanwhile would meet the ports and the chain that the start-up
    // makes anew (and lose what it did there).
    bool m_bStartingUp = false;
    std::string m_LastExportFolder;
    float m_DcOffsetValue = 0.0f;
    CalibrationContext* m_pCalibrationContext = nullptr;
    uint8_t m_bDigitalTriggerActive = 0;  // the module's digital line is in its trigger state
    bool m_bResumingRun = false;
    // ---- the run time's start on the monotonic clock, beside m_Run.m_RunStartTimeOfDay; 0: not yet
    uint64_t m_RunStartMs = 0;
    // ---- recorder playback: tick (ms) at its start and the recording's position then (s)
    uint32_t m_PlaybackStartTime = 0;
    float m_PlaybackStartOffset = 0.0f;
    // ---- Post Process run state; the run's start offset is m_PlaybackStartOffset
    uint8_t m_bSingleStep = 0;                 // the run in progress analyses one block only
    uint8_t m_bSkipStep = 0;                   // the next step request only clears it
    uint32_t m_FileTriggerSearchPosition = 0;  // frame where the next trigger search begins
    uint8_t m_bRecorderPlayback = 0;  // the playback is the recorder's (it set the running flag)
    // The sound-pressure choices of the spectrum calculations kept for the program's run:
    // 0 the averaged spectrum, 1 the peak hold.
    uint8_t m_RelativeLevelSource = 0;
    uint8_t m_BandwidthSource = 0;
    // The values of the peak export and the rms conversion kept for the program's run.
    float m_PeakExportThreshold = 10.0f;
    float m_PeakExportHoldOffMs = 250.0f;
    int m_RmsDurationMode = 0;
    bool m_bRmsApplyToWave = false;
};
