/*
 * Turns samples, the column map and calibration records into axis settings, a threshold and text,
 * keeping no state between calls. Autoscaling takes two steps: FitSeriesAxis rounds one channel's
 * extremes to an axis, then CombineSeriesFits merges two such fits by channel mode. The threshold
 * and text functions share the convention that an uncalibrated linear value is shown in percent,
 * while dB conversion works on normalised magnitudes.
 */
#include "plots/SeriesCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/LevelConversions.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/TriggerSettings.h"

namespace {

float MapSecondsAt(const std::vector<ColumnMapEntry>& map, int column) {
    if (map.empty()) return 0.0f;
    // Negative columns must be caught before the cast below, where they would wrap to huge indices
    // and yield the last entry.
    if (column < 1) return float(map.front().Seconds);
    if (std::size_t(column) >= map.size()) return float(map.back().Seconds);
    return float(map[std::size_t(column)].Seconds);
}

// 10 raised to the integer part (toward zero) of log10 |v|; 1 for 0.
float LeadingPower(float v) {
    if (v == 0.0f) return 1.0f;
    // 250 gives 100, but 0.05 gives 0.1, because log10 is about -1.3 and truncates to -1.
    return std::pow(10.0f, std::trunc(std::log10(std::fabs(v))));
}

}  // namespace

SeriesSelectionTimes SeriesSelectedTimes(const std::vector<ColumnMapEntry>& map, int plotLeft,
                                         const platform::PixelRect& marked) {
    if (marked.IsEmpty()) return {};
    return {MapSecondsAt(map, marked.left - plotLeft), MapSecondsAt(map, marked.right - plotLeft)};
}

SeriesAxisFit FitSeriesAxis(int ampScaleType, const CalibrationSettings& cal, float mx, float mn, bool calibrated) {
    SeriesAxisFit fit;
    if (ampScaleType == 1) {
        // The trace shows the dB of each sample's magnitude, so the peak is the larger
        // magnitude, and of the normalised value: in percent the top would sit 40 dB too high.
        const float peak = std::max(std::fabs(mx), std::fabs(mn));
        const float d = peak > 0.0f ? LevelToDb(cal, peak) : 0.0f;
        // Truncation already rounds a negative peak upward, so just a positive one needs the extra
        // 10: -23 dB gives -20, 23 dB gives 30.
        fit.Top = std::trunc(d / 10.0f) * 10.0f + (d > 0.0f ? 10.0f : 0.0f);
        fit.Bottom = fit.Top - 100.0f;
        return fit;
    }
    if (!calibrated) {
        mx *= 100.0f;
        mn *= 100.0f;
    }
    const float p = LeadingPower(mx);
    // For 37 the power is 10, and 3.7 + 1 truncates to 4, so the top is 40; -37 below mirrors this
    // to -40.
    fit.Top = std::trunc(mx / p + 1.0f) * p;
    const float q = LeadingPower(mn);
    fit.Bottom = mn <= 0.0f ? std::trunc(mn / q - 1.0f) * q : std::trunc(mn / q) * q;
    // Rounding on the leading digit suits data that spans its own magnitude; a small swing on a
    // large offset keeps its extremes instead.
    if (std::fabs(fit.Top - fit.Bottom) > 10.0f * std::fabs(mx - mn)) {
        // 1 % of each extreme's size outward, so that data below zero stays between them too.
        fit.Top = mx + 0.01f * std::fabs(mx);
        // Extremes 502 and 498 first round to 600 and 400; 200 exceeds 10 * 4, so the axis becomes
        // 507.02 to 493.02.
        fit.Bottom = mn - 0.01f * std::fabs(mn);
    }
    // Silence reaches this point with top and bottom both 0; the raised top keeps the axis from
    // having no height.
    if (fit.Top == 0.0f) fit.Top = 0.1f;
    return fit;
}

