// The spectrum view's overlay commands: storing a trace as an overlay file, showing and hiding
// overlays, building the composites C1 and C2, reloading the overlays from their files and the
// overlay options dialog.
#include <QCheckBox>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/PlotWindow.h"
#include "plots/FrameActions.h"
#include "plots/OverlaySlots.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TCompositeOverlayDialog.h"
#include "plots/TOverlayDialog.h"
#include "plots/TOverlaySourceSelectDialog.h"
#include "plots/TSpectraPlot.h"
#include "wavedata/SharedUtilities.h"

// Turns a one-based pane number into the zero-based index used for the slot arrays. A result of 0
// or more also means that the options and the scaling settings exist, so callers that have checked
// it use both pointers without another test.
int TSpectraPlot::OverlayPaneIndex(int pane) const {
    if (!m_POptions || !m_PScaling) return -1;
    if (pane == 1) return 0;
    if (pane == 2 && m_PaneCount == 2) return 1;
    return -1;
}

std::string TSpectraPlot::OverlayFile(int paneIndex, int slot) const {
    // Without a folder there is no file, rather than one at the root.
    if (m_OverlayFolder.empty()) return std::string();
    // The flag is true only for the first pane while it shows channel 0; the first pane on another
    // channel and the second pane share the other value. Slots count from 0 here and from 1 in the
    // file name.
    return OverlaySlotFile(m_OverlayFolder, paneIndex == 0 && m_Channel == 0, slot + 1);
}

// Reads the slot's file with the slot's own offset and the present scale types, and returns null
// when no curve comes out. It uses m_PScaling unchecked, so the caller must have made sure of it.
std::unique_ptr<TOverlayData> TSpectraPlot::LoadSlotOverlay(int paneIndex, int slot) const {
    const OverlaySlotSettings& settings = PaneSlots(paneIndex)[slot];
    auto overlay =
        std::make_unique<TOverlayData>(settings.OffsetDb, OverlayFile(paneIndex, slot), m_PScaling->FreqScaleType,
                                       false, m_PScaling->AmpScaleType == kAmpScaleLogMagnitude);
    if (!overlay->HasCurve()) return nullptr;
    return overlay;
}

void TSpectraPlot::LoadOverlaySlot(int paneIndex, int slot) {
    OverlayState& state = m_Overlays[paneIndex][slot];
    // Cleared before loading, so a file that can't be read leaves the slot empty instead of
    // showing the old curve.
    state = OverlayState{};
    state.curve = LoadSlotOverlay(paneIndex, slot);
    if (!state.curve) return;
    BuildOverlayPoints(*state.curve, paneIndex, state.points, state.count);
    state.points.resize(std::size_t(state.count));
    state.totalPower = state.curve->m_TotalPower;
}

// Brings all slots of both panes in line with the options and the files on disk. Slots of a second
// pane that isn't there are still emptied, so no old curves stay behind.
void TSpectraPlot::ReloadOverlays() {
    if (m_Creating) return;
    if (m_POptions && m_PScaling) {
        const platform::WaitCursor wait;
        for (int pane = 0; pane < 2; ++pane) {
            OverlaySlotSettings* settings = PaneSlots(pane);
            const bool loaded = pane == 0 || m_PaneCount == 2;
            // The composites first, so that the curves shown below are those of the slots now.
            if (loaded) {
                // BuildCompositeOverlay takes the one-based pane number, the loop counts from 0.
                BuildCompositeOverlay(pane + 1, kCompositeSlotC1);
                BuildCompositeOverlay(pane + 1, kCompositeSlotC2);
            }
            for (int n = 0; n < kOverlaySlots; ++n) {
                m_Overlays[pane][n] = OverlayState{};
                if (!loaded || !settings[n].Shown) continue;
                if (m_pOverlayChecks[pane][n]) m_pOverlayChecks[pane][n]->setChecked(true);
                LoadOverlaySlot(pane, n);
            }
        }
    }
    LayoutOverlayControls();
}

void TSpectraPlot::RepaintOverlays(int paneIndex) {
    const platform::PixelRect pane = PaneRect(paneIndex);
    // Covers the strip to the right of the pane, from a readout line above it down to its bottom
    // edge.
    InvalidateRect(
        platform::PixelRect{pane.right, pane.top - m_ReadoutFontHeight - 4, GetClientRect().right, pane.bottom}, true);
    InvalidateRect(m_PlotArea, true);
    // Reloads every shown slot of both panes, not only those of the pane being repainted.
    ReloadOverlays();
    RedrawPlot(0.0f);
    UpdateWindow();
}

