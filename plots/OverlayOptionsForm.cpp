/*
 * Runs the overlay options dialog on two stores: each row's curve and legend live in a slot file
 * in the overlay folder, while offset, colour and shown state live in the spectrum options. Load,
 * Save and CopyToOtherChannel work on the files at once, through TOverlayData; edited legends and
 * offsets reach their stores in Store. Rows count from 1 and the slot arrays from 0, hence the row
 * - 1 throughout.
 */
#include "plots/OverlayOptionsForm.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "plots/OverlaySlots.h"
#include "plots/TOverlayData.h"
#include "wavedata/SharedUtilities.h"

namespace {

using I = OverlayOptionsIds;
constexpr int kRowsInFirstBlock = 6;
constexpr double kOffsetLimit = 100.0;
const char kFileFilter[] = "Overlay *.ovl; mic comp *.mic; Filter *.flt (*.ovl *.mic *.flt)";

platform::FileDialogRequest FileRequest(const char* title, const OverlayDialogContext& context) {
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = kFileFilter;
    request.defaultExtension = "ovl";
    if (context.lastFolder) request.initialFolder = *context.lastFolder;
    return request;
}

// lastFolder is optional; without it the next dialog simply gets no initial folder.
void RememberFolder(const std::string& path, const OverlayDialogContext& context) {
    if (context.lastFolder) *context.lastFolder = ExtractFolder(path);
}

// An offset field's value; "nan" and the like are no offset.
std::optional<double> OffsetValue(const std::string& text) {
    // Written as a negated range test because NaN fails both comparisons and is thus refused;
    // testing for values outside the range would let it through.
    const double value = ConfigToReal(text);
    if (!(value >= -kOffsetLimit && value <= kOffsetLimit)) return std::nullopt;
    return value;
}

// Used where a file is saved or copied without an error message: "150" becomes 100 here, whereas
// Store refuses it. NaN is caught first, as std::clamp would hand it back.
double ClampedOffset(const std::string& text) {
    const double value = ConfigToReal(text);
    return std::isnan(value) ? 0.0 : std::clamp(value, -kOffsetLimit, kOffsetLimit);
}

}  // namespace

// The control ids come in two blocks with a gap between them. Row 6 has k = 5, so its ids start at
// 1094 and its copy button is 2316; row 7 starts the second block with k = 0, at 1116 and 2319.
OverlayRowIds OverlayRowControls(int row) {
    const int k = row <= kRowsInFirstBlock ? row - 1 : row - 1 - kRowsInFirstBlock;
    const int base = row <= kRowsInFirstBlock ? 1059 + 7 * k : 1116 + 7 * k;
    const int copy = row <= kRowsInFirstBlock ? 2311 + k : 2319 + k;
    return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, copy};
}

