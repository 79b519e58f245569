/*
 * Maps an overlay slot to its file, legend and settings, and condenses a bin-by-bin comparison
 * into one code. File numbers count from 1 but slot indices from 0, so slot index 6 belongs to
 * file number 7. The lookups return pointers and references into the caller's settings, which must
 * outlive them.
 */
#include "plots/OverlaySlots.h"

#include "analysis/OverlayTextLine.h"
#include "analysis/TSpectralData.h"
#include "plots/TOverlayData.h"

namespace {
constexpr std::size_t kLegendChars = 24;
constexpr int kSlotNamedAfterComposites = 6;  // slot 7
}  // namespace

std::string OverlaySlotFile(const std::string& folder, bool left, int n) {
    return folder + (left ? "/L" : "/R") + std::to_string(n) + ".ovl";
}

std::string OverlayLegendName(int slot, const std::string& fileName) {
    if (slot == kSlotNamedAfterComposites && StartsWithNoCase(fileName, "Composite")) return "Overlay 7";
    if (!fileName.empty()) return fileName.substr(0, kLegendChars);
    if (slot == kCompositeSlotC1) return "Composite 1";
    if (slot == kCompositeSlotC2) return "Composite 2";
    return "Overlay " + std::to_string(slot + 1);
}

OverlaySlotSettings* PaneOverlaySlots(SpectrumPlotSettings& options, int pane) {
    return pane == 1 ? options.Overlays2 : options.Overlays1;
}

const OverlaySlotSettings* PaneOverlaySlots(const SpectrumPlotSettings& options, int pane) {
    return pane == 1 ? options.Overlays2 : options.Overlays1;
}

CompositeOverlaySettings& PaneComposite(SpectrumPlotSettings& options, int pane, int slot) {
    // Any slot other than 13 yields the pane's C1 record. The digits in the field names do not
    // read as pane then slot: Composite21 is C2 of pane 0.
    if (pane == 1) return slot == kCompositeSlotC2 ? options.Composite22 : options.Composite2;
    return slot == kCompositeSlotC2 ? options.Composite21 : options.Composite1;
}

int CompareSpectrumToOverlay(const TSpectralData& spectrum, const TOverlayData& overlay, unsigned first, unsigned end,
                             bool peakHold) {
    bool above = false;
    bool atOrBelow = false;
    for (unsigned bin = first; bin < end; ++bin) {
        const float value = peakHold ? spectrum.GetPeakHoldValue(bin) : spectrum.GetValue(bin, false);
        // A value equal to the overlay's level, or one that is not a number, counts as at or
        // below.
        if (value > overlay.LevelAt(spectrum.BinToFrequency(bin)))
            above = true;
        else
            atOrBelow = true;
    }
    if (above && atOrBelow) return 2;
    if (above) return 0;
    return atOrBelow ? 1 : -2;
}
