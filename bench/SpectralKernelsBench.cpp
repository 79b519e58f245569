// Speed of the spectrum object's per-bin loops, each kernel set beside the plain loop it
// replaced (the per-bin form the spectrum object had before: double log10 per bin, a division
// per value for the running average, branches for the peak hold), at 4096 bins (an 8192-point
// FFT) and 65536 bins. The table after the run gives nanoseconds per bin side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "BenchSignals.h"
#include "SideBySide.h"
#include "analysis/SpectralKernels.h"
#include "analysis/SpectralKernelsCommon.h"

namespace {

constexpr int kSizes[] = {4096, 65536};

std::vector<float> Positive(size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> exponent(-12.0f, 6.0f);
    std::vector<float> v(n);
    for (float& x : v) x = std::pow(10.0f, exponent(generator));
    return v;
}

std::vector<float> Signed(size_t n, unsigned seed) { return bench::NormalNoise(n, seed, 100.0f); }

// Runs `plain` (the per-bin loop as it was) for set −1, else `kernel` with the set of that
// number, and labels the run.
template <class Plain, class Kernel>
void Run(benchmark::State& state, Plain plain, Kernel kernel) {
    const int set = int(state.range(1));
    const auto sets = AvailableSpectralKernels();
    if (set >= int(sets.size())) {
        state.SkipWithError("set not available");
        return;
    }
    for (auto _ : state) {
        if (set < 0)
            plain();
        else
            kernel(*sets[size_t(set)]);
        benchmark::ClobberMemory();
    }
    state.SetLabel(set < 0 ? "plain" : sets[size_t(set)]->name);
}

void BM_PowersToDb(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> power = Positive(n, 1);
    std::vector<float> db(n);
    Run(
        state,
        [&] {
            for (size_t k = 0; k < n; ++k) db[k] = power[k] > 0.0f ? float(10.0 * std::log10(power[k])) : -999.0f;
            benchmark::DoNotOptimize(db.data());
        },
        [&](const SpectralKernelSet& s) {
            s.powersToDb(power.data(), db.data(), n);
            benchmark::DoNotOptimize(db.data());
        });
}

void BM_RunningAverage(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> pairs = Signed(2 * n, 2);
    std::vector<float> avgPairs = Signed(2 * n, 3), avgPower = Positive(n, 4);
    const float c = 8.0f;
    Run(
        state,
        [&] {
            for (size_t k = 0; k < n; ++k) {
                const float re = pairs[2 * k], im = pairs[2 * k + 1];
                avgPairs[2 * k] = (avgPairs[2 * k] * (c - 1.0f) + re) / c;
                avgPairs[2 * k + 1] = (avgPairs[2 * k + 1] * (c - 1.0f) + im) / c;
                avgPower[k] = (avgPower[k] * (c - 1.0f) + (re * re + im * im)) / c;
            }
            benchmark::DoNotOptimize(avgPower.data());
        },
        [&](const SpectralKernelSet& s) {
            s.runningAverage(avgPairs.data(), avgPower.data(), pairs.data(), n, c, false, false);
            benchmark::DoNotOptimize(avgPower.data());
        });
}

// The plain form is the two passes the fused kernel replaced, with the processor's set.
void BM_CrossAverage(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> a = Signed(2 * n, 12), b = Signed(2 * n, 13);
    std::vector<float> cross(2 * n), avgPairs = Signed(2 * n, 14), avgPower = Positive(n, 15);
    const float c = 8.0f;
    Run(
        state,
        [&] {
            SpectralKernels().crossSpectrum(a.data(), b.data(), cross.data(), n);
            SpectralKernels().runningAverage(avgPairs.data(), avgPower.data(), cross.data(), n, c, false, true);
            benchmark::DoNotOptimize(avgPower.data());
        },
        [&](const SpectralKernelSet& s) {
            const CrossAverageTarget target{cross.data(), avgPairs.data(), avgPower.data(), c, false};
            s.runningCrossAverage(a.data(), b.data(), n, &target, 1, nullptr);
            benchmark::DoNotOptimize(avgPower.data());
        });
}

// The transfer with coherence block's cross step: the cross spectrum averaged into two targets
// and both channels' powers into their own averages in one pass. The plain form is the
// separate passes, with the processor's set.
void BM_CrossAverageBoth(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> a = Signed(2 * n, 16), b = Signed(2 * n, 17);
    std::vector<float> cross[2] = {std::vector<float>(2 * n), std::vector<float>(2 * n)};
    std::vector<float> avgPairs[2] = {Signed(2 * n, 18), Signed(2 * n, 19)};
    std::vector<float> avgPower[2] = {Positive(n, 20), Positive(n, 21)};
    std::vector<float> powerA = Positive(n, 22), powerB = Positive(n, 23);
    const float c = 8.0f;
    Run(
        state,
        [&] {
            const SpectralKernelSet& s = SpectralKernels();
            s.runningAverage(nullptr, powerB.data(), b.data(), n, c, false, false);
            s.runningAverage(nullptr, powerA.data(), a.data(), n, c, false, false);
            s.crossSpectrum(a.data(), b.data(), cross[0].data(), n);
            std::copy(cross[0].begin(), cross[0].end(), cross[1].begin());
            for (int t = 0; t < 2; ++t)
                s.runningAverage(avgPairs[t].data(), avgPower[t].data(), cross[t].data(), n, c, false, true);
            benchmark::DoNotOptimize(avgPower[1].data());
        },
        [&](const SpectralKernelSet& s) {
            const CrossAverageTarget targets[2] = {{cross[0].data(), avgPairs[0].data(), avgPower[0].data(), c, false},
                                                   {cross[1].data(), avgPairs[1].data(), avgPower[1].data(), c, false}};
            const PowerAverageTarget channels[2] = {{powerA.data(), c, false}, {powerB.data(), c, false}};
            s.runningCrossAverage(a.data(), b.data(), n, targets, 2, channels);
            benchmark::DoNotOptimize(avgPower[1].data());
        });
}

// The peak bin of averaged powers with the largest value in the middle of the bins. The plain
// form is one loop keeping the largest value and where it is.
void BM_PeakIndex(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<float> power = Positive(n, 24);
    power[n / 2 + 3] = 1e30f;
    Run(
        state,
        [&] {
            size_t peak = n;
            float best = 0.0f;
            for (size_t k = 0; k < n; ++k)
                if (power[k] > best) best = power[peak = k];
            benchmark::DoNotOptimize(peak);
        },
        [&](const SpectralKernelSet& s) {
            size_t peak = s.peakIndex(power.data(), 1, n, n);
            benchmark::DoNotOptimize(peak);
        });
}

// The linear average of a run that no block leaves: each block added to the compensated sums
// alone, no slot kept. With pairs as the coherence's cross spectrum (magnitudes), without them
// as a channel's reference powers. The plain form keeps the block in a fresh slot as well, with
// the processor's set. Beside the running rule's rows, this is what a file of no more blocks
// than the ring holds pays for its exact average.
void RingSums(benchmark::State& state, bool withPairs) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> pairs = Signed(2 * n, 16);
    std::vector<double> sums(spectralkernels::RingSumDoubles(n), 0.0);
    std::vector<float> avgPairs(2 * n), avgPower(n), slotPairs(2 * n), slotPower(n);
    const double reciprocal = 1.0 / 500.0;
    auto step = [&](const SpectralKernelSet& s, bool keep) {
        s.ringAverage(pairs.data(), keep && withPairs ? slotPairs.data() : nullptr, keep ? slotPower.data() : nullptr,
                      sums.data(), withPairs ? avgPairs.data() : nullptr, avgPower.data(), n, reciprocal, true,
                      withPairs);
        benchmark::DoNotOptimize(avgPower.data());
    };
    Run(state, [&] { step(SpectralKernels(), true); }, [&](const SpectralKernelSet& s) { step(s, false); });
}

