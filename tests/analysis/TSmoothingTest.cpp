/*
 * Tests the coefficient tables of TSmoothing, from published window figures down to single samples
 * at the edges. Measure reduces a table to its mean, RMS and noise bandwidth, while SineReading
 * sends a windowed sine through RealFft, so normalisation is judged both on the table and on a
 * spectrum. The constructor already builds a table with default parameters, so tests that write
 * m_KaiserAlpha or m_ForceWidth directly have to compute it again before reading it. Further tests
 * cover invalid types, failed allocation, zero length, and tables reached through SetParameters or
 * Duplicate, which are compared bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "analysis/RealFft.h"
#include "analysis/TSmoothing.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

struct Measures {
    double coherentGain;    // mean coefficient
    double rms;             // root mean square coefficient
    double noiseBandwidth;  // N·Σw² ÷ (Σw)², in bins
};

Measures Measure(const TSmoothing& window) {
    double sum = 0.0;
    double squares = 0.0;
    for (unsigned i = 0; i < window.m_Length; ++i) {
        sum += window.m_pCoefficients[i];
        // Widened before the multiplication, so the product is formed in double and a sum over
        // thousands of samples does not gather float rounding.
        squares += double(window.m_pCoefficients[i]) * window.m_pCoefficients[i];
    }
    const double n = window.m_Length;
    return {sum / n, std::sqrt(squares / n), n * squares / (sum * sum)};
}

// Published figures of the classic windows, two decimals, measured on the unscaled tables.
TEST(TSmoothing, CoherentGainAndNoiseBandwidthMatchPublishedFigures) {
    struct Case {
        unsigned short type;
        float kaiserAlpha;
        double coherentGain;
        double noiseBandwidth;
    };
    const Case cases[] = {
        {kWindowHanning, 5, 0.50, 1.50},   {kWindowHamming, 5, 0.54, 1.36},   {kWindowBlackman, 5, 0.42, 1.73},
        {kWindowBartlett, 5, 0.50, 1.33},  {kWindowParzen, 5, 0.375, 1.92},   {kWindowKaiser, 2.0f, 0.49, 1.50},
        {kWindowKaiser, 2.5f, 0.44, 1.65}, {kWindowKaiser, 3.0f, 0.40, 1.80}, {kWindowKaiser, 3.5f, 0.37, 1.93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " alpha " << c.kaiserAlpha);
        TSmoothing window(4096, c.type, kNormNone);
        window.m_KaiserAlpha = c.kaiserAlpha;
        // Writing the field does not touch the table the constructor built with the default alpha;
        // without this call the four Kaiser rows would all measure that same table.
        window.ComputeCoefficients();
        const Measures m = Measure(window);
        // The expected figures are rounded to two decimals, so up to 0.005 of the tolerance is
        // their rounding and 0.001 is left for the table.
        EXPECT_NEAR(m.coherentGain, c.coherentGain, 0.006);
        EXPECT_NEAR(m.noiseBandwidth, c.noiseBandwidth, 0.006);
        EXPECT_NEAR(window.GetNoiseBandwidth(), c.noiseBandwidth, 0.006);
        EXPECT_FLOAT_EQ(window.m_NormFactor, 1.0f);
    }
}

// The raw flattop table already averages 1, so its amplitude factor stays 1. With a unit mean the
// RMS is the square root of the noise bandwidth, here √3.43 ≈ 1.85.
TEST(TSmoothing, FlattopHasItsWideNoiseBandwidthAndUnitGain) {
    TSmoothing window(8192, kWindowFlattop, kNormAmplitude);
    const Measures m = Measure(window);
    EXPECT_NEAR(m.noiseBandwidth, 3.43, 0.005);
    EXPECT_NEAR(window.GetNoiseBandwidth(), 3.43, 0.005);
    EXPECT_NEAR(m.coherentGain, 1.0, 0.001);
    EXPECT_FLOAT_EQ(window.m_NormFactor, 1.0f);
    // Mirroring about sample 4096 pairs j with 8192 − j, which leaves sample 0 without a partner
    // inside the table; it is expected to repeat sample 1.
    EXPECT_FLOAT_EQ(window.m_pCoefficients[0], window.m_pCoefficients[1]);
    // Symmetric about the centre sample.
    for (unsigned j = 1; j < 4096; j += 97) {
        EXPECT_FLOAT_EQ(window.m_pCoefficients[4096 + j], window.m_pCoefficients[4096 - j]) << j;
    }
}

// The amplitude a sine centred on bin k reads in the packed spectrum of the windowed block.
double SineReading(const TSmoothing& window, double amplitude, int bin) {
    const int n = static_cast<int>(window.m_Length);
    std::vector<float> block(n);
    for (int j = 0; j < n; ++j) {
        // The phase of 0.3 rad puts part of the sine into both the real and the imaginary value of
        // the bin, so the reading is right only if both are.
        block[j] = static_cast<float>(amplitude * std::cos(2 * M_PI * bin * j / n + 0.3));
    }
    window.Apply(block.data());
    RealFft(block.data(), n, 1);
    // A plain DFT sum gives A·n/2 at the bin of a sine of amplitude A. Dividing by n and still
    // expecting A relies on RealFft returning twice that sum.
    return std::hypot(block[2 * bin], block[2 * bin + 1]) / n;
}

// A window type with the shape parameters a test gives it. The force width is a percentage of the
// block: 50 leaves ones in the first half and zeros after it.
struct Parametric {
    unsigned short type;
    float kaiserAlpha;
    float forceWidth;
};

// The Exponential window is left out: its factor is 1 in both modes while its table falls from 1
// to e^-10, so neither its mean nor its RMS is brought to 1.
const Parametric kEveryCorrectedWindow[] = {
    {kWindowBartlett, 5, 50}, {kWindowBlackman, 5, 50},   {kWindowFlattop, 5, 50}, {kWindowHamming, 5, 50},
    {kWindowHanning, 5, 50},  {kWindowKaiser, 5, 50},     {kWindowKaiser, 2, 50},  {kWindowKaiser, 9, 50},
    {kWindowParzen, 5, 50},   {kWindowTriangular, 5, 50}, {kWindowUniform, 5, 50}, {kWindowGaussian, 5, 50},
    {kWindowForce, 5, 50},    {kWindowForce, 5, 12.5f},   {kWindowForce, 5, 80},
};

TEST(TSmoothing, AmplitudeNormalisationMakesACentredSineReadItsAmplitude) {
    for (const Parametric& p : kEveryCorrectedWindow) {
        SCOPED_TRACE(testing::Message() << "type " << p.type << " alpha " << p.kaiserAlpha << " width "
                                        << p.forceWidth);
        TSmoothing window(4096, p.type, kNormAmplitude);
        window.m_KaiserAlpha = p.kaiserAlpha;
        window.m_ForceWidth = p.forceWidth;
        // The parameters set above reach the table only through these two calls; the one built by
        // the constructor still has the default shape.
        window.AllocateCoefficients();
        window.ComputeCoefficients();
        ASSERT_FALSE(window.m_bError);
        // The tabulated factors are within 0.03 dB (Gaussian the farthest); the measured ones
        // and Uniform are exact up to the leakage of the mirror frequency.
        const bool measured =
            p.type == kWindowKaiser || p.type == kWindowParzen || p.type == kWindowForce || p.type == kWindowUniform;
        // Bin 1024 is a quarter of the 4096 points, so its mirror at 3072 lies as far away as it
        // can and leaks least. The looser bound of 4e-3 is 20·log10(1.004) ≈ 0.035 dB, just above
        // the stated error of the tabulated factors.
        EXPECT_NEAR(SineReading(window, 0.7, 1024), 0.7, 0.7 * (measured ? 5e-4 : 4e-3));
    }
}

TEST(TSmoothing, EnergyNormalisationKeepsBroadbandPower) {
    // A fixed seed gives each window the same noise on every run, so a failure can be reproduced.
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const unsigned n = 16384;
    std::vector<float> signal(n);
    for (float& v : signal) {
        v = noise(generator);
    }
    for (const Parametric& p : kEveryCorrectedWindow) {
        if (p.type == kWindowUniform) {
            continue;  // no table: nothing is scaled
        }
        SCOPED_TRACE(testing::Message() << "type " << p.type << " alpha " << p.kaiserAlpha << " width "
                                        << p.forceWidth);
        TSmoothing window(n, p.type, kNormEnergy);
        window.m_KaiserAlpha = p.kaiserAlpha;
        window.m_ForceWidth = p.forceWidth;
        window.AllocateCoefficients();
        window.ComputeCoefficients();
        // The fixed factors of the classic windows are within 0.02 dB of their tables' RMS.
        EXPECT_NEAR(Measure(window).rms, 1.0, 0.005);

        // Total power over the bins (Parseval: Σ|X|² over the packed spectrum) of a windowed
        // white noise against the power of the noise, both relative to the window's energy.
        std::vector<float> block = signal;
        // Apply multiplies in place, which is why it gets a copy: signal is needed unchanged for
        // the expected sum below and for the next window.
        window.Apply(block.data());
        double windowedPower = 0.0;
        for (float v : block) {
            windowedPower += double(v) * v;
        }
        double expected = 0.0;
        for (unsigned j = 0; j < n; ++j) {
            const double w = window.m_pCoefficients[j];
            // Formed from the table and the untouched signal, independently of Apply. Both sums
            // run over samples in time, so the tolerance has to cover float rounding and no
            // statistical spread.
            expected += w * w * signal[j] * signal[j];
        }
        EXPECT_NEAR(windowedPower, expected, 1e-4 * expected);
    }
}

// These three shapes depend on a parameter or have no tabulated factor, so theirs is taken from
// the finished table and the bound can be 1e-5 instead of 0.005. The default Force table has a
// mean of 0.5 and an RMS of √0.5, so its ones become 2 in amplitude mode and about 1.414 in energy
// mode.
TEST(TSmoothing, MeasuredWindowsAreScaledToExactlyUnitMeanOrRms) {
    for (unsigned short type : {kWindowKaiser, kWindowParzen, kWindowForce}) {
        SCOPED_TRACE(type);
        TSmoothing amplitude(2048, type, kNormAmplitude);
        EXPECT_NEAR(Measure(amplitude).coherentGain, 1.0, 1e-5);
        TSmoothing energy(2048, type, kNormEnergy);
        EXPECT_NEAR(Measure(energy).rms, 1.0, 1e-5);
    }
}

TEST(TSmoothing, FixedWindowsUseTheirTabulatedFactors) {
    struct Case {
        unsigned short type;
        double energy;
        double amplitude;
    };
    // The energy factor is one over the table's RMS and the amplitude factor one over its mean.
    // Hanning has an RMS of √(3/8) ≈ 0.612, and 1 ÷ 0.612 ≈ 1.633 = 10^0.213; its mean of 0.5
    // gives 2.
    const Case cases[] = {
        {kWindowBartlett, std::pow(10.0, 0.24), 2.0},
        {kWindowBlackman, std::pow(10.0, 0.2585), 1 / 0.42},
        {kWindowFlattop, std::pow(10.0, -0.2675), 1.0},
        {kWindowHamming, std::pow(10.0, 0.2005), 1 / 0.54},
        {kWindowHanning, std::pow(10.0, 0.213), 2.0},
        {kWindowTriangular, std::pow(10.0, 0.239), 2.0},
        {kWindowGaussian, std::pow(10.0, 0.375), std::pow(10.0, 0.6)},
        {kWindowExponential, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_FLOAT_EQ(TSmoothing(256, c.type, kNormEnergy).m_NormFactor, float(c.energy));
        EXPECT_FLOAT_EQ(TSmoothing(256, c.type, kNormAmplitude).m_NormFactor, float(c.amplitude));
        // Mode 3 is expected to scale nothing, whatever the type.
        EXPECT_FLOAT_EQ(TSmoothing(256, c.type, 3).m_NormFactor, 1.0f);
    }
}

TEST(TSmoothing, CoefficientsAtTheEdgesOfEachShape) {
    {
        TSmoothing hann(8192, kWindowHanning, kNormAmplitude);
        // The peak of 1 is doubled by the amplitude factor of 2, while the ends stay at zero
        // whatever the factor.
        EXPECT_NEAR(hann.m_pCoefficients[4095], 2.0f, 1e-6);
        EXPECT_NEAR(hann.m_pCoefficients[0], 0.0f, 1e-6);
        EXPECT_NEAR(hann.m_pCoefficients[8191], 0.0f, 1e-6);
    }
    {
        TSmoothing kaiser(8192, kWindowKaiser, kNormNone);
        EXPECT_EQ(kaiser.m_pCoefficients[4096], 1.0f);
        EXPECT_LT(kaiser.m_pCoefficients[0], 0.04f);
    }
    {
        TSmoothing force(8192, kWindowForce, kNormNone);
        for (unsigned i = 0; i < 8192; ++i) {
            // Compared exactly: the step falls between samples 4095 and 4096, half of 8192, with
            // no intermediate value on the edge.
            ASSERT_EQ(force.m_pCoefficients[i], i < 4096 ? 1.0f : 0.0f) << i;
        }
    }
    {
        TSmoothing exponential(8192, kWindowExponential, kNormAmplitude);
        EXPECT_FLOAT_EQ(exponential.m_pCoefficients[0], 1.0f);
        // The exponent reaches the full time constant of 10 at the last sample. Dividing by 8192
        // instead of 8191 would leave this value about 0.12 percent too high, far outside a float
        // comparison.
        EXPECT_FLOAT_EQ(exponential.m_pCoefficients[8191], float(std::exp(-10.0)));
    }
    {
        // Symmetric: zero at both ends, one in the middle, never negative.
        TSmoothing parzen(8, kWindowParzen, kNormNone);
        EXPECT_NEAR(parzen.m_pCoefficients[0], 0.0f, 1e-7);
        for (unsigned i = 0; i < 8; ++i) {
            EXPECT_GE(parzen.m_pCoefficients[i], 0.0f) << i;
            EXPECT_FLOAT_EQ(parzen.m_pCoefficients[i], parzen.m_pCoefficients[7 - i]) << i;
        }
        // x = 1/7 and 3/7 (samples 4 and 5) use the inner arc, x = 5/7 the outer one.
        const double x1 = 1.0 / 7, x3 = 3.0 / 7, x5 = 5.0 / 7;
        // With 8 points the centre lies at 3.5, so sample i sits at x = |2i − 7| ÷ 7. Sample 4
        // gives 1 − 6/49 + 6/343 ≈ 0.895 and sample 6 gives 2·(2/7)³ ≈ 0.047.
        EXPECT_FLOAT_EQ(parzen.m_pCoefficients[4], float(1 - 6 * x1 * x1 + 6 * x1 * x1 * x1));
        EXPECT_FLOAT_EQ(parzen.m_pCoefficients[5], float(1 - 6 * x3 * x3 + 6 * x3 * x3 * x3));
        EXPECT_FLOAT_EQ(parzen.m_pCoefficients[6], float(2 * std::pow(1 - x5, 3)));
    }
    {
        TSmoothing bartlett(9, kWindowBartlett, kNormNone);
        EXPECT_FLOAT_EQ(bartlett.m_pCoefficients[4], 1.0f);
        // An odd length has a sample exactly at the centre: with 9 points the slope is 1 − |i − 4|
        // ÷ 4, so sample 2 is halfway up.
        EXPECT_FLOAT_EQ(bartlett.m_pCoefficients[2], 0.5f);
        EXPECT_FLOAT_EQ(bartlett.m_pCoefficients[0], 0.0f);
    }
}

TEST(TSmoothing, GaussianCoversTheWholeHalfLengthAtEverySize) {
    // From 131072 points on, the half length is 65536 or more and no longer fits in 16 bits, so an
    // index or count that narrow would spoil the larger tables but not the one of 1024.
    for (unsigned n : {1024u, 131072u, 262144u, 1048576u}) {
        SCOPED_TRACE(n);
        TSmoothing gaussian(n, kWindowGaussian, kNormNone);
        ASSERT_FALSE(gaussian.m_bError);
        const float* w = gaussian.m_pCoefficients;
        EXPECT_FLOAT_EQ(w[0], float(std::exp(-12.5)));
        EXPECT_FLOAT_EQ(w[n - 1], w[0]);
        // The argument grows in steps of 5 ÷ (n/2) from the centre outwards and reaches 5 at
        // sample 0, hence exp(−12.5) there. Both middle samples are one step out, so the table has
        // no sample of exactly 1.
        const float y = 5.0f / float(n / 2);
        EXPECT_FLOAT_EQ(w[n / 2 - 1], float(std::exp(-0.5 * double(y) * y)));
        EXPECT_FLOAT_EQ(w[n / 2], w[n / 2 - 1]);
        // A quarter of the way in, the argument is 2.5 at every size, giving exp(−3.125) ≈ 0.044.
        // An error in the step that leaves the ends right would show here.
        const float quarter = 5.0f * float(n / 4) / float(n / 2);
        EXPECT_FLOAT_EQ(w[n / 4], float(std::exp(-0.5 * double(quarter) * quarter)));
    }
}

TEST(TSmoothing, UniformLeavesTheBlockUnchanged) {
    TSmoothing uniform(64, kWindowUniform, kNormAmplitude);
    EXPECT_FALSE(uniform.m_bError);
    EXPECT_FLOAT_EQ(uniform.m_NormFactor, 1.0f);
    std::vector<float> block(64);
    for (int i = 0; i < 64; ++i) {
        block[i] = 0.01f * i - 0.3f;
    }
    const std::vector<float> before = block;
    uniform.Apply(block.data());
    // Exact equality: even a multiplication by a factor slightly off 1 would fail.
    EXPECT_EQ(block, before);
}

TEST(TSmoothing, InvalidTypeReportsAndSetsTheErrorFlag) {
    // Has to exist before the window, because the report comes out of the constructor. Comparing
    // the whole list of texts also shows that there was one box and no second.
    testing_support::ScriptedMessageBoxPresenter boxes;
    TSmoothing window(64, 12, kNormAmplitude);
    EXPECT_TRUE(window.m_bError);
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"TSmoothing: Invalid Window Type"});
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
}

TEST(TSmoothing, FailedAllocationReportsAndSetsTheErrorFlag) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    // The argument counts allocations: 1 makes the next one fail. It is armed right before the
    // constructor and reset with 0 right after, so the rest of the test allocates normally.
    platform::FailAllocationAfter(1);
    TSmoothing window(1024, kWindowHanning, kNormAmplitude);
    platform::FailAllocationAfter(0);
    EXPECT_TRUE(window.m_bError);
    EXPECT_EQ(window.m_pCoefficients, nullptr);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"TSmoothing error - insufficient memory available"});
    std::vector<float> block(1024, 1.0f);
    window.Apply(block.data());  // no table: nothing to multiply
    EXPECT_EQ(block[0], 1.0f);
}

TEST(TSmoothing, WindowNamesByCode) {
    const char* const names[] = {"Bartlett", "Blackman",   "Flattop", "Hamming",  "Hanning",     "Kaiser",
                                 "Parzen",   "Triangular", "Uniform", "Gaussian", "Exponential", "Force"};
    char out[32];
    for (unsigned short type = 0; type < 12; ++type) {
        GetWindowName(type, out);
        EXPECT_STREQ(out, names[type]);
    }
    // Old text in the buffer makes the check meaningful: an unknown code has to write an empty
    // string, not leave the buffer alone.
    std::strcpy(out, "previous");
    GetWindowName(12, out);
    EXPECT_STREQ(out, "");
}

}  // namespace

namespace {

TEST(TSmoothing, EmptyWindowComputesNothing) {
    for (unsigned short type = 0; type < 12; ++type) {
        // Zero length is not an error for any type, even where a factor would be measured from a
        // table that has no samples.
        TSmoothing window(0, type, kNormAmplitude);
        EXPECT_FALSE(window.m_bError) << type;
        window.Apply(nullptr);  // nothing to multiply
    }
}

}  // namespace

namespace {

// A window's table, factor and bandwidth, as bits (a one-point Blackman table is NaN).
struct Computed {
    // Compared as integers, because a NaN never equals itself as a float; two tables holding the
    // same NaN pattern match here.
    std::vector<uint32_t> bits;
    bool operator==(const Computed&) const = default;
};
Computed Of(const TSmoothing& window) {
    Computed out;
    auto add = [&](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        out.bits.push_back(b);
    };
    // The pointer is tested on each pass, so a window without a table adds just its factor and
    // bandwidth instead of reading through null.
    for (unsigned i = 0; window.m_pCoefficients && i < window.m_Length; ++i) add(window.m_pCoefficients[i]);
    add(window.m_NormFactor);
    add(window.GetNoiseBandwidth());
    return out;
}

// Every shape, odd and even lengths, each normalisation, the default parameters and others:
// a window given its parameters after it was made, and a duplicate of it, end with the table of
// a window whose table was computed afresh with those parameters.
TEST(TSmoothing, ParametersSetLaterAndDuplicatesGiveTheTableComputedAfresh) {
    struct Parameters {
        float kaiserAlpha, forceWidth, expTimeConstant;
    };
    // The first row holds the defaults, the next three change one parameter each and the last
    // changes all three, so a parameter that is ignored can be told from the row that fails.
    const Parameters parameters[] = {
        {5.0f, 50.0f, 10.0f}, {2.5f, 50.0f, 10.0f}, {5.0f, 12.5f, 10.0f}, {5.0f, 50.0f, 3.0f}, {7.0f, 80.0f, 0.5f}};
    for (unsigned short type = 0; type < 12; ++type)
        for (unsigned length : {1u, 255u, 4096u})
            for (unsigned short norm : {kNormNone, kNormEnergy, kNormAmplitude})
                for (const Parameters& p : parameters) {
                    SCOPED_TRACE(testing::Message()
                                 << "type " << type << ", " << length << " points, norm " << norm << ", alpha "
                                 << p.kaiserAlpha << ", width " << p.forceWidth << ", constant " << p.expTimeConstant);
                    TSmoothing afresh(length, type, norm);
                    afresh.m_KaiserAlpha = p.kaiserAlpha;
                    afresh.m_ForceWidth = p.forceWidth;
                    afresh.m_ExpTimeConstant = p.expTimeConstant;
                    afresh.AllocateCoefficients();
                    afresh.ComputeCoefficients();
                    TSmoothing later(length, type, norm);
                    // One call replaces the field writes and the recalculation above, and must end
                    // with the same bits.
                    later.SetParameters(p.kaiserAlpha, p.forceWidth, p.expTimeConstant);
                    EXPECT_EQ(Of(later), Of(afresh));
                    // Duplicate hands over an object the caller has to delete, hence the
                    // unique_ptr.
                    const std::unique_ptr<TSmoothing> copy(later.Duplicate());
                    EXPECT_EQ(Of(*copy), Of(afresh));
                    EXPECT_EQ(copy->m_Type, type);
                    EXPECT_EQ(copy->m_NormMode, norm);
                    EXPECT_EQ(copy->m_KaiserAlpha, p.kaiserAlpha);
                    EXPECT_EQ(copy->m_ForceWidth, p.forceWidth);
                    EXPECT_EQ(copy->m_ExpTimeConstant, p.expTimeConstant);
                    // The copy needs storage of its own: with a shared table, recomputing or
                    // destroying one window would affect the other.
                    EXPECT_NE(copy->m_pCoefficients, later.m_pCoefficients);
                }
}

}  // namespace
