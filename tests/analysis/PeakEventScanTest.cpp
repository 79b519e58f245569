// The peak export's search, the rms window around a peak and its texts: events with their
// largest sample over the hold-off, the search going on one hold-off after each peak, the same
// events however the stretch is cut into chunks, and the exported line's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/LevelConversions.h"
#include "analysis/PeakEventScan.h"

namespace {

std::vector<PeakEvent> Scan(const std::vector<float>& x, uint32_t start, uint32_t end, uint32_t chunk) {
    PeakEventScan scan(start, end, 0.5f, 100);
    std::vector<PeakEvent> events;
    std::vector<float> buffer(chunk);
    while (!scan.Done()) {
        for (uint32_t j = 0; j < chunk; ++j) {
            const uint32_t frame = scan.Position() + j;
            buffer[j] = frame < end && frame < x.size() ? std::fabs(x[frame]) : 0.0f;
        }
        scan.ScanChunk(buffer.data(), chunk, events);
    }
    return events;
}

TEST(PeakEventScanTest, EventsKeepTheirPeakAndTheSearchResumesAHoldOffAfterIt) {
    std::vector<float> x(1000, 0.0f);
    x[10] = 0.8f;    // opens an event closing at 110 ...
    x[50] = -0.9f;   // ... whose peak this is
    x[140] = 0.99f;  // inside the hold-off after the peak (50 + 100): skipped
    x[160] = 0.7f;
    x[400] = 0.6f;
    x[420] = 0.95f;
    x[700] = 0.4f;  // below the threshold
    x[990] = 0.6f;  // closes at the stretch's end
    const std::vector<PeakEvent> expected = {{50, 0.9f}, {160, 0.7f}, {420, 0.95f}, {990, 0.6f}};
    for (uint32_t chunk : {7u, 256u, 1000u}) {
        const std::vector<PeakEvent> events = Scan(x, 0, 1000, chunk);
        ASSERT_EQ(events.size(), expected.size()) << chunk;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(events[i].frame, expected[i].frame) << chunk << " " << i;
            EXPECT_FLOAT_EQ(events[i].peak, expected[i].peak) << chunk << " " << i;
        }
    }
    // A stretch from frame 300: only what lies in it.
    const std::vector<PeakEvent> later = Scan(x, 300, 900, 64);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].frame, 420u);
}

TEST(PeakEventScanTest, RmsWindowRunsFromTheFirstToTheLastSampleAboveATenthOfThePeak) {
    const float v[] = {0.0f, 0.05f, 0.5f, -1.0f, 0.2f, 0.05f, 0.3f, 0.0f};
    struct Case {
        uint32_t holdOff, count;
        double sumSquares;
    };
    const Case cases[] = {
        {100, 5, 0.25 + 1.0 + 0.04 + 0.0025 + 0.09},
        {2, 3, 0.25 + 1.0 + 0.04},  // no further than the hold-off from the first
    };
    for (const Case& c : cases) {
        uint32_t count = 0;
        EXPECT_FLOAT_EQ(PeakWindowRms(v, 8, 1.0f, c.holdOff, &count), float(std::sqrt(c.sumSquares / c.count)));
        EXPECT_EQ(count, c.count);
    }
    uint32_t count = 9;
    EXPECT_FLOAT_EQ(PeakWindowRms(v, 8, 20.0f, 100, &count), 0.0f);
    EXPECT_EQ(count, 0u);
}

TEST(PeakEventScanTest, ExportTextsByUnit) {
    CalibrationSettings cal = CalibrationSettings::Defaults(0);
    cal.IsEnabled = 0;
    EXPECT_EQ(PeakValueUnits(cal).linear, "%Full Scale");
    EXPECT_EQ(PeakThresholdCaptions(cal).db, "Enter Threshold value in \"Relative dB Full Scale\"");
    cal.IsEnabled = 1;
    const struct {
        int units;
        const char *linear, *db, *caption;
    } cases[] = {
        {7, "Volts", "dBV", "Threshold value in \"Volts\""},
        {10, "Pa", "SPL dB re 1uPa", "Threshold value in \"Pascals (Pa)\""},
        {12, "N", "dB re 1uN)", "Threshold value in \"Force (N)\""},
        {4, "%Full Scale", "dBFS", "Enter Threshold value in \"Percent Full Scale\""},
    };
    for (const auto& c : cases) {
        cal.RefUnits = c.units;
        EXPECT_EQ(PeakValueUnits(cal).linear, c.linear) << c.units;
        EXPECT_EQ(PeakValueUnits(cal).db, c.db) << c.units;
        EXPECT_EQ(PeakThresholdCaptions(cal).linear, c.caption) << c.units;
    }
    // The line: time of day, then peak, rms and the exposure of k samples at the rate.
    cal.IsEnabled = 0;
    const std::string line = PeakExportLine(3723.25, 0.5f, 0.25f, 4800, 48000, cal);
    char time[32] = {};
    float peak, peakDb, rms, rmsDb, sel;
    ASSERT_EQ(std::sscanf(line.c_str(), "%31s\t%f\t%f\t%f\t%f\t%f", time, &peak, &peakDb, &rms, &rmsDb, &sel), 6)
        << line;
    EXPECT_STREQ(time, "01:02:03.250");
    EXPECT_FLOAT_EQ(peak, 0.5f);
    EXPECT_NEAR(peakDb, LevelToDb(cal, 0.5f), 1e-5);
    EXPECT_NEAR(sel, LevelToDb(cal, float(std::sqrt(0.1 * 0.25 * 0.25))), 1e-5);
    EXPECT_EQ(line.back(), '\n');
}

}  // namespace
