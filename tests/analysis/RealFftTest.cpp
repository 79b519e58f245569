#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "analysis/FftKernels.h"
#include "analysis/RealFft.h"

namespace {

std::vector<float> RandomSignal(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> signal(n);
    for (float& v : signal) {
        v = value(generator);
    }
    return signal;
}

// The packed spectrum of a real signal, from bins X[0] … X[n/2] of its DFT.
std::vector<double> PackSpectrum(const std::vector<std::complex<long double>>& bins, int n) {
    std::vector<double> packed(n);
    packed[0] = static_cast<double>(2 * bins[0].real());
    packed[1] = static_cast<double>(2 * bins[n / 2].real());
    for (int k = 1; k < n / 2; ++k) {
        packed[2 * k] = static_cast<double>(2 * bins[k].real());
        packed[2 * k + 1] = static_cast<double>(2 * bins[k].imag());
    }
    return packed;
}

// The definition: X[k] = Σ x[j]·e^(−2πi·kj/n), in long double.
std::vector<double> DirectDftPacked(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> bins(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) {
        std::complex<long double> sum = 0;
        for (int j = 0; j < n; ++j) {
            const long double angle = -2 * pi * ((static_cast<long long>(k) * j) % n) / n;
            sum += static_cast<long double>(x[j]) * std::complex<long double>(std::cos(angle), std::sin(angle));
        }
        bins[k] = sum;
    }
    return PackSpectrum(bins, n);
}

// A double-precision transform from FFTW.
std::vector<double> ReferenceFftPacked(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    for (int j = 0; j < n; ++j) {
        in[j] = x[j];
    }
    fftw_execute(plan);
    std::vector<std::complex<long double>> bins(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) {
        bins[k] = {out[k][0], out[k][1]};
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    return PackSpectrum(bins, n);
}

// FFTW's double-precision complex transform with exponent −i (forward) or +i, unscaled.
std::vector<double> ReferenceComplexFft(const std::vector<float>& x, bool forward) {
    const int m = static_cast<int>(x.size() / 2);
    fftw_complex* data = fftw_alloc_complex(m);
    fftw_plan plan = fftw_plan_dft_1d(m, data, data, forward ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    for (int j = 0; j < m; ++j) {
        data[j][0] = x[2 * j];
        data[j][1] = x[2 * j + 1];
    }
    fftw_execute(plan);
    std::vector<double> out(2 * m);
    for (int k = 0; k < m; ++k) {
        out[2 * k] = data[k][0];
        out[2 * k + 1] = data[k][1];
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
    return out;
}

// RMS of the difference relative to the RMS of the reference.
template <typename A, typename B>
double RelativeRmsError(const std::vector<A>& actual, const std::vector<B>& reference) {
    double error = 0.0;
    double power = 0.0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const double d = static_cast<double>(actual[i]) - static_cast<double>(reference[i]);
        error += d * d;
        power += static_cast<double>(reference[i]) * reference[i];
    }
    return std::sqrt(error / power);
}

TEST(RealFft, ForwardMatchesDirectDftElementByElement) {
    for (int n : {2, 4, 8, 16, 32, 64, 256, 1024}) {
        SCOPED_TRACE(n);
        const std::vector<float> signal = RandomSignal(n, 17 + n);
        const std::vector<double> expected = DirectDftPacked(signal);
        std::vector<float> data = signal;
        RealFft(data.data(), n, 1);
        double scale = 0.0;
        for (double v : expected) {
            scale = std::max(scale, std::fabs(v));
        }
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(data[i], expected[i], 4e-6 * scale) << "element " << i;
        }
    }
}

TEST(RealFft, SixteenPointsGiveDcNyquistAndTwiceTheDft) {
    const std::vector<float> x = RandomSignal(16, 5);
    double sum = 0.0;
    double alternating = 0.0;
    for (int j = 0; j < 16; ++j) {
        sum += x[j];
        alternating += (j % 2 == 0 ? 1.0 : -1.0) * x[j];
    }
    std::vector<float> data = x;
    ComplexFft(data.data(), 8, 1);  // the two steps as the spectrum object runs them
    RealFftSplit(data.data(), 16, 1);
    EXPECT_NEAR(data[0], 2.0 * sum, 1e-5);
    EXPECT_NEAR(data[1], 2.0 * alternating, 1e-5);
    const std::vector<double> expected = DirectDftPacked(x);
    for (int i = 2; i < 16; ++i) {
        EXPECT_NEAR(data[i], expected[i], 1e-5) << "element " << i;
    }
}

TEST(RealFft, UnitImpulseGivesTwoInEveryBin) {
    std::vector<float> data(16, 0.0f);
    data[0] = 1.0f;
    RealFft(data.data(), 16, 1);
    EXPECT_FLOAT_EQ(data[0], 2.0f);
    EXPECT_FLOAT_EQ(data[1], 2.0f);
    for (int k = 1; k < 8; ++k) {
        EXPECT_NEAR(data[2 * k], 2.0f, 1e-6) << k;
        EXPECT_NEAR(data[2 * k + 1], 0.0f, 1e-6) << k;
    }
}

TEST(RealFft, MatchesDoublePrecisionReferenceUpToTheLargestSize) {
    for (int bits = 5; bits <= 20; ++bits) {
        const int n = 1 << bits;
        SCOPED_TRACE(n);
        const std::vector<float> signal = RandomSignal(n, 100 + bits);
        std::vector<float> data = signal;
        RealFft(data.data(), n, 1);
        EXPECT_LT(RelativeRmsError(data, ReferenceFftPacked(signal)), 1e-6);

        RealFft(data.data(), n, -1);
        EXPECT_LT(RelativeRmsError(data, signal), 1e-6);
    }
}

TEST(RealFft, InverseRestoresSinesAtDcAndNyquist) {
    // DC and the half-rate term travel in floats 0 and 1: the inverse must keep them apart.
    const int n = 64;
    std::vector<float> signal(n);
    for (int j = 0; j < n; ++j) {
        signal[j] = 0.25f + (j % 2 == 0 ? 0.5f : -0.5f) + 0.125f * std::cos(2 * M_PI * 3 * j / n);
    }
    std::vector<float> data = signal;
    RealFft(data.data(), n, 1);
    EXPECT_NEAR(data[0], 2 * 0.25 * n, 1e-4);
    EXPECT_NEAR(data[1], 2 * 0.5 * n, 1e-4);
    EXPECT_NEAR(data[6], 0.125 * n, 1e-4);
    RealFft(data.data(), n, -1);
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(data[j], signal[j], 1e-6) << j;
    }
}

TEST(ComplexFft, InverseDirectionsScaleAsDocumented) {
    struct Case {
        int direction;
        double gain;  // of forward then this direction, relative to the input
    };
    const int m = 512;
    for (const Case& c : {Case{-1, 1.0}, Case{-2, m}, Case{0, m}}) {
        SCOPED_TRACE(c.direction);
        const std::vector<float> input = RandomSignal(2 * m, 9);
        std::vector<float> data = input;
        ComplexFft(data.data(), m, 1);
        ComplexFft(data.data(), m, c.direction);
        std::vector<double> expected(input.begin(), input.end());
        for (double& v : expected) {
            v *= c.gain;
        }
        EXPECT_LT(RelativeRmsError(data, expected), 1e-6);
    }
}

TEST(ComplexFft, ForwardIsTheDftWithNegativeExponent) {
    const int m = 64;
    const std::vector<float> input = RandomSignal(2 * m, 3);
    std::vector<float> data = input;
    ComplexFft(data.data(), m, 1);
    for (int k = 0; k < m; ++k) {
        std::complex<double> sum = 0;
        for (int j = 0; j < m; ++j) {
            sum += std::complex<double>(input[2 * j], input[2 * j + 1]) * std::polar(1.0, -2 * M_PI * k * j / m);
        }
        EXPECT_NEAR(data[2 * k], sum.real(), 1e-5) << k;
        EXPECT_NEAR(data[2 * k + 1], sum.imag(), 1e-5) << k;
    }
}

// Each instruction set has its own kernels; the processor runs only one of them in the program,
// so every set it can run is checked here against the references at every size.
TEST(FftKernels, EverySetMatchesTheReferencesAtEverySize) {
    for (const FftKernels* kernels : AvailableFftKernels()) {
        SCOPED_TRACE(kernels->name);
        for (int bits = 1; bits <= 20; ++bits) {
            const int n = 1 << bits;
            SCOPED_TRACE(n);
            const std::vector<float> signal = RandomSignal(n, 200 + bits);
            std::vector<float> data = signal;
            RealFftUsing(*kernels, data.data(), n, 1);
            EXPECT_LT(RelativeRmsError(data, ReferenceFftPacked(signal)), 1e-6);
            RealFftUsing(*kernels, data.data(), n, -1);
            EXPECT_LT(RelativeRmsError(data, signal), 1e-6);

            // The complex transform alone, as the Hilbert envelope uses it, both directions.
            const std::vector<float> points = RandomSignal(2 * n, 300 + bits);
            for (int direction : {1, -2}) {
                SCOPED_TRACE(direction);
                std::vector<float> complex = points;
                ComplexFftUsing(*kernels, complex.data(), n, direction);
                EXPECT_LT(RelativeRmsError(complex, ReferenceComplexFft(points, direction == 1)), 1e-6);
            }
        }
    }
}

// The complex DFT of m points with exponent −i (forward) or +i, summed directly in long double
// over a table of the m roots of unity.
std::vector<double> DirectComplexDft(const std::vector<float>& x, bool forward) {
    const size_t m = x.size() / 2;
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> roots(m);
    for (size_t j = 0; j < m; ++j) {
        const long double angle = (forward ? -2 : 2) * pi * static_cast<long double>(j) / m;
        roots[j] = {std::cos(angle), std::sin(angle)};
    }
    std::vector<double> out(2 * m);
    for (size_t k = 0; k < m; ++k) {
        std::complex<long double> sum = 0;
        for (size_t j = 0; j < m; ++j)
            sum += std::complex<long double>(x[2 * j], x[2 * j + 1]) * roots[(k * j) % m];
        out[2 * k] = static_cast<double>(sum.real());
        out[2 * k + 1] = static_cast<double>(sum.imag());
    }
    return out;
}

TEST(FftKernels, EverySetMatchesTheDirectDftElementByElement) {
    // Every value within a few float roundings of the largest one, in both transforms and
    // directions, at every size the vector passes take up to 2^13 points and below them.
    for (int bits = 1; bits <= 13; ++bits) {
        const int n = 1 << bits;
        SCOPED_TRACE(n);
        const std::vector<float> signal = RandomSignal(n, 800 + bits);
        // The real signal as complex points with zero imaginary parts: its DFT, packed.
        std::vector<float> asComplex(2 * n, 0.0f);
        for (int j = 0; j < n; ++j) asComplex[2 * j] = signal[j];
        const std::vector<double> dft = DirectComplexDft(asComplex, true);
        std::vector<double> packed(n);
        packed[0] = 2 * dft[0];
        packed[1] = 2 * dft[n];
        for (int i = 2; i < n; ++i) packed[i] = 2 * dft[i];
        const std::vector<float> points = RandomSignal(2 * n, 900 + bits);
        const std::vector<double> forward = DirectComplexDft(points, true), backward = DirectComplexDft(points, false);
        const double tolerance = 2e-6 * std::sqrt(double(n));
        for (const FftKernels* kernels : AvailableFftKernels()) {
            SCOPED_TRACE(kernels->name);
            std::vector<float> data = signal;
            RealFftUsing(*kernels, data.data(), n, 1);
            for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], packed[i], tolerance) << "real, element " << i;
            RealFftUsing(*kernels, data.data(), n, -1);
            for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], signal[i], 1e-6) << "real inverse, element " << i;
            for (int direction : {1, 0}) {
                SCOPED_TRACE(direction);
                const std::vector<double>& expected = direction == 1 ? forward : backward;
                std::vector<float> complex = points;
                ComplexFftUsing(*kernels, complex.data(), n, direction);
                for (int i = 0; i < 2 * n; ++i)
                    ASSERT_NEAR(complex[i], expected[i], tolerance) << "complex, element " << i;
            }
        }
    }
}

