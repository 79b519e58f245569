// Speed of the real transform beside FFTW's single-precision real transform (planned with
// FFTW_MEASURE, out of place, its fastest form), at the analyzer's FFT sizes, and of window
// application. Every transform iteration first copies its input into the transform's input
// buffer, as the analyzer copies each block into its work buffer; BM_CopyOnly measures that
// copy alone. After the run a table gives the medians side by side and the ratio per size.
// FFTW is a benchmark and test reference only; no deliverable links it.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "SideBySide.h"
#include "analysis/FftKernels.h"
#include "analysis/RealFft.h"
#include "analysis/TSmoothing.h"

namespace {

// Times an in-place real transform and FFTW's over the same powers of two, forward and inverse,
// along with a bare copy and a window application. Each benchmark prepares its input outside the
// timed loop; each pass then copies that input in, runs the operation and keeps the result
// observable to the compiler. The FFTW benchmarks share one set of buffers and plans per size, and
// those buffers hold whatever the last user left, so each benchmark fills them itself. The table
// finds its medians by benchmark name and size, so the names, the size range and the doubling step
// must agree between the registrations and the table.
constexpr int kSmallest = 1 << 10;
constexpr int kLargest = 1 << 20;

// The generator restarts from the same seed on each call, so benchmarks of one size work on
// identical values and their times can be compared.
std::vector<float> Noise(size_t n) {
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) {
        x = value(generator);
    }
    return v;
}

// Call this after the timed loop, when the iteration count is final. Bytes count the n input
// floats once, so n = 1024 gives 4096 bytes per iteration, whatever the operation also writes.
void SetCounters(benchmark::State& state, int n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n * static_cast<int64_t>(sizeof(float)));
}

// FFTW's buffers and plans of one size, made once (planning with FFTW_MEASURE takes a while).
struct FftwSize {
    float* real = nullptr;
    fftwf_complex* spectrum = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

// The reference stays valid when other sizes are added, because std::map does not move its
// elements. Plans are bound to the buffers they were made with, so input must go into this entry's
// own arrays.
FftwSize& Fftw(int n) {
    static std::map<int, FftwSize> sizes;
    FftwSize& s = sizes[n];
    if (!s.forward) {
        s.real = fftwf_alloc_real(n);
        s.spectrum = fftwf_alloc_complex(n / 2 + 1);
        // Planning with FFTW_MEASURE overwrites both arrays, so callers must store their data only
        // after this function has returned.
        s.forward = fftwf_plan_dft_r2c_1d(n, s.real, s.spectrum, FFTW_MEASURE);
        s.inverse = fftwf_plan_dft_c2r_1d(n, s.spectrum, s.real, FFTW_MEASURE);
    }
    return s;
}

void BM_CopyOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = Noise(n);
    std::vector<float> work(n);
    for (auto _ : state) {
        std::memcpy(work.data(), input.data(), n * sizeof(float));
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_RealFftForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = Noise(n);
    std::vector<float> work(n);
    for (auto _ : state) {
        std::memcpy(work.data(), input.data(), n * sizeof(float));
        // The transform replaces its input, so without the copy above each pass would transform
        // the previous pass's output.
        RealFft(work.data(), n, 1);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_FftwForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Fetched before the loop so that planning is never part of the measured time.
    FftwSize& fftw = Fftw(n);
    const std::vector<float> input = Noise(n);
    for (auto _ : state) {
        std::memcpy(fftw.real, input.data(), n * sizeof(float));
        fftwf_execute(fftw.forward);
        benchmark::DoNotOptimize(fftw.spectrum);
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_RealFftInverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> spectrum = Noise(n);
    // The forward transform supplies the spectrum, so the inverse gets the packed layout of n
    // floats that it expects.
    RealFft(spectrum.data(), n, 1);
    std::vector<float> work(n);
    for (auto _ : state) {
        std::memcpy(work.data(), spectrum.data(), n * sizeof(float));
        RealFft(work.data(), n, -1);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_FftwInverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FftwSize& fftw = Fftw(n);
    std::vector<float> input = Noise(n);
    std::memcpy(fftw.real, input.data(), n * sizeof(float));
    fftwf_execute(fftw.forward);
    // FFTW stores n / 2 + 1 complex values, which is n + 2 floats: for n = 1024, 513 values or
    // 1026 floats.
    std::vector<float> spectrum(n + 2);
    std::memcpy(spectrum.data(), fftw.spectrum, spectrum.size() * sizeof(float));
    for (auto _ : state) {
        // The complex-to-real transform destroys its input, so it is copied in every time.
        std::memcpy(fftw.spectrum, spectrum.data(), spectrum.size() * sizeof(float));
        fftwf_execute(fftw.inverse);
        benchmark::DoNotOptimize(fftw.real);
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void BM_WindowApply(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TSmoothing window(n, kWindowHanning, kNormAmplitude);
    const std::vector<float> input = Noise(n);
    std::vector<float> block(n);
    for (auto _ : state) {
        std::memcpy(block.data(), input.data(), n * sizeof(float));
        // The window multiplies the block in place; a fresh copy each pass keeps the factors from
        // piling up.
        window.Apply(block.data());
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, n);
}

void PrintTable(const bench::MedianCollector& medians) {
    std::printf("Real FFT, median µs per transform including the input copy (kernels: %s)\n",
                AvailableFftKernels().back()->name);
    std::printf("%9s %10s %10s %7s %10s %10s %7s %9s\n", "n", "ours fwd", "FFTW fwd", "ratio", "ours inv", "FFTW inv",
                "ratio", "copy");
    for (int n = kSmallest; n <= kLargest; n *= 2) {
        const std::string size = "/" + std::to_string(n);
        const double ours = medians.Seconds("BM_RealFftForward" + size) * 1e6;
        const double fftw = medians.Seconds("BM_FftwForward" + size) * 1e6;
        const double oursInv = medians.Seconds("BM_RealFftInverse" + size) * 1e6;
        const double fftwInv = medians.Seconds("BM_FftwInverse" + size) * 1e6;
        const double copy = medians.Seconds("BM_CopyOnly" + size) * 1e6;
        // Both sides of a ratio include the copy, which pulls it towards 1: with 3 µs against 2 µs
        // and a copy of 1 µs, the table shows 1.5 while the transforms alone differ by 2.
        std::printf("%9d %10s %10s %7s %10s %10s %7s %9s\n", n, bench::Figure(ours).c_str(),
                    bench::Figure(fftw).c_str(), bench::Figure(ours / fftw).c_str(), bench::Figure(oursInv).c_str(),
                    bench::Figure(fftwInv).c_str(), bench::Figure(oursInv / fftwInv).c_str(),
                    bench::Figure(copy).c_str());
    }
}

}  // namespace

BENCHMARK(BM_CopyOnly)->RangeMultiplier(2)->Range(kSmallest, kLargest);
BENCHMARK(BM_RealFftForward)->RangeMultiplier(2)->Range(kSmallest, kLargest);
BENCHMARK(BM_FftwForward)->RangeMultiplier(2)->Range(kSmallest, kLargest);
BENCHMARK(BM_RealFftInverse)->RangeMultiplier(2)->Range(kSmallest, kLargest);
BENCHMARK(BM_FftwInverse)->RangeMultiplier(2)->Range(kSmallest, kLargest);
// Not part of the table, which reads only the transforms and the copy.
BENCHMARK(BM_WindowApply)->RangeMultiplier(2)->Range(kSmallest, kLargest);

int main(int argc, char** argv) {
    return bench::RunSideBySide(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=0.05"}, PrintTable);
}
