/*
 * Runs every available FIR kernel over the same random samples and taps, and requires each output
 * to match FirSum bit for bit. FirSum itself is held to a plainly accumulated sum, so the kernels
 * stay interchangeable and tied to the definition.
 */
#include "analysis/FirSums.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Every form this processor runs gives exactly the one-output sum, for tap counts below, at and
// above the run lengths, and the textbook form within float rounding.
TEST(FirSums, EveryFormGivesTheSameSums) {
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> value(-30000.0f, 30000.0f);
    std::uniform_real_distribution<float> tap(-0.1f, 0.1f);
    const auto kernels = AvailableFirSumKernels();
    ASSERT_FALSE(kernels.empty());
    // The list must begin with the kernel that FastestFirSumKernel picks.
    EXPECT_STREQ(FastestFirSumKernel().name, kernels.front().name);
    for (int taps : {1, 2, 15, 39, 64, 999}) {
        // Output h reads w[h] to w[h + taps - 1], so this length covers the widest kernel.
        std::vector<double> w(kFirSumMaxOutputs + size_t(taps));
        std::vector<float> c(static_cast<size_t>(taps));
        for (double& v : w) v = value(generator);
        for (float& v : c) v = tap(generator);
        w[5] = 0.0;  // silence stays exactly silent
        for (const FirSumKernel& kernel : kernels) {
            SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(taps) + " taps");
            ASSERT_LE(kernel.outputs, kFirSumMaxOutputs);
            double sums[kFirSumMaxOutputs];
            kernel.sums(w.data(), c.data(), taps, sums);
            for (int h = 0; h < kernel.outputs; ++h) {
                const double one = FirSum(w.data() + h, c.data(), taps);
                // Comparing bytes is stricter than ==, which would let -0.0 pass for 0.0.
                ASSERT_EQ(std::memcmp(&sums[h], &one, sizeof one), 0) << h << ": " << sums[h] << " " << one;
                double textbook = 0.0, magnitude = 0.0;
                for (int n = 0; n < taps; ++n) {
                    const float product = float(w[size_t(h + n)]) * c[size_t(n)];
                    textbook += product;
                    magnitude += std::fabs(product);
                }
                // Random signs cancel, so the sum can lie near zero; the tolerance therefore
                // scales with the summed magnitudes of the products.
                ASSERT_NEAR(one, textbook, 1e-7 * magnitude) << h;
            }
        }
    }
}

}  // namespace