SeriesAutoScale CombineSeriesFits(int ampScaleType, int plotChannel, SeriesAxisFit left, SeriesAxisFit right) {
    float top = std::max(left.Top, right.Top);
    // A sum can reach both peaks together, so mode 5 adds the tops; modes other than 0, 1 and 5
    // keep the larger.
    if (plotChannel == 0)
        top = left.Top;
    else if (plotChannel == 1)
        top = right.Top;
    else if (plotChannel == 5)
        top = left.Top + right.Top;
    const float bottom = std::min(left.Bottom, right.Bottom);
    const float range = top - bottom;
    SeriesAutoScale scale;
    scale.Top = top;
    if (ampScaleType == 1) {
        scale.Range = std::min(range, 200.0f);
        return scale;
    }
    // Fits on one side of zero are centred on their midpoint, 30 to 40 giving 35. With mixed signs
    // Center stays 0 unless the top dwarfs the bottom.
    if ((top >= 0.0f && bottom >= 0.0f) || (top < 0.0f && bottom < 0.0f))
        scale.Center = bottom + range / 2.0f;
    else if (top > 0.0f && bottom < 0.0f && std::fabs(top) / std::fabs(bottom) > 100.0f)
        scale.Center = range / 2.0f;
    return scale;
}

float SeriesTriggerThreshold(int ampScaleType, const CalibrationSettings& cal, double value) {
    const bool db = ampScaleType == 1;
    const double v = db ? double(DbToLevel(cal, float(value))) : std::fabs(value);
    double percent = 0.0;
    // Calibrated levels are divided by the ratio: 2 at a ratio of 4 is 50 percent. Uncalibrated
    // linear levels are percent already, whereas DbToLevel's result still needs the factor 100.
    if (cal.IsEnabled)
        percent = cal.CalRatio > 0.0f ? v * 100.0 / cal.CalRatio : 0.0;
    else
        percent = db ? v * 100.0 : v;
    return std::clamp(float(percent), kTriggerThresholdMin, kTriggerThresholdMax);
}

std::string SeriesValuesText(const SeriesTextSource& s, uint32_t first, uint32_t last) {
    std::string text;
    if (last > first) text.reserve(std::size_t(last - first + 1) * 40);
    const bool db = s.AmpScaleType == 1;
    // The calibration is dereferenced in either scale, so LeftCal must be set, and RightCal too
    // when Stereo is.
    auto level = [&](float value, const CalibrationSettings* cal) {
        if (db) return double(LevelToDb(*cal, std::fabs(value)));
        return cal->IsEnabled ? double(value) : double(value) * 100.0;
    };
    char line[160];
    for (uint32_t i = first; i < last; ++i) {
        double time = 0.0;
        float left = 0.0f;
        float right = 0.0f;
        if (s.Kind == 0) {
            time = s.Wave->FramesToStampedSeconds(i);
            left = s.Wave->ReadSample(i, 0, true);
            if (s.Stereo) right = s.Wave->ReadSample(i, 1, true);
        } else {
            time = s.Left->IndexToStampedSeconds(i);
            left = s.Left->ReadSample(i, true);
            if (s.Stereo && s.Right) right = s.Right->ReadSample(i, true);
        }
        const double l = level(left, s.LeftCal);
        // Both channels are converted to display units before the modes below add or subtract
        // them.
        const double r = s.Stereo ? level(right, s.RightCal) : 0.0;
        const double ms = time * 1000.0;
        if (s.PlotChannel == 5)
            std::snprintf(line, sizeof line, "%g\t%g\r\n", ms, l + r);
        else if (s.PlotChannel == 3)
            std::snprintf(line, sizeof line, "%g\t%g\r\n", ms, l - r);
        else if (s.PlotChannel == 4)
            std::snprintf(line, sizeof line, "%g\t%g\r\n", ms, r - l);
        else if (s.Stereo)
            std::snprintf(line, sizeof line, "%g\t%g\t%g\r\n", ms, l, r);
        else
            std::snprintf(line, sizeof line, "%g\t%g\r\n", ms, l);
        text += line;
    }
    return text;
}

std::string SeriesCursorValuesText(double time, double level) {
    char text[128];
    std::snprintf(text, sizeof text, "Time=\t%5.4f\r\nLevel=\t%5.4f\r\n", time, level);
    return text;
}
