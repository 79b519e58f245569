#pragma once
// What the spectrogram and 3-D surface views read back from their pictures and their mouse
// markings, as plain values: the history records a marked time band covers, the band mirrored
// into a second pane, the colour-table index of a pixel, the surface's row and column under a
// point, the colour of a surface point (the nearest coloured pixel when it lies between rows),
// and the texts of the level indicator, the cursor copy and the annotations. Pure code; colours
// are 0x00BBGGRR values.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/core/PixelRect.h"
#include "plots/FrequencyLabels.h"

// The history indices (0 the newest) of a marked band's start and end time.
struct HistorySpan {
    int start = 0;
    int end = 0;
};
// The spectrogram: `marked` (normalised) inside `pane` (the plot area, or with time along y and
// two panes the pane holding the band's top-left corner), time along the edge that `direction`
// names (0 newest at the right, 1 at the left, 2 at the bottom, 3 at the top). With overlapped
// scrolling (`scrollType` 1) the newer edge is the start: a band across the write position then
// gives start > end.
HistorySpan SpectrogramSelectionIndices(int direction, int scrollType, const platform::PixelRect& pane,
                                        const platform::PixelRect& marked);
// The surface: rows paneBottom − top − 1 (the older, start) and paneBottom − bottom − 1, each
// kept within 0 … rowCount − 1.
HistorySpan SurfaceSelectionRows(int paneBottom, const platform::PixelRect& marked, int rowCount);

// A finished marking as the bands of each pane. One pane: the rectangle. Two panes with time
// along x: the rectangle cut by each pane. Two panes with time along y: the rectangle in the pane
// holding its top-left corner and the same band moved into the other pane.
struct SelectionBands {
    platform::PixelRect first;
    platform::PixelRect second;
};
SelectionBands SplitSelection(const platform::PixelRect& rect, int paneCount, bool timeAlongX,
                              const platform::PixelRect& upper, const platform::PixelRect& lower);

// The colour-table index of a picture's pixel: the first entry equal to it, 0 when none is.
int ColorIndexOf(std::span<const uint32_t> colours, uint32_t pixel);

// The first column i (0 … count − 2) whose span frequency(i) … frequency(i + 1) holds `hz`;
// -999 when none does.
int ColumnOfFrequency(std::span<const FrequencyColumn> columns, double hz);

// The surface: the column of the base line under (x, y) of `pane` for a level `height` pixels
// high (each row drifts a pixel right per `spacing` pixels up), and the row whose base line lies
// `height` below the point, within 0 … rowCount − 1 (0 without rows).
int SurfaceColumnAt(int x, int y, const platform::PixelRect& pane, int height, int spacing);
int SurfaceRowAt(int y, const platform::PixelRect& pane, int height, int rowCount);

// The colour a surface point reads at (x, y) of a picture `height` rows high: the pixel's own,
// or on the background the nearest coloured pixel of its column within 4 rows (the one above
// before the one below). Rows outside the picture are not read.
uint32_t SurfacePointColour(int x, int y, int height, uint32_t background,
                            const std::function<uint32_t(int, int)>& pixel);

// The level indicator's text at bar row y of a plot from `plotTop` to `plotBottom`: "Over" above
// the top's second row, "Under" below the bottom row, else the value ("%4.3f" dB, else "%4.5f").
std::string IndicatorText(int y, int plotTop, int plotBottom, double value, bool dBScale);

// The cursor values copied to the clipboard: "Time=", "Freq=" (or frequency first) and, with a
// level, "Amp=", each "\t%5.4f\r\n".
std::string TimeViewCursorText(bool timeFirst, double first, double second, std::optional<double> level);

// An annotation's four texts: "#n", "%6.2f sec", "%6.2f Hz" and "%6.2f dB" (or "%").
struct AnnotationTexts {
    std::string number;
    std::string time;
    std::string frequency;
    std::string level;
};
AnnotationTexts FormatAnnotation(int number, double time, double frequency, double level, bool dBScale);