// Writes the pane's current trace, or its held peaks, to the slot's file and then shows the slot.
// The source comes from forcePeakHold, from the dialog when `ask` is set, or else from the last
// choice. Here `pane` counts from 1 and `slot` from 0.
void TSpectraPlot::StoreOverlay(int pane, int slot, bool ask, bool forcePeakHold, const char* name) {
    const int p = OverlayPaneIndex(pane);
    if (slot < 0 || slot >= kOverlaySlots || p < 0) return;
    // Fetched before the test and before OverlayFile, since both work on m_OverlayFolder.
    if (m_pActions) m_OverlayFolder = m_pActions->OverlayFolder();
    if (!FolderExists(m_OverlayFolder.c_str(), true)) return;

    bool peakHold = false;
    if (m_POptions->PeakHold == 0) {
        // Nothing is held to store.
        if (forcePeakHold) return;
    } else if (ask && !forcePeakHold) {
        // The dialog edits a copy, so cancelling leaves the remembered choice alone.
        uint8_t choice = s_OverlaySourceChoice;
        TOverlaySourceSelectDialog dialog(Window(), &choice);
        if (dialog.DoModal() != QDialog::Accepted) return;
        peakHold = choice == 1;
    } else {
        peakHold = forcePeakHold || s_OverlaySourceChoice == 1;
    }
    // Remembered for later calls that don't ask, also when the source was forced or peak hold is
    // off.
    s_OverlaySourceChoice = peakHold ? 1 : 0;

    const std::string file = OverlayFile(p, slot);
    // Without a given name the title already in the file is kept; if that is empty, slot 2 becomes
    // "Overlay 3".
    std::string title = name ? std::string(name) : TOverlayData(0.0f, file, 0, true, false).Name();
    if (title.empty()) title = "Overlay " + std::to_string(slot + 1);
    {
        const platform::WaitCursor wait;
        // The file holds the trace itself; the slot's offset is added once, when it is shown.
        OverlayState& state = m_Overlays[p][slot];
        state = OverlayState{};
        state.curve = std::make_unique<TOverlayData>();
        state.curve->FromSpectrum(0.0f, PaneSpectrum(p), peakHold);
        if (!state.curve->WriteFile(file, title)) {
            platform::ShowErrorMessage("Spectrum Plot - Unable to write the overlay file " + file);
            return;
        }
    }
    OverlaySlotSettings& settings = PaneSlots(p)[slot];
    if (QCheckBox* check = m_pOverlayChecks[p][slot]; check && !check->isChecked()) check->setChecked(true);
    // Has to be set before ReloadOverlays, which loads only slots marked as shown.
    settings.Shown = 1;

    ReloadOverlays();
    // C1 and C2 may be made from the slot just stored, so those on show are brought up to date
    // too.
    for (int composite : {kCompositeSlotC1, kCompositeSlotC2}) {
        BuildCompositeOverlay(pane, composite);
        if (PaneSlots(p)[composite].Shown) ApplyOverlayCheck(pane, composite);
    }
    RepaintOverlays(p);
}

// Lets the user edit the definition of C1 or C2 and shows the result. The slot comes first here
// and the pane second, the reverse of the neighbouring methods.
void TSpectraPlot::EditCompositeOverlay(int slot, int pane) {
    const int p = OverlayPaneIndex(pane);
    if (p < 0 || (slot != kCompositeSlotC1 && slot != kCompositeSlotC2)) return;
    // A reference into the options; the dialog works on the copy, which is written back only after
    // OK.
    CompositeOverlaySettings& record = PaneComposite(*m_POptions, p, slot);
    CompositeOverlaySettings copy = record;
    TCompositeOverlayDialog dialog(Window(), &copy);
    if (dialog.DoModal() != QDialog::Accepted) return;
    record = copy;
    BuildCompositeOverlay(pane, slot);
    if (QCheckBox* check = m_pOverlayChecks[p][slot]) check->setChecked(true);
    // For a composite that was hidden, the build above returned at once. With Shown set,
    // ApplyOverlayCheck leads to ReloadOverlays, which builds it.
    PaneSlots(p)[slot].Shown = 1;
    ApplyOverlayCheck(pane, slot);
    RefreshPlot();
}

