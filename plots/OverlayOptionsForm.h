#pragma once
// The pure half of the "Overlay Options" dialog (TOverlayDialog): its control ids, what its 14
// rows show for a pane's slots, and what its buttons do to the copy of the view's settings and to
// the overlay files. Rows 1 to 12 are the stored overlays, 13 and 14 the composites C1 and C2;
// row n edits slot n of the pane and the overlay file of row n ("L<n>.ovl" for the left
// channel, "R<n>.ovl" for the right, in the overlay folder). Names and curves are written to the
// files at once; the settings copy is the caller's to apply after OK. Every message names its
// fault in an error box; files that cannot be read or written are left as they were, unreported.
// Pure code; GUI thread (file dialogs and message boxes through platform/core).
#include <optional>
#include <string>

#include "platform/core/DialogForm.h"
#include "plots/SpectrumPlotSettings.h"

struct OverlayOptionsIds {
    enum : int {
        kDialog = 117,
        kLegendSize = 1108,
        kDefaults = 1002,
        kHelp = 1001,
        kHelpTopic = 120,
        kMinLegendSize = 10,
        kMaxLegendSize = 24,
    };
};

// The controls of row n (1 to 14).
struct OverlayRowIds {
    int legend, offset, spin, save, load, change, swatch, copy;
};
OverlayRowIds OverlayRowControls(int row);

// What the dialog works on besides the settings copy.
struct OverlayDialogContext {
    std::string folder;  // the overlay folder
    int channel = 0;     // 0 left, 1 right
    int scaleKind = 0;   // the channel's frequency scale; 2 (octave) reads band data
    int pane = 0;        // 0 pane 1, 1 pane 2
    // Each channel has views of its own; the other channel's record in the frame then takes
    // a copied slot.
    bool independent = false;
    SpectrumPlotSettings* otherChannel = nullptr;
    std::string* lastFolder = nullptr;  // the folder last browsed for overlays (kept by the frame)
};

namespace OverlayOptionsForm {

std::string RowFile(const OverlayDialogContext& context, int row);
// "Copy to Right Channel", or for a right-channel dialog "Copy to Left Channel".
std::string CopyButtonText(int channel);
// Each row's legend (its file's name, or "Overlay <n>") and offset ("%6.2f"), the legend size.
DialogForm Fill(const SpectrumPlotSettings& options, const OverlayDialogContext& context);
// The name the Save dialog proposes for a legend: every '"', '/', ':', '<', '>', '?', '\',
// '|' and '*' an underscore, then ".ovl"; "*.ovl" for an empty legend.
std::string ProposedFileName(const std::string& legend);
// "Load...": the file the user picks is read (offset 0) and written as the row's file under its
// own name; its name comes back, and the slot is shown in the copy. Nothing (and nothing
// changed) when the user cancels or the file cannot be read.
std::optional<std::string> Load(int row, SpectrumPlotSettings& options, const OverlayDialogContext& context);
// "Save...": the row's file, read with the offset field's value (kept within ±100 dB), written
// to the file the user names with the legend as its name.
void Save(int row, const std::string& legend, const std::string& offsetText, const OverlayDialogContext& context);
// "Copy to … Channel": the row's file written as the other channel's file of the same number,
// named by the legend; that slot is then shown with the row's offset: in the other channel's
// record when channels are independent, else in the other pane of the copy.
void CopyToOtherChannel(int row, const std::string& legend, const std::string& offsetText,
                        SpectrumPlotSettings& options, const OverlayDialogContext& context);
// "Defaults": the pane's slot colours in the copy; the texts the rows and the size show then.
DialogForm Defaults(SpectrumPlotSettings& options, int pane);
// OK: the legend size (10 to 24), then row by row the file renamed to its legend and the offset
// (within ±100 dB) stored. False, with the user told and the rows before stored, at the first
// value out of range.
bool Store(const DialogForm& form, SpectrumPlotSettings& options, const OverlayDialogContext& context);

}  // namespace OverlayOptionsForm
