// Edit › Filter: the FIR filter of the frame's FilterSettings over the selection of the active
// time view, in place in the current wave, with the status bar's progress, Esc to cancel and
// one undo copy; and the enabling that Filter shares with the play commands.
#include <string>

#include "analysis/WaveFilterPass.h"
#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TPlotBase.h"
#include "wavedata/CFilterDialog.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kFilteringCaption = "Filtering in progress... press <Esc> to cancel.";
constexpr const char* kFilteringFailed =
    "Filtering failed: the wave file could not be read or written. The selection is unchanged.";

}  // namespace

bool CMainFrame::OnUpdateSelectionCommand() const {
    TPlotBase* view = GetActiveTimeView();
    return view && view->CanPlaySelection();
}

void CMainFrame::OnEditFilter() {
    TPlotBase* view = GetActiveTimeView();
    if (!view || !m_pWaveFile) return;
    uint32_t start = 0;
    uint32_t end = 0;
    GetSelectedFrames(view, &start, &end);
    if (!ConfirmDiskFileEdit()) return;
    CFilterDialog dialog(this, m_pWaveFile->GetFormat(), &m_FilterSettings);
    if (dialog.DoModal() != QDialog::Accepted) return;
    if (!ApplyFilter(m_pWaveFile, start, end)) return;
    // Both channels may have changed, so both channels' views are rebuilt, as after the other
    // edits; the toolbar's position stays where the pass put it back.
    RefreshViewsAfterEdit(false);
}

bool CMainFrame::ApplyFilter(TWaveFile* wave, unsigned start, unsigned end) {
    InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
    FilterPassProgress progress;
    progress.started = [&display] { display.Begin(kFilteringCaption); };
    progress.step = [&display](int percent) { display.Step(percent); };
    progress.ended = [&display] { display.End(); };
    FirDesignContext design;
    design.programIniPath = std::string(FixedText(m_ProgramIniPath));

    const FilterPassResult result = FilterWaveSegment(wave, start, end, m_FilterSettings, design, progress);
    // A refused design has shown the reader's own message, and a cancel needs none.
    if (result == FilterPassResult::StepFailed || result == FilterPassResult::NoUndoCopy)
        platform::ShowMessageBox(kFilteringFailed, platform::kProductTitle, platform::MessageBoxIcon::Error,
                                 platform::MessageBoxButtons::Ok);
    return result == FilterPassResult::Filtered;
}
