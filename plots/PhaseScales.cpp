/*
 * Converts phases and frequencies to pixels and back, and builds the phase view's labels, trace
 * and markers from those conversions. Heights count upwards from the pane's bottom edge, while
 * rows count downwards. BuildPhaseColumns gives each pixel column a frequency and a bin; the trace
 * and the markers read that table, so it must be built first and be at least as wide as the pane.
 */
#include "plots/PhaseScales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/TSpectralData.h"
#include "plots/MarkerSettings.h"

namespace {

// Labels past this many would stand several to a pixel on any screen; a range that gives more
// (a typed-in value) is labelled down to where they end.
constexpr int kMaxPhaseLabels = 100000;
constexpr int kMaxHarmonicCount = 32767;

// Zero and negative frequencies give 0, the logarithm of 1 Hz, so that a start of 0 does not put
// an infinity into the column steps.
double LogOf(double f) { return f > 0 ? std::log10(f) : 0.0; }

double PhaseLabelStep(double range) {
    if (range <= 1) return 0.1;
    if (range <= 10) return 1;
    if (range <= 30) return 5;
    if (range <= 90) return 10;
    if (range <= 180) return 30;
    return 45;
}

}  // namespace

int PhaseHeight(const PhaseAxis& axis, double phase, int paneHeight) {
    const int highest = std::max(paneHeight, 1);
    // Top - Range is the axis's lower end. With Top 180, Range 360 and a span of 360, phase 0 in a
    // pane 200 pixels high gives (0 - 180 + 360) * 200 / 360 = 100.
    const double h = (phase - axis.Top + axis.Range) * paneHeight / axis.Span();
    if (!(h >= 1)) return 1;  // a phase that is not a number too
    if (h >= highest) return highest;
    return int(h);
}

double PhaseAtRow(const PhaseAxis& axis, const platform::ScreenRect& pane, int y) {
    const int height = pane.Height();
    if (height <= 0) return 0.0;
    // This inverts the height formula without limiting it, so y at pane.bottom gives Top - Range
    // and a row outside the pane gives a phase off the axis.
    return double(pane.bottom - y) * axis.Span() / height + axis.Top - axis.Range;
}

int RowOfPhase(const PhaseAxis& axis, const platform::ScreenRect& pane, double phase) {
    const double h = (phase - axis.Top + axis.Range) * pane.Height() / axis.Span();
    const double y = pane.bottom - std::trunc(h);
    // Written as a negation so that a value that is not a number also ends here, before the
    // conversion to int.
    if (!(y >= pane.top)) return pane.top;
    if (y > pane.bottom - 1) return pane.bottom - 1;
    return int(y);
}

std::vector<FrequencyColumn> BuildPhaseColumns(const TSpectralData& spectrum, float start, float stop, int width,
                                               int scaleType) {
    std::vector<FrequencyColumn> columns;
    // The steps below divide by width - 1, so a single column cannot be spaced.
    if (width < 2) return columns;
    columns.resize(std::size_t(width));
    const int last = width - 1;
    auto set = [&](int i, double f) {
        columns[std::size_t(i)].Frequency = float(f);
        columns[std::size_t(i)].Bin = int32_t(spectrum.FrequencyToBin(float(f)));
    };
    if (scaleType == 0) {
        for (int i = 0; i <= last; ++i) set(i, start + double(i) * (double(stop) - start) / last);
    } else if (scaleType == 1 || scaleType == 2) {
        const double a = LogOf(start), b = LogOf(stop);
        set(0, start);
        // Equal steps of the logarithm: from 20 to 20000 Hz over 301 columns, column 100 is at 200
        // Hz. The end columns take start and stop directly, so rounding in pow() cannot shift
        // them.
        for (int i = 1; i < last; ++i) set(i, std::pow(10.0, a + i * (b - a) / last));
        set(last, stop);
        // The last column reaches one bin further, so that the trace's last run ends at stop.
        columns[std::size_t(last)].Bin += 1;
    }
    return columns;
}