TEST(FftKernels, EverySetSplitsBothWaysWithEachDirectionsFormula) {
    // The split alone: direction 1 doubles DC and half the rate, 0 uses the forward formula
    // without the doubling, −1 the inverse formula; the inverse undoes the forward step up to the
    // factor 2·2 that the real inverse takes off at its end.
    for (const FftKernels* kernels : AvailableFftKernels()) {
        SCOPED_TRACE(kernels->name);
        for (int n : {256, 4096}) {
            SCOPED_TRACE(n);
            const std::vector<float> input = RandomSignal(n, 7);
            std::vector<float> forward = input;
            RealFftSplitUsing(*kernels, forward.data(), n, 1);
            std::vector<float> back = forward;
            RealFftSplitUsing(*kernels, back.data(), n, -1);
            std::vector<double> expected(input.begin(), input.end());
            for (double& v : expected) v *= 4.0;
            EXPECT_LT(RelativeRmsError(back, expected), 1e-6);

            std::vector<float> undoubled = input;
            RealFftSplitUsing(*kernels, undoubled.data(), n, 0);
            EXPECT_FLOAT_EQ(undoubled[0], forward[0] / 2);
            EXPECT_FLOAT_EQ(undoubled[1], forward[1] / 2);
            for (int i = 2; i < n; ++i) EXPECT_FLOAT_EQ(undoubled[i], forward[i]) << i;
        }
    }
}

