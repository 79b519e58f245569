#pragma once
// What the command language (automation/Dde*.cpp), the automation object (automation/Axn*.cpp)
// and the macro window ask of the analyzer. The frame implements it; the commands and methods
// reach the analyzer through it alone.
//
// Settings records are read whole and changed whole: a caller copies the record, changes the
// copy and stores it, then asks for what the change needs (ApplySettings, a stop and restart,
// a view's refresh) as its command prescribes. Spectra and views are asked for by target; the
// frame's run, files and windows through its own operations, which keep the names the menus
// and the command language use. Window and bar toggles go through OnCommand with the menu
// command's id, as the menus run them. GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AlertChannelSettings;
struct CalibrationSettings;
struct DaqInputSettings;
struct DataLogSettings;
struct DataPaths;
enum DataFolder : int;
struct DeviceSettings;
struct FftSettings;
struct FileIoSettings;
struct FilterSettings;
struct GeneratorSettings;
struct MacroOptions;
struct MarkerSettings;
struct PhasePlotSettings;
struct PrintOptions;
struct RunControlSettings;
struct ScalingSettings;
struct SpectrogramPlotSettings;
struct SpectrumPlotSettings;
struct SurfacePlotSettings;
struct TimeSeriesPlotSettings;
struct TriggerSettings;
class CLeqAnalysisView;
class CSigGen;
class TDaqDevice;
class TDelayFinder;
class TMacro;
class TPhasePlot;
class TPlotBase;
class TReverb;
class TSampleBlock;
class TSeriesPlot;
class TSoundInput;
class TSoundOutput;
class TSpectralData;
class TSpectraPlot;
class TTHDFreq;
class TWaveData;
class TWaveFile;
class TWaveFormat;
enum WindowSlot : int;
namespace platform {
class FrameWindow;
class PlacedWindow;
}  // namespace platform

// The main window's three bars.
enum class FrameBar { MainToolbar, SecondaryToolbar, Statusbar };

class AnalyzerCommands {
public:
    // ---- settings records, read whole and changed whole
    virtual const FftSettings& GetFftSettings() const = 0;
    virtual void SetFftSettings(const FftSettings& settings) = 0;
    // Channel 0 left, 1 right.
    virtual const ScalingSettings& GetScaling(int channel) const = 0;
    virtual void SetScaling(int channel, const ScalingSettings& scaling) = 0;
    virtual const CalibrationSettings& GetCalibration(int channel) const = 0;
    virtual void SetCalibration(int channel, const CalibrationSettings& calibration) = 0;
    virtual const TriggerSettings& GetTriggerSettings() const = 0;
    virtual void SetTriggerSettings(const TriggerSettings& trigger) = 0;
    virtual const FilterSettings& GetFilterSettings() const = 0;
    virtual void SetFilterSettings(const FilterSettings& filter) = 0;
    // The device choice and the module's input settings; the sound ports the record also holds
    // stay the frame's (a set keeps the ports the frame has).
    virtual const DeviceSettings& GetDeviceSettings() const = 0;
    virtual void SetDeviceSettings(const DeviceSettings& device) = 0;
    virtual const GeneratorSettings& GetGeneratorSettings() const = 0;
    virtual void SetGeneratorSettings(const GeneratorSettings& generator) = 0;
    virtual const RunControlSettings& GetRunControl() const = 0;
    virtual void SetRunControl(const RunControlSettings& run) = 0;
    virtual const FileIoSettings& GetFileIoSettings() const = 0;
    virtual void SetFileIoSettings(const FileIoSettings& fileIo) = 0;
    virtual const DataLogSettings& GetDataLogSettings() const = 0;
    virtual void SetDataLogSettings(const DataLogSettings& logging) = 0;
    virtual const MacroOptions& GetMacroOptions() const = 0;
    virtual void SetMacroOptions(const MacroOptions& options) = 0;
    virtual const PrintOptions& GetPrintOptions() const = 0;
    virtual void SetPrintOptions(const PrintOptions& print) = 0;
    // The data folders, and their working copy, which the file dialogs move to the folders last
    // browsed.
    virtual const DataPaths& GetDataPaths() const = 0;
    virtual const DataPaths& GetWorkingDataPaths() const = 0;
    virtual void SetWorkingDataPaths(const DataPaths& paths) = 0;
    // The last-browsed folder of one kind stored, the others kept.
    void SetWorkingFolder(DataFolder folder, std::string_view text);
    virtual const AlertChannelSettings& GetAlertSettings(int channel) const = 0;
    // The plot views' records of each channel (the time series has one); the open views draw
    // from them.
    virtual const SpectrumPlotSettings& GetSpectrumPlotSettings(int channel) const = 0;
    virtual void SetSpectrumPlotSettings(int channel, const SpectrumPlotSettings& options) = 0;
    virtual const PhasePlotSettings& GetPhasePlotSettings(int channel) const = 0;
    virtual void SetPhasePlotSettings(int channel, const PhasePlotSettings& options) = 0;
    virtual const SpectrogramPlotSettings& GetSpectrogramPlotSettings(int channel) const = 0;
    virtual void SetSpectrogramPlotSettings(int channel, const SpectrogramPlotSettings& options) = 0;
    virtual const SurfacePlotSettings& GetSurfacePlotSettings(int channel) const = 0;
    virtual void SetSurfacePlotSettings(int channel, const SurfacePlotSettings& options) = 0;
    virtual const TimeSeriesPlotSettings& GetTimeSeriesPlotSettings() const = 0;
    virtual void SetTimeSeriesPlotSettings(const TimeSeriesPlotSettings& options) = 0;
    virtual const MarkerSettings& GetMarkerSettings(int channel) const = 0;
    virtual void SetMarkerSettings(int channel, const MarkerSettings& markers) = 0;

