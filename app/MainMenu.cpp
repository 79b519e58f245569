/*
 * Describes the menu bar and the keyboard shortcuts as two constant tables, which the functions at
 * the end hand out; nothing here runs a command. A menu row gives its top-level pop-up, an
 * optional nested pop-up, a command number and a text, and a row with number 0 and no text stands
 * for a separator. Shortcut rows pair a key with the same command numbers, so a menu item and a
 * key can ask for one command. The key after the tab in a menu text is written apart from the
 * shortcut row, so changing a key means changing both.
 */
#include "app/MainMenu.h"

namespace {

// The texts of Open, Save and Save As show no key, yet the shortcut table binds them to Ctrl+O,
// Ctrl+S and Ctrl+A, so those keys can be found only there.
constexpr const char* kFile = "&File";
// Ctrl+A belongs to Save As, and Select All has no key. The four playback variants carry the same
// nested title on each row, so a new title has to go on all four to keep them together.
constexpr const char* kEdit = "&Edit";
// Plot Options is listed in this pop-up, while its command number is declared with the Settings
// commands in the header. F5 alone asks for it; Shift+F5 is a separate shortcut row for Cascade.
constexpr const char* kView = "&View";
// The Run or Stop text names Space whichever accelerator table is in use, but the key is bound
// only in table 191. The keys shown for the other run and stop items are in both tables.
constexpr const char* kMode = "&Mode";
// The Alt letter is the first t because S would give Alt+S, which the shortcut table binds to
// Stop.
constexpr const char* kSettings = "Se&ttings";
// Two nested pop-ups belong here, Noise Figure and Data Logging. The logging Setup item shows no
// key, although F10 is bound to its command.
constexpr const char* kUtilities = "&Utilities";
// Close All Utilities is listed here and under Utilities with one command number, so both items
// ask for the same command. Code that looks up a menu item by number alone must expect two
// matches.
constexpr const char* kWindow = "&Window";
// With this one, the bar uses F, E, V, M, T, U, W and H, so a further pop-up needs a letter
// outside these as well as R and S.
constexpr const char* kHelp = "&Help";
// The menu bar's own mnemonics stay clear of Alt+R and Alt+S, which run and stop.

const platform::MenuItemSpec kMenu[] = {
    {kFile, nullptr, kCmdFileNew, "&New..."},
    {kFile, nullptr, kCmdFileOpen, "&Open..."},
    {kFile, nullptr, kCmdFileClose, "&Close..."},
    {kFile, nullptr, kCmdFileSave, "&Save..."},
    {kFile, nullptr, kCmdFileSaveAs, "Save &As..."},
    {kFile, nullptr, kCmdFileDelete, "&Delete..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, kCmdFileImport, "&Import..."},
    {kFile, nullptr, kCmdFileExport, "&Export..."},
    {kFile, nullptr, kCmdFileDecimate, "Decimate..."},
    {kFile, nullptr, kCmdFileMerge, "Merge..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, kCmdSaveConfiguration, "&Save Configuration...\tF7"},
    {kFile, nullptr, kCmdLoadConfiguration, "&Load Configuraion...\tF8"},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, kCmdFilePrint, "&Print...\tCtrl+P"},
    {kFile, nullptr, kCmdFilePrintSetup, "Prin&t Setup..."},
    {kFile, nullptr, kCmdAnnotationsAndMargins, "Annotations and &Margins..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, kCmdFileIoOptions, "&File I/O Options..."},
    {kFile, nullptr, kCmdSetPaths, "Set Pat&hs..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, kCmdAppExit, "E&xit"},
    {kFile, nullptr, 0, nullptr},

    {kEdit, nullptr, kCmdEditUndo, "&Undo Edit\tCtrl+Z"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, kCmdEditCut, "Cu&t\tShift+Del"},
    {kEdit, nullptr, kCmdEditCopy, "&Copy\tCtrl+Ins"},
    {kEdit, nullptr, kCmdEditPasteInsert, "&Paste Insert\tShift+Ins"},
    {kEdit, nullptr, kCmdEditPasteOver, "Paste &Over"},
    {kEdit, nullptr, kCmdEditMute, "&Mute"},
    {kEdit, nullptr, kCmdEditSelectAll, "Select &All"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, kCmdEditGainAdjust, "&Gain Adjust"},
    {kEdit, nullptr, kCmdEditDcOffset, "DC O&ffset"},
    {kEdit, nullptr, kCmdEditFilter, "&Filter"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, kCmdPlay, "P&lay"},
    {kEdit, "Play &Special", kCmdPlayLoop, "&Loop\tCtrl+L"},
    {kEdit, "Play &Special", kCmdPlayHalfSpeed, "&Half Speed"},
    {kEdit, "Play &Special", kCmdPlayDoubleSpeed, "&Double Speed"},
    {kEdit, "Play &Special", kCmdPlayArbitrarySpeed, "&Arbitrary Speed"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, kCmdEditMetadata, "Meta&data"},

    {kView, nullptr, kCmdViewTimeSeries, "&Time Series"},
    {kView, nullptr, kCmdViewSpectrum, "&Spectrum"},
    {kView, nullptr, kCmdViewPhase, "P&hase"},
    {kView, nullptr, kCmdViewSpectrogram, "Spectro&gram"},
    {kView, nullptr, kCmdViewSurface, "3-D Sur&face"},
    {kView, nullptr, 0, nullptr},
    {kView, nullptr, kCmdClearAllPlots, "&Clear All Plots"},
    {kView, nullptr, kCmdCloseAllPlots, "Close All &Plots"},
    {kView, nullptr, kCmdPlotOptions, "Plot Options...\tF5"},
    {kView, nullptr, 0, nullptr},
    {kView, nullptr, kCmdViewMainToolbar, "Main Toolbar"},
    {kView, nullptr, kCmdViewSecondaryToolbar, "Secondary Toolbar"},
    {kView, nullptr, kCmdViewStatusbar, "Lower Statusbar"},
    {kView, "Plot Toolbars", kCmdPlotToolbarTimeSeries, "Time Series"},
    {kView, "Plot Toolbars", kCmdPlotToolbarSpectrum, "Spectrum"},
    {kView, "Plot Toolbars", kCmdPlotToolbarPhase, "Phase"},
    {kView, "Plot Toolbars", kCmdPlotToolbarSpectrogram, "Spectrogram"},
    {kView, "Plot Toolbars", kCmdPlotToolbarSurface, "3-D Surface"},

    {kMode, nullptr, kCmdRealTime, "&Real Time"},
    {kMode, nullptr, kCmdRecorder, "R&ecorder"},
    {kMode, nullptr, kCmdPostProcess, "&Post Process"},
    {kMode, nullptr, 0, nullptr},
    {kMode, nullptr, kCmdRun, "Run\tAlt+R"},
    {kMode, nullptr, kCmdStop, "Stop\tAlt+S"},
    {kMode, nullptr, kCmdStopThenRun, "Stop and Run\tF2"},
    {kMode, nullptr, kCmdStopHotKey, "Stop Everything\tF3"},
    {kMode, nullptr, kCmdToggleRunStop, "Run or Stop\tSpace"},

    {kSettings, nullptr, kCmdProcessingSettings, "Processing Settings...\tF4"},
    {kSettings, nullptr, kCmdTriggeringSettings, "Triggering...\tF6"},
    {kSettings, nullptr, kCmdCalibrationSettings, "Calibration...\tF9"},

    {kUtilities, nullptr, kCmdSignalGenerator, "&Signal Generator...\tF11"},
    {kUtilities, nullptr, kCmdSaveSignalToWaveFile, "Save Signal To &Wave File..."},
    {kUtilities, nullptr, kCmdLockGeneratorChannels, "Lock Signal Generator Channels"},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, kCmdPeakFrequency, "Peak &Frequency"},
    {kUtilities, nullptr, kCmdPeakAmplitude, "Peak &Amplitude"},
    {kUtilities, nullptr, kCmdTotalPower, "Total &Power"},
    {kUtilities, nullptr, kCmdThd, "&Total Harmonic Distortion (THD)"},
    {kUtilities, nullptr, kCmdThdN, "Total Harmonic Distortion + &Noise (THD+N)"},
    {kUtilities, nullptr, kCmdImd, "&Intermodulation Distortion (IMD)"},
    {kUtilities, nullptr, kCmdSnr, "Signal to Noise &Ratio (SNR)"},
    {kUtilities, nullptr, kCmdSinad, "Signal to Nois&e And Distortion (SINAD)"},
    {kUtilities, "Noise Figure (NF)", kCmdNoiseFigureLeftVsRight, "Left vs Right"},
    {kUtilities, "Noise Figure (NF)", kCmdNoiseFigureRightVsLeft, "Right vs Left"},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, kCmdLeq, "Equivalent Noise Level (LEQ)"},
    {kUtilities, nullptr, kCmdCsel, "Cumulative Sound Exposure Level (cSEL)"},
    {kUtilities, nullptr, kCmdThdNVsFrequency, "Total Harmonic Distortion + Noise (THD+N) &vs Frequency"},
    {kUtilities, nullptr, kCmdReverb, "Rever&beration Time (RT-60)"},
    {kUtilities, nullptr, kCmdDelayFinder, "Delay Finder"},
    {kUtilities, nullptr, kCmdPhaseScope, "Phase Scope"},
    {kUtilities, nullptr, kCmdAlerts, "Alerts"},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, kCmdMacroProcessor, "Macro Command Processor"},
    {kUtilities, "Data Logging", kCmdDataLoggingOn, "&On"},
    {kUtilities, "Data Logging", kCmdDataLoggingOff, "O&ff"},
    {kUtilities, "Data Logging", kCmdDataLoggingSetup, "&Setup..."},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, kCmdCloseAllUtilities, "Close &All Utilities"},