void BM_RingSums(benchmark::State& state) { RingSums(state, true); }
void BM_RingSumsPowers(benchmark::State& state) { RingSums(state, false); }

void BM_Coherence(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> pairs = Signed(2 * n, 5), a = Positive(n, 6), b = Positive(n, 7);
    std::vector<float> stored(n);
    Run(
        state,
        [&] {
            double carried = 0.0;
            for (size_t k = 0; k < n; ++k) {
                const double product = double(a[k]) * double(b[k]);
                if (product != 0.0) {
                    const double re = pairs[2 * k], im = pairs[2 * k + 1];
                    carried = (re * re + im * im) / product;
                }
                stored[k] = float(carried);
            }
            benchmark::DoNotOptimize(stored.data());
        },
        [&](const SpectralKernelSet& s) {
            s.coherence(pairs.data(), a.data(), b.data(), stored.data(), nullptr, n, false);
            benchmark::DoNotOptimize(stored.data());
        });
}

void BM_SumPowers(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const std::vector<float> power = Positive(n, 8);
    Run(
        state,
        [&] {
            double sum = 0.0;
            for (size_t k = 0; k < n; ++k) sum += double(power[k]) * 1.0f;
            benchmark::DoNotOptimize(sum);
        },
        [&](const SpectralKernelSet& s) {
            double sum = s.sumPowers(power.data(), 0, n, 1.0f, nullptr, nullptr);
            benchmark::DoNotOptimize(sum);
        });
}

