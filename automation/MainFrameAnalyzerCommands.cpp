// The frame's side of AnalyzerCommands: its records read and stored whole, its run state, its
// objects by target, and the command server's fields the commands write.
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "audio/TSoundOutput.h"
#include "automation/DdeItemNames.h"
#include "platform/core/FixedText.h"

// ---- settings records

const FftSettings& CMainFrame::GetFftSettings() const { return m_FftSettings; }
// Stores the whole record and does nothing else: no port, view or analysis is updated here, so a
// caller that needs the change to take effect must start that itself. The other record setters
// below work the same way.
void CMainFrame::SetFftSettings(const FftSettings& settings) { m_FftSettings = settings; }
// The channel indexes the array directly, so it must be valid before the call. The reference shows
// the live record: a later SetScaling for the same channel changes what an earlier caller still
// sees through it.
const ScalingSettings& CMainFrame::GetScaling(int channel) const { return m_Scaling[channel]; }
void CMainFrame::SetScaling(int channel, const ScalingSettings& scaling) { m_Scaling[channel] = scaling; }
const CalibrationSettings& CMainFrame::GetCalibration(int channel) const { return m_Calibration[channel]; }
void CMainFrame::SetCalibration(int channel, const CalibrationSettings& calibration) {
    m_Calibration[channel] = calibration;
}
const TriggerSettings& CMainFrame::GetTriggerSettings() const { return m_Trigger; }
void CMainFrame::SetTriggerSettings(const TriggerSettings& trigger) { m_Trigger = trigger; }
const FilterSettings& CMainFrame::GetFilterSettings() const { return m_FilterSettings; }
void CMainFrame::SetFilterSettings(const FilterSettings& filter) { m_FilterSettings = filter; }
const DeviceSettings& CMainFrame::GetDeviceSettings() const { return m_Device; }

void CMainFrame::SetDeviceSettings(const DeviceSettings& device) { m_Device = device; }

const GeneratorSettings& CMainFrame::GetGeneratorSettings() const { return m_GeneratorSettings; }
void CMainFrame::SetGeneratorSettings(const GeneratorSettings& generator) { m_GeneratorSettings = generator; }
const RunControlSettings& CMainFrame::GetRunControl() const { return m_RunControl; }
void CMainFrame::SetRunControl(const RunControlSettings& run) { m_RunControl = run; }
const FileIoSettings& CMainFrame::GetFileIoSettings() const { return m_FileIo; }
void CMainFrame::SetFileIoSettings(const FileIoSettings& fileIo) { m_FileIo = fileIo; }
const DataLogSettings& CMainFrame::GetDataLogSettings() const { return m_DataLogSettings; }
void CMainFrame::SetDataLogSettings(const DataLogSettings& logging) { m_DataLogSettings = logging; }
const MacroOptions& CMainFrame::GetMacroOptions() const { return m_MacroOptions; }
void CMainFrame::SetMacroOptions(const MacroOptions& options) { m_MacroOptions = options; }
const PrintOptions& CMainFrame::GetPrintOptions() const { return m_PrintOptions; }
void CMainFrame::SetPrintOptions(const PrintOptions& print) { m_PrintOptions = print; }
const DataPaths& CMainFrame::GetDataPaths() const { return m_DataPaths; }
const DataPaths& CMainFrame::GetWorkingDataPaths() const { return m_WorkingDataPaths; }
void CMainFrame::SetWorkingDataPaths(const DataPaths& paths) { m_WorkingDataPaths = paths; }
// Edits a copy and stores it back whole, because the getter gives only a const reference. Going
// through getter and setter keeps this free of the frame's own fields.
void AnalyzerCommands::SetWorkingFolder(DataFolder folder, std::string_view text) {
    DataPaths paths = GetWorkingDataPaths();
    SetFolder(paths, folder, text);
    SetWorkingDataPaths(paths);
}
const AlertChannelSettings& CMainFrame::GetAlertSettings(int channel) const { return m_AlertSettings[channel]; }

