#pragma once
// Decimation of a stream that arrives in blocks of any length: the anti-alias low-pass of the
// sample buffer (DesignDecimationTaps, GetDecimationFilterLength taps) applied to interleaved
// frames, keeping every ratio-th output. The filter history and the phase of the next output
// carry from block to block, so a block length that is not a multiple of the ratio loses or
// repeats nothing: the outputs are those of one long block. Output m is the filter over input
// frames m x ratio to m x ratio + taps - 1 of a stream that starts with taps - 1 silent frames.
//
// Prepare and Reset belong to the owner while no Process runs; Process neither allocates nor
// locks, so the driver thread may call it.
#include <cstdint>
#include <memory>
#include <vector>

class StreamDecimator {
public:
    // Taps for `ratio`, room for blocks of up to `maxFrames` frames of `channels` channels,
    // silent history. False (and Process passes nothing) when the storage cannot be allocated
    // or the ratio is below 2.
    bool Prepare(int ratio, unsigned channels, uint32_t maxFrames);
    // Silent history, phase 0.
    void Reset();

    int GetRatio() const { return m_Ratio; }
    uint32_t GetTapCount() const { return static_cast<uint32_t>(m_Taps.size()); }
    // The most outputs one block of `frames` frames can give.
    uint32_t MaxOutput(uint32_t frames) const { return m_Ratio > 0 ? frames / m_Ratio + 1 : 0; }

    // Filters `frames` frames (at most the prepared maximum) from `in` and writes the outputs
    // that are complete to `out` (room for MaxOutput(frames) frames); returns their number.
    uint32_t Process(const double* in, uint32_t frames, double* out);

private:
    int m_Ratio = 0;
    unsigned m_Channels = 0;
    uint32_t m_MaxFrames = 0;
    std::vector<double> m_Taps;
    // Frames not yet consumed: the history, then the block; m_Have frames, the next output's
    // window starting at m_Next.
    std::vector<double> m_Work;
    uint32_t m_Have = 0;
    uint32_t m_Next = 0;
};