// The plain form is the branching loop over held values and expiries side by side, as the
// spectrum object kept them before. Four noise blocks in dB take turns as the live values, and
// the clock passes each hold's 0.5 s in one step, so that holds renew and decay as with a live
// signal instead of settling into one way.
void BM_PeakHold(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<std::vector<float>> live;
    for (unsigned seed = 20; seed < 24; ++seed) {
        std::vector<float> db = Signed(n, seed);
        for (float& x : db) x = -60.0f + 0.1f * x;
        live.push_back(db);
    }
    std::vector<float> averaged = Signed(n, 24);
    for (float& x : averaged) x = -60.0f + 0.05f * x;
    struct HeldPair {
        float value;
        uint64_t expiry;
    };
    std::vector<HeldPair> pairs(n, HeldPair{-999.0f, 0});
    std::vector<float> held(n, -999.0f);
    std::vector<uint64_t> expiry(n, 0);
    uint64_t now = 0;
    size_t turn = 0;
    Run(
        state,
        [&] {
            now += 600;
            const float* l = live[turn++ % live.size()].data();
            for (size_t k = 0; k < n; ++k) {
                const float m = l[k] > averaged[k] ? l[k] : averaged[k];
                HeldPair& h = pairs[k];
                if (h.value <= m) {
                    h.value = m;
                    h.expiry = now + 500;
                } else if (now > h.expiry) {
                    h.value -= 2.0f;
                    if (m > h.value) h.value = m;
                }
            }
            benchmark::DoNotOptimize(pairs.data());
        },
        [&](const SpectralKernelSet& s) {
            now += 600;
            s.peakHold(live[turn++ % live.size()].data(), averaged.data(), 0.0f, held.data(), expiry.data(), n, now,
                       now + 500, 2.0f);
            benchmark::DoNotOptimize(held.data());
        });
}

void Sets(benchmark::internal::Benchmark* b) {
    for (int n : kSizes)
        for (int set = -1; set < int(AvailableSpectralKernels().size()); ++set) b->Args({n, set});
}

void PrintTable(const bench::MedianCollector& medians) {
    const auto sets = AvailableSpectralKernels();
    std::printf("Spectrum kernels, median ns per bin\n%-20s %8s %10s", "kernel", "bins", "plain");
    for (const SpectralKernelSet* s : sets) std::printf(" %10s", s->name);
    std::printf("\n");
    for (const char* kernel :
         {"BM_PowersToDb", "BM_RunningAverage", "BM_CrossAverage", "BM_CrossAverageBoth", "BM_RingSums",
          "BM_RingSumsPowers", "BM_Coherence", "BM_SumPowers", "BM_PeakIndex", "BM_PeakHold"}) {
        for (int n : kSizes) {
            std::printf("%-20s %8d", kernel + 3, n);
            for (int set = -1; set < int(sets.size()); ++set) {
                const double s =
                    medians.Seconds(std::string(kernel) + "/" + std::to_string(n) + "/" + std::to_string(set));
                std::printf(" %10s", bench::Figure(s * 1e9 / n, 3).c_str());
            }
            std::printf("\n");
        }
    }
}

}  // namespace

BENCHMARK(BM_PowersToDb)->Apply(Sets);
BENCHMARK(BM_RunningAverage)->Apply(Sets);
BENCHMARK(BM_CrossAverage)->Apply(Sets);
BENCHMARK(BM_CrossAverageBoth)->Apply(Sets);
BENCHMARK(BM_PeakIndex)->Apply(Sets);
BENCHMARK(BM_RingSums)->Apply(Sets);
BENCHMARK(BM_RingSumsPowers)->Apply(Sets);
BENCHMARK(BM_Coherence)->Apply(Sets);
BENCHMARK(BM_SumPowers)->Apply(Sets);
BENCHMARK(BM_PeakHold)->Apply(Sets);

int main(int argc, char** argv) {
    return bench::RunSideBySide(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=0.05"}, PrintTable);
}
