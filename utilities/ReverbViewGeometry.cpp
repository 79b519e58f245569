/*
 * Turns slices and reverberation times into list texts, axis labels and plot pixels, keeping
 * nothing between calls. Levels go through LevelPixels and then Pixels, and the curve functions
 * limit the result to the plot. Bars and the column lookup share BarWidth, so a column maps back
 * to the bar drawn there. For the surface, Surface comes first; its result places each row, picks
 * the row's slice and scales its polygon.
 */
#include "utilities/ReverbViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reverb_view {

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A level's height over `span` pixels on an axis from PlotTop − PlotRange to PlotTop, truncated.
double LevelPixels(float level, float plotTop, float plotRange, int span) {
    // With PlotTop 20 and PlotRange 80 the axis starts at −60 dB, so −20 dB over 400 pixels gives
    // 40 × 400 / 80 = 200.
    if (!(plotRange > 0.0f)) return 0.0;
    return (double(level) - plotTop + plotRange) * span / plotRange;
}

// Truncates a pixel value that may be far off the plot (a level of −999) into the int range.
int Pixels(double value) {
    // Converting a double beyond the int range is undefined, so both ends are capped first. The
    // negated test also sends NaN to the lower cap.
    if (!(value > -1e9)) return -1000000000;
    return value < 1e9 ? int(value) : 1000000000;
}

}  // namespace

std::vector<ListEntry> DecayTimeSpanEntries(float maxDecayTime) {
    std::vector<ListEntry> entries;
    // A maximum of 10 s gives whole seconds 0 to 10, so the list runs from 0.1 to 10.9. The limit
    // of 1000 bounds the list for huge maxima.
    for (int s = 0; float(s) < maxDecayTime + 1.0f && s < 1000; ++s)
        for (int t = 0; t <= 9; ++t) {
            if (s == 0 && t == 0) continue;
            char text[32];
            std::snprintf(text, sizeof text, "%d.%d seconds", s, t);
            entries.push_back({text, 10 * s + t});
        }
    return entries;
}

// The 0.05 makes up for floats just under a tenth: 0.7f × 10 is slightly below 7 and would
// otherwise truncate to 6.
int DecayTimeSpanValue(float seconds) { return Pixels(double(seconds) * 10.0 + 0.05); }

std::vector<std::string> ReverbTimeKinds() { return {"RT-10", "RT-20", "RT-30", "RT-40", "RT-50", "RT-60"}; }

std::vector<std::string> BandNames(const ReverbSlice& first, int32_t bandCount) {
    std::vector<std::string> names;
    const int32_t bands = std::clamp<int32_t>(bandCount, 0, kReverbMaxBands);
    for (int32_t i = 0; i < bands; ++i) {
        // The wideband entry is known by its last position; its stored frequency is −999, not a
        // usable label.
        if (i == bands - 1) {
            names.emplace_back("Wideband");
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%d Hz", Pixels(first.Frequency[i]));
            names.emplace_back(text);
        }
    }
    return names;
}

int TimeDivisions(float displayedSeconds) { return displayedSeconds < 1.0f ? 10 : 4; }

std::string TimeLabel(double seconds, float displayedSeconds) {
    return Format(displayedSeconds <= 2.0f ? "%6.2f" : "%6.1f", seconds);
}

