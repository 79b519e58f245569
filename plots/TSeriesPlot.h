#pragma once
// TSeriesPlot: the time-series view. It draws either the current wave file or the two display
// blocks of the processing chain; the frame writes the three pointers whenever it rebuilds the
// chain and then calls RefreshPlot. None of them is owned; the wave file is null while no wave
// is open.
#include <cstdint>

#include "plots/TPlotBase.h"

class CDataView;
class TSampleBlock;
class TWaveFile;
struct TimeSeriesPlotSettings;

class TSeriesPlot : public TPlotBase {
public:
    // A span end beyond any wave: SetTimeSpan(0, kWholeSpanEnd) shows all of it.
    static constexpr float kWholeSpanEnd = 999999.875f;

    // Sets the visible span from two times, clamped to the data; draws nothing: callers that
    // want it shown call RefreshPlot.
    virtual void SetTimeSpan(float, float) {}
    // Moves the position marker to a time.
    virtual void MoveTimeMarker(float) {}
    // Puts back the visible span of the wave data that the frame kept while the live blocks
    // were shown.
    void RestoreWaveSpan() {
        m_FirstVisible = m_WaveSpanFirst;
        m_LastVisible = m_WaveSpanLast;
    }
    // Keeps the visible span as the wave's, before the view shows the live blocks.
    void RememberWaveSpan() {
        m_WaveSpanFirst = m_FirstVisible;
        m_WaveSpanLast = m_LastVisible;
    }

    TimeSeriesPlotSettings* m_pSettings = nullptr;  // the frame's record, not owned
    TSampleBlock* m_pLeftBlock = nullptr;
    TSampleBlock* m_pRightBlock = nullptr;
    TWaveFile* m_pWaveFile = nullptr;
    CDataView* m_pDataView = nullptr;  // owned; null while closed
    uint8_t m_bCselTrace = 0;  // the trace shows the cumulative sound exposure level
    uint32_t m_WaveSpanFirst = 0;  // the remembered wave span
    uint32_t m_WaveSpanLast = 0;
};
