/*
 * Turns pixels along the frequency axis into frequencies and bins, levels into colour indices, and
 * line entries into picture coordinates. The map is built first; LineLevels in the header reads
 * one level per map entry, and LineColorIndices turns those into colours. LinePixelAt then places
 * entry d of the line, so map, levels and indices all share the same index.
 */
#include "plots/SpectrogramLines.h"

#include <cmath>

std::vector<FrequencyColumn> BuildSpectrogramFrequencyMap(int count, float low, float high, int scaleType,
                                                          const std::function<unsigned(float)>& toBin) {
    if (count <= 0) return {};
    std::vector<FrequencyColumn> map(static_cast<std::size_t>(count));
    if (scaleType < 0 || scaleType > 2) return map;
    // A single pixel would otherwise divide by zero; it gets `low` on every axis type.
    const float steps = count > 1 ? float(count - 1) : 1.0f;
    const auto log10OrZero = [](float v) { return v > 0.0f ? std::log10(v) : 0.0f; };
    const float logLow = log10OrZero(low), logHigh = log10OrZero(high);
    for (int i = 0; i < count; ++i) {
        float f;
        // The logarithmic ends are taken as given, so rounding cannot move them and a `low` of 0
        // stays 0 although its logarithm is replaced. From 10 to 1000 Hz over 3 pixels, the middle
        // one is 10^(1 + 1 * 2 / 2) = 100 Hz.
        if (scaleType == 0)
            f = low + float(i) * (high - low) / steps;
        else if (i == 0)
            f = low;
        else if (i == count - 1)
            f = high;
        else
            f = std::pow(10.0f, logLow + float(i) * (logHigh - logLow) / steps);
        map[std::size_t(i)] = {int(toBin(f)), f};
    }
    if (scaleType != 0) map.back().Bin += 1;
    return map;
}

std::optional<std::vector<int>> LineColorIndices(std::span<const float> levels, const SpectrogramLevelScale& scale) {
    std::vector<int> indices;
    if (!LineColorIndices(levels, scale, indices)) return std::nullopt;
    return indices;
}

bool LineColorIndices(std::span<const float> levels, const SpectrogramLevelScale& scale, std::vector<int>& indices) {
    indices.resize(levels.size());
    for (std::size_t d = 0; d < levels.size(); ++d) {
        const std::optional<int> index = scale.ColorIndex(levels[d]);
        // The buffer is already resized and partly filled at this point, so its contents count
        // only when the result is true.
        if (!index) return false;
        indices[d] = *index;
    }
    return true;
}

LinePixel LinePixelAt(int direction, int width, int height, int offset, int d, int i) {
    // Entry 0, the lowest frequency, lies at the bottom when time runs along x and at the left
    // otherwise. For direction 0 in a 100 × 50 picture, offset 2, d 0 and i 1 give x = 96, y = 49.
    switch (direction) {
    case 1: return {offset + i, height - 1 - d};
    case 2: return {d, height - 1 - offset - i};
    case 3: return {d, offset + i};
    default: return {width - 1 - offset - i, height - 1 - d};
    }
}
