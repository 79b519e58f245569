#pragma once
// TSurfacePlot: the 3-D surface view of one channel: a history of spectra drawn as stacked rows,
// with a second pane for a second spectrum.
// Whenever the frame rebuilds the processing chain it rewrites both spectrum pointers (not
// owned) and the scaling copy, empties the history (the old rows belong to spectra that no
// longer exist) and calls RefreshPlot.
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "plots/TPlotBase.h"

class TSpectralData;
struct MarkerSettings;
struct SurfacePlotSettings;

class TSurfacePlot : public TPlotBase {
public:
    // Empties the history of rows: every stored row zeroed, row count and write index 0.
    virtual void ResetHistory() {}
    // After an analysed block: adds the newest spectrum as a row at run time `time` (seconds),
    // labelled `label` (the run time, or the time of day when time stamps are shown).
    virtual void AddLiveSpectrum(float, float) {}

    TSpectralData* m_pSpectrum = nullptr;
    TSpectralData* m_pSpectrum2 = nullptr;
    int m_Channel = 0;
    FftSettings m_Fft;  // copies taken when the view is made
    ScalingSettings m_Scaling;
    MarkerSettings* m_pMarkers = nullptr;  // the frame's records, not owned
    SurfacePlotSettings* m_pSettings = nullptr;
};