TEST(FftKernels, WindowAndPairFactorsGiveTheValuesOfTheirOwnMultiplications) {
    // The window taken in the first pass and the factors in the split must round exactly as the
    // multiplications before and after the transform do, at the sizes of the plain form too.
    for (const FftKernels* kernels : AvailableFftKernels()) {
        SCOPED_TRACE(kernels->name);
        for (int bits = 1; bits <= 20; ++bits) {
            const int n = 1 << bits;
            SCOPED_TRACE(n);
            const std::vector<float> signal = RandomSignal(n, 500 + bits), window = RandomSignal(n, 600 + bits);
            const std::vector<float> factors = RandomSignal(n / 2, 700 + bits);
            for (bool withWindow : {false, true}) {
                for (bool withFactors : {false, true}) {
                    std::vector<float> expected = signal;
                    if (withWindow)
                        for (int i = 0; i < n; ++i) expected[i] *= window[i];
                    RealFftUsing(*kernels, expected.data(), n, 1);
                    if (withFactors)
                        for (int i = 0; i < n; ++i) expected[i] *= factors[i / 2];
                    std::vector<float> data = signal;
                    RealFftWindowedScaledUsing(*kernels, data.data(), n, withWindow ? window.data() : nullptr,
                                               withFactors ? factors.data() : nullptr);
                    ASSERT_EQ(std::memcmp(data.data(), expected.data(), n * sizeof(float)), 0)
                        << "window " << withWindow << ", factors " << withFactors;
                }
            }
        }
    }
}

