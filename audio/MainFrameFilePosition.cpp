// The current wave's position as the main toolbar moves and shows it: to the end of the data,
// and the position and end in seconds.
#include "app/CMainFrame.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/TWaveFile.h"

namespace {

// Frames of the wave in seconds, plus its time of day when asked for and the wave shows
// absolute times from a time stamp it carries.
float WaveSeconds(const TWaveFile* wave, uint32_t frames, bool withTimeOfDay) {
    if (wave == nullptr) return 0.0f;
    float seconds = float(wave->FramesToSeconds(frames));
    if (withTimeOfDay && wave->m_bUseTimeOffset && wave->m_bHasTimeStamp) seconds += wave->m_TimeOffset;
    return seconds;
}

}  // namespace

void CMainFrame::FastForward() {
    TWaveFile* wave = m_pWaveFile;
    if (wave == nullptr) return;
    // Seek refuses a frame beyond the capacity and leaves the position where it was.
    wave->Seek(wave->GetLength());
    if (m_Views.m_pSeriesPlot != nullptr) m_Views.m_pSeriesPlot->MoveTimeMarker(float(wave->FramesToSeconds(wave->GetPosition())));
    UpdateToolbarFilePosition();
}

float CMainFrame::GetFilePositionTime(bool withTimeOfDay) const {
    return m_pWaveFile ? WaveSeconds(m_pWaveFile, m_pWaveFile->GetPosition(), withTimeOfDay) : 0.0f;
}

float CMainFrame::GetFileEndTime(bool withTimeOfDay) const {
    return m_pWaveFile ? WaveSeconds(m_pWaveFile, m_pWaveFile->GetLength(), withTimeOfDay) : 0.0f;
}
