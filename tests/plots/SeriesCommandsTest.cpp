// The time-series view's computing commands as plain rules: the selection's times from the
// column map, the autoscale's fits and how the channel modes combine them, the trigger threshold
// from a level read off the axis, and the samples as clipboard text with their link block.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "plots/PhaseTextCopy.h"
#include "plots/SeriesCommands.h"
#include "tests/plots/SeriesTestData.h"
#include "wavedata/CalibrationSettings.h"

namespace {

using namespace series_test;
using platform::PixelRect;

std::vector<ColumnMapEntry> TenColumns() {
    std::vector<ColumnMapEntry> map(10);
    for (std::size_t i = 0; i < map.size(); ++i) map[i].Seconds = 0.1 * double(i);
    return map;
}

TEST(SeriesSelectedTimes, ReadTheMapAtTheMarkedEdgesClampedToIt) {
    const struct {
        const char* what;
        PixelRect marked;
        float start, end;
    } cases[] = {
        {"inside", {52, 60, 55, 200}, 0.2f, 0.5f},
        {"one column wide", {53, 60, 54, 200}, 0.3f, 0.4f},
        {"from the plot's left edge", {50, 60, 54, 200}, 0.0f, 0.4f},
        {"left of the plot", {20, 60, 54, 200}, 0.0f, 0.4f},
        {"beyond the map's end", {55, 60, 90, 200}, 0.5f, 0.9f},
        {"nothing marked", {}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeriesSelectionTimes t = SeriesSelectedTimes(TenColumns(), 50, c.marked);
        EXPECT_FLOAT_EQ(t.Start, c.start);
        EXPECT_FLOAT_EQ(t.End, c.end);
    }
    const SeriesSelectionTimes none = SeriesSelectedTimes({}, 50, PixelRect{52, 60, 55, 200});
    EXPECT_EQ(none.Start, 0.0f);
    EXPECT_EQ(none.End, 0.0f);
}

TEST(SeriesAutoScale, LinearFitsRoundOutwardOnTheLeadingDigit) {
    CalibrationSettings cal{};
    const struct {
        const char* what;
        float mx, mn;
        bool calibrated;
        float top, center;
    } cases[] = {
        // Normalised samples in percent of full scale.
        {"silence", 0.0f, 0.0f, false, 0.1f, 0.05f},
        {"a full-scale square", 32767 / 32767.5f, -32768 / 32767.5f, false, 100.0f, 0.0f},
        {"-30 to 40 units", 40.0f, -30.0f, true, 50.0f, 0.0f},
        // The top a hundred times the bottom's size: centred on half the range.
        {"-0.5 to 100 units", 100.0f, -0.5f, true, 200.0f, 100.5f},
        // A small swing on a DC offset keeps its extremes instead of a ten times wider axis.
        {"50 % offset with 0.5 % swing", 0.505f, 0.5f, false, 0.505f * 100 * 1.01f, (0.505f * 101 + 49.5f) / 2},
        {"-50 % offset with 0.5 % swing", -0.5f, -0.505f, false, -49.5f, (-49.5f - 0.505f * 101) / 2},
        {"wholly negative", -0.2f, -0.3f, false, -10.0f, -25.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeriesAxisFit fit = FitSeriesAxis(0, cal, c.mx, c.mn, c.calibrated);
        const SeriesAutoScale s = CombineSeriesFits(0, 0, fit, fit);
        EXPECT_NEAR(s.Top, c.top, 1e-3);
        EXPECT_NEAR(s.Center, c.center, 1e-3);
    }
}

TEST(SeriesAutoScale, DbFitsPutTheTopOnATenAboveThePeak) {
    CalibrationSettings cal{};  // dB of the normalised sample: 0 dB is full scale
    const struct {
        const char* what;
        float mx, mn;
        float top;
    } cases[] = {
        {"full scale", 1.0f, -1.0f, 0.0f},
        {"-26 dB", 0.05f, -0.05f, -20.0f},
        {"silence", 0.0f, 0.0f, 0.0f},
        // The trace shows magnitudes: a deep negative swing counts, a steady negative level too.
        {"-26 dB up, -0.9 dB down", 0.05f, -0.9f, 0.0f},
        {"steady at -0.05", -0.05f, -0.05f, -20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeriesAxisFit fit = FitSeriesAxis(1, cal, c.mx, c.mn, false);
        EXPECT_FLOAT_EQ(fit.Top, c.top);
        EXPECT_FLOAT_EQ(fit.Bottom, c.top - 100.0f);
    }
    // Above 0 dB (a calibrated unit) the top goes up a further ten.
    cal.IsEnabled = 1;
    cal.RefUnits = 0;  // volts: dB re 1 V
    cal.CalRatio = 10.0f;
    EXPECT_FLOAT_EQ(FitSeriesAxis(1, cal, 5.0f, -5.0f, true).Top, 20.0f);  // 13.98 dB
}

TEST(SeriesAutoScale, ChannelModesChooseAndCombineTheTwoFits) {
    const SeriesAxisFit left{50.0f, -40.0f};
    const SeriesAxisFit right{20.0f, -80.0f};
    const struct {
        int mode;
        float top;
    } cases[] = {{0, 50.0f}, {1, 20.0f}, {2, 50.0f}, {3, 50.0f}, {4, 50.0f}, {5, 70.0f}, {6, 50.0f}, {7, 50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_FLOAT_EQ(CombineSeriesFits(0, c.mode, left, right).Top, c.top);
        EXPECT_FLOAT_EQ(CombineSeriesFits(1, c.mode, left, right).Range, std::min(c.top + 80.0f, 200.0f));
    }
    // Two dB channels far apart are held to a 200 dB range.
    EXPECT_FLOAT_EQ(CombineSeriesFits(1, 2, {0.0f, -100.0f}, {-150.0f, -250.0f}).Range, 200.0f);
}

TEST(SeriesTriggerThreshold, TheLevelBecomesPercentOfFullScaleWithinTheTriggersBounds) {
    CalibrationSettings off{};
    CalibrationSettings volts{};
    volts.IsEnabled = 1;
    volts.RefUnits = 0;
    volts.CalRatio = 2.0f;  // 2 V at full scale
    CalibrationSettings broken = volts;
    broken.CalRatio = 0.0f;
    const struct {
        const char* what;
        int scale;
        const CalibrationSettings* cal;
        double value;
        float percent;
    } cases[] = {
        {"percent read as it is", 0, &off, 25.0, 25.0f},
        {"below the axis' centre counts by its size", 0, &off, -25.0, 25.0f},
        {"-20 dB of full scale", 1, &off, -20.0, 10.0f},
        {"half a volt of two", 0, &volts, 0.5, 25.0f},
        {"0 dB re 1 V of two", 1, &volts, 0.0, 50.0f},
        {"no ratio: the least", 0, &broken, 1.0, 0.01f},
        {"clamped below", 0, &off, 0.001, 0.01f},
        {"clamped above", 0, &off, 150.0, 99.99f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SeriesTriggerThreshold(c.scale, *c.cal, c.value), c.percent, 1e-3);
    }
}

std::vector<std::vector<double>> Rows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        std::istringstream line(text.substr(at, end - at));
        std::vector<double> row;
        for (std::string field; std::getline(line, field, '\t');) row.push_back(std::stod(field));
        rows.push_back(row);
        at = end + 2;
    }
    return rows;
}

TEST(SeriesValuesText, LinesOfMillisecondsAndValuesByModeAndScale) {
    // 1 kHz: 1 ms a frame. Left 16384 (50.0015 %), right -8192.
    auto wave = MakeWave(20, 2, 1000, {16384}, {-8192});
    CalibrationSettings off{};
    SeriesTextSource s;
    s.Wave = wave.get();
    s.Stereo = true;
    s.LeftCal = &off;
    s.RightCal = &off;
    const double l = 16384 / 32767.5 * 100;
    const double r = -8192 / 32767.5 * 100;
    const struct {
        const char* what;
        int mode;
        bool stereo;
        std::vector<double> row;  // the row of frame 3
    } cases[] = {
        {"stereo", 2, true, {3.0, l, r}},
        {"mono", 0, false, {3.0, l}},
        {"left minus right", 3, true, {3.0, l - r}},
        {"right minus left", 4, true, {3.0, r - l}},
        {"sum", 5, true, {3.0, l + r}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.PlotChannel = c.mode;
        s.Stereo = c.stereo;
        const auto rows = Rows(SeriesValuesText(s, 2, 12));
        ASSERT_EQ(rows.size(), 10u);
        ASSERT_EQ(rows[1].size(), c.row.size());
        for (std::size_t i = 0; i < c.row.size(); ++i)
            EXPECT_NEAR(rows[1][i], c.row[i], 1e-3 * std::fabs(c.row[i]) + 1e-9);
    }
    // The exact text: "%g" numbers, tabs, CR LF.
    s.PlotChannel = 2;
    s.Stereo = true;
    EXPECT_EQ(SeriesValuesText(s, 0, 1), "0\t50.0015\t-25.0008\r\n");
    // dB of the normalised magnitude; the calibrated unit left as it is.
    s.AmpScaleType = 1;
    const auto db = Rows(SeriesValuesText(s, 0, 1));
    EXPECT_NEAR(db[0][1], 20 * std::log10(16384 / 32767.5), 1e-3);
    EXPECT_NEAR(db[0][2], 20 * std::log10(8192 / 32767.5), 1e-3);
    EXPECT_EQ(SeriesValuesText(s, 5, 5), "");
}

TEST(SeriesValuesText, TheDisplayBlocksGiveTheirStampedTimesAndZeroBeyondTheirEnd) {
    auto left = MakeBlock({16384, 16384, 16384}, 2000);
    left->m_TimeOffset = 1.0f;
    CalibrationSettings off{};
    SeriesTextSource s;
    s.Kind = 1;
    s.Left = left.get();
    s.LeftCal = &off;
    s.RightCal = &off;
    const auto rows = Rows(SeriesValuesText(s, 1, 4));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0][0], 1000.5, 1e-3);  // 1 s offset + 0.5 ms
    EXPECT_NEAR(rows[0][1], 16384 / 32767.5 * 100, 1e-3);
    EXPECT_NEAR(rows[2][1], 0.0, 1e-9);  // past the block: its zero level
}

TEST(DataLinkBlock, ReadsServiceTopicAndItemThenAnEmptyString) {
    const std::vector<uint8_t> block = DataLinkBlock("Time Series");
    ASSERT_EQ(block.size(), 128u);
    const char* p = reinterpret_cast<const char*>(block.data());
    EXPECT_STREQ(p, "Quorvex");
    EXPECT_STREQ(p + 8, "Data");
    EXPECT_STREQ(p + 13, "Time Series");
    EXPECT_STREQ(p + 25, "");
    for (std::size_t i = 25; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(SeriesCursorValuesText(0.25, -3.5), "Time=\t0.2500\r\nLevel=\t-3.5000\r\n");
}

}  // namespace