const SpectrumPlotSettings& CMainFrame::GetSpectrumPlotSettings(int channel) const { return m_SpectrumOpts[channel]; }
void CMainFrame::SetSpectrumPlotSettings(int channel, const SpectrumPlotSettings& options) {
    m_SpectrumOpts[channel] = options;
}
const PhasePlotSettings& CMainFrame::GetPhasePlotSettings(int channel) const { return m_PhaseOpts[channel]; }
void CMainFrame::SetPhasePlotSettings(int channel, const PhasePlotSettings& options) { m_PhaseOpts[channel] = options; }
const SpectrogramPlotSettings& CMainFrame::GetSpectrogramPlotSettings(int channel) const {
    return m_SpectrogramOpts[channel];
}
void CMainFrame::SetSpectrogramPlotSettings(int channel, const SpectrogramPlotSettings& options) {
    m_SpectrogramOpts[channel] = options;
}
const SurfacePlotSettings& CMainFrame::GetSurfacePlotSettings(int channel) const { return m_SurfaceOpts[channel]; }
void CMainFrame::SetSurfacePlotSettings(int channel, const SurfacePlotSettings& options) {
    m_SurfaceOpts[channel] = options;
}
const TimeSeriesPlotSettings& CMainFrame::GetTimeSeriesPlotSettings() const { return m_SeriesOpts; }
void CMainFrame::SetTimeSeriesPlotSettings(const TimeSeriesPlotSettings& options) { m_SeriesOpts = options; }
const MarkerSettings& CMainFrame::GetMarkerSettings(int channel) const { return m_Markers[channel]; }
void CMainFrame::SetMarkerSettings(int channel, const MarkerSettings& markers) { m_Markers[channel] = markers; }

// ---- the run

int16_t CMainFrame::GetOperatingMode() const { return m_OperatingMode; }
int32_t CMainFrame::GetBlocksAnalysed() const { return m_Run.m_BlocksAnalysed; }
int32_t CMainFrame::GetTriggerCount() const { return m_Run.m_TriggerCount; }
int32_t CMainFrame::GetOverloadCount(int channel) const { return m_Run.m_OverloadCount[channel]; }
void CMainFrame::ResetOverloadCounts() { m_Run.m_OverloadCount[0] = m_Run.m_OverloadCount[1] = 0; }

// The count is stored before the flag is raised, so whoever finds the flag set also finds this
// request's count. Requests do not queue: a second one before ClearRemoteRunRequest replaces the
// count. Clearing lowers only the flag and leaves the count behind.
void CMainFrame::RequestRemoteRun(int32_t count) {
    m_Run.m_RemoteRunCount = count;
    m_Run.m_bRemoteRunRequest = 1;
}

void CMainFrame::ClearRemoteRunRequest() { m_Run.m_bRemoteRunRequest = 0; }

// Asking consumes the request: the flag is cleared as it is reported, so one skip gives true once
// and later calls give false until it is set again.
bool CMainFrame::TakeSkipStep() {
    if (!m_bSkipStep) return false;
    m_bSkipStep = 0;
    return true;
}

// The flag goes up first so that StartPostProcessing already finds it set.
void CMainFrame::StartSingleStep() {
    m_bSingleStep = 1;
    StartPostProcessing();
}

std::string CMainFrame::GetOpenFileName() const { return std::string(FixedText(m_OpenFileName)); }
void CMainFrame::SetOpenFileName(std::string_view path) { SetFixedText(m_OpenFileName, path); }

// ---- bars

void CMainFrame::RefreshStatusbar() {
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
}

// Only the value 1 counts as shown; a flag holding any other number reads as hidden.
bool CMainFrame::IsBarShown(FrameBar bar) const {
    switch (bar) {
    case FrameBar::MainToolbar: return m_bShowToolbar == 1;
    case FrameBar::SecondaryToolbar: return m_bShowToolbar2 == 1;
    case FrameBar::Statusbar: return m_bShowStatusbar == 1;
    }
    return false;
}

// ---- objects by target

TWaveFile* CMainFrame::CurrentWave() const { return m_pWaveFile; }
// Changes the pointer and nothing more: the open file name and the analysis stay as they were
// until the caller updates them.
void CMainFrame::AdoptWave(TWaveFile* wave) { m_pWaveFile = wave; }

// Targets 0 and 1 are the channels' own spectra, 2 the combined one and 3 the coherence. Any other
// number, such as 4 or -1, gives null, so a caller passing on a number from a command must test
// the result.
TSpectralData* CMainFrame::TargetSpectrum(int32_t target) const {
    switch (target) {
    case 0:
    case 1: return m_Chain.Spectrum(target);
    case 2: return m_Chain.Combined();
    case 3: return m_Chain.Coherence();
    default: return nullptr;
    }
}

const TSampleBlock* CMainFrame::AnalysedBlock(int channel) const { return m_Chain.Block(channel); }
TSpectraPlot* CMainFrame::SpectrumView(int channel) const { return m_Views.m_pSpectraPlot[channel]; }
TSeriesPlot* CMainFrame::SeriesView() const { return m_Views.m_pSeriesPlot; }
TPhasePlot* CMainFrame::PhaseView(int channel) const { return m_Views.m_pPhasePlot[channel]; }

