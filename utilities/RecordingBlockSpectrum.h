#pragma once
// RecordingBlockSpectrum: the block, window and spectrum with which a measurement analyses its
// recording one block at a time, made for one analysis and freed at its end. The RT-60 and the
// THD-versus-frequency measurements each fill in their own records for it.
#include <cstdint>
#include <memory>

#include "analysis/TSmoothing.h"
#include "wavedata/TSampleBlock.h"

class TSpectralData;
class TWaveData;
struct FftSettings;
struct ScalingSettings;

class RecordingBlockSpectrum {
public:
    // A block of `fft.FFTsize` frames of one channel in `fft.Format`, the window
    // `fft.SmoothingWindow` normalised by `windowNorm`, and the spectrum of `fft` and `scaling`
    // (`loadMicComp` as the spectrum takes it).
    RecordingBlockSpectrum(const FftSettings& fft, const ScalingSettings& scaling, uint16_t windowNorm,
                           bool loadMicComp);
    ~RecordingBlockSpectrum();
    RecordingBlockSpectrum(const RecordingBlockSpectrum&) = delete;
    RecordingBlockSpectrum& operator=(const RecordingBlockSpectrum&) = delete;

    // Every part was made (no allocation failed).
    bool Ok() const;
    // Frames [start, start + N) of the recording's `channel` into the block; frames beyond the
    // recording read as silence.
    void Read(const TWaveData& recording, uint32_t start, int channel);
    // The block less its zero level, windowed, transformed and averaged.
    void Analyse();

    TSampleBlock& Block() { return m_Block; }
    TSpectralData& Spectrum() { return *m_pSpectrum; }

private:
    TSampleBlock m_Block;
    TSmoothing m_Window;
    std::unique_ptr<TSpectralData> m_pSpectrum;
};
