#include "analysis/ConvertBlockToFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/TSpectralData.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

void ConvertBlockToFloat(TSpectralData* spectrum, const TSampleBlock* block) {
    if (!spectrum || !block || !spectrum->m_pWork) return;
    const uint32_t length = spectrum->m_FftSize;
    const uint32_t count = block->m_pSamples ? block->m_Count : 0;
    float* out = spectrum->m_pWork;
    const uint32_t centred = std::min(count, length);
    CentreSamples(block->m_pSamples, block->m_Format, out, centred);
    std::fill(out + centred, out + length, 0.0f);
}

float BlockPeakMagnitude(const TSampleBlock& block) {
    if (!block.m_pSamples) return 0.0f;
    const uint32_t n = std::min(block.GetOutputCount(), block.m_Count);
    const uint32_t width = block.m_Format.BytesPerSample;
    if (!block.m_Format.IsFloat || width != 4) {
        // Integers: the largest distance, exact in double, rounds to the float that the largest
        // rounded distance is. Up to 32768 every 1- and 2-byte difference keeps its magnitude
        // as a signed 16-bit value (32768 itself wraps to −32768).
        const double deviation = ScanLargestDeviation(block.m_pSamples, width, n, block.m_Format);
        if (width > 2 || deviation <= 32768.0) return float(deviation);
    }
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        float d = CentredSample(block.m_pSamples + size_t(i) * width, block.m_Format);
        // The 16-bit rule: an 8-bit difference always fits, a 16-bit one is the sample itself.
        if (width <= 2) d = float(int16_t(int32_t(d)));
        peak = std::max(peak, std::fabs(d));
    }
    return peak;
}
