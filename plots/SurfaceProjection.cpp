#include "plots/SurfaceProjection.h"

#include <algorithm>
#include <cmath>

#include "plots/FormatScaleLabel.h"

namespace {

// Colours as the settings records hold them, 0x00BBGGRR.
constexpr uint32_t MakeRgb(int r, int g, int b) {
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
constexpr int RedOf(uint32_t c) { return int(c & 0xFF); }
constexpr int GreenOf(uint32_t c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(uint32_t c) { return int((c >> 16) & 0xFF); }

// A height in pixels from a real one: truncated toward zero, kept within 0 … full (a value that
// is not a number lies on the base line).
int ClampHeight(double h, int full) {
    if (!(h > 0.0)) return 0;
    if (h >= double(full)) return full;
    return int(h);
}

}  // namespace

int SurfaceColumnCount(int plotWidth, int paneHeight, int spacing) {
    return plotWidth - paneHeight / std::max(spacing, 1);
}

std::optional<SurfaceLevelScale> SurfaceLevelScale::Make(int ampScaleType, float top, float range, int fullHeight) {
    if (fullHeight <= 0) return std::nullopt;
    SurfaceLevelScale s;
    s.m_Type = ampScaleType;
    s.m_FullHeight = fullHeight;
    if (ampScaleType == 1) {
        if (!(range > 0.0f)) return std::nullopt;
        s.m_Top = top;
        s.m_Range = range;
    } else if (ampScaleType == 2) {
        const double t = top > 0.0f ? top : 10.0;
        const double b = range > 0.0f && range < t ? range : 1e-6;
        s.m_LogBottom = 10.0 * std::log10(b);
        s.m_LogSpan = 10.0 * std::log10(t) - s.m_LogBottom;
        if (!(s.m_LogSpan > 0.0)) return std::nullopt;
    } else {
        s.m_Type = 0;
        s.m_Top = top > 0.0f ? top : 1.0;
    }
    return s;
}

int SurfaceLevelScale::Height(double level) const {
    const double H = m_FullHeight;
    switch (m_Type) {
    case 1: return ClampHeight((level - m_Top + m_Range) * H / m_Range, m_FullHeight);
    case 2:
        if (!(level > 0.0)) return 0;
        return ClampHeight((10.0 * std::log10(level) - m_LogBottom) * H / m_LogSpan, m_FullHeight);
    default: return ClampHeight(H * level / m_Top, m_FullHeight);
    }
}

namespace {

int64_t FloorDivide(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

void FillBelowOutline(std::span<const SurfacePoint> outline, uint32_t* pixels, int width, int height,
                      std::ptrdiff_t stride, uint32_t value, std::vector<int>& buffer) {
    // The buffer holds each column's first filled row (height: none), then the columns in the
    // order their fill begins, then for each row how many columns are filled in it.
    const std::size_t w = std::size_t(std::max(width, 0)), h = std::size_t(std::max(height, 0));
    buffer.assign(2 * w + h + 1, 0);
    int* const top = buffer.data();
    int* const order = top + w;
    int* const filledIn = order + w;
    std::fill(top, top + w, height);
    // The profile runs from outline[1] to outline[n − 3]; the rest lies below the picture.
    if (outline.size() < 5 || width <= 0 || height <= 0) return;
    const std::size_t last = outline.size() - 3;
    int highest = height, end = 0;
    std::size_t segment = 1;
    for (int x = 0; x < width; ++x) {
        // The profile's piece over the column's centre x + ½ (a vertical step has no width).
        while (segment < last && outline[segment + 1].x <= x) ++segment;
        if (segment >= last) break;
        const SurfacePoint a = outline[segment], b = outline[segment + 1];
        if (a.x > x) continue;
        // The first row whose centre lies strictly below the piece: the least k = y − a.y with
        // (2k + 1)·dx > dy·(2(x − a.x) + 1), in integers, so that no rounding moves an edge. A
        // piece one column wide, the usual one, needs no division; the halving is a shift, which
        // C++20 makes arithmetic: the floor of a negative number too.
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        const int64_t crossing = dy * (2 * int64_t(x - a.x) + 1);
        const int64_t k = ((dx == 1 ? crossing : FloorDivide(crossing, dx)) + 1) >> 1;
        const int first = int(std::clamp<int64_t>(a.y + k, 0, height));
        top[x] = first;
        if (first < height) ++filledIn[first];
        highest = std::min(highest, first);
        end = x + 1;
    }
    // A column once filled stays filled in every row below: sorted by their first rows, the
    // columns filled in row y are the first filledIn[y] of the order. Only pixels that change
    // are visited, not the whole band below the profile's highest point.
    int count = 0;
    for (std::size_t y = 0; y < h; ++y) {
        const int starting = filledIn[y];
        filledIn[y] = count;
        count += starting;
    }
    for (int x = 0; x < end; ++x)
        if (top[x] < height) order[filledIn[top[x]]++] = x;
    for (int y = highest; y < height; ++y) {
        uint32_t* row = pixels + std::ptrdiff_t(y) * stride;
        const int filled = filledIn[y];
        if (filled == end) {  // every column: one run
            std::fill(row, row + end, value);
        } else {
            for (int i = 0; i < filled; ++i) row[order[i]] = value;
        }
    }
}

SurfacePoint ProjectSurfacePoint(SurfacePoint drawn, int age, int spacing) {
    return SurfacePoint{drawn.x + age, drawn.y - age * spacing};
}

SurfacePoint ProjectSurfaceLevel(int column, int height, int age, int paneHeight, int spacing) {
    return ProjectSurfacePoint(SurfacePoint{column, paneHeight - 1 - height}, age, spacing);
}

int OutlineColourIndex(int bitmapHeight, int y, int colourCount, int fullHeight) {
    if (colourCount <= 0 || fullHeight <= 0) return 0;
    const int index = int(double(bitmapHeight - y) * colourCount / fullHeight);
    return std::clamp(index, 0, colourCount - 1);
}

std::array<uint32_t, kSurfaceColorEntries> BuildSurfaceColorTable(int colorMode, uint32_t minColour,
                                                                  uint32_t maxColour) {
    std::array<uint32_t, kSurfaceColorEntries> table{};
    for (int i = 0; i < kSurfaceColorEntries; ++i) {
        uint32_t& c = table[std::size_t(i)];
        if (colorMode == 0) {
            const double v = 5.0 * i;
            if (i <= 39)
                c = MakeRgb(0, 0, int(v * 1.28));
            else if (i <= 79)
                c = MakeRgb(0, int((v - 200) * 1.28), 255);
            else if (i <= 119)
                c = MakeRgb(0, 255, int(255 - (v - 400) * 1.28));
            else if (i <= 159)
                c = MakeRgb(int((v - 600) * 1.28), 255, 0);
            else
                c = MakeRgb(255, int(255 - (v - 800) * 1.28), 0);
        } else if (colorMode == 2) {
            auto run = [i](int lo, int hi) { return lo + i * (hi - lo) / kSurfaceColorEntries; };
            c = MakeRgb(run(RedOf(minColour), RedOf(maxColour)), run(GreenOf(minColour), GreenOf(maxColour)),
                        run(BlueOf(minColour), BlueOf(maxColour)));
        } else if (colorMode == 3) {
            const int g = int(255 - i * 1.28);
            c = MakeRgb(g, g, g);
        }
    }
    return table;
}

std::vector<uint32_t> MergeDisplayColours(std::span<const uint32_t> colours,
                                          const std::function<uint32_t(uint32_t)>& nearest) {
    std::vector<uint32_t> kept;
    for (uint32_t c : colours) {
        const uint32_t shown = nearest(c);
        if (kept.empty() || kept.back() != shown) kept.push_back(shown);
    }
    return kept;
}

uint32_t SurfaceBackgroundColour(int colorMode, uint32_t background, uint32_t minCustom) {
    switch (colorMode) {
    case 1: return background;
    case 2: return minCustom;
    case 3: return MakeRgb(255, 255, 255);
    default: return 0;
    }
}

namespace {

double LinearLabelStep(double span) {
    constexpr double kLimits[] = {0.0001, 0.001, 0.01, 0.1, 1, 10, 100, 1000};
    constexpr double kSteps[] = {0.00001, 0.0001, 0.001, 0.01, 0.1, 1, 10, 100};
    for (std::size_t i = 0; i < std::size(kLimits); ++i)
        if (span <= kLimits[i]) return kSteps[i];
    return 1000;
}

double DbLabelStep(double span) {
    constexpr double kLimits[] = {0.11, 1.01, 2.01, 5.01, 10.01, 20.01, 50.01};
    constexpr double kSteps[] = {0.01, 0.1, 0.2, 0.5, 1, 2, 5};
    for (std::size_t i = 0; i < std::size(kLimits); ++i)
        if (span <= kLimits[i]) return kSteps[i];
    return 10;
}

double LogLabelStep(double v) {
    const double x = v * 1.00001;
    constexpr double kLimits[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1, 10, 100, 1000, 10000, 100000, 1000000};
    constexpr double kSteps[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1, 10, 100, 1000, 10000, 100000};
    for (std::size_t i = 0; i < std::size(kLimits); ++i)
        if (x < kLimits[i]) return kSteps[i];
    return 10000;
}

std::vector<AxisLabel> BuildLogLevelLabels(float plotTop, float plotRange, int h, int spacing) {
    std::vector<AxisLabel> labels;
    const double top = plotTop > 0.0f ? plotTop : 10.0;
    const double bottom = plotRange > 0.0f && plotRange < top ? plotRange : 1e-6;
    const double lb = 10.0 * std::log10(bottom);
    const double span = 10.0 * std::log10(top) - lb;
    if (!(span > 0.0)) return labels;
    for (double v = bottom;;) {
        const int position = h - int((10.0 * std::log10(v) - lb) * h / span);
        if (position >= 0) labels.push_back(AxisLabel{position, FormatScaleLabel(v)});
        if (v >= top) break;
        v += LogLabelStep(v);
        if (v > top) v = top;
    }
    ThinAxisLabels(labels.rbegin(), labels.rend(), spacing, 1);
    return labels;
}

}  // namespace

std::vector<AxisLabel> BuildSurfaceLevelLabels(int ampScaleType, float top, float range, int plotHeight, bool printing,
                                               int labelHeight) {
    const int spacing = std::max(printing ? 120 : 12, labelHeight + 1);
    if (ampScaleType == 2) return BuildLogLevelLabels(top, range, plotHeight, spacing);
    std::vector<AxisLabel> labels;
    const double span = ampScaleType == 1 ? range : top;
    if (!(span > 0.0)) return labels;
    const double step = ampScaleType == 1 ? DbLabelStep(span) : LinearLabelStep(span);
    // One label a pixel row at most: a span far beyond its step (a damaged configuration) would
    // otherwise ask for millions of entries, or more than an int counts.
    const int count = int(std::min(std::floor(span / step + 1e-6), double(std::max(plotHeight, 0)))) + 1;
    for (int k = 0; k < count; ++k) {
        const double v = top - k * step;
        labels.push_back(AxisLabel{int((top - v) * plotHeight / span), FormatScaleLabel(v)});
    }
    ThinAxisLabels(labels.begin(), labels.end(), spacing, 1);
    return labels;
}