TEST(RealFft, TransformsOnSeveralThreadsAtOnceGiveWhatOneThreadGives) {
    // Any thread may transform, the first use of a size (which builds its tables) included.
    const std::vector<int> sizes = {1 << 7, 1 << 12, 1 << 15, 1 << 17, 1 << 21};
    std::vector<std::vector<float>> expected;
    for (int n : sizes) {
        std::vector<float> data = RandomSignal(n, 40 + n);
        expected.push_back(data);
    }
    std::vector<std::thread> threads;
    std::vector<std::vector<std::vector<float>>> results(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < sizes.size(); ++i) {
                std::vector<float> data = expected[i];
                RealFft(data.data(), sizes[i], 1);
                results[size_t(t)].push_back(data);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < sizes.size(); ++i) {
        RealFft(expected[i].data(), sizes[i], 1);
        for (const auto& result : results) EXPECT_EQ(result[i], expected[i]) << sizes[i];
    }
}

TEST(RealFft, SizesThatAreNotPowersOfTwoLeaveTheDataAlone) {
    // Never passed by the analyzer; they must neither hang nor write outside the buffer.
    const std::vector<float> input = RandomSignal(48, 11);
    for (int size : {0, 3, 12, 24}) {
        SCOPED_TRACE(size);
        std::vector<float> data = input;
        ComplexFft(data.data(), size, 1);
        RealFft(data.data(), size, 1);
        RealFftSplit(data.data(), size, -1);
        EXPECT_EQ(data, input);
    }
}

}  // namespace
