// Speed of one full per-block computation of the frame's processing chain in the stereo mode
// with the transfer function and the coherence (both channels windowed and transformed, two
// cross spectra, four averages, the coherence, the transfer magnitude and the peak hold), at
// small, the usual, large and the largest FFT sizes, beside the time of the block's transform
// step alone (both channels windowed and transformed with their bin factors) and of two bare
// forward FFTs. Each iteration first copies a fresh block into both channels' work buffers, as
// acquisition does, and so do the other benchmarks. A second block is the stereo mode with each
// channel's own spectrum ("both channels"), beside its two bare FFTs: the cost of what surrounds
// the transforms (peak hold, averaging, dB values). The coherence alone is timed beside its two
// bare FFTs too. Items per second are blocks per second; the tables after the run give the
// blocks' times over the others. Timed in runs of their own, the block and the bare FFTs see
// the machine at different moments; the alternating benchmark times one block and one pair of
// bare FFTs in turn in every iteration, so that the ratio of their sums sees both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BenchSignals.h"
#include "ChainFixture.h"
#include "SideBySide.h"
#include "analysis/RealFft.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "support/FrameRecordsAccess.h"

namespace {

std::vector<float> Noise(size_t n, unsigned seed) { return bench::NormalNoise(n, seed, 3000.0f); }

// Stereo, transfer function left over right with the coherence, exponential averaging over 8
// blocks, dB spectra.
bench::ChainSettings TransferAndCoherence(int n) {
    bench::ChainSettings settings;
    settings.fftSize = n;
    settings.channelProcessing = 11;
    settings.averageType = 0;
    settings.averageBlocks = 8;
    return settings;
}

// Stereo, each channel's own spectrum ("both channels"), as TransferAndCoherence otherwise.
bench::ChainSettings BothChannels(int n) {
    bench::ChainSettings settings = TransferAndCoherence(n);
    settings.channelProcessing = 2;
    return settings;
}

// Stereo, the coherence alone, as TransferAndCoherence otherwise.
bench::ChainSettings CoherenceAlone(int n) {
    bench::ChainSettings settings = TransferAndCoherence(n);
    settings.channelProcessing = 10;
    return settings;
}

// One block of the chain: fresh blocks copied into both channels' work buffers, as acquisition
// does, and the spectra computed at time t + 0.1.
void ComputeOneBlock(CMainFrame& frame, const std::vector<float>& left, const std::vector<float>& right, float& t) {
    std::memcpy(RecordsOf(frame).m_Chain.Spectrum(0)->m_pWork, left.data(), left.size() * sizeof(float));
    std::memcpy(RecordsOf(frame).m_Chain.Spectrum(1)->m_pWork, right.data(), right.size() * sizeof(float));
    t += 0.1f;
    const bool ok = frame.ComputeSpectra(RecordsOf(frame).m_Chain.Spectrum(0), RecordsOf(frame).m_Chain.Spectrum(1),
                                         RecordsOf(frame).m_Chain.Combined(), RecordsOf(frame).m_Chain.Coherence(), t);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
}

// Two bare forward FFTs of fresh copies of left and right.
void TwoBareFfts(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& workLeft,
                 std::vector<float>& workRight) {
    const int n = int(left.size());
    std::memcpy(workLeft.data(), left.data(), n * sizeof(float));
    std::memcpy(workRight.data(), right.data(), n * sizeof(float));
    RealFft(workLeft.data(), n, 1);
    RealFft(workRight.data(), n, 1);
    benchmark::DoNotOptimize(workLeft.data());
    benchmark::DoNotOptimize(workRight.data());
    benchmark::ClobberMemory();
}

// One block of the chain with `settings`, with the peak hold of the spectrum view's first-start
// settings.
void ComputeSpectra(benchmark::State& state, const bench::ChainSettings& settings) {
    const int n = settings.fftSize;
    const std::vector<float> left = Noise(n, 1), right = Noise(n, 2);
    const bool built = bench::WithChain(settings, [&](CMainFrame& frame) {
        float t = 0.0f;
        for (auto _ : state) ComputeOneBlock(frame, left, right, t);
    });
    if (!built) state.SkipWithError("the processing chain could not be built");
    state.SetItemsProcessed(state.iterations());
}

void BM_ComputeSpectraTransferAndCoherence(benchmark::State& state) {
    ComputeSpectra(state, TransferAndCoherence(int(state.range(0))));
}

void BM_ComputeSpectraBothChannels(benchmark::State& state) {
    ComputeSpectra(state, BothChannels(int(state.range(0))));
}

void BM_ComputeSpectraCoherence(benchmark::State& state) { ComputeSpectra(state, CoherenceAlone(int(state.range(0)))); }

// The block's transform step alone: both channels' blocks copied in, windowed and transformed
// with their bin factors, on the chain's own objects.
void BM_TwoTransformSteps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> left = Noise(n, 1), right = Noise(n, 2);
    const bool built = bench::WithChain(TransferAndCoherence(n), [&](CMainFrame& frame) {
        for (auto _ : state) {
            std::memcpy(RecordsOf(frame).m_Chain.Spectrum(0)->m_pWork, left.data(), n * sizeof(float));
            std::memcpy(RecordsOf(frame).m_Chain.Spectrum(1)->m_pWork, right.data(), n * sizeof(float));
            for (int c = 0; c < 2; ++c)
                RecordsOf(frame).m_Chain.Spectrum(c)->ComputeWindowedSpectrum(*RecordsOf(frame).m_Chain.Window(c));
            benchmark::DoNotOptimize(RecordsOf(frame).m_Chain.Spectrum(0)->m_pWork);
            benchmark::ClobberMemory();
        }
    });
    if (!built) state.SkipWithError("the processing chain could not be built");
    state.SetItemsProcessed(state.iterations());
}

