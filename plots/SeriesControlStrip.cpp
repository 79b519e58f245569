/*
 * Computes control positions, field texts and spin steps for the time-series strip from its
 * arguments alone, holding no state. The field texts choose their decimals by scale and size, and
 * the spin step follows the magnitude of the typed value through an ascending table.
 */
#include "plots/SeriesControlStrip.h"

#include <cmath>
#include <cstdio>

namespace {

// The format must consume exactly one double; text beyond 63 characters is cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A linear value: six decimals, two once it is above 100.
std::string LinearText(float value) { return Format(value > 100.0f ? "%6.2f" : "%3.6f", value); }

}  // namespace

platform::ScreenRect SeriesStripPlace(int id, int stripHeight) {
    // Centres the 20-pixel fields: a strip 40 high puts them at 10.
    const int top = stripHeight / 2 - 10;
    auto at = [](int x, int y, int w, int h) { return platform::ScreenRect{x, y, x + w, y + h}; };
    switch (id) {
    case kSeriesPlotTopEdit: return at(365, top, 76, 20);
    case kSeriesPlotTopSpin: return at(443, top, 12, 20);
    case kSeriesPlotRangeEdit:
    // Range and center share one place, since the dB scale uses the former and the linear scale
    // the latter.
    case kSeriesPlotCenterEdit: return at(531, top, 76, 20);
    case kSeriesPlotRangeSpin:
    case kSeriesPlotCenterSpin: return at(609, top, 12, 20);
    // The closed list; it drops down to 200 pixels.
    case kSeriesChannelList: return at(641, stripHeight / 2 - 11, 140, 22);
    default: return platform::ScreenRect{};
    }
}

std::string SeriesPlotTopText(int ampScaleType, float plotTop) {
    // In linear scale 250 reads 250.00 and 2.5 reads 2.500000.
    return ampScaleType == 1 ? Format("%3.1f", plotTop) : LinearText(plotTop);
}

std::string SeriesPlotRangeText(float plotRange) { return Format("%3.3f", plotRange); }

std::string SeriesPlotCenterText(float plotCenter) { return LinearText(plotCenter); }

SeriesSpinStep SeriesPlotTopStep(float value) {
    struct Row {
        double upTo;
        float step;
        int decimals;
    };
    // The decimals of 0.001 and 0.1 are one fewer than their neighbours', as stored settings and
    // users have them.
    static constexpr Row kRows[] = {
        {0.0001, 0.00001f, 8}, {0.0011, 0.0001f, 7},  {0.011, 0.001f, 5},      {0.11, 0.01f, 5},
        {1.1, 0.1f, 3},        {11, 1.0f, 3},         {110, 10.0f, 2},         {1100, 100.0f, 1},
        {11000, 1000.0f, 0},   {110000, 10000.0f, 0}, {1100000, 100000.0f, 0}, {11000000, 1000000.0f, 0},
        {1.1e10, 1e9f, 0},
    };
    // The first row that fits wins, so the rows must stay ascending. Limits lie a tenth above the
    // powers of ten, so 10 still steps by 1 and 12 steps by 10.
    const double m = std::fabs(double(value));
    for (const Row& r : kRows)
        if (m <= r.upTo) return SeriesSpinStep{r.step, r.decimals};
    return SeriesSpinStep{1e8f, 0};
}
