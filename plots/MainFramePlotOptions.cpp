// The Plot Options sheet's launcher: the sheet edits copies of the plot records, and only OK
// brings them back into the frame and refreshes the views whose records changed.
#include <QDialog>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "platform/ui/FrameWindow.h"
#include "plots/CPlotOptionsMain.h"
#include "plots/TMarkerOptionsDialog.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"

namespace {

// Gathers the records the sheet can edit into one value. The caller takes it once as the state
// before editing and copies that again for the sheet to work on.
PlotOptionsCopies CopyOfPlotRecords(const FrameRecords& f) {
    PlotOptionsCopies copies;
    copies.series = f.m_SeriesOpts;
    for (int channel = 0; channel < 2; ++channel) {
        copies.markers[channel] = f.m_Markers[channel];
        copies.spectrum[channel] = f.m_SpectrumOpts[channel];
        copies.phase[channel] = f.m_PhaseOpts[channel];
        copies.spectrogram[channel] = f.m_SpectrogramOpts[channel];
        copies.surface[channel] = f.m_SurfaceOpts[channel];
    }
    return copies;
}

}  // namespace

// Opens the sheet for the active plot's kind and channel. The two fall back together: kind 3 with
// channel 2 opens kind 1 on channel 0, not kind 3.
void CMainFrame::OnPlotOptions() {
    // F5's own release must not reach the plot's key handler once the sheet has closed.
    m_Run.m_bSkipNextKeyUp = 1;
    int kind = 1;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel) || kind < 1 || kind > 5 || channel < 0 || channel > 1) {
        kind = 1;
        channel = 0;
    }
    ShowPlotOptions(kind, channel);
}

// Runs the sheet on copies, then stores and refreshes in two separate passes. An out-of-range
// channel becomes 0.
void CMainFrame::ShowPlotOptions(int kind, int channel) {
    if (channel != 0 && channel != 1) channel = 0;
    // Stays untouched to the end: once the frame's records are overwritten, this is the only place
    // left to tell what the user changed.
    const PlotOptionsCopies kept = CopyOfPlotRecords(*this);
    PlotOptionsCopies edited = kept;
    PlotOptionsContext context;
    for (int c = 0; c < 2; ++c) context.ampScale[c] = m_Scaling[c].AmpScaleType;
    context.monoInput = m_FftSettings.Format.NumChannels == 1;
    context.showChannelList = m_FftSettings.IndependentScalingAndCalibration && m_FftSettings.ChannelProcessing <= 2;
    bool accepted = false;
    {
        // The sheet holds a pointer to the edited copies, so they are declared outside this block
        // and outlive it.
        CPlotOptionsMain sheet(MainWindow(), &edited, context, channel, kind);
        accepted = sheet.DoModal() == QDialog::Accepted;
    }
    if (!accepted) return;

    // All records are stored before the first view is refreshed, so no view redraws from a mix of
    // old and new options. This happens whether or not the matching view is open.
    m_SeriesOpts = edited.series;
    for (int c = 0; c < 2; ++c) {
        m_Markers[c] = edited.markers[c];
        m_SpectrumOpts[c] = edited.spectrum[c];
        m_PhaseOpts[c] = edited.phase[c];
        m_SpectrogramOpts[c] = edited.spectrogram[c];
        m_SurfaceOpts[c] = edited.surface[c];
    }

    // The comparison is between the two copies, since m_SeriesOpts already equals the edited one.
    // The new time span is set before the redraw so that the redraw can use it.
    if (m_Views.m_pSeriesPlot && !(edited.series == kept.series)) {
        m_Views.m_pSeriesPlot->SetTimeSpan(m_SeriesOpts.StartTime, m_SeriesOpts.StopTime);
        m_Views.m_pSeriesPlot->RefreshPlot();
    }
    for (int c = 0; c < 2; ++c) {
        // The spectrum view is also redrawn when only its channel's markers changed.
        if (m_Views.m_pSpectraPlot[c] &&
            (!(edited.spectrum[c] == kept.spectrum[c]) || !(edited.markers[c] == kept.markers[c]))) {
            m_Views.m_pSpectraPlot[c]->RefreshPlot();
            // Options record c is applied to the chain's spectrum c only when the channels have
            // independent settings. The mode is set first and the held peaks are reset after it,
            // so holding starts over under the new mode. The chain may have no spectrum for the
            // channel, hence the null test.
            if (m_FftSettings.IndependentScalingAndCalibration && m_Chain.Spectrum(c)) {
                m_Chain.Spectrum(c)->SetPeakHoldMode(uint16_t(m_SpectrumOpts[c].PeakHold));
                m_Chain.Spectrum(c)->ResetPeakHold();
            }
        }
        if (m_Views.m_pPhasePlot[c] && !(edited.phase[c] == kept.phase[c])) m_Views.m_pPhasePlot[c]->RefreshPlot();
        // A view showing a time range of the wave is built again from the wave over that range.
        if (m_Views.m_pSpectrogram[c] && !(edited.spectrogram[c] == kept.spectrogram[c])) {
            m_Views.m_pSpectrogram[c]->RefreshPlot();
            RebuildSpectrogram(c);
        }
        if (m_Views.m_pSurfacePlot[c] && !(edited.surface[c] == kept.surface[c])) {
            m_Views.m_pSurfacePlot[c]->RefreshPlot();
            RebuildSurfacePlot(c);
        }
    }
    // Runs after every accepted sheet, even when no record changed.
    RefreshUtilityWindows();
}

// Edits one channel's markers on their own, without the sheet. The index selects both the marker
// record and the views to refresh, so it is forced to 0 or 1 before either use.
void CMainFrame::EditChannelMarkers(int markerSet) {
    if (markerSet != 0 && markerSet != 1) markerSet = 0;
    // The dialog gets the frame's own record, not a copy, so no store step follows acceptance.
    TMarkerOptionsDialog dialog(MainWindow(), &m_Markers[markerSet]);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Every view that draws this channel's markers shows them anew.
    if (m_Views.m_pSpectraPlot[markerSet]) m_Views.m_pSpectraPlot[markerSet]->RefreshPlot();
    if (m_Views.m_pPhasePlot[markerSet]) m_Views.m_pPhasePlot[markerSet]->RefreshPlot();
    if (m_Views.m_pSpectrogram[markerSet]) m_Views.m_pSpectrogram[markerSet]->RefreshPlot();
    if (m_Views.m_pSurfacePlot[markerSet]) m_Views.m_pSurfacePlot[markerSet]->RefreshPlot();
}