// Kind 1 ignores the channel, since there is a single time series view; the other kinds pass it
// on, so kind 3 with channel 1 opens the phase view of channel 1. An unknown kind does nothing.
void CMainFrame::OpenPlotView(int kind, int channel) {
    switch (kind) {
    case 1: OpenTimeSeriesView(); break;
    case 2: OpenSpectrumView(channel); break;
    case 3: OpenPhaseView(channel); break;
    case 4: OpenSpectrogramView(channel); break;
    case 5: OpenSurfaceView(channel); break;
    default: break;
    }
}

// The kind numbers must stay the same as in OpenPlotView, or a command would close a different
// view from the one it opened.
void CMainFrame::ClosePlotView(int kind, int channel) {
    switch (kind) {
    case 1: CloseTimeSeriesView(); break;
    case 2: CloseSpectrumView(channel); break;
    case 3: ClosePhaseView(channel); break;
    case 4: CloseSpectrogramView(channel); break;
    case 5: CloseSurfaceView(channel); break;
    default: break;
    }
}

CSigGen* CMainFrame::GeneratorWindow() const { return m_Utilities.m_pSigGen; }
TMacro* CMainFrame::MacroWindow() const { return m_Utilities.m_pMacro; }
TReverb* CMainFrame::ReverbWindow() const { return m_Utilities.m_pReverb; }
TTHDFreq* CMainFrame::ThdFreqWindow() const { return m_Utilities.m_pThdFreq; }
TDelayFinder* CMainFrame::DelayFinderWindow() const { return m_Utilities.m_pDelayFinder; }
// Null while the Leq utility is not open, so callers must test it before use.
CLeqAnalysisView* CMainFrame::LeqWindow() const { return m_Utilities.m_pLeqView; }

// ---- sound ports and the module link

TSoundInput* CMainFrame::InputPort() const { return m_SoundPorts.Input(); }
TSoundOutput* CMainFrame::OutputPort() const { return m_SoundPorts.Output(); }
TDaqDevice* CMainFrame::DaqDevice() const { return m_pDaqDevice; }

// The format comes from the stored FFT settings, so a new format has to be stored with
// SetFftSettings before this call to reach the port.
void CMainFrame::RecreateOutputPort() { m_SoundPorts.RecreateOutput(m_FftSettings.Format); }

// ---- the command server's fields

std::string CMainFrame::DdeServiceName() const { return std::string(FixedText(m_DdeServer.ServiceName)); }

// A slot holding 0 is free. A new conversation takes the first free slot: with 7, 0, 9 in the
// table, connecting 5 gives 7, 5, 9, and disconnecting 7 then gives 0, 5, 9. When no slot is free
// the table stays as it is.
void CMainFrame::NoteDdeConversation(uint32_t conversation, bool connected) {
    if (!connected) {
        // The loop runs through the whole table instead of stopping at the first match, so a
        // conversation noted twice leaves no entry behind.
        for (uint32_t& slot : m_DdeServer.Conversations)
            if (slot == conversation) slot = 0;
        return;
    }
    for (uint32_t& slot : m_DdeServer.Conversations) {
        if (slot == 0) {
            slot = conversation;
            // Without this return the conversation would fill every free slot.
            return;
        }
    }
}

void CMainFrame::SetPeakSearchBand(float lowHz, float highHz) {
    m_DdeServer.PeakSearchLowHz = lowHz;
    m_DdeServer.PeakSearchHighHz = highHz;
}

void CMainFrame::SetDdeTimeSegment(float startSeconds, float endSeconds) {
    m_DdeServer.TimeSegmentStart = startSeconds;
    m_DdeServer.TimeSegmentEnd = endSeconds;
}

void CMainFrame::PassDdeString(std::string_view text) {
    // The text is in place before the advise is posted, so a client that fetches the item in
    // answer gets the new text. There is one buffer: the next string passed replaces this one.
    SetFixedText(m_DdeServer.PassStringText, text);
    PostDdeAdvise(kDdeItemPassString);
}

void CMainFrame::NoteMacroOutputClosed(std::string_view path) {
    // Same order as in PassDdeString: the path is stored first, then announced.
    SetFixedText(m_DdeServer.FileClosedText, path);
    PostDdeAdvise(kDdeItemFileClosed);
}
