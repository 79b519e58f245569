#pragma once
// TSeriesPlot: the time-series view. It draws either the current wave file or the two display
// blocks of the processing chain; the frame writes the three pointers whenever it rebuilds the
// chain and then calls RefreshPlot. None of them is owned; the wave file is null while no wave
// is open.
#include "plots/TPlotBase.h"

class CDataView;
class TSampleBlock;
class TWaveFile;

class TSeriesPlot : public TPlotBase {
public:
    TSampleBlock* m_pLeftBlock = nullptr;
    TSampleBlock* m_pRightBlock = nullptr;
    TWaveFile* m_pWaveFile = nullptr;
    CDataView* m_pDataView = nullptr;  // owned; null while closed

    // Moves the position marker to a time (seconds).
    void MoveTimeMarker(float seconds);
};
