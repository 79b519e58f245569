#pragma once
// The delay finder's measurement: the delay between the left and the right input from the peak
// of the circular cross-correlation of a block pair, computed through the cross spectrum. The
// left block starts half a block before the right one, so delays of either sign fall inside the
// searched lags (n/8 .. 7n/8). A right channel D frames behind the left gives −D frames.
//
// TDelayCorrelation owns its blocks and spectra (rebuilt by Setup). The correlation block holds
// floats, so that large products are kept as they are: clipped values would tie and let the
// first clipped lag win. Pure code, GUI thread.
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "utilities/DelayFinderSettings.h"

class TSampleBlock;
class TSpectralData;
class TWaveData;
class TWaveFile;

// The FFT size for the largest delay: d = rate × maxDelayMsec / 1000 (integers), 4096 up to
// 2047, 8192 up to 4027, then the power of two above d up to 1048576.
int32_t DelayFinderFftSize(uint32_t rate, int32_t maxDelayMsec);

// The delay in the display units: ms, feet (speed × ms / 1000), metres (× 0.3048); 0 for others.
float DelayInUnits(float delayMs, const DelayFinderSettings& settings);
// "%6.3f msec", "%6.3f ft" or "%6.3f m" of DelayInUnits; empty for other units.
std::string DelayText(float delayMs, const DelayFinderSettings& settings);
// "%6.3f msec": the processing delay as the window's edit shows it.
std::string ProcessingDelayText(float delayMs);
// Apply: the channel to delay (1 when delayMs ≥ 0, else 0), |delayMs| limited to 0..1000 and the
// delay in samples.
void ApplyMeasuredDelay(FftSettings& fft, float delayMs);
// A typed processing delay (atof, limited to 0..1000) and its samples; the channel stays.
void ApplyTypedProcessingDelay(FftSettings& fft, const char* text);

class TDelayCorrelation {
public:
    TDelayCorrelation();
    ~TDelayCorrelation();
    TDelayCorrelation(const TDelayCorrelation&) = delete;
    TDelayCorrelation& operator=(const TDelayCorrelation&) = delete;

    // Rebuilds blocks and spectra for the analyzer's records and the largest delay; false (and
    // no objects) when one cannot be made.
    bool Setup(const FftSettings& analyzer, const ScalingSettings& leftScaling, int32_t maxDelayMsec);
    bool IsReady() const { return m_pLeft != nullptr; }
    int32_t FftSize() const { return m_FftSize; }
    // Frames the live source must hold: n + n/2.
    int32_t FramesNeeded() const { return m_FftSize + m_FftSize / 2; }

    // The block pair from a wave at its position p: left frames [p − n/2, p + n/2), right frames
    // [p, p + n); frames before 0 read as the zero level. False for a mono wave or when fewer
    // than n + n/2 frames lie between p and the wave's length.
    bool ReadFromWave(const TWaveFile& wave);
    // Where the live read starts: writeIndex − (n + n/2) − 256, wrapped into the ring.
    int32_t RingStart(int32_t writeIndex, int32_t ringSize) const;
    // The block pair from n + n/2 raw frames of each channel read from the ring: left sample i is
    // left frame i, right sample i is right frame n/2 + i.
    void StoreRingFrames(const float* left, const float* right);

    // Correlates the pair and finds the peak; writes the delay in ms and gives true, or false
    // without objects.
    bool Measure(float* delayMs);

    TSampleBlock* LeftBlock() const { return m_pLeft.get(); }
    TSampleBlock* RightBlock() const { return m_pRight.get(); }
    TSampleBlock* CorrelationBlock() const { return m_pCorrelation.get(); }

private:
    void Free();

    int32_t m_FftSize = 0;
    std::unique_ptr<TSampleBlock> m_pLeft;
    std::unique_ptr<TSampleBlock> m_pRight;
    std::unique_ptr<TSampleBlock> m_pCorrelation;
    std::unique_ptr<TSpectralData> m_pLeftSpectrum;
    std::unique_ptr<TSpectralData> m_pRightSpectrum;
    std::unique_ptr<TSpectralData> m_pResult;
    std::unique_ptr<TWaveData> m_pWaveFrames;  // the frames of one wave read, kept between reads
};
