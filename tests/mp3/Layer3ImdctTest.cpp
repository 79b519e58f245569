/*
 * Checks the fast 18-point and 6-point inverse transforms against a direct cosine sum in double
 * precision. Random blocks and single impulses go through both, and the outputs are compared one
 * by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mp3/Layer3Imdct.h"

namespace {

// The transforms as the standard writes them, in double.
std::vector<double> DirectImdct(const std::vector<float>& in) {
    // A block of N inputs gives 2N outputs: 36 for the long transform, 12 for the short one.
    const int n = 2 * static_cast<int>(in.size());
    std::vector<double> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (size_t k = 0; k < in.size(); ++k)
            sum += in[k] * std::cos(M_PI / (2.0 * n) * (2 * i + 1 + n / 2.0) * (2 * double(k) + 1));
        out[static_cast<size_t>(i)] = sum;
    }
    return out;
}

TEST(Layer3Imdct, FastTransformsMatchTheDirectSums) {
    // The fixed seed repeats the same blocks on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int points : {18, 6}) {
        SCOPED_TRACE(points);
        // Random blocks, and each input alone (every cosine column of the direct form).
        std::vector<std::vector<float>> inputs;
        for (int r = 0; r < 200; ++r) {
            std::vector<float> in(static_cast<size_t>(points));
            for (float& v : in) v = uniform(random) * 1000.0f;
            inputs.push_back(in);
        }
        for (int k = 0; k < points; ++k) {
            std::vector<float> impulse(static_cast<size_t>(points), 0.0f);
            impulse[static_cast<size_t>(k)] = 1.0f;
            inputs.push_back(impulse);
        }
        for (const auto& in : inputs) {
            std::vector<float> out(2 * in.size());
            if (points == 18)
                Layer3ImdctLong(in.data(), out.data());
            else
                Layer3ImdctShort(in.data(), out.data());
            const std::vector<double> expected = DirectImdct(in);
            double scale = 0.0;
            for (float v : in) scale += std::abs(v);
            // No cosine exceeds 1, so the sum of the input magnitudes bounds every output. The
            // tolerance scales with it: 1e-6 for an impulse, more for the random blocks with
            // values up to 1000.
            for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected[i], 1e-6 * scale) << "output " << i;
        }
    }
}

}  // namespace