    // ---- the run
    // 1 Real Time, 2 Post Process, 3 Recorder.
    virtual int16_t GetOperatingMode() const = 0;
    // An acquisition, a recorder playback or a Post Process run is going on.
    virtual bool IsRunning() const = 0;
    // A segment or a recording is being played.
    virtual bool IsPlaybackRunning() const = 0;
    virtual int32_t GetBlocksAnalysed() const = 0;
    virtual int32_t GetTriggerCount() const = 0;
    virtual int32_t GetOverloadCount(int channel) const = 0;
    virtual void ResetOverloadCounts() = 0;
    // The counted run of the command language: requested with its count (the run itself a free
    // run), or the request withdrawn.
    virtual void RequestRemoteRun(int32_t count) = 0;
    virtual void ClearRemoteRunRequest() = 0;
    // Post Process stepping: whether a step request is due to be skipped (the flag is cleared);
    // a run of one block started.
    virtual bool TakeSkipStep() = 0;
    virtual void StartSingleStep() = 0;
    // The path of the current wave as the title shows it and the configuration keeps it.
    virtual std::string GetOpenFileName() const = 0;
    virtual void SetOpenFileName(std::string_view path) = 0;

    // The frame's operations, as its menus and bars run them.
    virtual void OnCommand(int id) = 0;
    virtual void OnRun() = 0;
    virtual void OnStop() = 0;
    // Run again after a stop the command made itself (a setting changed while running): the
    // data logs go on in their files.
    virtual void ResumeRun() = 0;
    virtual void OnRealTime() = 0;
    virtual void SetRecorderMode(bool ask) = 0;
    virtual void SetPostProcessMode(bool ask) = 0;
    virtual void StartInput() = 0;
    virtual void StopInput() = 0;
    virtual void StartPostProcessing() = 0;
    virtual void StopPostProcessing() = 0;
    virtual void PostProcessStep(int direction) = 0;
    virtual void StopAcquisitionAndPlayback() = 0;
    // The automation object's Stop: every run, playback, generator and measurement; an HRESULT.
    virtual int32_t StopAll() = 0;
    virtual void StartSignalGenerator() = 0;
    virtual void StopSignalGenerator() = 0;
    virtual void PlayRecording() = 0;
    virtual bool PlaySegment(float startSeconds, float endSeconds) = 0;
    virtual void StopPlayback() = 0;
    virtual void Rewind() = 0;
    virtual void FastForward() = 0;
    virtual void SeekToSample(uint32_t sample) = 0;
    virtual void SeekToTime(float seconds) = 0;
    virtual void ApplySettings() = 0;
    virtual void ApplyAveragingSettings() = 0;
    virtual void SetupProcessingChain() = 0;
    virtual void UpdateDelaySamples() = 0;
    virtual void ResetAveragesAndPeakHold() = 0;
    virtual void RefreshAnalysis() = 0;
    virtual void RefreshUtilityWindows() = 0;
    virtual void AttachWaveDataToTimeSeries() = 0;
    virtual void ResetAndRefreshViews() = 0;