std::vector<AxisLabel> BuildPhaseLabels(const PhaseAxis& axis, int height, int spacing) {
    std::vector<AxisLabel> labels;
    const double range = axis.Range;
    if (!(range > 0) || !std::isfinite(range) || !std::isfinite(axis.Top)) return labels;
    const double step = PhaseLabelStep(range);
    // The limit is applied before the conversion to int, which a huge range would overflow. A
    // range of 360 has a step of 45 and gives 360 / 45 + 1 = 9 labels, from 180 to -180.
    const int count = int(std::min(range / step + 1.0, double(kMaxPhaseLabels)));
    labels.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // The position from the step count, so that no cancellation moves a label a pixel up.
        const double below = i * step;
        const double v = axis.Top - below;
        char text[32];
        std::snprintf(text, sizeof text, "%3.1f", v);
        std::string label(text);
        if (label.size() > kAxisLabelTextMax) label.resize(kAxisLabelTextMax);
        labels.push_back({int(below * height / range), label});
    }
    ThinAxisLabels(labels.begin(), labels.end(), spacing, +1);
    return labels;
}

std::vector<platform::ScreenPoint> BuildPhaseTrace(const TSpectralData& spectrum,
                                                   const std::vector<FrequencyColumn>& columns,
                                                   const platform::ScreenRect& pane, const PhaseAxis& axis) {
    std::vector<platform::ScreenPoint> points;
    const int width = pane.Width();
    const int height = pane.Height();
    if (width < 1 || height < 1 || int(columns.size()) < width) return points;
    auto heightOf = [&](int i) { return PhaseHeight(axis, spectrum.GetPhase(columns[std::size_t(i)].Bin), height); };
    int runHeight = heightOf(0);
    int runStart = 0;
    points.push_back({pane.left, pane.bottom - runHeight});
    for (int i = 1; i < width; ++i) {
        // Neighbouring columns with the same bin form one run, drawn as a single point near its
        // middle. A run from column 4 that ends at column 10 has length 6 and puts its point at 10
        // - 3 = 7. The last column closes the run before it and adds no point of its own.
        if (columns[std::size_t(i)].Bin == columns[std::size_t(i - 1)].Bin && i != width - 1) continue;
        const int run = i - runStart;
        points.push_back({pane.left + i - run / 2, pane.bottom - runHeight});
        runHeight = heightOf(i);
        runStart = i;
    }
    return points;
}

std::string PhaseMarkerLabel(int labelType, float frequency, double phase, const char* custom) {
    char text[96] = "";
    switch (labelType) {
    case 1: std::snprintf(text, sizeof text, "%3.2f Hz", double(frequency)); break;
    case 2: std::snprintf(text, sizeof text, "%3.2f", phase); break;
    case 3: std::snprintf(text, sizeof text, "%3.2f Hz/%3.2f", double(frequency), phase); break;
    case 4:
        // The precision limits both the text and how far custom is read, so a name that fills its
        // field needs no terminator.
        if (custom) std::snprintf(text, sizeof text, "%.*s", kMarkerLabelChars - 1, custom);
        break;
    default: break;
    }
    // An empty text becomes one space, so a labelled marker has something to measure and draw.
    return text[0] ? std::string(text) : std::string(" ");
}

std::vector<PhaseMarker> BuildPhaseMarkers(const MarkerSettings& markers, const TSpectralData& spectrum,
                                           const std::vector<FrequencyColumn>& columns,
                                           const platform::ScreenRect& pane, const PhaseAxis& axis) {
    std::vector<PhaseMarker> placed;
    for (int k = 0; k < kMarkerCount; ++k) {
        if (!markers.MarkerEnable[k]) continue;
        const float f = markers.MarkerFreq[k];
        const int column = FrequencyToColumn(columns, f);
        // A marker off the span has no column: it is not drawn.
        if (column == kNoColumn) continue;
        // The phase comes from the bin of the marker's own frequency, not from the bin stored for
        // its column.
        const double phase = spectrum.GetPhase(int(spectrum.FrequencyToBin(f)));
        PhaseMarker m;
        m.X = pane.left + column;
        m.Tip = pane.bottom - PhaseHeight(axis, phase, pane.Height()) - 1;
        m.Labelled = markers.LabelType[k] != 0;
        if (m.Labelled) m.Label = PhaseMarkerLabel(markers.LabelType[k], f, phase, markers.CustomLabel[k]);
        placed.push_back(m);
    }
    return placed;
}

int PhaseHarmonicCount(float upperLimit, double frequency) {
    // This turns away zero, negative and not-a-number frequencies before the division. The cap
    // below likewise comes before the conversion to int, since a tiny frequency gives a quotient
    // too large for it.
    if (!(frequency > 0)) return 0;
    const double n = upperLimit / frequency;
    if (!(n >= 0)) return 0;
    return n >= kMaxHarmonicCount ? kMaxHarmonicCount : int(n);
}