std::string FrequencyLabel(float hertz) {
    if (hertz > 999.0f) return Format("%6.1fk", double(hertz) / 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%d", Pixels(hertz));
    return text;
}

std::string StartOffsetText(int msec) {
    char text[48];
    std::snprintf(text, sizeof text, "Start Offset = %d msec", msec);
    return text;
}

int GridRowY(const Rect& plot, int k, int divisions) {
    const int h = plot.Height();
    return plot.bottom - std::min(divisions > 0 ? int(int64_t(k) * h / divisions) : 0, h);
}

int GridColumnX(const Rect& plot, int k, int divisions) {
    const int w = plot.Width();
    return plot.left + std::min(divisions > 0 ? int(int64_t(k) * w / divisions) : 0, w);
}

int BarWidth(const Rect& plot, int32_t bandCount) {
    // Whole pixels leave a remainder: 31 bands in 640 pixels get 20 each, and 20 pixels at the
    // right stay empty.
    return bandCount > 0 ? std::max(plot.Width() / bandCount, 1) : std::max(plot.Width(), 1);
}

Rect BarRect(const Rect& plot, int i, int32_t bandCount, float seconds, float displayedSeconds) {
    const int w = BarWidth(plot, bandCount);
    const int x = plot.left + i * w;
    const int height = plot.Height();
    // Divides by the seconds one pixel stands for: 2.5 s on a 10 s axis 400 pixels high is 2.5 /
    // 0.025 = 100 pixels.
    int pixels =
        displayedSeconds > 0.0f && height > 0 ? Pixels(double(seconds) / (double(displayedSeconds) / height)) : 0;
    pixels = std::clamp(pixels, 0, std::max(height - 1, 0));
    return Rect{x + 2, plot.bottom - pixels, std::min(x + w, plot.right - 1), plot.bottom};
}

int BandAtColumn(const Rect& plot, int x, int32_t bandCount) {
    if (bandCount <= 0) return 0;
    // Columns in the remainder right of the last bar count as the last band.
    return std::clamp((x - plot.left) / BarWidth(plot, bandCount), 0, int(bandCount) - 1);
}

std::vector<Point> DecayTrace(const Rect& plot, const ReverbSlice* slices, int32_t sliceCount, int band,
                              float displayedSeconds, float sliceInterval, int32_t j0, float plotTop, float plotRange) {
    std::vector<Point> points;
    const int width = plot.Width();
    const int height = plot.Height();
    if (!slices || width <= 0 || !(sliceInterval > 0.0f) || band < 0 || band >= kReverbMaxBands) return points;
    for (int i = 0; i < width; ++i) {
        // Column to time to slice: with 10 s over 500 pixels and 0.01 s slices, column 100 is 2 s,
        // slice 200 after j0.
        const int64_t u = Pixels(double(i) * displayedSeconds / width / sliceInterval + j0);
        if (u < 0 || u >= sliceCount) break;
        int y = Pixels(LevelPixels(slices[u].SmoothedLevel[band], plotTop, plotRange, height));
        // Levels off the axis, −999 included, are held one pixel inside the plot edge.
        if (y < 0) y = 1;
        if (y > height) y = height - 1;
        points.push_back({plot.left + i, plot.bottom - y});
    }
    return points;
}

SurfaceGeometry Surface(const Rect& plot, int32_t bandCount, float displayedSeconds, float sliceInterval) {
    SurfaceGeometry g;
    const int H = plot.Height();
    g.halfHeight = H / 2;
    // Each row moves down two pixels, so half as many rows as the lower part has pixels fit: a
    // height of 400 gives 100 rows.
    g.rows = int((H - g.halfHeight) * 0.5);
    // One band (the wideband alone) has no spacing of its own: it takes the whole width.
    g.spacing = (plot.Width() - g.rows - 48) / std::max<int32_t>(bandCount - 1, 1);
    g.slicesPerRow = g.rows > 0 && sliceInterval > 0.0f ? double(displayedSeconds) / g.rows / sliceInterval : 0.0;
    return g;
}

Point SurfaceRowOrigin(const Rect& plot, const SurfaceGeometry& g, int j) {
    // Later rows step one pixel left and two down, which gives the slanted depth; row 0 lies
    // furthest back.
    return {plot.left + g.rows - j, plot.top + g.halfHeight + 2 * j};
}

// The result is not limited to the filled slices; check it against the slice count before
// indexing.
int32_t SurfaceRowSlice(const SurfaceGeometry& g, int j, int32_t j0) { return Pixels(j * g.slicesPerRow + 0.5) + j0; }

std::vector<Point> SurfaceRowPolygon(const Rect& plot, const SurfaceGeometry& g, int j, const ReverbSlice& slice,
                                     int32_t bandCount, float plotTop, float plotRange) {
    const Point origin = SurfaceRowOrigin(plot, g, j);
    std::vector<Point> points{origin};
    const int32_t bands = std::clamp<int32_t>(bandCount, 1, kReverbMaxBands);
    // The wideband level is left out. With 11 bands, bands 0 to 8 stand at their own positions and
    // band 9 at position 10; a single band leaves only the origin.
    for (int32_t i = 0; i <= bands - 2; ++i) {
        // The last band drawn stands at the row's right end.
        const int32_t p = i == bands - 2 ? bands - 1 : i;
        const int level =
            std::clamp(Pixels(LevelPixels(slice.SmoothedLevel[i], plotTop, plotRange, g.halfHeight)), 0, g.halfHeight);
        points.push_back({origin.x + p * g.spacing, origin.y - level});
    }
    points.push_back({origin.x + (bands - 1) * g.spacing, origin.y});
    points.push_back(origin);
    return points;
}

}  // namespace reverb_view