    // ---- bars, menus and the main window
    virtual void FillToolbarAveragingList() = 0;
    virtual void UpdateToolbarFilePosition() = 0;
    virtual void RefreshSecondaryToolbar() = 0;
    // The status bar laid out, its texts and levels anew, painted at once; nothing without a bar.
    virtual void RefreshStatusbar() = 0;
    virtual bool IsBarShown(FrameBar bar) const = 0;
    virtual void UpdateTitle() = 0;
    virtual void UpdateModeMenuChecks() = 0;
    virtual void UpdateViewMenuChecks() = 0;
    // Null while the frame has no main window.
    virtual platform::FrameWindow* MainWindow() const = 0;
    virtual void OnClose() = 0;

    // ---- the current wave and its files
    // Null: no wave.
    virtual TWaveFile* CurrentWave() const = 0;
    // The frame, without a wave, takes `wave` (owned from now on) as its current wave.
    virtual void AdoptWave(TWaveFile* wave) = 0;
    virtual void DestroyCurrentWave() = 0;
    virtual void OpenWaveFile(const std::string& path) = 0;
    virtual bool OpenWaveFileForPostProcessing() = 0;
    virtual bool CloseWaveFile(bool forgetName) = 0;
    virtual bool SaveWaveUnder(const std::string& path) = 0;
    virtual bool SaveCurrentWave() = 0;
    virtual void DecimateFile(const std::string& targetName, int ratio, bool lowPass) = 0;
    virtual void MergeFiles(const std::string& leftPath, const std::string& rightPath) = 0;
    virtual void LoadConfiguration(const std::string& path) = 0;
    virtual void SaveConfiguration(const std::string& path) = 0;
    // A new wave of the clipboard's (the caller owns it); null when it holds none.
    virtual TWaveFile* WaveFromClipboard() const = 0;
    virtual void OnEditPasteInsert() = 0;
    virtual bool ApplyFilter(TWaveFile* wave, unsigned start, unsigned end) = 0;

    // ---- spectra and analyses
    // Target 0 the left, 1 the right spectrum, 2 the combined, 3 the coherence result; null when
    // it does not exist in the current processing mode (or for another target).
    virtual TSpectralData* TargetSpectrum(int32_t target) const = 0;
    // The newest analysis block of a channel; null when there is none.
    virtual const TSampleBlock* AnalysedBlock(int channel) const = 0;
    virtual void ComputeSegmentAverageSpectrum(float start, float end) = 0;
    virtual bool ComputeReverbFromSegment(float startSeconds, float endSeconds) = 0;
    virtual void RebuildSpectrogramFromWave(float start, float end, int view, bool activate) = 0;
    virtual void RebuildSurfacePlotFromWave(float start, float end, int view, bool activate) = 0;
    virtual void RebuildSpectrogram(int view) = 0;
    virtual void RebuildSurfacePlot(int view) = 0;
    virtual void ComputeHilbertEnvelope(float start, float end) = 0;
    virtual void SetRelativeLevelReference(unsigned channel, unsigned bin, bool interactive) = 0;
    virtual void SaveAmbientMicFiles() = 0;
    virtual bool CaptureCalibrationSignal(TWaveFormat format, TWaveData* target, DaqInputSettings daq, bool powerDown,
                                          int inputDevice, int outputDevice, short driverKind) = 0;

