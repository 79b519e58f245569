// The frame's command map: every menu and accelerator command that has a handler. A command
// that is not listed has no handler; the menus show it greyed and its keys do nothing.

#include "app/CMainFrame.h"
#include "app/MainMenu.h"

namespace {

struct FrameCommand {
    int id;
    void (CMainFrame::*handler)();
    bool (CMainFrame::*enabled)() const;  // nullptr: always available
};

const FrameCommand kCommandMap[] = {
    {kCmdAppExit, &CMainFrame::OnAppExit, nullptr},
    {kCmdWindowCascade, &CMainFrame::OnWindowCascade, nullptr},
    {kCmdWindowTileHorizontally, &CMainFrame::OnWindowTileHorizontally, nullptr},
    {kCmdWindowTileVertically, &CMainFrame::OnWindowTileVertically, nullptr},
    {kCmdRealTime, &CMainFrame::OnRealTime, nullptr},
    {kCmdRecorder, &CMainFrame::OnRecorder, nullptr},
    {kCmdPostProcess, &CMainFrame::OnPostProcess, nullptr},
    {kCmdSaveConfiguration, &CMainFrame::OnSaveConfiguration, nullptr},
    {kCmdLoadConfiguration, &CMainFrame::OnLoadConfiguration, nullptr},
    {kCmdClearAllPlots, &CMainFrame::ApplySettings, nullptr},
    {kCmdSignalGenerator, &CMainFrame::OnSignalGenerator, nullptr},
    {kCmdSaveSignalToWaveFile, &CMainFrame::OnSaveSignalToWaveFile, &CMainFrame::IsSignalGeneratorOpen},
    {kCmdLockGeneratorChannels, &CMainFrame::OnLockGeneratorChannels, nullptr},

    // Run and Stop: Alt+R, Alt+S, F2, F3 and Space (table 191 only).
    {kCmdRun, &CMainFrame::OnRun, nullptr},
    {kCmdStop, &CMainFrame::OnStop, nullptr},
    {kCmdStopThenRun, &CMainFrame::OnStopThenRun, nullptr},
    {kCmdStopHotKey, &CMainFrame::OnStopHotKey, nullptr},
    {kCmdToggleRunStop, &CMainFrame::OnToggleRunStop, nullptr},
    // Play and Play Special: the active time view's selection.
    {kCmdPlay, &CMainFrame::OnPlay, nullptr},
    {kCmdPlayLoop, &CMainFrame::OnPlayLoop, nullptr},
    {kCmdPlayHalfSpeed, &CMainFrame::OnPlayHalfSpeed, nullptr},
    {kCmdPlayDoubleSpeed, &CMainFrame::OnPlayDoubleSpeed, nullptr},
    {kCmdPlayArbitrarySpeed, &CMainFrame::OnPlayArbitrarySpeed, nullptr},
    // The plot views of the View menu.
    {kCmdViewTimeSeries, &CMainFrame::OnViewTimeSeries, nullptr},
    {kCmdViewSpectrum, &CMainFrame::OnViewSpectrum, nullptr},
    {kCmdViewPhase, &CMainFrame::OnViewPhase, nullptr},
    {kCmdViewSpectrogram, &CMainFrame::OnViewSpectrogram, nullptr},
    {kCmdViewSurface, &CMainFrame::OnViewSurface, nullptr},
    {kCmdCloseAllPlots, &CMainFrame::OnCloseAllPlots, nullptr},
    // The bars and the plot views' control strips.
    {kCmdViewMainToolbar, &CMainFrame::OnMainToolbar, nullptr},
    {kCmdViewSecondaryToolbar, &CMainFrame::OnSecondaryToolbar, nullptr},
    {kCmdViewStatusbar, &CMainFrame::OnLowerStatusbar, nullptr},
    {kCmdPlotToolbarTimeSeries, &CMainFrame::OnTimeSeriesToolbar, nullptr},
    {kCmdPlotToolbarSpectrum, &CMainFrame::OnSpectrumToolbar, nullptr},
    {kCmdPlotToolbarPhase, &CMainFrame::OnPhaseToolbar, nullptr},
    {kCmdPlotToolbarSpectrogram, &CMainFrame::OnSpectrogramToolbar, nullptr},
    {kCmdPlotToolbarSurface, &CMainFrame::OnSurfaceToolbar, nullptr},
    // F5: the Plot Options sheet.
    {kCmdPlotOptions, &CMainFrame::OnPlotOptions, nullptr},
    // The Settings menu: F4, F6 and F9.
    {kCmdProcessingSettings, &CMainFrame::OnProcessingSettings, nullptr},
    {kCmdTriggeringSettings, &CMainFrame::OnTriggeringSettings, nullptr},
    {kCmdCalibrationSettings, &CMainFrame::OnCalibrationSettings, nullptr},

    // File commands on the current wave and the four recent files.
    {kCmdFileNew, &CMainFrame::OnFileNew, nullptr},
    {kCmdFileOpen, &CMainFrame::OnFileOpen, nullptr},
    {kCmdFileClose, &CMainFrame::OnFileClose, nullptr},
    {kCmdFileSave, &CMainFrame::OnFileSave, nullptr},
    {kCmdFileSaveAs, &CMainFrame::OnFileSaveAs, nullptr},
    {kCmdFileDelete, &CMainFrame::OnFileDelete, nullptr},
    {kCmdRecentFile1, &CMainFrame::OnRecentFile1, nullptr},
    {kCmdRecentFile1 + 1, &CMainFrame::OnRecentFile2, nullptr},
    {kCmdRecentFile1 + 2, &CMainFrame::OnRecentFile3, nullptr},
    {kCmdRecentFile1 + 3, &CMainFrame::OnRecentFile4, nullptr},
    // File processing: import, export, decimation and merge.
    {kCmdFileImport, &CMainFrame::OnFileImport, nullptr},
    {kCmdFileExport, &CMainFrame::OnFileExport, nullptr},
    {kCmdFileDecimate, &CMainFrame::OnFileDecimate, nullptr},
    {kCmdFileMerge, &CMainFrame::OnFileMerge, nullptr},
    // Printing the active view, the printer's page setup, the titles, margins and comments.
    {kCmdFilePrint, &CMainFrame::OnPrint, nullptr},
    {kCmdFilePrintSetup, &CMainFrame::OnPrintSetup, nullptr},
    {kCmdAnnotationsAndMargins, &CMainFrame::OnPrintAnnotations, nullptr},
    // The Help menu: About, the help pages, the shipped documents and the web site.
    {kCmdAppAbout, &CMainFrame::OnAbout, nullptr},
    {kCmdHelpContents, &CMainFrame::OnHelpContents, nullptr},
    {kCmdHelpGettingStarted, &CMainFrame::OnGettingStarted, nullptr},
    {kCmdHelpSearch, &CMainFrame::OnHelpSearch, nullptr},
    {kCmdHelpReleaseNotes, &CMainFrame::OnReleaseNotes, nullptr},
    {kCmdHelpLicense, &CMainFrame::OnLicenseAgreement, nullptr},
    {kCmdHelpWebsite, &CMainFrame::OnWebSite, nullptr},
    // The data folders and the file I/O options.
    {kCmdSetPaths, &CMainFrame::OnSetPaths, nullptr},
    {kCmdFileIoOptions, &CMainFrame::OnFileIoOptions, nullptr},

    // Edit commands on the current wave; the time-series view's "Save to Wave File...".
    {kCmdEditUndo, &CMainFrame::OnEditUndo, &CMainFrame::OnUpdateEditUndo},
    {kCmdEditCut, &CMainFrame::OnEditCut, &CMainFrame::OnUpdateEditCut},
    {kCmdEditCopy, &CMainFrame::OnEditCopy, &CMainFrame::OnUpdateEditCopy},
    {kCmdEditPasteInsert, &CMainFrame::OnEditPasteInsert, &CMainFrame::OnUpdateEditPaste},
    {kCmdEditPasteOver, &CMainFrame::OnEditPasteOver, &CMainFrame::OnUpdateEditPaste},
    {kCmdEditMute, &CMainFrame::OnEditMute, &CMainFrame::OnUpdateEditCut},
    {kCmdEditSelectAll, &CMainFrame::OnEditSelectAll, &CMainFrame::OnUpdateEditSelectAll},
    {kCmdEditMetadata, &CMainFrame::OnEditMetadata, &CMainFrame::OnUpdateEditMetadata},
    {kCmdSaveSelectionAsWave, &CMainFrame::SaveSelectionAsWave, nullptr},
    {kCmdEditFilter, &CMainFrame::OnEditFilter, &CMainFrame::OnUpdateSelectionCommand},
    // Gain Adjust and DC Offset: enabled where Copy is.
    {kCmdEditGainAdjust, &CMainFrame::OnEditGainAdjust, &CMainFrame::OnUpdateEditCopy},
    {kCmdEditDcOffset, &CMainFrame::OnEditDcOffset, &CMainFrame::OnUpdateEditCopy},

    // The utility windows with commands of their own here: the Leq viewer, the
    // THD-versus-frequency and RT-60 windows, the alerts viewer, the delay finder, the phase
    // scope, and closing them all.
    {kCmdLeq, &CMainFrame::OnLeq, nullptr},
    {kCmdThdNVsFrequency, &CMainFrame::OnThdNVsFrequency, nullptr},
    {kCmdReverb, &CMainFrame::OnReverberationTime, nullptr},
    {kCmdAlerts, &CMainFrame::OnAlerts, nullptr},
    {kCmdDelayFinder, &CMainFrame::OnDelayFinder, nullptr},
    {kCmdPhaseScope, &CMainFrame::OnPhaseScope, nullptr},
    {kCmdCloseAllUtilities, &CMainFrame::OnCloseAllUtilities, nullptr},
    // Data logging on and off, and its settings.
    {kCmdDataLoggingOn, &CMainFrame::OnDataLoggingOn, nullptr},
    {kCmdDataLoggingOff, &CMainFrame::OnDataLoggingOff, nullptr},
    {kCmdDataLoggingSetup, &CMainFrame::OnDataLoggingSetup, nullptr},
    {kCmdMacroProcessor, &CMainFrame::OnMacroProcessor, nullptr},
    {kCmdRunDemoMacro, &CMainFrame::OnRunDemoMacro, nullptr},
    // The single-value viewers, the noise-figure viewer's two directions and the cSEL viewer.
    {kCmdPeakFrequency, &CMainFrame::OnPeakFrequency, nullptr},
    {kCmdPeakAmplitude, &CMainFrame::OnPeakAmplitude, nullptr},
    {kCmdTotalPower, &CMainFrame::OnTotalPower, nullptr},
    {kCmdThd, &CMainFrame::OnThd, nullptr},
    {kCmdThdN, &CMainFrame::OnThdN, nullptr},
    {kCmdImd, &CMainFrame::OnImd, nullptr},
    {kCmdSnr, &CMainFrame::OnSnr, nullptr},
    {kCmdSinad, &CMainFrame::OnSinad, nullptr},
    {kCmdNoiseFigureLeftVsRight, &CMainFrame::OnNoiseFigureLeftVsRight, nullptr},
    {kCmdNoiseFigureRightVsLeft, &CMainFrame::OnNoiseFigureRightVsLeft, nullptr},
    {kCmdCsel, &CMainFrame::OnCsel, nullptr},
};

const FrameCommand* FindCommand(int id) {
    for (const FrameCommand& command : kCommandMap)
        if (command.id == id) return &command;
    return nullptr;
}

}  // namespace

void CMainFrame::OnCommand(int id) {
    const FrameCommand* command = FindCommand(id);
    if (!command || (command->enabled && !(this->*command->enabled)())) return;
    (this->*command->handler)();
}

bool CMainFrame::IsCommandEnabled(int id) const {
    const FrameCommand* command = FindCommand(id);
    return command && (!command->enabled || (this->*command->enabled)());
}
