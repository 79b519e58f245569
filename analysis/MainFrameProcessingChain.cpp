// The frame's processing chain: the chain (TProcessingChain) built for the frame's settings,
// handed to the open views, and the frame's named steps of it.
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/TWaveFile.h"

void CMainFrame::FreeProcessingChain() {
    DetachViewsFromChain();
    m_Chain.Free();
}

void CMainFrame::SetupProcessingChain() {
    // The rebuild frees the old chain's objects, and a message box or a paint on the way may
    // run the event loop: no view holds one of them by then.
    DetachViewsFromChain();
    const uint16_t peakHold[2] = {uint16_t(m_SpectrumOpts[0].PeakHold), uint16_t(m_SpectrumOpts[1].PeakHold)};
    m_Chain.Build(m_FftSettings, m_Scaling, m_Calibration, peakHold);
    // The wave's samples read in the units of the channels' calibration; a channel that is not
    // calibrated reads fractions of full scale, whatever ratio its record still holds.
    if (m_pWaveFile)
        m_pWaveFile->SetChannelScales(CalibratedChannelScale(m_Calibration[0]),
                                      CalibratedChannelScale(m_Calibration[1]));
    HandChainToViews();
}

namespace {

// A channel view bound to the channel's new spectra and scaling; its other copies stay as they
// were taken when it was made.
template <class Settings>
ChannelViewBinding<Settings> WithNewChain(ChannelViewBinding<Settings> binding, const CMainFrame& f,
                                          const ScalingSettings& scaling, int channel) {
    binding.spectrum = f.GetViewSpectralData(channel);
    binding.secondSpectrum = f.GetViewSecondarySpectralData(channel);
    binding.scaling = scaling;
    return binding;
}

}  // namespace

void CMainFrame::BindViewsToChain() {
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->Bind(SeriesViewBindingOf(m_pWaveFile));
    for (int c = 0; c < 2; ++c) {
        if (TSpectraPlot* view = m_Views.m_pSpectraPlot[c]) view->Bind(SpectrumViewBindingOf(c));
        if (TPhasePlot* view = m_Views.m_pPhasePlot[c])
            view->Bind(WithNewChain(view->Binding(), *this, m_Scaling[c], c));
        if (TSpectrogram* view = m_Views.m_pSpectrogram[c])
            view->Bind(WithNewChain(view->Binding(), *this, m_Scaling[c], c));
        if (TSurfacePlot* view = m_Views.m_pSurfacePlot[c])
            view->Bind(WithNewChain(view->Binding(), *this, m_Scaling[c], c));
    }
}

void CMainFrame::DetachViewsFromChain() {
    for (TPlotBase* view : OpenPlotViews()) view->DetachFromChain();
}

void CMainFrame::HandChainToViews() {
    // Every view holds its new objects before any of them refreshes: a refresh may paint the
    // other views at once.
    BindViewsToChain();
    for (TPlotBase* view : OpenPlotViews()) {
        view->ResetHistory();  // the old records belong to spectra that no longer exist
        view->RefreshPlot();
    }
}

void CMainFrame::GetTransferFunctionLabels(char* linear, char* log) const {
    TProcessingChain::TransferFunctionLabels(m_FftSettings.ChannelProcessing, m_Calibration, linear, log);
}

TSpectralData* CMainFrame::GetChannelSpectralData(int k) const {
    return m_Chain.ChannelSpectrum(m_FftSettings.ChannelProcessing, k);
}

TSpectralData* CMainFrame::GetViewSpectralData(int view) const {
    return m_Chain.ViewSpectrum(m_FftSettings.ChannelProcessing, m_FftSettings.IndependentScalingAndCalibration != 0,
                                view);
}

TSpectralData* CMainFrame::GetViewSecondarySpectralData(int view) const {
    return m_Chain.ViewSecondarySpectrum(m_FftSettings.ChannelProcessing,
                                         m_FftSettings.IndependentScalingAndCalibration != 0, view);
}

bool CMainFrame::ComputeSpectra(TSpectralData* left, TSpectralData* right, TSpectralData* combined,
                                TSpectralData* coherence, float t) {
    return m_Chain.Compute(m_FftSettings.ChannelProcessing, {left, right, combined, coherence}, t);
}