void BM_TwoForwardFfts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> left = Noise(n, 1), right = Noise(n, 2);
    std::vector<float> workLeft(n), workRight(n);
    for (auto _ : state) TwoBareFfts(left, right, workLeft, workRight);
    state.SetItemsProcessed(state.iterations());
}

// The transfer block and its two bare FFTs in turn, each timed on its own with a steady clock
// (which of them goes first alternates from one iteration to the next); the counters give the
// mean µs of each and the ratio of their sums, and the fastest of each and their ratio: a
// co-tenant's load that lasts seconds slows the memory-bound block more than the FFTs, which the
// sums see and the fastest runs, caught between its bursts, mostly do not.
void BM_TransferBlockBesideTwoFfts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> left = Noise(n, 1), right = Noise(n, 2);
    std::vector<float> workLeft(n), workRight(n);
    double blockSeconds = 0.0, fftSeconds = 0.0;
    double fastestBlock = 1e300, fastestFfts = 1e300;
    // Runs `work` once, adding its time to `total` and keeping the fastest.
    auto timed = [](auto&& work, double& total, double& fastest) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        fastest = std::min(fastest, seconds);
    };
    const bool built = bench::WithChain(TransferAndCoherence(n), [&](CMainFrame& frame) {
        float t = 0.0f;
        auto block = [&] { timed([&] { ComputeOneBlock(frame, left, right, t); }, blockSeconds, fastestBlock); };
        auto ffts = [&] { timed([&] { TwoBareFfts(left, right, workLeft, workRight); }, fftSeconds, fastestFfts); };
        bool blockFirst = true;
        for (auto _ : state) {
            if (blockFirst) {
                block();
                ffts();
            } else {
                ffts();
                block();
            }
            blockFirst = !blockFirst;
        }
    });
    if (!built) {
        state.SkipWithError("the processing chain could not be built");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["block_us"] = blockSeconds / iterations * 1e6;
    state.counters["ffts_us"] = fftSeconds / iterations * 1e6;
    state.counters["ratio"] = fftSeconds > 0.0 ? blockSeconds / fftSeconds : 0.0;
    state.counters["fastest_block_us"] = fastestBlock * 1e6;
    state.counters["fastest_ffts_us"] = fastestFfts * 1e6;
    state.counters["fastest_ratio"] = fastestBlock / fastestFfts;
    state.SetItemsProcessed(state.iterations());
}

