// The frame's processing chain: the chain (TProcessingChain) built for the frame's settings,
// handed to the open views, and the frame's named steps of it.
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "utilities/CDataView.h"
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

// A data view shows its owner's objects: it lets go of them with its owner, without a repaint.
void BindDataView(CDataView* view, TSpectralData* primary, TSpectralData* secondary, bool detached) {
    if (!view) return;
    if (detached) {
        view->m_pSource1 = view->m_pSource2 = nullptr;
    } else {
        view->SetDataSource(primary, secondary);
    }
}

}  // namespace

void CMainFrame::BindViewsToChain(bool detached) {
    if (m_pSeriesPlot) {
        m_pSeriesPlot->m_pLeftBlock = detached ? nullptr : m_Chain.Block(0);
        m_pSeriesPlot->m_pRightBlock = detached ? nullptr : m_Chain.Block(1);
        m_pSeriesPlot->m_pWaveFile = m_pWaveFile;
    }
    for (int c = 0; c < 2; ++c) {
        TSpectralData* primary = detached ? nullptr : GetViewSpectralData(c);
        TSpectralData* secondary = detached ? nullptr : GetViewSecondarySpectralData(c);
        if (TSpectraPlot* view = m_pSpectraPlot[c]) {
            view->m_PSpectrum = primary;
            view->m_PSecondSpectrum = secondary;
            BindDataView(view->m_PDataView, primary, secondary, detached);
        }
        if (TPhasePlot* view = m_pPhasePlot[c]) {
            view->m_pSpectrum = primary;
            view->m_pSpectrum2 = secondary;
            BindDataView(view->m_pDataView, primary, secondary, detached);
        }
        if (TSpectrogram* view = m_pSpectrogram[c]) {
            view->m_pSpectrum = primary;
            view->m_pSpectrum2 = secondary;
        }
        if (TSurfacePlot* view = m_pSurfacePlot[c]) {
            view->m_pSpectrum = primary;
            view->m_pSpectrum2 = secondary;
        }
    }
}

void CMainFrame::DetachViewsFromChain() { BindViewsToChain(true); }

void CMainFrame::HandChainToViews() {
    // Every view holds its new objects before any of them refreshes: a refresh may paint the
    // other views at once.
    BindViewsToChain(false);
    if (m_pSeriesPlot) m_pSeriesPlot->RefreshPlot();
    for (int c = 0; c < 2; ++c) {
        if (TSpectraPlot* view = m_pSpectraPlot[c]) view->RefreshPlot();
        if (TPhasePlot* view = m_pPhasePlot[c]) {
            view->SetScalingSettings(m_Scaling[c]);
            view->RefreshPlot();
        }
        if (TSpectrogram* view = m_pSpectrogram[c]) {
            view->m_Scaling = m_Scaling[c];
            view->ResetHistory();
            view->RefreshPlot();
        }
        if (TSurfacePlot* view = m_pSurfacePlot[c]) {
            view->m_Scaling = m_Scaling[c];
            view->ResetHistory();
            view->RefreshPlot();
        }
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
