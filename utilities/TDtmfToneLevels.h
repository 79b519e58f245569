#pragma once
// TDtmfToneLevels: the powers of the eight DTMF tones' bins of a windowed block, each formed by
// its own sum of the block's samples times the window and the bin's cosine and sine, instead of
// a whole transform of which the detection reads eight bins. The sums run in eight lanes of fused
// multiply-adds in one fixed order, so every kernel set gives the same bits.
//
// Made for one analysis (one block size, window and set of bins); plain data after Setup, pure,
// any one thread at a time.
#include <cstdint>
#include <vector>

class TDtmfToneLevels {
public:
    static constexpr int kTones = 8;

    // The sums for blocks of `n` points (a multiple of 8) at `bins` (below n / 2), with the
    // window's n coefficients (nullptr: none) and, for each bin, the power of the spectrum's
    // transform for a unit sum (the factor that makes these powers the spectrum's). False
    // without memory or for a size or bin the sums cannot take.
    bool Setup(uint32_t n, const unsigned* bins, const float* window, const double* powerScales);
    // The unit-scaled sums of one block (re, im of each bin in the output's pairs).
    void Sums(const float* block, double* pairs) const;
    // The eight bins' powers of one block of n samples.
    void Powers(const float* block, float* powers) const;

    uint32_t Size() const { return m_N; }

    // The lane sums by the baseline code and, where the processor has it, the vector kernel:
    // the same bits from each (tests run both).
    using SumKernel = void (*)(const float* block, const float* table, uint32_t n, float* lanes);
    static std::vector<SumKernel> AvailableKernels();
    void SumsUsing(SumKernel kernel, const float* block, double* pairs) const;

private:
    uint32_t m_N = 0;
    // For each 8 samples: the 16 rows (cosine and sine of each bin) of 8 coefficients.
    std::vector<float> m_Table;
    double m_Scale[kTones] = {};
    SumKernel m_Kernel = nullptr;
};