    // ---- views by kind (1 time series, 2 spectrum, 3 phase, 4 spectrogram, 5 3-D surface) and
    // channel; null when closed
    virtual TPlotBase* PlotViewOf(int kind, int channel) const = 0;
    virtual TSpectraPlot* SpectrumView(int channel) const = 0;
    virtual TSeriesPlot* SeriesView() const = 0;
    virtual TPhasePlot* PhaseView(int channel) const = 0;
    // The kind and channel of the active view; false when no view is active.
    virtual bool GetActivePlotKind(int* kind, int* channel) const = 0;
    // A view of a kind opened or closed (another kind: nothing).
    virtual void OpenPlotView(int kind, int channel) = 0;
    virtual void ClosePlotView(int kind, int channel) = 0;
    virtual bool PrintActivePlot(bool ask) = 0;

    // ---- the tool windows (null when closed) and the windows by placement slot
    virtual CSigGen* GeneratorWindow() const = 0;
    virtual TMacro* MacroWindow() const = 0;
    virtual TReverb* ReverbWindow() const = 0;
    virtual TTHDFreq* ThdFreqWindow() const = 0;
    virtual TDelayFinder* DelayFinderWindow() const = 0;
    virtual CLeqAnalysisView* LeqWindow() const = 0;
    virtual bool SlotWindowExists(WindowSlot slot, int channel) const = 0;
    virtual platform::PlacedWindow* SlotPlacedWindow(WindowSlot slot, int channel) const = 0;

    // ---- sound ports and the module link (null when none)
    virtual TSoundInput* InputPort() const = 0;
    virtual TSoundOutput* OutputPort() const = 0;
    virtual TDaqDevice* DaqDevice() const = 0;
    virtual void RecreateInputPort() = 0;
    // The output port deleted and made anew for the device choice, in the analyzer's format.
    virtual void RecreateOutputPort() = 0;

    // ---- data logging
    virtual void OnDataLoggingOn() = 0;
    virtual void OnDataLoggingOff() = 0;
    virtual void StartDataLogging() = 0;
    virtual void StopDataLogging() = 0;

    // ---- the command server
    virtual uint32_t OnDdeExecute(std::string_view data) = 0;
    virtual std::optional<std::string> OnDdeRequest(int number) = 0;
    virtual uint32_t OnDdePoke(const std::optional<std::vector<uint8_t>>& data, const std::string& item) = 0;
    virtual bool IsDdeTopicItem(const std::string& topic, const std::string& item) const = 0;
    virtual uint16_t FindDdeItem(const std::string& item) const = 0;
    virtual void PostDdeAdvise(int item) = 0;
    virtual void StopDdeServer() = 0;
    // True while the frame is still being built or sized: no remote call is answered then.
    virtual bool IsStartingUp() const = 0;
    // The service name the server answers to.
    virtual std::string DdeServiceName() const = 0;
    // A client's conversation recorded in a free slot (none left: not recorded), or its slot
    // freed.
    virtual void NoteDdeConversation(uint32_t conversation, bool connected) = 0;
    // The band of the peak items and the time segment of the segment items.
    virtual void SetPeakSearchBand(float lowHz, float highHz) = 0;
    virtual void SetDdeTimeSegment(float startSeconds, float endSeconds) = 0;
    // A text for the clients, cut to its field: those linked to "Pass String" get it now.
    virtual void PassDdeString(std::string_view text) = 0;
    // The macro's output file was closed: the clients linked to "File Closed" learn its path.
    virtual void NoteMacroOutputClosed(std::string_view path) = 0;

protected:
    ~AnalyzerCommands() = default;
};
