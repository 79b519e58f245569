#pragma once
// The analyzer's menu bar and its two accelerator tables, as plain tables for the main window
// (platform/ui). File is the first pop-up and ends with a separator after "E&xit", so the
// recent-file items follow it. Table 2 is the normal accelerator table; table 191 adds Space
// for starting and stopping. Pure code.
#include "platform/ui/MenuSpec.h"

// Commands the frame's window handles itself (its class library's commands).
inline constexpr int kCmdAppExit = 57665;
inline constexpr int kCmdWindowCascade = 57650;
inline constexpr int kCmdWindowTileHorizontally = 57651;
inline constexpr int kCmdWindowTileVertically = 57652;

// The Mode menu, the configuration commands and Clear All Plots.
inline constexpr int kCmdRealTime = 57773;
inline constexpr int kCmdRecorder = 57774;
inline constexpr int kCmdPostProcess = 57775;
inline constexpr int kCmdSaveConfiguration = 57785;
inline constexpr int kCmdLoadConfiguration = 57786;
inline constexpr int kCmdClearAllPlots = 57914;

// The signal generator's commands.
inline constexpr int kCmdSignalGenerator = 57811;
inline constexpr int kCmdSaveSignalToWaveFile = 57812;
inline constexpr int kCmdLockGeneratorChannels = 57877;

// The View menu's plot views and Close All Plots.
inline constexpr int kCmdViewTimeSeries = 57863;
inline constexpr int kCmdViewSpectrum = 57864;
inline constexpr int kCmdViewPhase = 57865;
inline constexpr int kCmdViewSpectrogram = 57866;
inline constexpr int kCmdViewSurface = 57867;
inline constexpr int kCmdCloseAllPlots = 57915;
// The Settings menu: the Processing Settings sheet at its last, Triggering or Calibration page.
inline constexpr int kCmdPlotOptions = 57768;
inline constexpr int kCmdProcessingSettings = 57769;
inline constexpr int kCmdTriggeringSettings = 57917;
inline constexpr int kCmdCalibrationSettings = 57916;

// The File menu's commands on the current wave; recent file n is kCmdRecentFile1 + n - 1.
inline constexpr int kCmdFileNew = 57779;
inline constexpr int kCmdFileOpen = 57776;
inline constexpr int kCmdFileClose = 57778;
inline constexpr int kCmdFileSave = 57777;
inline constexpr int kCmdFileSaveAs = 57780;
inline constexpr int kCmdFileDelete = 57781;
inline constexpr int kCmdRecentFile1 = 57868;
inline constexpr int kRecentFileCount = 4;
// The File menu's file processing.
inline constexpr int kCmdFileImport = 57788;
inline constexpr int kCmdFileExport = 57789;
inline constexpr int kCmdFileDecimate = 57874;
inline constexpr int kCmdFileMerge = 57875;

// The Edit menu's commands on the current wave, and the time-series view's "Save to Wave
// File...".
inline constexpr int kCmdEditUndo = 57802;
inline constexpr int kCmdEditCut = 57793;
inline constexpr int kCmdEditCopy = 57794;
inline constexpr int kCmdEditPasteInsert = 57795;
inline constexpr int kCmdEditPasteOver = 57796;
inline constexpr int kCmdEditMute = 57803;
inline constexpr int kCmdEditSelectAll = 57806;
inline constexpr int kCmdEditMetadata = 57923;
inline constexpr int kCmdEditFilter = 57797;
inline constexpr int kCmdEditGainAdjust = 57804;
inline constexpr int kCmdEditDcOffset = 57805;
inline constexpr int kCmdSaveSelectionAsWave = 910;

// Run and Stop, and the keys built on them.
inline constexpr int kCmdRun = 57765;
inline constexpr int kCmdStop = 57766;
// Edit menu: Play and Play Special.
inline constexpr int kCmdPlay = 57798;
inline constexpr int kCmdPlayHalfSpeed = 57799;
inline constexpr int kCmdPlayDoubleSpeed = 57800;
inline constexpr int kCmdPlayLoop = 57801;
inline constexpr int kCmdPlayArbitrarySpeed = 57807;
inline constexpr int kCmdStopThenRun = 57919;
inline constexpr int kCmdStopHotKey = 57920;
inline constexpr int kCmdToggleRunStop = 57922;

// More of the File menu: printing and the options.
inline constexpr int kCmdFilePrint = 57782;
inline constexpr int kCmdFilePrintSetup = 57783;
inline constexpr int kCmdAnnotationsAndMargins = 57791;
inline constexpr int kCmdFileIoOptions = 57790;
inline constexpr int kCmdSetPaths = 57792;

// The View menu's bars and the plot views' own toolbars.
inline constexpr int kCmdViewMainToolbar = 57808;
inline constexpr int kCmdViewSecondaryToolbar = 57809;
inline constexpr int kCmdViewStatusbar = 57810;
inline constexpr int kCmdPlotToolbarTimeSeries = 57838;
inline constexpr int kCmdPlotToolbarSpectrum = 57839;
inline constexpr int kCmdPlotToolbarPhase = 57840;
inline constexpr int kCmdPlotToolbarSpectrogram = 57841;
inline constexpr int kCmdPlotToolbarSurface = 57842;

// The Utilities menu: the single-value viewers, the noise figure, the measurement windows,
// the macro processor and data logging.
inline constexpr int kCmdPeakFrequency = 57813;
inline constexpr int kCmdPeakAmplitude = 57814;
inline constexpr int kCmdTotalPower = 57815;
inline constexpr int kCmdThd = 57816;
inline constexpr int kCmdThdN = 57817;
inline constexpr int kCmdImd = 57819;
inline constexpr int kCmdSnr = 57820;
inline constexpr int kCmdSinad = 57821;
inline constexpr int kCmdNoiseFigureLeftVsRight = 57899;
inline constexpr int kCmdNoiseFigureRightVsLeft = 57900;
inline constexpr int kCmdLeq = 57855;
inline constexpr int kCmdCsel = 57925;
inline constexpr int kCmdThdNVsFrequency = 57818;
inline constexpr int kCmdReverb = 57823;
inline constexpr int kCmdDelayFinder = 57822;
inline constexpr int kCmdPhaseScope = 57904;
inline constexpr int kCmdAlerts = 57928;
inline constexpr int kCmdMacroProcessor = 57879;
inline constexpr int kCmdDataLoggingOn = 57826;
inline constexpr int kCmdDataLoggingOff = 57827;
inline constexpr int kCmdDataLoggingSetup = 57828;
inline constexpr int kCmdCloseAllUtilities = 57830;

// The Help menu.
inline constexpr int kCmdHelpContents = 57831;
inline constexpr int kCmdHelpSearch = 57832;
inline constexpr int kCmdHelpGettingStarted = 57862;
inline constexpr int kCmdHelpReleaseNotes = 57835;
inline constexpr int kCmdHelpLicense = 57837;
inline constexpr int kCmdHelpWebsite = 57836;
inline constexpr int kCmdRunDemoMacro = 57912;
inline constexpr int kCmdAppAbout = 57784;

inline constexpr int kAcceleratorTableNormal = 2;
inline constexpr int kAcceleratorTableSpacebar = 191;

platform::MenuTable MainMenuTable();
// Table 2 or 191; any other number gives table 2.
platform::AcceleratorTable AcceleratorTableFor(int table);
