#pragma once
// The time-series view's control strip as plain rules: the places of its controls, the texts of
// the Plot Top, Plot Range and Plot Center fields, the channel modes of its list, and the spin
// step that follows a typed Plot Top. The view makes the controls and applies these. GUI thread
// only.
#include <array>
#include <string>

#include "platform/core/WindowGeometry.h"

inline constexpr int kSeriesPlotTopEdit = 450;
inline constexpr int kSeriesPlotTopSpin = 451;
inline constexpr int kSeriesPlotRangeEdit = 452;
inline constexpr int kSeriesPlotRangeSpin = 453;
inline constexpr int kSeriesPlotCenterEdit = 454;
inline constexpr int kSeriesPlotCenterSpin = 455;
inline constexpr int kSeriesChannelList = 460;
inline constexpr int kSeriesToggleStripButton = 1410;

// The channel modes in the list's order (ChannelDisplayMode 0 to 7).
inline constexpr std::array<const char*, 8> kSeriesChannelModes = {
    "Left Channel",     "Right Channel",   "Both Left & Right",   "Left minus Right",
    "Right minus Left", "Left plus Right", "Left vs Right (X/Y)", "Right vs Left (Y/X)"};

// The place of a field, spin control or the list in a strip `stripHeight` high.
platform::ScreenRect SeriesStripPlace(int id, int stripHeight);

// The fields' texts: Plot Top "%3.6f" ("%6.2f" above 100) in linear scale, "%3.1f" in dB;
// Plot Range "%3.3f"; Plot Center "%3.6f" ("%6.2f" above 100).
std::string SeriesPlotTopText(int ampScaleType, float plotTop);
std::string SeriesPlotRangeText(float plotRange);
std::string SeriesPlotCenterText(float plotCenter);

// The spin step for a typed linear Plot Top and the decimals written with it.
struct SeriesSpinStep {
    float Step = 1.0f;
    int Decimals = 3;
};
SeriesSpinStep SeriesPlotTopStep(float value);
