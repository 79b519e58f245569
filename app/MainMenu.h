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

inline constexpr int kAcceleratorTableNormal = 2;
inline constexpr int kAcceleratorTableSpacebar = 191;

platform::MenuTable MainMenuTable();
// Table 2 or 191; any other number gives table 2.
platform::AcceleratorTable AcceleratorTableFor(int table);
