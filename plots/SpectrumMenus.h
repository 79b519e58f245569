#pragma once
// The spectrum view's pop-up menu as data: the menu of a right click in a pane (the one while a
// measurement cursor is held is every view's, PlotCursorMenu). The view shows it; tests read it.
// Pure code.
#include <string>
#include <vector>

#include "plots/PlotMenu.h"

// The commands of the menus (the strip's control ids are in SpectrumViewLayout.h).
enum SpectrumCommand : int {
    kCmdComputeCepstrum = 801,
    kCmdCopyAsText = 802,
    kCmdInverseFft = 803,
    kCmdViewDataValues = 804,
    kCmdSetMarker1 = 811,  // 811 … 816 markers 1 to 6
    kCmdSetMarker7 = 822,  // 822, 823 markers 7 and 8
    kCmdClearSpectrum = 818,
    kCmdClearPeakHold = 819,
    kCmdAutoScale = 820,
    kCmdBandwidthQ = 821,
    kCmdSmoothNone = 830,    // 830 … 837: 1, 3, … 15 bins
    kCmdClearMarker1 = 851,  // 851 … 858
    kCmdClearAllMarkers = 859,
    kCmdMarkerOptions = 860,
    kCmdPullCursorToTrace = 870,
    kCmdSetCalibration = 872,
    kCmdAmbientCompensate = 873,
    kCmdProperties = 1500,
    kCmdHelp = 1501,
    kCmdCopyBitmap = kPlotCopyBitmap,
    kCmdCopyCursorValues = kPlotCopyCursorValues,
    kCmdWriteTextFile = 1520,
    kCmdWriteBitmapFile = kPlotWriteBitmapFile,
};
inline constexpr int kPlotOptionsCommand = 57768;  // the frame's "Plot Options..."
inline constexpr int kSpectrumHelpTopic = 130;

// What the context menu depends on.
struct SpectrumMenuState {
    bool grabCursor = false;       // GrabCursorFlag: "Pull Cursor To Trace" checked
    bool calibrationItem = false;  // "Set Calibration to 0 dBr at this frequency" offered
    bool ambientItem = false;      // "Ambient Compensate Spectrum" offered
    bool markerEnabled[8] = {};    // "Clear Marker" n is greyed unless its marker is on
    bool dataViewOpen = false;     // "View Data Values" checked
};

std::vector<PlotMenuItem> SpectrumContextMenu(const SpectrumMenuState& state);

// The marker (0 … 7) of a "Set Marker" or "Clear Marker" command, -1 for any other command.
int SetMarkerIndex(int command);
int ClearMarkerIndex(int command);
// The bins a "Smooth Spectrum" command smooths over (1 for "None"), 0 for any other command.
int SmoothingBins(int command);
