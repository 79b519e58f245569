#pragma once
// TDtmfSlidingLevels: the Hann-windowed sums of the eight DTMF tones' bins of blocks that follow
// each other a hop apart, each carried on from the block before by the samples that leave and
// enter it rather than summed over the whole block again. The window 0.5 − 0.5·cos(2πi/(n−1))
// is three plain sums a bin (at its frequency and one window step either side), each of which
// slides exactly; a whole sum is taken again every kRestartHops blocks, so that rounding cannot
// build up. Doubles throughout.
//
// Made for one analysis; plain data after Setup, pure, one thread at a time.
#include <complex>
#include <cstdint>
#include <vector>

class TDtmfSlidingLevels {
public:
    static constexpr int kTones = 8;
    static constexpr int kRestartHops = 1024;

    // Blocks of n points a hop apart (hop below n), the bins below n / 2. False without memory
    // or for sizes the sums cannot take.
    bool Setup(uint32_t n, uint32_t hop, const unsigned* bins);
    // Each bin's power for a unit windowed sum (the factor that makes these powers the
    // spectrum's).
    void SetScales(const double* scales);
    // The sums of a whole block of n samples.
    void Start(const float* block);
    // The block a hop after the last one: `leaving` holds the first hop samples of the block
    // before, `entering` the last hop samples of this one.
    void Advance(const float* leaving, const float* entering);
    // Whether the next block is due for a whole sum.
    bool RestartDue() const { return m_Hops >= kRestartHops; }
    // The windowed sums (re, im of each bin) and the powers of the latest block.
    void WindowedSums(double* pairs) const;
    void Powers(float* powers) const;

    uint32_t Hop() const { return m_Hop; }

private:
    static constexpr int kFrequencies = 3 * kTones;  // each bin, a window step below and above
    uint32_t m_N = 0;
    uint32_t m_Hop = 0;
    int m_Hops = 0;
    // e^(−iθ·j) for j < n, frequency after frequency; and for j below the hop, the real and
    // imaginary parts of every frequency side by side, as a hop's sums run over them.
    std::vector<std::complex<double>> m_Turns;
    std::vector<double> m_HopTurnsRe, m_HopTurnsIm;
    std::complex<double> m_Step[kFrequencies];  // e^(iθ·hop)
    std::complex<double> m_Wrap[kFrequencies];  // e^(−iθ·n)
    std::complex<double> m_Sums[kFrequencies];
    double m_Scale[kTones] = {};
};