    {kWindow, nullptr, kCmdWindowCascade, "&Cascade\tShift+F5"},
    {kWindow, nullptr, kCmdWindowTileHorizontally, "Tile &Horizontally\tShift+F3"},
    {kWindow, nullptr, kCmdWindowTileVertically, "Tile &Vertically\tShift+F4"},
    {kWindow, nullptr, 0, nullptr},
    {kWindow, nullptr, kCmdCloseAllUtilities, "Close All &Utilities"},

    {kHelp, nullptr, kCmdHelpContents, "&Contents...\tF1"},
    {kHelp, nullptr, kCmdHelpSearch, "&Search for Help on..."},
    {kHelp, nullptr, kCmdHelpGettingStarted, "&Getting Started"},
    {kHelp, nullptr, 0, nullptr},
    {kHelp, nullptr, kCmdHelpReleaseNotes, "&Release Notes..."},
    {kHelp, nullptr, kCmdHelpLicense, "&License Agreement..."},
    {kHelp, nullptr, kCmdHelpWebsite, "Go to Website..."},
    {kHelp, nullptr, kCmdRunDemoMacro, "Run Demo Macro..."},
    {kHelp, nullptr, 0, nullptr},
    {kHelp, nullptr, kCmdAppAbout, "&About"},
};

// Table 191 is table 2 and Space, so both are one list; table 2 stops before its last entry.
const platform::AcceleratorSpec kAccelerators[] = {
    {"Shift+F5", kCmdWindowCascade},
    {"Shift+F3", kCmdWindowTileHorizontally},
    {"Shift+F4", kCmdWindowTileVertically},
    {"F7", kCmdSaveConfiguration},
    {"F8", kCmdLoadConfiguration},
    {"Ctrl+Ins", kCmdEditCopy},
    {"Shift+Del", kCmdEditCut},
    {"Shift+Ins", kCmdEditPasteInsert},
    {"Ctrl+Z", kCmdEditUndo},
    {"Ctrl+O", kCmdFileOpen},
    {"Ctrl+S", kCmdFileSave},
    {"Ctrl+A", kCmdFileSaveAs},
    {"Ctrl+P", kCmdFilePrint},
    {"Ctrl+L", kCmdPlayLoop},
    {"F1", kCmdHelpContents},
    {"F4", kCmdProcessingSettings},
    {"F5", kCmdPlotOptions},
    {"F6", kCmdTriggeringSettings},
    {"F9", kCmdCalibrationSettings},
    {"F10", kCmdDataLoggingSetup},
    {"F11", kCmdSignalGenerator},
    {"Alt+R", kCmdRun},
    {"Alt+S", kCmdStop},
    {"F2", kCmdStopThenRun},
    {"F3", kCmdStopHotKey},
    {"Space", kCmdToggleRunStop},
};

}  // namespace

// The rows are handed out in the order written, so a new item belongs beside its neighbours in the
// same pop-up. The array lives as long as the program, so a table that refers to it stays valid.
platform::MenuTable MainMenuTable() { return kMenu; }

// The list has 26 rows: 191 gives all of them, while 2 gives the first 25. An unknown number such
// as 0 also gives 25 and is not reported, so its only effect is that Space is left unbound.
platform::AcceleratorTable AcceleratorTableFor(int table) {
    const platform::AcceleratorTable all(kAccelerators);
    // The cut is made by position, without looking for Space, so the Space row must stay last. A
    // shortcut added after it would be missing from table 2, and Space would become active there.
    return table == kAcceleratorTableSpacebar ? all : all.first(all.size() - 1);
}
