// What the views ask of the frame beyond its named commands (FrameActions).
#include <initializer_list>
#include <string>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CToolbar2.h"
#include "platform/core/FixedText.h"
#include "plots/TPhasePlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/SharedUtilities.h"

std::string CMainFrame::ProgramIniPath() const { return std::string(FixedText(m_ProgramIniPath)); }

// Setting a threshold also switches the trigger on. The toolbar is updated last so that its
// buttons are refreshed against the finished trigger record.
void CMainFrame::SetTriggerThreshold(int channel, float threshold) {
    m_Trigger.Threshold = threshold;
    m_Trigger.Channel = channel;
    m_Trigger.Enable = 1;
    if (m_pToolbar2) m_pToolbar2->UpdateButtonStates();
}

void CMainFrame::InvalidateChannelViews(int channel) {
    if (channel != 0 && channel != 1) return;
    // The three view types are gathered as pointers to their common base so one loop serves them;
    // a view that is not open is null and is skipped.
    for (TPlotBase* view :
         std::initializer_list<TPlotBase*>{m_Views.m_pPhasePlot[channel], m_Views.m_pSpectrogram[channel], m_Views.m_pSurfacePlot[channel]})
        if (view) view->Invalidate(true);
}

void CMainFrame::RebuildSpectrogramOf(const void* view, int channel) {
    // The view is identified by address alone. Without the test for null, a null view would equal
    // the empty slot of a closed spectrogram and start a rebuild.
    if ((channel == 0 || channel == 1) && view && m_Views.m_pSpectrogram[channel] == view) RebuildSpectrogram(channel);
}

std::string CMainFrame::OverlayFolder() const { return GetFolder(m_DataPaths, kOverlayFolder); }

// Reads the working set of paths, not m_DataPaths, so the folder last browsed and the configured
// overlay folder can differ.
std::string CMainFrame::LastOverlayFolder() const { return GetFolder(m_WorkingDataPaths, kOverlayFolder); }

void CMainFrame::SetLastOverlayFolder(const std::string& folder) {
    SetFolder(m_WorkingDataPaths, kOverlayFolder, folder);
}

// Returns a reference into the frame, so what a caller writes through it changes the frame's
// options at once. A channel other than 1 gets record 0, which keeps the index in range.
SpectrumPlotSettings& CMainFrame::SpectrumOptions(int channel) { return m_SpectrumOpts[channel == 1 ? 1 : 0]; }

void CMainFrame::RefreshSpectrumViews() {
    for (TSpectraPlot* view : m_Views.m_pSpectraPlot)
        if (view) view->RefreshPlot();
}

namespace {

// The chain's own object that a view shows as `shown`; null when it is not one of the chain's.
TSpectralData* ChainObjectOf(const TProcessingChain& chain, const TSpectralData& shown) {
    const ChainSpectra own = chain.OwnSpectra();
    // Matching is by address, not by content. The result is the chain's own non-const pointer,
    // which lets the methods below change a spectrum they were handed as const. A null entry
    // cannot match, because the address of a reference is never null.
    for (TSpectralData* s : {own.left, own.right, own.combined, own.coherence})
        if (s == &shown) return s;
    return nullptr;
}

}  // namespace

// Like the three methods after it, acts only through the pointer ChainObjectOf finds; for a
// spectrum outside the chain the condition is null and the call does nothing.
void CMainFrame::ClearAverages(const TSpectralData& spectrum) {
    if (TSpectralData* s = ChainObjectOf(m_Chain, spectrum)) s->ClearAverages();
}

void CMainFrame::ResetPeakHold(const TSpectralData& spectrum) {
    if (TSpectralData* s = ChainObjectOf(m_Chain, spectrum)) s->ResetPeakHold();
}

void CMainFrame::SetPeakHoldMode(const TSpectralData& spectrum, uint16_t mode) {
    if (TSpectralData* s = ChainObjectOf(m_Chain, spectrum)) s->SetPeakHoldMode(mode);
}

void CMainFrame::SmoothMagnitudes(const TSpectralData& spectrum, int bins) {
    if (TSpectralData* s = ChainObjectOf(m_Chain, spectrum)) s->SmoothMagnitudes(bins);
}