constexpr int kSizes[] = {1024, 8192, 65536, 1048576};

void PrintTable(const bench::MedianCollector& medians) {
    std::printf(
        "Stereo transfer function + coherence block, median µs: the block beside its transform step\n"
        "(both channels windowed and transformed with their bin factors) and its two bare FFTs\n");
    std::printf("%9s %12s %12s %7s %12s %7s\n", "n", "block", "transforms", "ratio", "2 FFTs", "ratio");
    for (int n : kSizes) {
        const std::string size = "/" + std::to_string(n);
        const double block = medians.Seconds("BM_ComputeSpectraTransferAndCoherence" + size) * 1e6;
        const double steps = medians.Seconds("BM_TwoTransformSteps" + size) * 1e6;
        const double ffts = medians.Seconds("BM_TwoForwardFfts" + size) * 1e6;
        std::printf("%9d %12s %12s %7s %12s %7s\n", n, bench::Figure(block).c_str(), bench::Figure(steps).c_str(),
                    bench::Figure(block / steps).c_str(), bench::Figure(ffts).c_str(),
                    bench::Figure(block / ffts).c_str());
    }
    std::printf(
        "\nThe same block and its two bare FFTs timed in turn in one benchmark, medians of the mean µs\n"
        "and of the ratio of their sums, and of the fastest µs and their ratio\n");
    std::printf("%9s %12s %12s %7s %12s %12s %7s\n", "n", "block", "2 FFTs", "ratio", "fastest", "2 FFTs", "ratio");
    for (int n : kSizes) {
        const std::string name = "BM_TransferBlockBesideTwoFfts/" + std::to_string(n);
        std::printf("%9d %12s %12s %7s %12s %12s %7s\n", n, bench::Figure(medians.Counter(name, "block_us")).c_str(),
                    bench::Figure(medians.Counter(name, "ffts_us")).c_str(),
                    bench::Figure(medians.Counter(name, "ratio"), 3).c_str(),
                    bench::Figure(medians.Counter(name, "fastest_block_us")).c_str(),
                    bench::Figure(medians.Counter(name, "fastest_ffts_us")).c_str(),
                    bench::Figure(medians.Counter(name, "fastest_ratio"), 3).c_str());
    }
    for (const auto& [caption, benchmark] :
         {std::pair{"Stereo \"both channels\" block with peak hold", "BM_ComputeSpectraBothChannels"},
          std::pair{"Stereo coherence block", "BM_ComputeSpectraCoherence"}}) {
        std::printf("\n%s, median µs, beside its two bare FFTs\n", caption);
        std::printf("%9s %12s %12s %7s\n", "n", "block", "2 FFTs", "ratio");
        for (int n : kSizes) {
            const std::string size = "/" + std::to_string(n);
            const double block = medians.Seconds(benchmark + size) * 1e6;
            const double ffts = medians.Seconds("BM_TwoForwardFfts" + size) * 1e6;
            std::printf("%9d %12s %12s %7s\n", n, bench::Figure(block).c_str(), bench::Figure(ffts).c_str(),
                        bench::Figure(block / ffts).c_str());
        }
    }
}

}  // namespace

BENCHMARK(BM_ComputeSpectraTransferAndCoherence)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(65536)
    ->Arg(1048576)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeSpectraBothChannels)->Arg(1024)->Arg(8192)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeSpectraCoherence)->Arg(1024)->Arg(8192)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoTransformSteps)->Arg(1024)->Arg(8192)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransferBlockBesideTwoFfts)->Arg(1024)->Arg(8192)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoForwardFfts)->Arg(1024)->Arg(8192)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::RunSideBySide(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=0.1"}, PrintTable);
}
