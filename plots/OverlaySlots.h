#pragma once
// The spectrum view's overlay slots as plain rules: the file that holds a slot's curve, the name
// its legend shows, a pane's slot settings and composite records, and the comparison of a
// spectrum with an overlay that the limit test and the alerts make. Each pane has 14 slots:
// twelve stored curves and the composites C1 (slot index 12) and C2 (13). Pure code.
#include <string>

#include "plots/SpectrumPlotSettings.h"

class TOverlayData;
class TSpectralData;

inline constexpr int kStoredOverlaySlots = 12;
inline constexpr int kCompositeSlotC1 = 12;
inline constexpr int kCompositeSlotC2 = 13;

// "<folder>/L<n>.ovl" or "<folder>/R<n>.ovl" for slot number n (1 to 14).
std::string OverlaySlotFile(const std::string& folder, bool left, int n);

// What the legend shows for slot index `slot` (0 to 13) whose file carries `fileName`: the
// name, at most 24 characters; "Overlay 7" for a slot 7 named "Composite…" (any letter case);
// for an empty name "Overlay <slot + 1>", and "Composite 1" and "Composite 2" for the composites.
std::string OverlayLegendName(int slot, const std::string& fileName);

// Pane 0 (upper or single) or 1 (lower): its 14 slot settings, and its record of composite
// C1 (slot 12) or C2 (slot 13).
OverlaySlotSettings* PaneOverlaySlots(SpectrumPlotSettings& options, int pane);
const OverlaySlotSettings* PaneOverlaySlots(const SpectrumPlotSettings& options, int pane);
CompositeOverlaySettings& PaneComposite(SpectrumPlotSettings& options, int pane, int slot);

// The spectrum's live (or peak-hold) values of bins first … end − 1 against the overlay's level
// at each bin's frequency: 0 when every value lies above the overlay, 1 when every one lies at
// or below it, 2 when both occur, −2 when no bin was compared.
int CompareSpectrumToOverlay(const TSpectralData& spectrum, const TOverlayData& overlay, unsigned first, unsigned end,
                             bool peakHold);
