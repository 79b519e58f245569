// Measurements over a range, calibration scales, decimation and energy integration, each
// checked against a plain reference computed here from the samples written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "analysis/TSmoothing.h"
#include "wavedata/TWaveData.h"

namespace {

// Set takes the rate first; here it comes last with a default, so a test can leave it out. isFloat
// separates the two four-byte forms, 32-bit integer and float.
TWaveFormat Format(unsigned channels, unsigned bytes, bool isFloat = false, uint32_t rate = 48000) {
    TWaveFormat f;
    f.Set(rate, channels, bytes, isFloat);
    return f;
}

// A buffer filled with a fixed pseudo-random signal; `values[c][f]` keeps the raw numbers.
struct Filled {
    // A reference built from `values` already contains the rounding of the storage, so it differs
    // from the tested result by the calculation alone.
    TWaveData wave;
    std::vector<std::vector<double>> values;
    // One generator feeds the channels in turn, so the two channels of a stereo buffer differ and
    // a mix-up between them shows.
    Filled(uint32_t frames, const TWaveFormat& f, double amplitude, unsigned seed = 7)
        : wave(frames, f), values(f.NumChannels) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> d(-amplitude, amplitude);
        for (uint32_t i = 0; i < frames; ++i) {
            for (unsigned c = 0; c < f.NumChannels; ++c) {
                // The signal swings around ZeroLevel because 8-bit samples are unsigned: amplitude
                // 120 around 127 stays within 7 to 247, while a swing around 0 would lose its
                // negative half to refused writes.
                double v = f.ZeroLevel + d(rng);
                if (!f.IsFloat) v = std::trunc(v);
                wave.WriteSample(i, int(c), float(v));
                // Read back rather than copied from v: a float near 2e9 moves in steps of 128, so
                // a 32-bit sample is stored rounded.
                values[c].push_back(double(wave.ReadSample(i, int(c), false)));
            }
        }
    }
};

TEST(TWaveDataMeasures, MinMaxFindsTheExtremesOfOneChannel) {
    const struct {
        unsigned bytes;
        bool isFloat;
        double amplitude;
    } formats[] = {
        {1, false, 120}, {2, false, 30000}, {3, false, 8e6}, {4, false, 2e9}, {4, true, 0.9},
    };
    for (const auto& fm : formats) {
        SCOPED_TRACE(testing::Message() << fm.bytes << " bytes, float " << fm.isFloat);
        Filled s(500, Format(2, fm.bytes, fm.isFloat), fm.amplitude);
        const double half = s.wave.m_Format.GetHalfRange(), zero = s.wave.m_Format.ZeroLevel;
        for (int c = 0; c < 2; ++c) {
            const auto& v = s.values[c];
            const double hi = *std::max_element(v.begin() + 100, v.begin() + 300);
            const double lo = *std::min_element(v.begin() + 100, v.begin() + 300);
            float mx = 0, mn = 0;
            s.wave.MinMax(100, 300, &mx, &mn, c, false, false);
            EXPECT_FLOAT_EQ(mx, float(hi));
            EXPECT_FLOAT_EQ(mn, float(lo));
            s.wave.MinMax(100, 300, &mx, &mn, c, true, false);
            // With the default scale of 1 a normalised value is the distance from the zero level
            // over the half range: in 8 bits 247 gives (247 - 127) / 127.5, about 0.941.
            EXPECT_NEAR(mx, (hi - zero) / half, 1e-6);
            EXPECT_NEAR(mn, (lo - zero) / half, 1e-6);
        }
    }
}

