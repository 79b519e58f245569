/*
 * Builds the context menu as a tree of items from a small state record and turns chosen marker and
 * smoothing commands back into a marker index or bin count. The builder and the decoders share the
 * same id blocks, so a change to one needs the matching change in the other.
 */
#include "plots/SpectrumMenus.h"

namespace {

// Makes items that are always enabled; an entry that can be greyed has to be written out in full,
// as the clear-marker ones are.
PlotMenuItem Item(int id, const char* text, bool checked = false) { return PlotMenuItem{id, text, checked, true, {}}; }
PlotMenuItem Separator() { return PlotMenuItem{}; }
PlotMenuItem Submenu(const char* text, std::vector<PlotMenuItem> items) {
    return PlotMenuItem{0, text, false, true, std::move(items)};
}

// Markers 1 to 6 and 7 to 8 have separate id blocks. Counting straight on from 811 would give
// marker 8 the id 818, which is kCmdClearSpectrum.
int SetMarkerCommand(int n) { return n < 6 ? kCmdSetMarker1 + n : kCmdSetMarker7 + (n - 6); }

}  // namespace

std::vector<PlotMenuItem> SpectrumContextMenu(const SpectrumMenuState& state) {
    std::vector<PlotMenuItem> menu = {
        Item(kCmdCopyAsText, "&Copy As Text"),
        Item(kCmdWriteTextFile, "Write to &Text File..."),
        Item(kCmdCopyBitmap, "Copy As &Bitmap"),
        Item(kCmdWriteBitmapFile, "Write to Bitmap File..."),
        Separator(),
        Item(kCmdClearSpectrum, "Clear &Spectrum"),
        Item(kCmdClearPeakHold, "Clear &Peak Hold"),
        Item(kCmdAutoScale, "&Autoscale Spectrum"),
        Separator(),
        Item(kCmdPullCursorToTrace, "Pull Cursor To Trace", state.grabCursor),
        Separator(),
        Item(kCmdInverseFft, "&Inverse FFT"),
        Item(kCmdComputeCepstrum, "Compute Cepstrum"),
        Item(kCmdBandwidthQ, "Bandwidth and &Q Factor"),
        Separator(),
    };
    // Each optional item brings its own separator, so leaving it out doesn't put two separators in
    // a row.
    if (state.calibrationItem) {
        menu.push_back(Item(kCmdSetCalibration, "Set Calibration to 0 dBr at this frequency"));
        menu.push_back(Separator());
    }
    if (state.ambientItem) {
        menu.push_back(Item(kCmdAmbientCompensate, "Ambient Compensate Spectrum"));
        menu.push_back(Separator());
    }
    std::vector<PlotMenuItem> set, clear;
    for (int n = 0; n < 8; ++n) {
        const std::string number = std::to_string(n + 1);
        set.push_back(PlotMenuItem{SetMarkerCommand(n), number, false, true, {}});
        clear.push_back(PlotMenuItem{kCmdClearMarker1 + n, number, false, state.markerEnabled[n], {}});
    }
    clear.push_back(Item(kCmdClearAllMarkers, "All"));
    menu.push_back(Submenu("Set Marker", std::move(set)));
    menu.push_back(Submenu("Clear Marker", std::move(clear)));
    menu.push_back(Item(kCmdMarkerOptions, "Marker &Options..."));
    menu.push_back(Separator());
    // The ids must run on from kCmdSmoothNone in this order, because SmoothingBins computes the
    // width from the distance: 833 is 3 away and gives 7 bins.
    menu.push_back(Submenu("Smooth Spectrum",
                           {Item(830, "None"), Item(831, "3 bins"), Item(832, "5 bins"), Item(833, "7 bins"),
                            Item(834, "9 bins"), Item(835, "11 bins"), Item(836, "13 bins"), Item(837, "15 bins")}));
    menu.push_back(Separator());
    menu.push_back(Item(kCmdViewDataValues, "&View Data Values", state.dataViewOpen));
    menu.push_back(Separator());
    menu.push_back(Item(kCmdProperties, "&Properties"));
    menu.push_back(Item(kCmdHelp, "&Help"));
    return menu;
}

// Undoes SetMarkerCommand: 816 gives 5, 822 gives 6 and 823 gives 7.
int SetMarkerIndex(int command) {
    if (command >= kCmdSetMarker1 && command < kCmdSetMarker1 + 6) return command - kCmdSetMarker1;
    if (command == kCmdSetMarker7 || command == kCmdSetMarker7 + 1) return 6 + (command - kCmdSetMarker7);
    return -1;
}

// The "All" command, 859, lies just past this block and gives -1, so it has to be handled apart
// from the single markers.
int ClearMarkerIndex(int command) {
    return command >= kCmdClearMarker1 && command < kCmdClearMarker1 + 8 ? command - kCmdClearMarker1 : -1;
}

int SmoothingBins(int command) {
    return command >= kCmdSmoothNone && command <= kCmdSmoothNone + 7 ? 1 + 2 * (command - kCmdSmoothNone) : 0;
}
