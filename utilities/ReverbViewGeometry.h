#pragma once
// Where the reverberation-time window draws what: its list entries, axis divisions and labels,
// the bars of the reverberation times, the decay trace of one band and the rows of the 3-D
// surface, all in pixels of the plot rectangle. Plain functions of the values they are given;
// the window paints what they return. Pure code, any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/WindowGeometry.h"
#include "utilities/ReverbSlice.h"

namespace reverb_view {

using Rect = platform::ScreenRect;
using Point = platform::ScreenPoint;

// ---- lists and labels
struct ListEntry {
    std::string text;
    int value;
};
// List 711: "%d.%d seconds" for every tenth of a second below the maximum decay time + 1, the
// first (0.0) left out; the value is in tenths.
std::vector<ListEntry> DecayTimeSpanEntries(float maxDecayTime);
// The value (in tenths) of the entry a decay time selects: int(t × 10 + 0.05).
int DecayTimeSpanValue(float seconds);
// List 706 in view 1: "RT-10" … "RT-60".
std::vector<std::string> ReverbTimeKinds();
// List 706 in view 2: "%d Hz" of each band's centre, "Wideband" for the last.
std::vector<std::string> BandNames(const ReverbSlice& first, int32_t bandCount);
// 10 divisions below a displayed time of 1 s, 4 from 1 s on.
int TimeDivisions(float displayedSeconds);
// A time label: "%6.2f" while the displayed time is at most 2 s, "%6.1f" beyond.
std::string TimeLabel(double seconds, float displayedSeconds);
// A band label: "%6.1fk" of f / 1000 above 999 Hz, else "%d".
std::string FrequencyLabel(float hertz);
// "Start Offset = %d msec".
std::string StartOffsetText(int msec);

// ---- grids
// Row k of `divisions` from the plot's bottom: bottom − min(int(k × height / divisions), height).
int GridRowY(const Rect& plot, int k, int divisions);
// Column k of `divisions` from the plot's left: left + min(int(k × width / divisions), width).
int GridColumnX(const Rect& plot, int k, int divisions);

// ---- view 1, the bars
// The bar width: the plot's width shared by the bands, in whole pixels (at least 1).
int BarWidth(const Rect& plot, int32_t bandCount);
// Bar i of a time `seconds`: from left + i·w + 2 to left + i·w + w (at most right − 1), as high as
// the time on an axis of `displayedSeconds` over the plot's height (at most height − 1).
Rect BarRect(const Rect& plot, int i, int32_t bandCount, float seconds, float displayedSeconds);
// The band under column x, clamped to the bands.
int BandAtColumn(const Rect& plot, int x, int32_t bandCount);

// ---- view 2, the decay
// The trace of band `band`: one point per pixel column from the decay start slice `j0` on,
// until the slices end.
std::vector<Point> DecayTrace(const Rect& plot, const ReverbSlice* slices, int32_t sliceCount, int band,
                              float displayedSeconds, float sliceInterval, int32_t j0, float plotTop, float plotRange);

// ---- view 3, the surface
struct SurfaceGeometry {
    int halfHeight = 0;  // B: the rows' level height
    int rows = 0;        // Rn, a quarter of the plot's height
    int spacing = 0;     // m, pixels between bands
    double slicesPerRow = 0.0;
};
SurfaceGeometry Surface(const Rect& plot, int32_t bandCount, float displayedSeconds, float sliceInterval);
// Row j's origin (its left end on the baseline).
Point SurfaceRowOrigin(const Rect& plot, const SurfaceGeometry& g, int j);
// The slice row j shows: int(j × v + 0.5) + j0.
int32_t SurfaceRowSlice(const SurfaceGeometry& g, int j, int32_t j0);
// The polygon of row j: the origin, one point per band but the wideband, the row's right end
// on the baseline.
std::vector<Point> SurfaceRowPolygon(const Rect& plot, const SurfaceGeometry& g, int j, const ReverbSlice& slice,
                                     int32_t bandCount, float plotTop, float plotRange);

}  // namespace reverb_view
