#pragma once
// How a spectrum becomes a line of the spectrogram: the frequency map (one entry per pixel
// along the frequency axis, lowest frequency first), the level of each entry, and where the
// pixels of a line lie in a pane's picture for each direction of the time axis. Pure code.
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "plots/FrequencyLabels.h"
#include "plots/SpectrogramScale.h"

// The frequencies of `count` pixels from `low` to `high` Hz on a linear (scaleType 0) or
// logarithmic / octave (1, 2) axis, each with the bin `toBin` gives; a logarithmic map's last
// entry takes the bin after. Other scale types give a zero-filled map.
std::vector<FrequencyColumn> BuildSpectrogramFrequencyMap(int count, float low, float high, int scaleType,
                                                          const std::function<unsigned(float)>& toBin);

// The level of each map entry: the largest value over the bins since the previous entry's bin
// (`maxOver(previous, bin)`, called with previous -1 for the first entry; the spectrum answers
// the value of `bin` alone when previous is -1 or bin - 1); an entry with the previous entry's
// bin repeats its level. `levels` is the caller's buffer, replaced; `maxOver` is a template
// parameter as it is asked once an entry of every live line.
template <typename MaxOver>
void LineLevels(std::span<const FrequencyColumn> map, const MaxOver& maxOver, std::vector<float>& levels) {
    levels.resize(map.size());
    for (std::size_t d = 0; d < map.size(); ++d) {
        const int bin = map[d].Bin;
        if (d > 0 && bin == map[d - 1].Bin)
            levels[d] = levels[d - 1];
        else
            levels[d] = maxOver(d == 0 ? -1 : map[d - 1].Bin, bin);
    }
}

template <typename MaxOver>
std::vector<float> LineLevels(std::span<const FrequencyColumn> map, const MaxOver& maxOver) {
    std::vector<float> levels;
    LineLevels(map, maxOver, levels);
    return levels;
}

// The colour indices of a line; none (false) when the scale cannot place a level (the line is not
// drawn). The second form fills the caller's buffer.
std::optional<std::vector<int>> LineColorIndices(std::span<const float> levels, const SpectrogramLevelScale& scale);
bool LineColorIndices(std::span<const float> levels, const SpectrogramLevelScale& scale, std::vector<int>& indices);

// The pixel of map entry `d` and line column `i` (0 … line width - 1) in a picture `width` ×
// `height`, written `offset` pixels from the newest edge, for a time axis direction (0 newest at
// the right, 1 at the left, 2 at the bottom, 3 at the top).
struct LinePixel {
    int x = 0;
    int y = 0;
};
LinePixel LinePixelAt(int direction, int width, int height, int offset, int d, int i);
// Whether time runs along x for a direction.
inline bool TimeAlongX(int direction) { return direction == 0 || direction == 1; }
