/*
 * Carries one block of a recording to an averaged spectrum: Read fills the sample block, then
 * Analyse copies it into the spectrum's work buffer, where the window and the transform act on it.
 * Ok must hold before either is called, because both write through buffers without testing them.
 */
#include "utilities/RecordingBlockSpectrum.h"

#include <algorithm>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "wavedata/TWaveData.h"

RecordingBlockSpectrum::RecordingBlockSpectrum(const FftSettings& fft, const ScalingSettings& scaling,
                                               uint16_t windowNorm, bool loadMicComp)
    : m_Block(uint32_t(fft.FFTsize), fft.Format, 1, false),
      m_Window(uint32_t(fft.FFTsize), fft.SmoothingWindow, windowNorm),
      m_pSpectrum(std::make_unique<TSpectralData>(fft, scaling, 0, loadMicComp)) {
    m_Window.AllocateCoefficients();
    m_Window.ComputeCoefficients();
}

RecordingBlockSpectrum::~RecordingBlockSpectrum() = default;

bool RecordingBlockSpectrum::Ok() const {
    return !m_Block.m_bError && m_Block.m_pSamples && !m_Window.m_bError && !m_pSpectrum->m_bError &&
           m_pSpectrum->m_pWork;
}

void RecordingBlockSpectrum::Read(const TWaveData& recording, uint32_t start, int channel) {
    const uint32_t n = m_Block.m_Count;
    m_Block.FillZero();
    const uint32_t capacity = recording.m_FrameCapacity;
    // The comparison keeps the unsigned subtraction from wrapping when start lies past the end.
    // With 1000 frames left and n = 4096, 1000 are read and 3096 stay as FillZero left them.
    const uint32_t available = start < capacity ? std::min(n, capacity - start) : 0;
    if (available > 0) recording.ReadBlock(m_Block.m_pSamples, start, available, channel);
}

void RecordingBlockSpectrum::Analyse() {
    float* work = m_pSpectrum->m_pWork;
    for (uint32_t i = 0; i < m_Block.m_Count; ++i) work[i] = m_Block.ReadSample(i, false);
    if (m_Window.m_Type != kWindowUniform) m_Window.Apply(work);
    m_pSpectrum->ComputeSpectrum();
    m_pSpectrum->Average(false);
}
