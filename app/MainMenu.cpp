#include "app/MainMenu.h"

namespace {

constexpr const char* kFile = "&File";
constexpr const char* kEdit = "&Edit";
constexpr const char* kView = "&View";
constexpr const char* kMode = "&Mode";
constexpr const char* kSettings = "Se&ttings";
constexpr const char* kUtilities = "&Utilities";
constexpr const char* kWindow = "&Window";
constexpr const char* kHelp = "&Help";
// The menu bar's own mnemonics stay clear of Alt+R and Alt+S, which run and stop.

const platform::MenuItemSpec kMenu[] = {
    {kFile, nullptr, 57779, "&New..."},
    {kFile, nullptr, 57776, "&Open..."},
    {kFile, nullptr, 57778, "&Close..."},
    {kFile, nullptr, 57777, "&Save..."},
    {kFile, nullptr, 57780, "Save &As..."},
    {kFile, nullptr, 57781, "&Delete..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, 57788, "&Import..."},
    {kFile, nullptr, 57789, "&Export..."},
    {kFile, nullptr, 57874, "Decimate..."},
    {kFile, nullptr, 57875, "Merge..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, 57785, "&Save Configuration...\tF7"},
    {kFile, nullptr, 57786, "&Load Configuraion...\tF8"},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, 57782, "&Print...\tCtrl+P"},
    {kFile, nullptr, 57783, "Prin&t Setup..."},
    {kFile, nullptr, 57791, "Annotations and &Margins..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, 57790, "&File I/O Options..."},
    {kFile, nullptr, 57792, "Set Pat&hs..."},
    {kFile, nullptr, 0, nullptr},
    {kFile, nullptr, kCmdAppExit, "E&xit"},
    {kFile, nullptr, 0, nullptr},

    {kEdit, nullptr, 57802, "&Undo Edit\tCtrl+Z"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, 57793, "Cu&t\tShift+Del"},
    {kEdit, nullptr, 57794, "&Copy\tCtrl+Ins"},
    {kEdit, nullptr, 57795, "&Paste Insert\tShift+Ins"},
    {kEdit, nullptr, 57796, "Paste &Over"},
    {kEdit, nullptr, 57803, "&Mute"},
    {kEdit, nullptr, 57806, "Select &All"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, 57804, "&Gain Adjust"},
    {kEdit, nullptr, 57805, "DC O&ffset"},
    {kEdit, nullptr, 57797, "&Filter"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, 57798, "P&lay"},
    {kEdit, "Play &Special", 57801, "&Loop\tCtrl+L"},
    {kEdit, "Play &Special", 57799, "&Half Speed"},
    {kEdit, "Play &Special", 57800, "&Double Speed"},
    {kEdit, "Play &Special", 57807, "&Arbitrary Speed"},
    {kEdit, nullptr, 0, nullptr},
    {kEdit, nullptr, 57923, "Meta&data"},

    {kView, nullptr, 57863, "&Time Series"},
    {kView, nullptr, 57864, "&Spectrum"},
    {kView, nullptr, 57865, "P&hase"},
    {kView, nullptr, 57866, "Spectro&gram"},
    {kView, nullptr, 57867, "3-D Sur&face"},
    {kView, nullptr, 0, nullptr},
    {kView, nullptr, 57914, "&Clear All Plots"},
    {kView, nullptr, 57915, "Close All &Plots"},
    {kView, nullptr, 57768, "Plot Options...\tF5"},
    {kView, nullptr, 0, nullptr},
    {kView, nullptr, 57808, "Main Toolbar"},
    {kView, nullptr, 57809, "Secondary Toolbar"},
    {kView, nullptr, 57810, "Lower Statusbar"},
    {kView, "Plot Toolbars", 57838, "Time Series"},
    {kView, "Plot Toolbars", 57839, "Spectrum"},
    {kView, "Plot Toolbars", 57840, "Phase"},
    {kView, "Plot Toolbars", 57841, "Spectrogram"},
    {kView, "Plot Toolbars", 57842, "3-D Surface"},

    {kMode, nullptr, 57773, "&Real Time"},
    {kMode, nullptr, 57774, "R&ecorder"},
    {kMode, nullptr, 57775, "&Post Process"},
    {kMode, nullptr, 0, nullptr},
    {kMode, nullptr, kCmdRun, "Run\tAlt+R"},
    {kMode, nullptr, kCmdStop, "Stop\tAlt+S"},
    {kMode, nullptr, kCmdStopThenRun, "Stop and Run\tF2"},
    {kMode, nullptr, kCmdStopHotKey, "Stop Everything\tF3"},
    {kMode, nullptr, kCmdToggleRunStop, "Run or Stop\tSpace"},

    {kSettings, nullptr, 57769, "Processing Settings...\tF4"},
    {kSettings, nullptr, 57917, "Triggering...\tF6"},
    {kSettings, nullptr, 57916, "Calibration...\tF9"},

    {kUtilities, nullptr, 57811, "&Signal Generator...\tF11"},
    {kUtilities, nullptr, 57812, "Save Signal To &Wave File..."},
    {kUtilities, nullptr, 57877, "Lock Signal Generator Channels"},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, 57813, "Peak &Frequency"},
    {kUtilities, nullptr, 57814, "Peak &Amplitude"},
    {kUtilities, nullptr, 57815, "Total &Power"},
    {kUtilities, nullptr, 57816, "&Total Harmonic Distortion (THD)"},
    {kUtilities, nullptr, 57817, "Total Harmonic Distortion + &Noise (THD+N)"},
    {kUtilities, nullptr, 57819, "&Intermodulation Distortion (IMD)"},
    {kUtilities, nullptr, 57820, "Signal to Noise &Ratio (SNR)"},
    {kUtilities, nullptr, 57821, "Signal to Nois&e And Distortion (SINAD)"},
    {kUtilities, "Noise Figure (NF)", 57899, "Left vs Right"},
    {kUtilities, "Noise Figure (NF)", 57900, "Right vs Left"},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, 57855, "Equivalent Noise Level (LEQ)"},
    {kUtilities, nullptr, 57925, "Cumulative Sound Exposure Level (cSEL)"},
    {kUtilities, nullptr, 57818, "Total Harmonic Distortion + Noise (THD+N) &vs Frequency"},
    {kUtilities, nullptr, 57823, "Rever&beration Time (RT-60)"},
    {kUtilities, nullptr, 57822, "Delay Finder"},
    {kUtilities, nullptr, 57904, "Phase Scope"},
    {kUtilities, nullptr, 57928, "Alerts"},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, 57879, "Macro Command Processor"},
    {kUtilities, "Data Logging", 57826, "&On"},
    {kUtilities, "Data Logging", 57827, "O&ff"},
    {kUtilities, "Data Logging", 57828, "&Setup..."},
    {kUtilities, nullptr, 0, nullptr},
    {kUtilities, nullptr, 57830, "Close &All Utilities"},

