// The envelope of a sample block needs the FFT, so it is defined with the analysis code; the
// callers of TSampleBlock::HilbertEnvelope link the analysis library.
#include <algorithm>
#include <cmath>

#include "analysis/RealFft.h"
#include "platform/core/ZeroedMemory.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

// The largest transform the envelope takes in one piece (complex points).
constexpr uint32_t kMaxHilbertPoints = 1u << 20;

uint32_t NextPowerOfTwo(uint32_t n) {
    uint32_t p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

bool TSampleBlock::HilbertEnvelope(uint32_t start, uint32_t count) {
    if (m_pSamples == nullptr) {
        return false;
    }
    if (start >= m_Count) {
        return true;
    }
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(start) + count, m_Count));
    const uint32_t points = NextPowerOfTwo(std::min(end - start, kMaxHilbertPoints));
    float* work = static_cast<float*>(platform::AllocateZeroed(size_t(points) * 2 * sizeof(float)));
    if (work == nullptr) {
        return false;
    }
    const double zero = m_Format.ZeroLevel;
    // Blocks longer than the largest transform are done a piece at a time.
    for (uint32_t first = start; first < end; first += kMaxHilbertPoints) {
        const uint32_t length = std::min(end - first, kMaxHilbertPoints);
        const uint32_t m = NextPowerOfTwo(length);
        for (uint32_t i = 0; i < m; ++i) {
            work[2 * i] = i < length ? ReadSample(first + i, false) : 0.0f;
            work[2 * i + 1] = 0.0f;
        }
        // The Hilbert transform multiplies positive frequencies by −j and negative ones by +j;
        // DC and half the rate carry no quadrature part.
        ComplexFft(work, static_cast<int>(m), 1);
        for (uint32_t k = 0; k < m; ++k) {
            const float re = work[2 * k];
            const float im = work[2 * k + 1];
            if (k == 0 || 2 * k == m) {
                work[2 * k] = 0.0f;
                work[2 * k + 1] = 0.0f;
            } else if (2 * k < m) {
                work[2 * k] = im;
                work[2 * k + 1] = -re;
            } else {
                work[2 * k] = -im;
                work[2 * k + 1] = re;
            }
        }
        ComplexFft(work, static_cast<int>(m), -1);
        for (uint32_t i = 0; i < length; ++i) {
            const double x = ReadSample(first + i, false);
            const double h = work[2 * i];
            const double magnitude = std::sqrt(h * h + x * x);
            if (magnitude != 0.0) {
                EncodeSampleClipped(GetSamplePointer(first + i), m_Format, zero + magnitude);
            }
        }
    }
    platform::FreeZeroed(work);
    return true;
}
