// The phase scope's points: the stereo image and the two Lissajous forms of known channel pairs,
// silence, clamping at the plot's edges, the capacity and the live read's start.
#include "utilities/PhaseScopePoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "wavedata/TSampleBlock.h"

namespace {

// Feeds channel pairs of known shape to the point computation and checks the pixels that come
// back. Fill writes both channels of a Blocks pair as stored 16-bit values, and Points maps them
// into a fixed plot whose y runs upwards from kBottom. The tests then compare the points with a
// line, a circle, the centre or the edges. The last test calls the computation and its sizing
// helpers directly.
constexpr int32_t kLeft = 10, kBottom = 210, kW = 400, kH = 200;
constexpr double kTwoPi = 6.283185307179586;

struct Blocks {
    TSampleBlock left{kPhaseScopeFrames, TWaveFormat(48000, 1, 2), 1, false};
    TSampleBlock right{kPhaseScopeFrames, TWaveFormat(48000, 1, 2), 1, false};
};

void Fill(Blocks& b, const std::function<double(uint32_t)>& l, const std::function<double(uint32_t)>& r) {
    for (uint32_t j = 0; j < kPhaseScopeFrames; ++j) {
        b.left.WriteStoredValue(j, int32_t(std::lround(16000.0 * l(j))));
        b.right.WriteStoredValue(j, int32_t(std::lround(16000.0 * r(j))));
    }
}

std::vector<PhaseScopePoint> Points(const Blocks& b, int format) {
    std::vector<PhaseScopePoint> points(kPhaseScopeFrames);
    // The return value is the number of points written, and the tests that use this helper rely on
    // the buffer being filled completely.
    EXPECT_EQ(ComputePhaseScopePoints(b.left, b.right, format, kLeft, kBottom, kW, kH, 32767, points.data(),
                                      uint32_t(points.size())),
              kPhaseScopeFrames);
    return points;
}

double Sine(uint32_t j) { return std::sin(kTwoPi * j / 128.0); }
double Cosine(uint32_t j) { return std::cos(kTwoPi * j / 128.0); }

TEST(PhaseScopePointsTest, StereoImageOfKnownPairs) {
    Blocks b;
    Fill(b, Sine, Sine);  // equal channels: a vertical line through the centre
    for (const PhaseScopePoint& p : Points(b, 0)) EXPECT_EQ(p.x, kLeft + kW / 2);

    // lround rounds halves away from zero, so the negated sine is stored as the exact mirror of
    // the first. The channels cancel completely, and y can be compared without a tolerance.
    Fill(b, Sine, [](uint32_t j) { return -Sine(j); });  // opposite polarity: a horizontal line
    for (const PhaseScopePoint& p : Points(b, 0)) EXPECT_EQ(p.y, kBottom - kH / 2);

    Fill(b, Sine, [](uint32_t) { return 0.0; });  // left only: x = −0.707 l, y = 0.707 l
    const std::vector<PhaseScopePoint> points = Points(b, 0);
    // The stored peak over half of full scale, about 0.977. At j = 32 the left sample is at its
    // peak of 0.488, so x is 10 + int(200 − 70.7) = 139 and y is 210 − int(100 + 35.35) = 75.
    const float scale = 16000.0f / (32767.0f * 0.5f);
    for (uint32_t j = 0; j < kPhaseScopeFrames; ++j) {
        const float l = b.left.ReadSample(j, true);
        EXPECT_EQ(points[j].x, kLeft + int32_t(kW * (-0.707f * l) * 0.5f / scale + float(kW / 2))) << j;
        EXPECT_EQ(points[j].y, kBottom - int32_t(kH * (0.707f * l) * 0.5f / scale + float(kH / 2))) << j;
    }
}

TEST(PhaseScopePointsTest, LissajousOfSineAndCosineIsACircleAndFormTwoSwapsTheAxes) {
    Blocks b;
    Fill(b, Sine, Cosine);
    const std::vector<PhaseScopePoint> one = Points(b, 1);
    const std::vector<PhaseScopePoint> two = Points(b, 2);
    const double scale = 16000.0 / (32767.0 * 0.5);
    for (uint32_t j = 0; j < kPhaseScopeFrames; ++j) {
        // Normalised to the half-axes the scale gives, every point lies on the unit circle.
        const double x = (one[j].x - kLeft - kW / 2) / (kW * 0.5 / scale);
        const double y = (kBottom - one[j].y - kH / 2) / (kH * 0.5 / scale);
        // The tolerance absorbs the cut to whole pixels: one pixel in y is 1 / 102.4, which shifts
        // the squared radius of 0.238 by up to about 0.01.
        EXPECT_NEAR(x * x + y * y, 0.25 * scale * scale, 0.02) << j;
        // Compared as fractions of width and height, because the plot is twice as wide as it is
        // high. One pixel each way adds up to 0.0075, just within the tolerance.
        EXPECT_NEAR((two[j].x - kLeft) / double(kW), (kBottom - one[j].y) / double(kH), 0.01) << j;
    }
}

TEST(PhaseScopePointsTest, SilenceSitsInTheCentreAndValuesBeyondTheScaleAtTheEdges) {
    Blocks b;
    Fill(
        b, [](uint32_t) { return 0.0; }, [](uint32_t) { return 0.0; });
    for (const PhaseScopePoint& p : Points(b, 0)) {
        EXPECT_EQ(p.x, kLeft + kW / 2);
        EXPECT_EQ(p.y, kBottom - kH / 2);
    }
    // A calibration that reads the samples ten times larger than the raw scale puts them outside.
    CalibrationSettings cal{};
    cal.IsEnabled = 1;
    cal.CalRatio = 10.0f;
    // Calibration changes how samples are read, not what Fill stores. A stored ±16000 would land
    // 1000 pixels from the centre in x, where the plot has only 200, so the points are held one
    // pixel inside the edges.
    b.left.SetCalibration(&cal);
    b.right.SetCalibration(&cal);
    Fill(
        b, [](uint32_t j) { return j % 2 ? 1.0 : -1.0; }, [](uint32_t j) { return j % 2 ? 1.0 : -1.0; });
    const std::vector<PhaseScopePoint> points = Points(b, 1);
    EXPECT_EQ(points[0].x, kLeft + 1);
    EXPECT_EQ(points[0].y, kBottom - 1);
    EXPECT_EQ(points[1].x, kLeft + kW - 1);
    EXPECT_EQ(points[1].y, kBottom - (kH - 1));
}

TEST(PhaseScopePointsTest, CapacityAndLiveStart) {
    Blocks b;
    // One buffer size that is too small: nothing may be written, and the 7s would show it if a
    // point were.
    std::vector<PhaseScopePoint> few(1023, {7, 7});
    EXPECT_EQ(ComputePhaseScopePoints(b.left, b.right, 0, 0, 100, 100, 100, 32767, few.data(), 1023), 0u);
    EXPECT_EQ(few[0].x, 7);
    EXPECT_EQ(PhaseScopeCapacity(400, 4096), 8000u);
    EXPECT_EQ(PhaseScopeCapacity(400, 8000), 16000u);
    // The start lies 1280 frames behind the given position and wraps round the ring: 100 − 1280 +
    // 48000 = 46820, while 5000 − 1280 = 3720 needs no wrap.
    EXPECT_EQ(PhaseScopeRingStart(100, 48000), 46820);
    EXPECT_EQ(PhaseScopeRingStart(5000, 48000), 3720);
}

}  // namespace
