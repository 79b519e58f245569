/*
 * Converts between pixels of the spectrogram or surface picture and the values they stand for:
 * history indices, rows, columns, colours and readout texts. Every function works from its
 * arguments alone and keeps no state, so they can be called in any order. Pixel rectangles are
 * treated as half-open, with right and bottom one past the last pixel, which is why distances from
 * those edges carry a -1.
 */
#include "plots/TimeViewReadouts.h"

#include <algorithm>
#include <cstdio>

using platform::PixelRect;

namespace {

std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

PixelRect Moved(const PixelRect& r, int dy) { return {r.left, r.top + dy, r.right, r.bottom + dy}; }

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch or lie apart give the empty default, never one with negative
    // size.
    if (r.left >= r.right || r.top >= r.bottom) return {};
    return r;
}

}  // namespace

HistorySpan SpectrogramSelectionIndices(int direction, int scrollType, const PixelRect& pane, const PixelRect& m) {
    // The index of the marked rectangle's two time edges, the older edge first.
    HistorySpan older;
    switch (direction) {
    // With the pane's right edge at 500, a band from 400 to 450 gives start 99 and end 49; the
    // left edge is the older one here.
    case 0: older = {pane.right - m.left - 1, pane.right - m.right - 1}; break;
    case 1: older = {m.right - pane.left, m.left - pane.left}; break;
    case 2: older = {pane.bottom - m.top - 1, pane.bottom - m.bottom - 1}; break;
    default: older = {m.bottom - pane.top, m.top - pane.top}; break;
    }
    if (scrollType == 1) return {older.end, older.start};
    return older;
}

HistorySpan SurfaceSelectionRows(int paneBottom, const PixelRect& marked, int rowCount) {
    // Without rows this gives 0 instead of -1, because std::clamp requires its upper bound not to
    // be below the lower.
    const int last = std::max(0, rowCount - 1);
    return {std::clamp(paneBottom - marked.top - 1, 0, last), std::clamp(paneBottom - marked.bottom - 1, 0, last)};
}

SelectionBands SplitSelection(const PixelRect& rect, int paneCount, bool timeAlongX, const PixelRect& upper,
                              const PixelRect& lower) {
    if (paneCount != 2) return {rect, {}};
    if (timeAlongX) return {Intersection(rect, upper), Intersection(rect, lower)};
    const int shift = lower.top - upper.top;
    // With pane tops at 10 and 210 the shift is 200, so a band at 50 to 80 above is repeated at
    // 250 to 280 below. A corner outside the upper pane is taken to be in the lower one.
    if (upper.Contains(rect.left, rect.top)) return {rect, Moved(rect, shift)};
    return {Moved(rect, -shift), rect};
}

int ColorIndexOf(std::span<const uint32_t> colours, uint32_t pixel) {
    // The top byte of the pixel is dropped, so table entries must have a zero top byte to match.
    const auto it = std::find(colours.begin(), colours.end(), pixel & 0xFFFFFFu);
    return it == colours.end() ? 0 : int(it - colours.begin());
}

int ColumnOfFrequency(std::span<const FrequencyColumn> columns, double hz) {
    // Writing i + 1 < size avoids the unsigned wrap that size - 1 would have on an empty list.
    // Both ends count, so with ascending frequencies a value on a shared edge goes to the lower
    // column.
    for (std::size_t i = 0; i + 1 < columns.size(); ++i)
        if (columns[i].Frequency <= hz && hz <= columns[i + 1].Frequency) return int(i);
    return -999;
}

int SurfaceColumnAt(int x, int y, const PixelRect& pane, int height, int spacing) {
    const int s = std::max(1, spacing);
    // Take left 0, bottom 200, height 20 and spacing 5: the point (60, 150) gives 60 - 10 + 4 =
    // 54. The result is not limited, so callers must check it against the column range.
    return x - pane.left - (pane.bottom - y) / s + height / s;
}

int SurfaceRowAt(int y, const PixelRect& pane, int height, int rowCount) {
    // Returning early also keeps the clamp's upper bound from falling below 0.
    if (rowCount <= 0) return 0;
    return std::clamp(pane.bottom - y - height - 1, 0, rowCount - 1);
}

uint32_t SurfacePointColour(int x, int y, int height, uint32_t background,
                            const std::function<uint32_t(int, int)>& pixel) {
    uint32_t colour = pixel(x, y);
    if (colour != background) return colour;
    // Read farthest first, so that the last coloured one read is the nearest.
    for (const int dy : {4, 3, -3, -4, 2, -2, 1, -1}) {
        const int v = y + dy;
        if (v < 0 || v >= height) continue;
        if (const uint32_t c = pixel(x, v); c != background) colour = c;
    }
    return colour;
}

std::string IndicatorText(int y, int plotTop, int plotBottom, double value, bool dBScale) {
    if (y < plotTop + 2) return "Over";
    if (y > plotBottom - 1) return "Under";
    return Printf(dBScale ? "%4.3f" : "%4.5f", value);
}

std::string TimeViewCursorText(bool timeFirst, double first, double second, std::optional<double> level) {
    std::string text = (timeFirst ? "Time=\t" : "Freq=\t") + Printf("%5.4f", first) + "\r\n" +
                       (timeFirst ? "Freq=\t" : "Time=\t") + Printf("%5.4f", second) + "\r\n";
    if (level) text += "Amp=\t" + Printf("%5.4f", *level) + "\r\n";
    return text;
}

AnnotationTexts FormatAnnotation(int number, double time, double frequency, double level, bool dBScale) {
    char numberText[24];
    std::snprintf(numberText, sizeof numberText, "#%d", number);
    char levelText[64];
    // As an argument the "%" is printed literally; inside the format it would start a conversion.
    std::snprintf(levelText, sizeof levelText, "%6.2f %s", level, dBScale ? "dB" : "%");
    return {numberText, Printf("%6.2f sec", time), Printf("%6.2f Hz", frequency), levelText};
}
