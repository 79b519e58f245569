#pragma once
// TSpectraPlot: the spectrum view of one channel. It draws its primary spectrum in the single
// (or upper) pane and, when the frame gives one, a secondary spectrum in the lower pane. The
// frame rewrites both pointers whenever it rebuilds the processing chain and then calls
// RefreshPlot; neither is owned.
#include "plots/TPlotBase.h"

class CDataView;
class TSpectralData;

class TSpectraPlot : public TPlotBase {
public:
    TSpectralData* m_PSpectrum = nullptr;
    TSpectralData* m_PSecondSpectrum = nullptr;
    int m_Channel = 0;
    CDataView* m_PDataView = nullptr;  // the view's value list, owned; null while closed
};
