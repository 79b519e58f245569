/*
 * Turns a client pixel under the cursor into readouts and line positions. An x becomes a column by
 * subtracting the plot's left edge, and the column map gives that column's frequency and bin. The
 * bins between neighbouring columns give a trace value, which the pane's amplitude axis converts
 * into a height for the snap. With the grab flag off, the axis converts the cursor's height into a
 * value instead. Nothing is kept between calls, so the map and the geometry passed in must come
 * from the same layout.
 */
#include "plots/SpectrumReadouts.h"

#include <algorithm>
#include <cmath>

#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "plots/SpectrumPlotSettings.h"

namespace {

constexpr int kMaxHarmonicCount = 32767;  // the base keeps the count in 16 bits

// The bin a column shows; a column outside the map counts as bin 1.
int ColumnBin(std::span<const FrequencyColumn> columns, int c) {
    return (c >= 0 && c < int(columns.size())) ? columns[std::size_t(c)].Bin : 1;
}

// Gives 0 outside the map, which GetHarmonicCount turns into no harmonics at all.
double FrequencyAt(std::span<const FrequencyColumn> columns, const SpectrumPaneGeometry& geometry, int x) {
    const int c = x - geometry.PlotArea.left;
    return (c >= 0 && c < int(columns.size())) ? columns[std::size_t(c)].Frequency : 0.0;
}

int YFormatFor(const SpectrumScaleSources& view, double value) {
    if (view.Scaling->AmpScaleType == kAmpScaleDb) return kReadoutFormatTwoDecimals;
    // Values from 0.01 up get three decimals. Negative values on a scale other than dB fall under
    // the first case and read in exponent form.
    return value < 0.01 ? kReadoutFormatExponent : kReadoutFormatThreeDecimals;
}

// Sideband k (negative: below) of the anchor frequency, spaced by the anchor-to-cursor distance.
platform::ScreenPoint SidebandPosition(std::span<const FrequencyColumn> columns, const SpectrumPaneGeometry& geometry,
                                       int k, platform::ScreenPoint anchor, platform::ScreenPoint cursor) {
    // The distance is taken without its sign, so the cursor may stand on either side. With the
    // anchor at 1000 and the cursor at 950 or 1050 the spacing is 50, and k = 2 gives 1100, k = -2
    // gives 900.
    const double f0 = FrequencyAt(columns, geometry, anchor.x);
    const double spacing = std::fabs(FrequencyAt(columns, geometry, cursor.x) - f0);
    return {FrequencyToColumn(columns, f0 + k * spacing), cursor.y};
}

}  // namespace

double GetXValueAt(std::span<const FrequencyColumn> columns, const SpectrumPaneGeometry& geometry, int x, int) {
    return FrequencyAt(columns, geometry, x);
}

double GetTraceValueAt(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns, int c, int pane) {
    const TSpectralData* s = pane == 1 ? view.SecondSpectrum : view.Spectrum;
    if (!s) return 0.0;
    // A negative first bin makes the spectrum read the last bin alone.
    const int from = c == 0 ? -1 : ColumnBin(columns, c - 1);
    // Starting at the previous column's bin keeps a peak that falls between two pixels: with bins
    // 40 and 44 on neighbouring columns, bins 41 to 43 count as well.
    const int to = ColumnBin(columns, c);
    const SpectrumPlotSettings& o = *view.Options;
    if (o.GrabCursorToPeakHoldFlag == 1 && o.PeakHold != 0) return s->GetPeakHoldMax(from, to);
    return s->GetMaxValue(from, to);
}

std::optional<YReadout> GetYValueAt(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns,
                                    const SpectrumPaneGeometry& geometry, int x, int y) {
    const int pane = geometry.PaneIndexAt(x, y);
    if (pane < 0) return std::nullopt;
    YReadout readout;
    if (view.Options->GrabCursorFlag) {
        readout.Value = GetTraceValueAt(view, columns, x - geometry.PlotArea.left, pane);
    } else {
        const platform::ScreenRect& r = geometry.Pane(pane);
        // Heights count upwards from the pane's bottom while screen y grows downwards, hence the
        // subtraction.
        readout.Value = HeightToValue(MakePaneAmplitudeAxis(view, pane), r.bottom - y, r.bottom - r.top);
    }
    readout.FormatCode = YFormatFor(view, readout.Value);
    return readout;
}

std::optional<platform::ScreenPoint> SnapCursorToTrace(const SpectrumScaleSources& view,
                                                       std::span<const FrequencyColumn> columns,
                                                       const SpectrumPaneGeometry& geometry,
                                                       platform::ScreenPoint point) {
    if (!view.Spectrum || !view.Options->GrabCursorFlag) return std::nullopt;
    const int pane = geometry.PaneIndexAt(point.x, point.y);
    if (pane < 0) return std::nullopt;
    const platform::ScreenRect& r = geometry.Pane(pane);
    // An empty pane would give the clamp below a lower bound above its upper one, which is
    // undefined.
    if (r.bottom <= r.top) return std::nullopt;
    const double v = GetTraceValueAt(view, columns, point.x - geometry.PlotArea.left, pane);
    const std::optional<double> h = ValueToHeight(MakePaneAmplitudeAxis(view, pane), v, r.bottom - r.top);
    // A NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (!h || std::isnan(*h)) return std::nullopt;
    // Clamped in double, so that a height far off the pane stays defined.
    const double y = std::clamp(r.bottom - std::trunc(*h), double(r.top), double(r.bottom - 1));
    // In a pane from 100 to 300, a height of 50.7 gives y 250, a height of 900 stops at 100, and a
    // height of 0 gives 299, the last row inside the pane.
    return platform::ScreenPoint{point.x, int(y)};
}

int GetHarmonicCount(const SpectrumScaleSources& view, std::span<const FrequencyColumn> columns,
                     const SpectrumPaneGeometry& geometry, int x, int y) {
    const double f = GetXValueAt(columns, geometry, x, y);
    // Written as a negated comparison so that a NaN frequency also gives 0.
    if (!(f > 0)) return 0;
    // The span's top in displayed units, so that a quefrency axis counts in milliseconds too.
    const double count = GetDisplayedSpan(view).Stop / f;
    // The limit is compared before the cast, because a tiny frequency can give a quotient too
    // large for int. A top of 20000 gives 6 harmonics at 3000, and 32767 at 0.5.
    return count < kMaxHarmonicCount ? int(count) : kMaxHarmonicCount;
}

platform::ScreenPoint GetHarmonicPosition(std::span<const FrequencyColumn> columns,
                                          const SpectrumPaneGeometry& geometry, int k, int x, int y) {
    return {FrequencyToColumn(columns, k * GetXValueAt(columns, geometry, x, y)), y};
}

platform::ScreenPoint GetUpperSidebandPosition(std::span<const FrequencyColumn> columns,
                                               const SpectrumPaneGeometry& geometry, int k,
                                               platform::ScreenPoint anchor, platform::ScreenPoint cursor) {
    return SidebandPosition(columns, geometry, k, anchor, cursor);
}

platform::ScreenPoint GetLowerSidebandPosition(std::span<const FrequencyColumn> columns,
                                               const SpectrumPaneGeometry& geometry, int k,
                                               platform::ScreenPoint anchor, platform::ScreenPoint cursor) {
    return SidebandPosition(columns, geometry, -k, anchor, cursor);
}
