#pragma once
// Test signals the benchmarks share.
#include <random>
#include <vector>

namespace bench {

// n values of Gaussian noise with the given standard deviation, the same for the same seed.
inline std::vector<float> NormalNoise(size_t n, unsigned seed, float deviation) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> value(0.0f, deviation);
    std::vector<float> v(n);
    for (float& x : v) x = value(generator);
    return v;
}

}  // namespace bench
