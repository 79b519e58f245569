#pragma once
// How the 3-D surface view projects its spectra: an oblique view made by scrolling. Each new
// spectrum is a profile drawn at the bottom of the pane, after the picture has moved one pixel
// right and `spacing` pixels up; a profile's height above its base line is its level, and its
// inside is filled with the background so it hides the older rows behind it. These are the
// pure rules the view draws with: the base line's length, the level-to-height scale, the outline of
// one row, where a point of an older row lands, the colour table and the level labels.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plots/FrequencyLabels.h"

// Pixels the picture moves up per spectrum.
inline constexpr int kSurfaceRowSpacing = 3;
inline constexpr int kSurfaceColorEntries = 200;

// The columns of a row's base line: the plot width less the horizontal drift of the oldest row
// (one pixel per spectrum the pane holds).
int SurfaceColumnCount(int plotWidth, int paneHeight, int spacing);

// The height in pixels of a level on a profile of full height `fullHeight`, truncated toward zero
// and kept within 0 … fullHeight. Linear (0): fullHeight · L / top; dB (1): (L − top + range) ·
// fullHeight / range; log magnitude (2): between 10·log10 of the bottom (`range`) and of the top.
class SurfaceLevelScale {
public:
    // None when nothing can be drawn: no height, a dB range of 0 or less, or a log scale whose
    // top (10 when not positive) is not above its bottom (1e-6 when not positive or not below
    // the top). A linear top of 0 or less counts as 1.
    static std::optional<SurfaceLevelScale> Make(int ampScaleType, float top, float range, int fullHeight);
    int Height(double level) const;
    int FullHeight() const { return m_FullHeight; }

private:
    int m_Type = 0;
    double m_Top = 1.0, m_Range = 1.0, m_LogBottom = 0.0, m_LogSpan = 1.0;
    int m_FullHeight = 0;
};

struct SurfacePoint {
    int x = 0;
    int y = 0;
    bool operator==(const SurfacePoint&) const = default;
};

// The closed outline of one row in a bitmap `bitmapHeight` pixels high: from (0, B + 1) along
// the profile over columns 0 … count - 2, down below the bitmap and back to (0, B + 1). The
// level of a column is maxLevel(previous bin, its bin) (−1 before the first column); the point of
// column i carries the previous column's height. Octave bands get a vertical step at the start
// of each column; solid mode skips columns that show the previous bin again and puts one vertex
// in the middle of their run. `points` is the caller's buffer, replaced; the level is a template
// parameter as it is asked once a column of every live row.
template <typename MaxLevel>
void BuildRowOutline(std::span<const FrequencyColumn> columns, const MaxLevel& maxLevel, const SurfaceLevelScale& scale,
                     int bitmapHeight, bool octaveBands, bool solid, std::vector<SurfacePoint>& points) {
    const int B = bitmapHeight;
    points.clear();
    points.push_back({0, B + 1});
    int previousBin = -1;
    int previousColumn = -1;
    int P = 0;
    bool first = true;
    for (int i = 0; i + 1 < int(columns.size()); ++i) {
        const int bin = columns[std::size_t(i)].Bin;
        if (solid && !first && bin == previousBin) continue;
        const int D = scale.Height(double(maxLevel(previousBin, bin)));
        if (first) P = D;
        if (octaveBands) {
            points.push_back({i, B - 1 - P});
            points.push_back({i, B - 1 - D});
        } else {
            const int r = first ? 1 : i - previousColumn;
            points.push_back({i - r / 2, B - 1 - P});
        }
        P = D;
        previousBin = bin;
        previousColumn = i;
        first = false;
    }
    points.push_back({points.back().x, B + 1});
    points.push_back({0, B + 1});
}

template <typename MaxLevel>
std::vector<SurfacePoint> BuildRowOutline(std::span<const FrequencyColumn> columns, const MaxLevel& maxLevel,
                                          const SurfaceLevelScale& scale, int bitmapHeight, bool octaveBands,
                                          bool solid) {
    std::vector<SurfacePoint> points;
    BuildRowOutline(columns, maxLevel, scale, bitmapHeight, octaveBands, solid, points);
    return points;
}

// What a polygon fill of that outline sets in a picture `width` × `height` (rows `stride`
// pixels apart; height the outline's B): every pixel whose centre lies below the profile and
// left of its last point, set to `value`. `buffer` is the caller's working space, kept between
// rows.
void FillBelowOutline(std::span<const SurfacePoint> outline, uint32_t* pixels, int width, int height,
                      std::ptrdiff_t stride, uint32_t value, std::vector<int>& buffer);

// Where a point drawn `age` spectra ago at (x, y) of the newest row stands now.
SurfacePoint ProjectSurfacePoint(SurfacePoint drawn, int age, int spacing);
// The pixel of frequency column `column`, level height `height` and `age` spectra back, in a
// pane `paneHeight` pixels high (counted from the pane's top-left corner).
SurfacePoint ProjectSurfaceLevel(int column, int height, int age, int paneHeight, int spacing);

// The colour index of an outline pixel at row y of a bitmap B high: trunc((B − y) · colours /
// fullHeight), within 0 … colours − 1.
int OutlineColourIndex(int bitmapHeight, int y, int colourCount, int fullHeight);

// The 200 colours (0x00BBGGRR), lowest level first: full colour (mode 0, black through blue,
// cyan, green and yellow to red), custom (2, from `minColour` to `maxColour`), grey (3, white to
// black). Solid mode (1) has no table: all zero.
std::array<uint32_t, kSurfaceColorEntries> BuildSurfaceColorTable(int colorMode, uint32_t minColour,
                                                                  uint32_t maxColour);
// The table as a display shows it: each colour replaced by `nearest` of it, runs of equal
// neighbours merged into their first.
std::vector<uint32_t> MergeDisplayColours(std::span<const uint32_t> colours,
                                          const std::function<uint32_t(uint32_t)>& nearest);

// The background of a colour mode: black (full colour), `background` (solid), `minCustom`
// (custom), white (grey).
uint32_t SurfaceBackgroundColour(int colorMode, uint32_t background, uint32_t minCustom);

// The labels of the colour bar, positions counted down from the top of a plot `plotHeight`
// pixels high. Linear: from top down to 0; dB: from top down `range` dB; log magnitude: up
// from the bottom (`range`) in decade steps. Labels closer than 12 pixels (120 printing), or
// than `labelHeight` + 1 for a taller font, to the last one kept lose their text.
std::vector<AxisLabel> BuildSurfaceLevelLabels(int ampScaleType, float top, float range, int plotHeight, bool printing,
                                               int labelHeight = 0);
