/*
 * Keeps Fourier sums of a sliding block of n samples at three frequencies per tone, and updates
 * them by one hop instead of summing the block again. Setup comes first and resets the scales, so
 * SetScales follows it. Start then sums one full block, Advance moves it along, and WindowedSums
 * or Powers can be read after either.
 */
#include "utilities/TDtmfSlidingLevels.h"

#include <cmath>
#include <new>

bool TDtmfSlidingLevels::Setup(uint32_t n, uint32_t hop, const unsigned* bins) {
    // Zero until the very end, so a failed Setup leaves no usable length behind.
    m_N = 0;
    if (n < 4 || hop == 0 || hop >= n) return false;
    for (int t = 0; t < kTones; ++t)
        if (bins[t] >= n / 2) return false;
    try {
        m_Turns.assign(size_t(n) * kFrequencies, {});
        m_HopTurnsRe.assign(size_t(hop) * kFrequencies, 0.0);
        m_HopTurnsIm.assign(size_t(hop) * kFrequencies, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The angular step of a Hann window over n - 1 intervals. Its cosine shifts a tone's frequency
    // down and up by this step, hence the two side frequencies.
    const double window = 2.0 * M_PI / double(n - 1);
    for (int t = 0; t < kTones; ++t) {
        const double bin = 2.0 * M_PI * double(bins[t]) / double(n);
        const double thetas[3] = {bin, bin - window, bin + window};
        for (int side = 0; side < 3; ++side) {
            const int f = 3 * t + side;
            const double theta = thetas[side];
            std::complex<double>* turns = m_Turns.data() + size_t(f) * n;
            for (uint32_t j = 0; j < n; ++j) turns[j] = std::polar(1.0, -theta * double(j));
            // The same factors again, laid out sample by sample, so the inner loop of Advance
            // reads them in sequence. This needs hop to be below n.
            for (uint32_t j = 0; j < hop; ++j) {
                m_HopTurnsRe[size_t(j) * kFrequencies + f] = turns[j].real();
                m_HopTurnsIm[size_t(j) * kFrequencies + f] = turns[j].imag();
            }
            m_Step[f] = std::polar(1.0, theta * double(hop));
            // For the middle frequency this is 1 apart from rounding, but the side frequencies do
            // not complete whole turns in n samples and need it.
            m_Wrap[f] = std::polar(1.0, -theta * double(n));
            m_Sums[f] = {};
        }
    }
    for (double& s : m_Scale) s = 1.0;
    m_N = n;
    m_Hop = hop;
    m_Hops = 0;
    return true;
}

void TDtmfSlidingLevels::SetScales(const double* scales) {
    for (int t = 0; t < kTones; ++t) m_Scale[t] = scales[t];
}

// Sums from scratch, which also discards the rounding error gathered over earlier hops.
void TDtmfSlidingLevels::Start(const float* block) {
    for (int f = 0; f < kFrequencies; ++f) {
        const std::complex<double>* turns = m_Turns.data() + size_t(f) * m_N;
        double re = 0.0, im = 0.0;
        for (uint32_t j = 0; j < m_N; ++j) {
            re += double(block[j]) * turns[j].real();
            im += double(block[j]) * turns[j].imag();
        }
        m_Sums[f] = {re, im};
    }
    m_Hops = 0;
}

// Leaving must be the first hop samples of the current block and entering the hop samples that
// follow its end.
void TDtmfSlidingLevels::Advance(const float* leaving, const float* entering) {
    // Every frequency's sums at once, sample after sample: each sum still adds its terms in
    // sample order.
    double inRe[kFrequencies] = {}, inIm[kFrequencies] = {}, outRe[kFrequencies] = {}, outIm[kFrequencies] = {};
    for (uint32_t j = 0; j < m_Hop; ++j) {
        const double in = entering[j], out = leaving[j];
        const double* re = m_HopTurnsRe.data() + size_t(j) * kFrequencies;
        const double* im = m_HopTurnsIm.data() + size_t(j) * kFrequencies;
        for (int f = 0; f < kFrequencies; ++f) {
            inRe[f] += in * re[f];
            inIm[f] += in * im[f];
            outRe[f] += out * re[f];
            outIm[f] += out * im[f];
        }
    }
    // With n = 4, hop = 1 and z the turn per sample, a + bz + cz² + dz³ gains ez⁴, loses a and is
    // divided by z, giving b + cz + dz² + ez³.
    for (int f = 0; f < kFrequencies; ++f) {
        // The entering samples sit n places on from the leaving ones.
        m_Sums[f] = m_Step[f] * (m_Sums[f] + m_Wrap[f] * std::complex<double>(inRe[f], inIm[f]) -
                                 std::complex<double>(outRe[f], outIm[f]));
    }
    ++m_Hops;
}

void TDtmfSlidingLevels::WindowedSums(double* pairs) const {
    for (int t = 0; t < kTones; ++t) {
        // The Hann window 0.5 - 0.5 cos applied after summing: half the middle sum less a quarter
        // of both side sums.
        const std::complex<double> w = 0.5 * m_Sums[3 * t] - 0.25 * (m_Sums[3 * t + 1] + m_Sums[3 * t + 2]);
        pairs[2 * t] = w.real();
        pairs[2 * t + 1] = w.imag();
    }
}

void TDtmfSlidingLevels::Powers(float* powers) const {
    double pairs[2 * kTones];
    WindowedSums(pairs);
    // Squared magnitude times the tone's scale: a pair of 3 and 4 with scale 2 gives 50.
    for (int t = 0; t < kTones; ++t)
        powers[t] = float((pairs[2 * t] * pairs[2 * t] + pairs[2 * t + 1] * pairs[2 * t + 1]) * m_Scale[t]);
}