// Makes C1 or C2 from the pane's other slots and writes it to the slot's file; nothing is drawn
// here. A hidden composite or a pane without a spectrum is skipped, so Shown must be set first.
void TSpectraPlot::BuildCompositeOverlay(int pane, int slot) {
    const int p = OverlayPaneIndex(pane);
    if (p < 0 || (slot != kCompositeSlotC1 && slot != kCompositeSlotC2)) return;
    const OverlaySlotSettings* settings = PaneSlots(p);
    const TSpectralData* spectrum = PaneSpectrum(p);
    if (!settings[slot].Shown || !spectrum) return;
    const CompositeOverlaySettings record = PaneComposite(*m_POptions, p, slot);
    // The slots the composite is made of; one that cannot be loaded counts as not loaded.
    std::unique_ptr<TOverlayData> loaded[TOverlayData::kCompositeSources];
    // Plain pointers into `loaded`, which owns the curves and must live until MakeComposite is
    // done. Slots that are unused or fail to load stay null.
    TOverlayData* sources[TOverlayData::kCompositeSources] = {};
    for (int n = 0; n < TOverlayData::kCompositeSources; ++n) {
        // A difference with FirstIndex 0 and SecondIndex 1 loads just those two slots; otherwise
        // the Include flags decide.
        const bool used =
            record.CompositeType == 1 ? (n == record.FirstIndex || n == record.SecondIndex) : record.Include[n] != 0;
        if (!used) continue;
        // The sources come in with their own slot offsets; the composite slot's offset is applied
        // later, when its file is loaded.
        loaded[n] = LoadSlotOverlay(p, n);
        sources[n] = loaded[n].get();
    }
    TOverlayData composite;
    composite.MakeComposite(spectrum, sources, record);
    // A composite that cannot be made leaves the slot's file as it was.
    if (composite.m_bError) return;
    // The title is read back from the present file, so a rebuild keeps it.
    const std::string file = OverlayFile(p, slot);
    // Rebuilt at every reload: a file that holds this composite already is not written again.
    composite.WriteFile(file, TOverlayData(0.0f, file, 0, true, false).Name(), true);
}

// Makes the slot follow its check box, or the stored Shown flag where there is no check box. The
// result tells whether the view has a window, not whether a curve was loaded.
bool TSpectraPlot::ApplyOverlayCheck(int pane, int slot) {
    const int p = OverlayPaneIndex(pane);
    if (p < 0 || slot < 0 || slot >= kOverlaySlots) return false;
    OverlaySlotSettings& settings = PaneSlots(p)[slot];
    const QCheckBox* check = m_pOverlayChecks[p][slot];
    const bool checked = check ? check->isChecked() : settings.Shown != 0;
    settings.Shown = checked ? 1 : 0;
    if (checked)
        LoadOverlaySlot(p, slot);
    else
        m_Overlays[p][slot] = OverlayState{};
    RepaintOverlays(p);
    return Window() != nullptr;
}

void TSpectraPlot::ShowOverlay(int pane, int slot) { SetOverlayShown(pane, slot, true); }
void TSpectraPlot::HideOverlay(int pane, int slot) { SetOverlayShown(pane, slot, false); }

void TSpectraPlot::SetOverlayShown(int pane, int slot, bool shown) {
    const int p = OverlayPaneIndex(pane);
    if (p < 0 || slot < 0 || slot >= kOverlaySlots) return;
    // The check box is set first because ApplyOverlayCheck trusts it over the Shown flag and would
    // otherwise undo the change.
    if (QCheckBox* check = m_pOverlayChecks[p][slot]) check->setChecked(shown);
    PaneSlots(p)[slot].Shown = shown ? 1 : 0;
    ApplyOverlayCheck(pane, slot);
}

void TSpectraPlot::OnOverlayOptions(int pane) {
    const int p = OverlayPaneIndex(pane);
    if (p < 0 || !m_PFftSettings) return;
    FrameActions* frame = m_pActions;
    // The dialog edits this copy, so a cancel leaves the view's options as they were.
    SpectrumPlotSettings copy = *m_POptions;
    OverlayDialogContext context;
    context.folder = m_OverlayFolder;
    context.channel = p == 0 ? m_Channel : 1;
    context.scaleKind = m_PScaling->FreqScaleType;
    context.pane = p;
    context.independent = m_PFftSettings->IndependentScalingAndCalibration != 0;
    std::string lastFolder;
    if (frame) {
        // This points at the frame's own record of the other channel, which the copy above doesn't
        // cover.
        context.otherChannel = &frame->SpectrumOptions(context.channel == 0 ? 1 : 0);
        lastFolder = frame->LastOverlayFolder();
        // The context holds the address of a local string, which must outlive the dialog.
        context.lastFolder = &lastFolder;
    }
    TOverlayDialog dialog(Window(), &copy, context);
    const bool accepted = dialog.DoModal() == QDialog::Accepted;
    // The folder browsed is remembered whether or not the dialog ended with OK.
    if (frame) frame->SetLastOverlayFolder(lastFolder);
    if (!accepted) return;
    *m_POptions = copy;
    // Depends on the options just stored, so it is worked out again before the plot is refreshed.
    m_RightMargin = SpectrumRightMargin(*m_POptions);
    RefreshPlot();
    ReloadOverlays();
    Invalidate(true);
    if (p == 0 && context.independent && frame) frame->RefreshSpectrumViews();
}
