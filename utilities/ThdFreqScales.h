#pragma once
// The scales of the THD-versus-frequency panes: one frequency per pixel column, one value per
// pixel row (row 0 at the pane's bottom), the lookup of a value's pixel in either table, and the
// axis labels with their thinning. Pure code, rebuilt at every refresh of the window.
#include <string>
#include <vector>

#include "utilities/ThdFreqSettings.h"

// A tick at `Offset` pixels (a column or a row); an empty text is a tick without a label.
struct ThdFreqLabel {
    int Offset = 0;
    std::string Text;
};

inline constexpr int kThdFreqNoPixel = -999;
// Closest two labelled ticks may stand, in pixels.
inline constexpr int kThdFreqLabelSpacingX = 30;
inline constexpr int kThdFreqLabelSpacingY = 12;

// Linear or logarithmic by FreqScaleType (any other type: 0 Hz).
std::vector<float> ThdFreqFrequencyTable(const ThdFreqSettings& settings, int width);
// Linear or logarithmic by AmpScaleType; the first row is PlotBottom, the last PlotTop.
std::vector<float> ThdFreqValueTable(const ThdFreqSettings& settings, int height);
// 0 below the first entry, the last index above the last, else the first k with
// table[k] ≤ value ≤ table[k + 1]; kThdFreqNoPixel when there is none (NaN, an empty table).
int ThdFreqPixelOf(const std::vector<float>& table, float value);
std::vector<ThdFreqLabel> ThdFreqFrequencyLabels(const ThdFreqSettings& settings, const std::vector<float>& table);
std::vector<ThdFreqLabel> ThdFreqValueLabels(const ThdFreqSettings& settings, const std::vector<float>& table);
