/*
 * Reduces two channels to plot pixels: the larger peak of both blocks sets one shared scale, the
 * display format rotates or swaps each pair, and Pixel centres the result. The right block is read
 * at the left's indices, so it must be at least as long.
 */
#include "utilities/PhaseScopePoints.h"

#include <algorithm>
#include <cmath>

#include "wavedata/TSampleBlock.h"

uint32_t PhaseScopeCapacity(int32_t plotWidth, int32_t fftSize) {
    // A width of 300 gives 6000: FFT size 4096 leaves 6000, and 8192 gives 16384.
    const int64_t byWidth = int64_t(std::max(plotWidth, 0)) * 20;
    return uint32_t(fftSize >= byWidth ? int64_t(fftSize) * 2 : byWidth);
}

int32_t PhaseScopeRingStart(int32_t writeIndex, int32_t ringSize) {
    // Index 1000 in a ring of 48000 gives −280, wrapped to 47720. One addition suffices only while
    // the ring holds at least 1280 frames.
    const int32_t start = writeIndex - 1280;
    return start < 0 ? start + ringSize : start;
}

namespace {

float LargestMagnitude(const TSampleBlock& block) {
    float max = 0.0f;
    float min = 0.0f;
    block.MinMax(0, block.m_Count, &max, &min, false, false);
    return std::max(std::fabs(max), std::fabs(min));
}

int32_t Pixel(int32_t size, float value, float scale) {
    const int32_t pixel = int32_t(float(size) * value * 0.5f / scale + float(size / 2));
    return std::clamp(pixel, 1, std::max(size - 1, 1));
}

}  // namespace

uint32_t ComputePhaseScopePoints(const TSampleBlock& left, const TSampleBlock& right, int displayFormat,
                                 int32_t plotLeft, int32_t plotBottom, int32_t width, int32_t height, int32_t maxSample,
                                 PhaseScopePoint* points, uint32_t capacity) {
    if (left.m_Count > capacity) return 0;
    float scale = std::max(LargestMagnitude(left), LargestMagnitude(right));
    if (maxSample > 0) scale /= float(maxSample) * 0.5f;
    // Silent blocks would otherwise make Pixel divide by zero.
    if (scale < 0.001f) scale = 0.001f;

    for (uint32_t j = 0; j < left.m_Count; ++j) {
        const float l = left.ReadSample(j, true);
        const float r = right.ReadSample(j, true);
        float x = l;
        float y = r;
        if (displayFormat == 0) {
            x = 0.707f * r - 0.707f * l;
            y = 0.707f * l + 0.707f * r;
        } else if (displayFormat == 2) {
            x = r;
            y = l;
        }
        points[j] = {plotLeft + Pixel(width, x, scale), plotBottom - Pixel(height, y, scale)};
    }
    return left.m_Count;
}