    {kWindow, nullptr, kCmdWindowCascade, "&Cascade\tShift+F5"},
    {kWindow, nullptr, kCmdWindowTileHorizontally, "Tile &Horizontally\tShift+F3"},
    {kWindow, nullptr, kCmdWindowTileVertically, "Tile &Vertically\tShift+F4"},
    {kWindow, nullptr, 0, nullptr},
    {kWindow, nullptr, 57830, "Close All &Utilities"},

    {kHelp, nullptr, 57831, "&Contents...\tF1"},
    {kHelp, nullptr, 57832, "&Search for Help on..."},
    {kHelp, nullptr, 57862, "&Getting Started"},
    {kHelp, nullptr, 0, nullptr},
    {kHelp, nullptr, 57835, "&Release Notes..."},
    {kHelp, nullptr, 57837, "&License Agreement..."},
    {kHelp, nullptr, 57836, "Go to Website..."},
    {kHelp, nullptr, 57912, "Run Demo Macro..."},
    {kHelp, nullptr, 0, nullptr},
    {kHelp, nullptr, 57784, "&About"},
};

// Table 191 is table 2 and Space, so both are one list; table 2 stops before its last entry.
const platform::AcceleratorSpec kAccelerators[] = {
    {"Shift+F5", kCmdWindowCascade},
    {"Shift+F3", kCmdWindowTileHorizontally},
    {"Shift+F4", kCmdWindowTileVertically},
    {"F7", 57785},
    {"F8", 57786},
    {"Ctrl+Ins", 57794},
    {"Shift+Del", 57793},
    {"Shift+Ins", 57795},
    {"Ctrl+Z", 57802},
    {"Ctrl+O", 57776},
    {"Ctrl+S", 57777},
    {"Ctrl+A", 57780},
    {"Ctrl+P", 57782},
    {"Ctrl+L", 57801},
    {"F1", 57831},
    {"F4", 57769},
    {"F5", 57768},
    {"F6", 57917},
    {"F9", 57916},
    {"F10", 57828},
    {"F11", 57811},
    {"Alt+R", kCmdRun},
    {"Alt+S", kCmdStop},
    {"F2", kCmdStopThenRun},
    {"F3", kCmdStopHotKey},
    {"Space", kCmdToggleRunStop},
};

}  // namespace

platform::MenuTable MainMenuTable() { return kMenu; }

platform::AcceleratorTable AcceleratorTableFor(int table) {
    const platform::AcceleratorTable all(kAccelerators);
    return table == kAcceleratorTableSpacebar ? all : all.first(all.size() - 1);
}
