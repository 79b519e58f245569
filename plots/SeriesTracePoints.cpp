/*
 * Turns samples into screen points in the caller's buffer. For the time trace the column map says
 * which samples belong to each column, SeriesChannel fetches them from the wave file or a block,
 * and OffsetRule turns the values into a height above the pane's bottom. The X/Y trace needs no
 * map: it places each pair of samples directly about the pane's centre. Both return the number of
 * points written, or -1 before writing any when the inputs do not fit.
 */
#include "plots/SeriesTracePoints.h"

#include <algorithm>
#include <cmath>

#include "analysis/LevelConversions.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

// The wave file wins when both sources are set, and a channel with neither reads as silence.
float SeriesChannel::Read(uint32_t i) const {
    if (Wave) return Wave->ReadSample(i, Channel, true);
    return Block ? Block->ReadSample(i, true) : 0.0f;
}

void SeriesChannel::MinMax(uint32_t start, uint32_t end, float& max, float& min, bool rms) const {
    // Set first, so that a channel without data gives 0 for both.
    max = min = 0.0f;
    if (Wave)
        Wave->MinMax(start, end, &max, &min, Channel, true, rms);
    else if (Block)
        Block->MinMax(start, end, &max, &min, true, rms);
}

namespace {

bool Calibrated(const SeriesChannel& c) { return c.Calibration && c.Calibration->IsEnabled; }

// The pixel offset up from the pane's bottom of one value, or of two combined by the mode.
struct OffsetRule {
    // Held by reference, so the rule must not outlive the scale it was built from.
    const SeriesTraceScale& scale;
    const CalibrationSettings* calibration;
    bool calibrated;
    bool combined;  // a second channel takes part
    int height;

    int operator()(float a, float b) const {
        const float h = float(height);
        double o;
        if (scale.AmpScaleType == 1) {
            const CalibrationSettings none{};
            const CalibrationSettings& cal = calibration ? *calibration : none;
            // The level is taken from the magnitude, so a negative sample stands as high as a
            // positive one of the same size.
            double d = LevelToDb(cal, std::fabs(a));
            if (combined) {
                const double db = LevelToDb(cal, std::fabs(b));
                if (scale.PlotChannel == 3 || scale.PlotChannel == 4)
                    d -= db;
                else if (scale.PlotChannel == 5)
                    d += db;
            }
            // With a top of 100, a range of 50 and a height of 200, a level of 75 lies at (75 -
            // 100 + 50) * 200 / 50 = 100, the middle of the pane.
            o = (d - scale.PlotTop + scale.PlotRange) * h / scale.PlotRange;
        } else {
            // No test for a second channel is needed here: callers pass 0 for b without one, which
            // leaves a unchanged. Uncalibrated values become percent of full scale.
            double v = scale.PlotChannel == 5 ? double(a) + b : double(a) - b;
            if (!calibrated) v *= 100.0;
            o = (v - scale.PlotCenter) * h * 0.5 / (double(scale.PlotTop) - scale.PlotCenter) + h / 2.0;
        }
        // Far beyond the pane (or on an empty axis) the offset is clamped before it could
        // overflow an int.
        o = std::isfinite(o) ? std::clamp(o, -1e9, 1e9) : 0.0;
        // The upper bound is at least 1, since std::clamp needs its bounds in order even for a
        // pane under two pixels high.
        return std::clamp(int(o), 1, std::max(height - 1, 1));
    }
};

}  // namespace

int ComputeSeriesTrace(const SeriesChannel& a, const SeriesChannel* b, const std::vector<ColumnMapEntry>& map,
                       const platform::PixelRect& pane, const SeriesTraceScale& scale, QPoint* out, int capacity) {
    const int w = pane.Width();
    if (!out || map.empty() || w > int(map.size()) || w > capacity || !a.IsPresent()) return -1;
    const bool second = b && b->IsPresent();
    const OffsetRule offset{scale, a.Calibration, Calibrated(a), second, pane.Height()};
    // Chosen once for the whole trace. The first comparison keeps the unsigned difference from
    // wrapping round when the map is not rising.
    const bool dense = map.back().SampleIndex > map.front().SampleIndex &&
                       map.back().SampleIndex - map.front().SampleIndex > uint32_t(w);
    int count = 0;
    auto store = [&](int j, int o) {
        // A dense trace can need two points a column while the entry check asks for only one, so
        // points beyond the capacity are dropped here.
        if (count < capacity) out[count++] = QPoint(pane.left + j, pane.bottom - o);
    };
    uint32_t previous = 0;
    for (int j = 0; j < w; ++j) {
        const uint32_t l = map[std::size_t(j)].SampleIndex;
        // The last column is drawn even when it repeats an index, so the trace reaches the right
        // edge.
        if (j > 0 && l == previous && j != w - 1) continue;
        if (dense) {
            // Each range starts where the one before it ended, so no peak between columns is
            // missed: after index 100, a column at 110 covers samples 100 to 109. The end is at
            // least one past the start, so a range is never empty.
            uint32_t start = j == 0 ? (l > 0 ? l - 1 : 0) : previous;
            uint32_t end = std::max(l, start + 1);
            float maxA, minA, maxB = 0.0f, minB = 0.0f;
            a.MinMax(start, end, maxA, minA, scale.Rms);
            if (second) b->MinMax(start, end, maxB, minB, scale.Rms);
            store(j, offset(maxA, maxB));
            store(j, offset(minA, minB));
        } else {
            store(j, offset(a.Read(l), second ? b->Read(l) : 0.0f));
        }
        previous = l;
    }
    return count;
}

int ComputeSeriesXYTrace(const TSampleBlock* x, const TSampleBlock* y, const platform::PixelRect& pane, float plotTop,
                         QPoint* out, int capacity) {
    if (!out || !x || !y) return -1;
    const uint32_t n = x->GetOutputCount();
    if (uint32_t(std::max(capacity, 0)) < n) return -1;
    const int w = pane.Width();
    const int h = pane.Height();
    const double scale = x->m_Calibration.IsEnabled ? 1.0 : 100.0;
    auto place = [plotTop](double v, int size) {
        // For a size of 200 and a plotTop of 100, the value -50 gives -50 + 100 = 50, a quarter of
        // the way along the axis.
        double o = size * v * 0.5 / plotTop + size / 2.0;
        o = std::isfinite(o) ? std::clamp(o, -1e9, 1e9) : 0.0;
        return std::clamp(int(o), 1, std::max(size - 1, 1));
    };
    for (uint32_t j = 0; j < n; ++j) {
        const int xo = place(x->ReadSample(j, true) * scale, w);
        const int yo = place(y->ReadSample(j, true) * scale, h);
        out[j] = QPoint(pane.left + xo, pane.bottom - yo);
    }
    return int(n);
}
