// The configuration commands: Load Configuration with the undo configuration it writes first,
// Save Configuration, their dialogs (F8, F7), the configuration list's request, and the
// reopening of the windows a configuration marks open.
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/ConfigFile.h"
#include "app/ConfigurationNames.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/SharedUtilities.h"

namespace {

platform::FileDialogRequest ConfigurationDialog(const char* title, const DataPaths& working) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = "Configuration Files (*.cfg)";
    request.initialName = "*.cfg";
    request.defaultExtension = "cfg";
    request.initialFolder = GetFolder(working, kConfigFolder);
    return request;
}

}  // namespace

void CMainFrame::LoadConfiguration(const std::string& path) {
    if (path.empty()) return;
    const std::string folder = GetFolder(m_DataPaths, kConfigFolder);
    const std::string file = MakeConfigurationPath(path, folder);
    // The file is read before anything is closed: one that cannot be read, or that is no
    // configuration, leaves the wave, the windows and every setting as they are.
    std::vector<ConfigRow> rows;
    {
        platform::WaitCursor wait;
        if (!ReadConfigurationRows(file, rows, true)) return;
    }
    OnStop();
    if (!CloseWaveFile(false)) return;
    AttachWaveDataToTimeSeries();

    const std::string undo = folder + "/" + kUndoConfigurationFile;
    if (!IsSameConfigurationFile(undo, file)) SaveConfiguration(undo);

    ResetAndRefreshViews();
    if (m_Run.m_bRunning) StopInput();
    if (m_Run.m_bPlaybackRunning) StopPlayback();
    CloseWaveFile(true);
    ResetAndRefreshViews();
    UpdateTitle();
    UpdateToolbarFilePosition();

    OnCloseAllPlots();
    OnCloseAllUtilities();

    ApplyConfigRows(rows, file);

    ApplySettings();
    AttachWaveDataToTimeSeries();
    SetupProcessingChain();

    RefreshBarsForMode();
    UpdateModeMenuChecks();

    RestoreWindowPlacement(kSlotMainFrame);
    ReopenStoredWindows();

    if (m_OperatingMode != kModeRealTime) {
        OpenWaveFileForPostProcessing();
        SetupProcessingChain();
        AttachWaveDataToTimeSeries();
        ResetAndRefreshViews();
        UpdateToolbarFilePosition();
    }
    UpdateTitle();
    RefreshUtilityWindows();

    SetFixedText(m_CurrentConfigName, ConfigurationNameOf(file));
    ShowConfigurationInToolbar();
}

void CMainFrame::StorePlotPlacements() {
    StoreWindowPlacement(kSlotMainFrame, 0);
    for (int channel = 0; channel < 2; ++channel)
        for (int slot = kSlotTimeSeries; slot <= kSlotSurface; ++slot)
            StoreWindowPlacement(static_cast<WindowSlot>(slot), channel);
}

void CMainFrame::SaveConfiguration(const std::string& path) {
    if (path.empty()) return;
    StorePlotPlacements();
    for (int slot = kSlotSignalGenerator; slot < kWindowSlotCount; ++slot)
        StoreWindowPlacement(static_cast<WindowSlot>(slot), 0);
    // A configuration that could not be written (the user has been told) names nothing.
    if (!WriteConfigFile(path)) return;
    SetFixedText(m_CurrentConfigName, ConfigurationNameOf(path));
    ShowConfigurationInToolbar();
}

void CMainFrame::OnLoadConfiguration() {
    const std::string path =
        platform::AskOpenFileName(ConfigurationDialog("Open Configuration File", m_WorkingDataPaths));
    if (path.empty()) return;
    SetFolder(m_WorkingDataPaths, kConfigFolder, ExtractFolder(path));
    LoadConfiguration(path);
}

void CMainFrame::OnSaveConfiguration() {
    platform::FileDialogRequest request = ConfigurationDialog("Save Configuration File", m_WorkingDataPaths);
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    SetFolder(m_WorkingDataPaths, kConfigFolder, ExtractFolder(path));
    SaveConfiguration(path);
}

void CMainFrame::PostLoadConfiguration(const std::string& path) {
    if (m_pFrameWindow) m_pFrameWindow->Post([this, path] { OnLoadConfigurationMessage(path); });
}

void CMainFrame::OnLoadConfigurationMessage(const std::string& path) { LoadConfiguration(path); }

void CMainFrame::ReopenSavedWindows() {
    RestoreWindowPlacement(kSlotMainFrame);
    ReopenStoredWindows();
    UpdateTitle();
}

void CMainFrame::ReopenStoredWindows() {
    // A window that is open already stays as it is: the utility commands are toggles, and one
    // that refused to close (a running macro) would be closed by its own command.
    const auto reopen = [this](WindowSlot slot, int channel, auto open) {
        if (IsWindowStoredOpen(slot, channel) && !SlotWindowExists(slot, channel)) open();
    };
    reopen(kSlotTimeSeries, 0, [this] { OpenTimeSeriesView(); });
    for (int channel = 0; channel < 2; ++channel) {
        reopen(kSlotSpectrum, channel, [this, channel] { OpenSpectrumView(channel); });
        reopen(kSlotPhase, channel, [this, channel] { OpenPhaseView(channel); });
        reopen(kSlotSpectrogram, channel, [this, channel] { OpenSpectrogramView(channel); });
        reopen(kSlotSurface, channel, [this, channel] { OpenSurfaceView(channel); });
    }
    // The generator and the utility windows open in the order of their slots.
    for (int slot = kSlotSignalGenerator; slot < kWindowSlotCount; ++slot)
        reopen(static_cast<WindowSlot>(slot), 0, [this, slot] { ToggleUtilityWindow(static_cast<WindowSlot>(slot)); });
}