// Each side lies at a constant distance from zero, and the rms of a constant is that constant. In
// the first case a third of the frames hold 227 and the others 77, so 227 and 77 are expected.
// Dividing by all 300 frames instead of the side's own count would give about 185 for the upper
// side.
TEST(TWaveDataMeasures, MinMaxRmsMeasuresEachSideOfSilence) {
    // A square-ish signal of known sides: +a for a third of the frames, -b for the rest.
    const struct {
        unsigned bytes;
        double zero;
        double a;
        double b;
    } cases[] = {
        {1, 127, 100, 50},  // 8-bit: measured around 127, not around 0
        {2, 0, 20000, 5000},
        {3, 0, 4e6, 1e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TWaveData w(300, Format(1, c.bytes));
        for (uint32_t f = 0; f < 300; ++f) w.WriteSample(f, 0, float(f % 3 == 0 ? c.zero + c.a : c.zero - c.b));
        float mx = 0, mn = 0;
        w.MinMax(0, 300, &mx, &mn, 0, false, true);
        EXPECT_FLOAT_EQ(mx, float(c.zero + c.a));
        EXPECT_FLOAT_EQ(mn, float(c.zero - c.b));
        w.MinMax(0, 300, &mx, &mn, 0, true, true);
        EXPECT_NEAR(mx, c.a * w.m_Norm[0], 1e-6);
        EXPECT_NEAR(mn, -c.b * w.m_Norm[0], 1e-6);
    }
    // Each half of a sine has the rms of the whole, its amplitude over root two (sampled off its
    // zero crossings, which count on neither side).
    TWaveData sine(4800, Format(1, 2));
    // The frames hold 100 whole periods of 48, with 24 samples on each side of zero. The
    // half-frame shift keeps the smallest of them near 1047, so rounding turns none into 0.
    for (uint32_t f = 0; f < 4800; ++f)
        sine.WriteSample(f, 0, float(std::round(16000 * std::sin(2 * M_PI * (f + 0.5) / 48.0))));
    float mx = 0, mn = 0;
    sine.MinMax(0, 4800, &mx, &mn, 0, true, true);
    EXPECT_NEAR(mx, 16000 / 32767.0 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(mn, -16000 / 32767.0 / std::sqrt(2.0), 1e-4);
}

TEST(TWaveDataMeasures, MinMaxEdges) {
    TWaveData w(10, Format(1, 2));
    for (uint32_t f = 0; f < 10; ++f) w.WriteSample(f, 0, float(f * 100));
    float mx = -5, mn = -5;
    w.MinMax(10, 20, &mx, &mn, 0, false, false);  // start at the capacity: nothing written
    EXPECT_EQ(mx, -5.0f);
    EXPECT_EQ(mn, -5.0f);
    w.MinMax(4, 100, &mx, &mn, 0, false, false);  // end limited to the capacity
    EXPECT_EQ(mx, 900.0f);
    EXPECT_EQ(mn, 400.0f);
    // The maximum starts at the bottom and the minimum at the top, so an empty range comes back
    // with its maximum below its minimum.
    w.MinMax(4, 4, &mx, &mn, 0, false, false);  // an empty range gives the starting values
    EXPECT_EQ(mx, -32767.0f);
    EXPECT_EQ(mn, 32767.0f);
    // rms of a side that has no samples keeps that side's plain extreme.
    w.MinMax(1, 10, &mx, &mn, 0, false, true);
    // Frames 1 to 9 hold 100 to 900, all above zero, and the root of their mean square, 2850000 /
    // 9, is about 562.7.
    EXPECT_NEAR(mx, std::sqrt((1e4 + 4e4 + 9e4 + 16e4 + 25e4 + 36e4 + 49e4 + 64e4 + 81e4) / 9), 1e-2);
    EXPECT_EQ(mn, 100.0f);
    TWaveData none;
    mx = mn = -5;
    none.MinMax(0, 10, &mx, &mn, 0, false, false);  // without storage: nothing written
    EXPECT_EQ(mx, -5.0f);
    EXPECT_EQ(mn, -5.0f);
}

TEST(TWaveDataMeasures, MeanSquareAndSumAbsAgainstADirectSum) {
    Filled s(1000, Format(2, 3), 6e6, 11);
    s.wave.SetChannelScales(2.5f, 0.5f);
    // The last range runs past the capacity: its mean is over the 100 frames that exist, not over
    // the 4100 asked for.
    const struct { uint32_t start, end; } ranges[] = {{0, 1000}, {10, 11}, {250, 999}, {900, 5000}};
    for (int c = 0; c < 2; ++c) {
        for (const auto& r : ranges) {
            const uint32_t end = std::min(r.end, 1000u);
            double sq = 0, abs = 0;
            for (uint32_t f = r.start; f < end; ++f) {
                const double v = s.values[c][f] * (c == 0 ? 2.5 : 0.5) / 8388607.0;
                sq += v * v;
                abs += std::fabs(v);
            }
            EXPECT_NEAR(s.wave.MeanSquare(r.start, r.end, c), sq / (end - r.start), 1e-6 * sq / (end - r.start));
            EXPECT_NEAR(s.wave.SumAbs(r.start, r.end, c), abs, 1e-6 * abs);
        }
        // Empty, outside and reversed ranges give 0; without that rule the mean would divide by a
        // zero count.
        EXPECT_EQ(s.wave.MeanSquare(500, 500, c), 0.0);
        EXPECT_EQ(s.wave.MeanSquare(1000, 2000, c), 0.0);
        EXPECT_EQ(s.wave.SumAbs(600, 500, c), 0.0);
    }
    // Silence of 8-bit data is 0, not 127 squared.
    TWaveData eight(100, Format(1, 1));
    eight.Silence();
    EXPECT_EQ(eight.MeanSquare(0, 100, 0), 0.0);
    EXPECT_EQ(eight.SumAbs(0, 100, 0), 0.0);
}

// A channel's norm is its scale over the half range, so one multiplication takes a distance from
// zero to calibrated units: 94 / 32767 is about 0.00287. Float data has a half range of 1, so
// there the norm is the scale itself.
TEST(TWaveDataMeasures, ChannelScalesSetTheNormalisation) {
    const struct {
        unsigned bytes;
        bool isFloat;
        float a, b;
        double normA, normB;
    } cases[] = {
        {2, false, 0.0f, 0.0f, 2.0 / 32767, 2.0 / 32767},  // a scale of 0 counts as 2
        {2, false, 94.0f, 1.0f, 94.0 / 32767, 1.0 / 32767},     {1, false, 5.0f, 0.5f, 5.0 / 127.5, 0.5 / 127.5},
        {3, false, 1.0f, 10.0f, 1.0 / 8388607, 10.0 / 8388607}, {4, true, 3.0f, 0.0f, 3.0, 2.0},
    };
    for (const auto& c : cases) {
        TWaveData w(4, Format(2, c.bytes, c.isFloat));
        w.SetChannelScales(c.a, c.b);
        EXPECT_EQ(w.m_Scale[0], c.a);
        EXPECT_EQ(w.m_Scale[1], c.b);  // a zero scale is stored as it is
        EXPECT_FLOAT_EQ(w.m_Norm[0], float(c.normA));
        EXPECT_FLOAT_EQ(w.m_Norm[1], float(c.normB));
        // Normalised reads carry the scale: full scale reads the calibration ratio.
        w.WriteSample(0, 1, float(w.m_Format.MaxSample));
        // The distance from ZeroLevel is scaled, not the stored number: leaving the 127 of 8-bit
        // data in would add 127 x 0.5 / 127.5, about 0.5, to the result.
        EXPECT_NEAR(w.ReadSample(0, 1, true), (w.m_Format.MaxSample - w.m_Format.ZeroLevel) * c.normB, 1e-5);
    }
}

// The decimation low-pass as written out directly: windowed sinc, Hann window.
std::vector<double> ReferenceTaps(int ratio) {
    // Ratio 3 gives 149 taps and ratio 7 gives 349, between the fixed ends of 99 and 499. The sinc
    // crosses zero every `ratio` taps, so the number of lobes stays about the same until the cap.
    // Each length is odd, which puts one tap exactly on the centre.
    const int length = ratio <= 2 ? 99 : ratio >= 10 ? 499 : 50 * ratio - 1;
    const int centre = (length - 1) / 2;
    std::vector<double> h(length);
    for (int i = 0; i < length; ++i) {
        const int j = i - centre;
        // At the centre the quotient would be 0 / 0; its limit for small j is 1 / ratio.
        const double sinc = j == 0 ? 1.0 / ratio : std::sin(j * M_PI / ratio) / (j * M_PI);
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (length - 1));
        h[i] = sinc * window;
    }
    return h;
}

TEST(TWaveDataDecimation, FilterDesignMatchesTheWindowedSinc) {
    const struct {
        int ratio;
        int taps;
    } cases[] = {{2, 99}, {3, 149}, {4, 199}, {7, 349}, {9, 449}, {10, 499}, {25, 499}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        TWaveData w(10, Format(1, 2));
        w.DesignDecimationFilter(c.ratio);
        ASSERT_EQ(w.m_FilterLength, c.taps);
        ASSERT_NE(w.m_pFilterTaps, nullptr);
        const auto ref = ReferenceTaps(c.ratio);
        // To the last bit: the single-precision sinc times the stored coefficients of the
        // unnormalised Hanning smoothing window of the same length.
        const TSmoothing hann(unsigned(c.taps), kWindowHanning, kNormNone);
        // The factors stay in single precision because the comparison below is for equality:
        // working in double and rounding at the end could change the last bit. The cut-off wc lies
        // at pi / ratio, the highest frequency the decimated rate can hold.
        const float pi = float(M_PI), wc = pi / float(c.ratio);
        const int centre = (c.taps - 1) / 2;
        double sum = 0;
        for (int i = 0; i < c.taps; ++i) {
            const int j = std::abs(i - centre);
            const float sinc = j == 0 ? wc / pi : std::sin(float(j) * wc) / (float(j) * pi);
            EXPECT_EQ(w.m_pFilterTaps[i], sinc * hann.m_pCoefficients[i]) << i;
            EXPECT_NEAR(w.m_pFilterTaps[i], ref[i], 2e-7) << i;
            EXPECT_EQ(w.m_pFilterTaps[i], w.m_pFilterTaps[c.taps - 1 - i]);
            sum += w.m_pFilterTaps[i];
        }
        EXPECT_NEAR(sum, 1.0, 2e-3);  // unit gain at DC
        EXPECT_NEAR(w.m_pFilterTaps[0], 0.0, 1e-12);
        EXPECT_NEAR(w.m_pFilterTaps[c.taps - 1], 0.0, 1e-12);
    }
    TWaveData w(10, Format(1, 2));
    w.DesignDecimationFilter(4);
    EXPECT_FLOAT_EQ(w.m_pFilterTaps[99], 0.25f);
    w.DesignDecimationFilter(1);  // below 2: the old filter stays
    EXPECT_EQ(w.m_FilterLength, 199);
    w.DesignDecimationFilter(3);  // a new design replaces it
    EXPECT_EQ(w.m_FilterLength, 149);
}

// The reference runs on `values`, outside the buffer, because Decimate overwrites its own input.
// Working in place is possible since output m lands in frame m but reads from frame m x ratio
// onwards, and later outputs start further on, so no frame is overwritten while it is still
// needed.
TEST(TWaveDataDecimation, DecimatesInPlaceLikeADirectConvolution) {
    const struct {
        unsigned channels, bytes;
        bool isFloat;
        int ratio;
        double amplitude;
    } cases[] = {
        {1, 2, false, 4, 20000}, {2, 2, false, 3, 20000}, {2, 3, false, 2, 6e6},
        {1, 4, false, 10, 1e9},  {2, 4, true, 5, 0.8},    {1, 1, false, 2, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.bytes << " bytes, ratio " << c.ratio);
        const uint32_t frames = 3000;
        Filled s(frames, Format(c.channels, c.bytes, c.isFloat), c.amplitude, 3);
        const TWaveFormat f = s.wave.m_Format;
        s.wave.DesignDecimationFilter(c.ratio);
        const int taps = s.wave.m_FilterLength;
        std::vector<float> h(s.wave.m_pFilterTaps, s.wave.m_pFilterTaps + taps);
        const uint32_t capacity = s.wave.m_FrameCapacity, position = s.wave.GetPosition(), length = s.wave.GetLength();
        s.wave.Decimate(c.ratio);
        EXPECT_EQ(s.wave.m_FrameCapacity, capacity);
        EXPECT_EQ(s.wave.GetPosition(), position);
        EXPECT_EQ(s.wave.GetLength(), length);
        // What is left after the filter length and one more frame, divided by the ratio and
        // rounded up. Ratio 4 has 199 taps: 3000 - 199 - 1 is 2800, which gives 700 outputs, the
        // last reading frames 2796 to 2994.
        const uint32_t outputs = (frames - taps - 1 + c.ratio - 1) / c.ratio;
        for (unsigned ch = 0; ch < c.channels; ++ch) {
            for (uint32_t m = 0; m < outputs; ++m) {
                double y = 0;
                // Tap 0 meets the earliest frame, so output m describes the signal around frame m
                // x ratio + (taps - 1) / 2. The products are added in double in ascending order;
                // another order could differ in the last bit.
                for (int k = 0; k < taps; ++k) y += double(h[k]) * s.values[ch][m * c.ratio + k];
                // Integer forms drop the fraction toward zero, so -12.9 becomes -12; float data is
                // rounded once, after the sum.
                const double expected = f.IsFloat ? double(float(y)) : std::trunc(y);
                ASSERT_EQ(s.wave.ReadSample(m, int(ch), false), float(expected)) << "frame " << m;
            }
            // Frames behind the outputs keep their input.
            EXPECT_EQ(s.wave.ReadSample(frames - 1, int(ch), false), float(s.values[ch][frames - 1]));
        }
    }
}

TEST(TWaveDataDecimation, ConstantPassesAndShortOrUndesignedBlocksAreLeftAlone) {
    TWaveData w(2000, Format(1, 2));
    for (uint32_t f = 0; f < 2000; ++f) w.WriteSample(f, 0, 1000.0f);
    w.DesignDecimationFilter(4);
    w.Decimate(4);
    // The taps sum to 1 within 0.002, which on a level of 1000 makes a deviation of 2.
    for (uint32_t m = 0; m < (2000 - 199 - 1) / 4; ++m) ASSERT_NEAR(w.ReadSample(m, 0, false), 1000.0f, 2.0f) << m;

    TWaveData shortBlock(100, Format(1, 2));
    for (uint32_t f = 0; f < 100; ++f) shortBlock.WriteSample(f, 0, float(f));
    shortBlock.DesignDecimationFilter(2);
    ASSERT_EQ(shortBlock.m_FilterLength, 99);
    shortBlock.Decimate(2);  // 100 frames hold no more than 99 + 1
    for (uint32_t f = 0; f < 100; ++f) ASSERT_EQ(shortBlock.ReadSample(f, 0, false), float(f));

    TWaveData undesigned(1000, Format(1, 2));
    for (uint32_t f = 0; f < 1000; ++f) undesigned.WriteSample(f, 0, float(f));
    undesigned.Decimate(4);
    w.Decimate(1);
    for (uint32_t f = 0; f < 1000; ++f) ASSERT_EQ(undesigned.ReadSample(f, 0, false), float(f));
}

TEST(TWaveDataDecimation, FilterOvershootClipsInsteadOfWrapping) {
    // A full-scale square wave rings above full scale after the low-pass.
    const struct {
        unsigned bytes;
        double hi, lo, typeMax, typeMin;
    } cases[] = {
        {1, 255, 0, 255, 0},
        {2, 32767, -32767, 32767, -32768},
        {3, 8388607, -8388607, 8388607, -8388608},
        {4, 2147483647.0, -2147483647.0, 2147483647.0, -2147483648.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TWaveData w(4000, Format(1, c.bytes));
        std::vector<double> x;
        for (uint32_t f = 0; f < 4000; ++f) {
            x.push_back((f / 400) % 2 ? c.lo : c.hi);
            w.WriteSample(f, 0, float(x.back()));
            // The reference takes the sample as ReadSample gives it: single precision cannot hold
            // 2147483647 and rounds it to 2147483648.
            x.back() = w.ReadSample(f, 0, false);
        }
        w.DesignDecimationFilter(4);
        std::vector<float> h(w.m_pFilterTaps, w.m_pFilterTaps + w.m_FilterLength);
        w.Decimate(4);
        bool overshoot = false;
        for (uint32_t m = 0; m < (4000 - 199 - 1) / 4; ++m) {
            double y = 0;
            for (int k = 0; k < 199; ++k) y += double(h[k]) * x[m * 4 + k];
            // Without the limit an 8-bit result of -5 would be stored as its low byte, 251,
            // turning a small undershoot into almost full scale.
            const double expected = std::clamp(std::trunc(y), c.typeMin, c.typeMax);
            overshoot = overshoot || y > c.typeMax || y < c.typeMin;
            ASSERT_EQ(w.ReadSample(m, 0, false), float(expected)) << m;
        }
        EXPECT_TRUE(overshoot);  // the case really exercised the clip
    }
}

// The calls form one sequence: the energy position left by one call is where the next starts, so
// the checks depend on their order.
TEST(TWaveDataEnergy, AccumulatesSquaredNormalisedSamplesFromTheIntegrationPosition) {
    Filled s(1000, Format(2, 2), 20000, 5);
    s.wave.SetChannelScales(4.0f, 0.25f);
    auto reference = [&](int c, uint32_t from, uint32_t to) {
        double sum = 0;
        for (uint32_t f = from; f < to; ++f) {
            const double v = s.values[c][f] * (c == 0 ? 4.0 : 0.25) / 32767.0;
            sum += v * v;
        }
        return sum;
    };
    double out = -1;
    s.wave.AccumulateEnergy(500);  // integration off: nothing
    EXPECT_EQ(s.wave.m_EnergySum[0], 0.0);
    EXPECT_EQ(s.wave.m_EnergyPosition, 0u);
    s.wave.GetEnergySum(0, &out);
    EXPECT_EQ(out, -1.0);  // and nothing is reported

    s.wave.m_bEnergyOn = 1;
    s.wave.m_EnergyStart = s.wave.m_EnergyPosition = 100;
    s.wave.AccumulateEnergy(400);
    s.wave.AccumulateEnergy(300);  // behind the integration position: nothing
    // The calls add frames 100 to 399 and 400 to 699. Had the call for 300 moved the position
    // back, frames 300 to 399 would count twice.
    s.wave.AccumulateEnergy(700);
    EXPECT_EQ(s.wave.m_EnergyPosition, 700u);
    for (int c = 0; c < 2; ++c) {
        s.wave.GetEnergySum(c, &out);
        EXPECT_NEAR(out, reference(c, 100, 700), 1e-6 * reference(c, 100, 700));
    }
    // Beyond the capacity there are no frames to add, and the position still follows.
    s.wave.AccumulateEnergy(5000);
    EXPECT_EQ(s.wave.m_EnergyPosition, 5000u);
    s.wave.GetEnergySum(1, &out);
    EXPECT_NEAR(out, reference(1, 100, 1000), 1e-6 * reference(1, 100, 1000));
    s.wave.GetEnergySum(0, nullptr);  // no target: nothing happens
}

// The sums are exact: each sample's normalised square added in frame order, in every form, and
// a wave in memory and the same frames handed over as a block give the same bits.
TEST(TWaveDataEnergy, SumsAreTheSquaresInFrameOrderInEveryFormWhereverTheFramesLie) {
    const struct {
        unsigned channels, bytes;
        bool isFloat;
        double amplitude;
    } forms[] = {{1, 1, false, 120}, {2, 1, false, 120}, {1, 2, false, 30000}, {2, 2, false, 30000},
                 {2, 3, false, 8e6}, {2, 4, false, 2e9}, {2, 4, true, 0.9}};
    for (const auto& fm : forms) {
        SCOPED_TRACE(testing::Message() << fm.channels << " channels, " << fm.bytes << " bytes, float " << fm.isFloat);
        Filled s(1000, Format(fm.channels, fm.bytes, fm.isFloat), fm.amplitude, 11);
        s.wave.SetChannelScales(3.0f, 0.7f);
        s.wave.m_bEnergyOn = 1;
        s.wave.m_EnergyStart = s.wave.m_EnergyPosition = 100;
        // The split at 333 must leave no trace in the bits, so the running sum has to carry on
        // from frame to frame. Joining separate subtotals could round differently.
        s.wave.AccumulateEnergy(333);
        s.wave.AccumulateEnergy(700);

        // No storage is needed here, since AddBlockEnergy takes its frames from the caller and
        // uses the format, the scales and the switch of this object.
        TWaveData block(0, s.wave.m_Format);
        block.SetChannelScales(3.0f, 0.7f);
        block.m_bEnergyOn = 1;
        const size_t frameBytes = size_t(fm.channels) * fm.bytes;
        block.AddBlockEnergy(s.wave.m_pData + 100 * frameBytes, 600);

        for (unsigned c = 0; c < fm.channels; ++c) {
            double expected = 0;
            for (uint32_t f = 100; f < 700; ++f) {
                // m_Norm is taken from the buffer and not derived again from the scale and half
                // range, because EXPECT_EQ would see a last-bit difference in the factor.
                const double v = (s.values[c][f] - s.wave.m_Format.ZeroLevel) * s.wave.m_Norm[c];
                expected += v * v;
            }
            EXPECT_EQ(s.wave.m_EnergySum[c], expected) << "channel " << c;
            EXPECT_EQ(block.m_EnergySum[c], expected) << "channel " << c;
        }
    }
}

TEST(TWaveDataEnergy, AddsBlocksInTheBufferFormat) {
    TWaveData w(0, Format(2, 3));
    w.m_bEnergyOn = 1;
    // Two frames of 24-bit stereo: (full scale, -half), (-full scale, 0).
    const uint8_t block[12] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0, 0x01, 0x00, 0x80, 0, 0, 0};
    w.AddBlockEnergy(block, 2);
    w.AddBlockEnergy(nullptr, 2);
    // Left holds +1 and -1 once normalised, and their squares add up to 2. Right holds one
    // half-scale sample, which gives about 0.25.
    EXPECT_NEAR(w.m_EnergySum[0], 2.0, 1e-6);
    EXPECT_NEAR(w.m_EnergySum[1], std::pow(4194304.0 / 8388607.0, 2), 1e-7);
    EXPECT_EQ(w.m_EnergyPosition, 0u);
    EXPECT_EQ(w.GetPosition(), 0u);

    TWaveData eight(0, Format(1, 1));
    eight.m_bEnergyOn = 1;
    const uint8_t silent[3] = {127, 127, 255};
    eight.AddBlockEnergy(silent, 3);
    // The two samples at 127 are silence and add 0; the third gives 128 / 127.5 squared, about
    // 1.008.
    EXPECT_NEAR(eight.m_EnergySum[0], std::pow(128 / 127.5, 2), 1e-6);
    double mono1 = 0;
    eight.GetEnergySum(1, &mono1);  // channel 1 of mono is channel 0
    EXPECT_EQ(mono1, eight.m_EnergySum[0]);

    TWaveData off(0, Format(1, 2));
    off.AddBlockEnergy(block, 2);
    EXPECT_EQ(off.m_EnergySum[0], 0.0);
}

}  // namespace
