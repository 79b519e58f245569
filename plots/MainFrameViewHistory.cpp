// The frame's operations on the history of spectra that the spectrogram views keep.
#include "app/CMainFrame.h"
#include "plots/TSpectrogram.h"

void CMainFrame::ShiftViewHistoryTimes(double seconds) {
    for (TSpectrogram* view : m_Views.m_pSpectrogram)
        if (view) view->ShiftHistoryTimes(seconds);
}
