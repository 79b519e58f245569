#pragma once
// TPhasePlot: the phase view of one channel: the phase of its primary spectrum, and of a
// secondary one in a second pane. The frame rewrites both pointers and hands over a copy of the
// channel's scaling whenever it rebuilds the processing chain, then calls RefreshPlot; the
// spectra are not owned.
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "plots/TPlotBase.h"

class CDataView;
class TSpectralData;
struct MarkerSettings;
struct PhasePlotSettings;

class TPhasePlot : public TPlotBase {
public:
    // Takes a copy of the channel's scaling (the frequency axis follows it).
    virtual void SetScalingSettings(ScalingSettings scaling) { m_Scaling = scaling; }

    TSpectralData* m_pSpectrum = nullptr;
    TSpectralData* m_pSpectrum2 = nullptr;
    int m_Channel = 0;
    FftSettings m_Fft;  // copies taken when the view is made
    ScalingSettings m_Scaling;
    MarkerSettings* m_pMarkers = nullptr;  // the frame's records, not owned
    PhasePlotSettings* m_pSettings = nullptr;
    CDataView* m_pDataView = nullptr;  // owned; null while closed
};