namespace OverlayOptionsForm {

std::string RowFile(const OverlayDialogContext& context, int row) {
    return OverlaySlotFile(context.folder, context.channel == 0, row);
}

std::string CopyButtonText(int channel) { return channel == 0 ? "Copy to Right Channel" : "Copy to Left Channel"; }

DialogForm Fill(const SpectrumPlotSettings& options, const OverlayDialogContext& context) {
    DialogForm form;
    const OverlaySlotSettings* slotSettings = PaneOverlaySlots(options, context.pane);
    for (int row = 1; row <= kOverlaySlots; ++row) {
        const OverlayRowIds ids = OverlayRowControls(row);
        const std::string name = TOverlayData(0.0f, RowFile(context, row), 0, true, false).Name();
        // An unnamed slot gets its row number as the legend, so no legend field starts out blank.
        form.texts[ids.legend] = name.empty() ? "Overlay " + std::to_string(row) : name;
        form.texts[ids.offset] = FormatConfigFixed(slotSettings[row - 1].OffsetDb, 6, 2);
    }
    form.texts[I::kLegendSize] = FormatConfigInt(options.OverlayLegendSize);
    return form;
}

std::string ProposedFileName(const std::string& legend) {
    if (legend.empty()) return "*.ovl";
    std::string name = legend;
    // Replaces characters that file names may not contain: the legend "A/B: 1" is proposed as
    // "A_B_ 1.ovl".
    for (char& c : name)
        if (std::string_view("\"/:<>?\\|*").find(c) != std::string_view::npos) c = '_';
    return name + ".ovl";
}

std::optional<std::string> Load(int row, SpectrumPlotSettings& options, const OverlayDialogContext& context) {
    const std::string path = platform::AskOpenFileName(FileRequest("Load Overlay File", context));
    if (path.empty()) return std::nullopt;
    RememberFolder(path, context);
    TOverlayData overlay(0.0f, path, context.scaleKind, false, false);
    // A cancelled dialog, a file without a curve and a failed write each give nullopt, and the
    // row's shown state changes only after all have passed.
    if (!overlay.HasCurve()) return std::nullopt;
    const std::string name = overlay.Name();
    // The row's file becomes a normalised copy of the chosen one.
    if (!overlay.WriteFile(RowFile(context, row), name)) return std::nullopt;
    PaneOverlaySlots(options, context.pane)[row - 1].Shown = 1;
    return name;
}

void Save(int row, const std::string& legend, const std::string& offsetText, const OverlayDialogContext& context) {
    platform::FileDialogRequest request = FileRequest("Save Overlay File", context);
    request.initialName = ProposedFileName(legend);
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    RememberFolder(path, context);
    // Band data carry the offset into the file; other data keep their stored levels.
    TOverlayData overlay(float(ClampedOffset(offsetText)), RowFile(context, row), context.scaleKind, false, false);
    // Writes what the row's slot file holds under the chosen name, with the legend as now typed; a
    // row without a curve writes nothing.
    if (overlay.HasCurve()) overlay.WriteFile(path, legend);
}

void CopyToOtherChannel(int row, const std::string& legend, const std::string& offsetText,
                        SpectrumPlotSettings& options, const OverlayDialogContext& context) {
    TOverlayData overlay(0.0f, RowFile(context, row), context.scaleKind, false, false);
    if (!overlay.HasCurve()) return;
    // Read and written, not copied: the other file changes only once the new one is whole.
    if (!overlay.WriteFile(OverlaySlotFile(context.folder, context.channel != 0, row), legend)) return;
    // Offset and shown state follow only after the file is written, so a failed copy leaves the
    // other channel's settings alone.
    const float offset = float(ClampedOffset(offsetText));
    OverlaySlotSettings* slotSettings = nullptr;
    // With independent channels the target is the same pane of the other channel's options.
    // Otherwise both channels share one record and the pane tells them apart: copying from channel
    // 0 goes to pane 1, and from channel 1 to pane 0.
    if (context.independent && context.otherChannel)
        slotSettings = PaneOverlaySlots(*context.otherChannel, context.pane);
    else
        slotSettings = PaneOverlaySlots(options, context.channel == 0 ? 1 : 0);
    slotSettings[row - 1].Shown = 1;
    slotSettings[row - 1].OffsetDb = offset;
}

DialogForm Defaults(SpectrumPlotSettings& options, int pane) {
    DialogForm form;
    OverlaySlotSettings* slotSettings = PaneOverlaySlots(options, pane);
    for (int row = 1; row <= kOverlaySlots; ++row) {
        // Colours change in the options at once, while legends, offsets and size are just put into
        // the form and wait for Store.
        slotSettings[row - 1].Color = kDefaultOverlayColors[row - 1];
        const OverlayRowIds ids = OverlayRowControls(row);
        form.texts[ids.legend] = row == kCompositeSlotC1 + 1   ? "Composite 1"
                                 : row == kCompositeSlotC2 + 1 ? "Composite 2"
                                                               : "Overlay " + std::to_string(row);
        form.texts[ids.offset] = "0.0";
    }
    form.texts[I::kLegendSize] = "10";
    return form;
}

bool Store(const DialogForm& form, SpectrumPlotSettings& options, const OverlayDialogContext& context) {
    // The size is tested as a 64-bit number before the cast to uint16_t, which would otherwise
    // wrap a large entry into the allowed range.
    const int64_t size = ConfigToInt(form.Text(I::kLegendSize));
    if (size < I::kMinLegendSize || size > I::kMaxLegendSize) {
        platform::ShowErrorMessage("Overlay Legend size must be between 10 and " + std::to_string(I::kMaxLegendSize));
        return false;
    }
    options.OverlayLegendSize = uint16_t(size);
    OverlaySlotSettings* slotSettings = PaneOverlaySlots(options, context.pane);
    for (int row = 1; row <= kOverlaySlots; ++row) {
        const OverlayRowIds ids = OverlayRowControls(row);
        const std::string file = RowFile(context, row);
        TOverlayData overlay(0.0f, file, context.scaleKind, false, false);
        // Rewrites the slot file with the edited legend. It was read with offset 0, so the stored
        // levels are not shifted; the row's offset goes to the options instead.
        if (overlay.HasCurve()) overlay.WriteFile(file, form.Text(ids.legend));
        const std::optional<double> offset = OffsetValue(form.Text(ids.offset));
        // Rows are handled in order, so a refused offset in row 5 leaves rows 1 to 4 and the
        // legend size stored, and the later rows as they were.
        if (!offset) {
            platform::ShowErrorMessage("Overlay Offset must be between -100 and +100 dB");
            return false;
        }
        slotSettings[row - 1].OffsetDb = float(*offset);
    }
    return true;
}

}  // namespace OverlayOptionsForm
