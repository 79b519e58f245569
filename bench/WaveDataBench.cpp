// Speed of reading one channel of a stereo buffer as a block (what the analysis takes from a
// wave for each channel's block), beside the sample-by-sample copy it replaced, at an
// 8192-point block and for every sample width; and of the energy sums a level integration adds
// over such a buffer. The tables after the run give ns per sample.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SideBySide.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr int kFrames = 8192;
constexpr int kWidths[] = {1, 2, 3, 4};

TWaveData& Buffer(int bytes) {
    static std::vector<TWaveData*> buffers(5, nullptr);
    if (!buffers[size_t(bytes)]) {
        TWaveFormat format;
        format.Set(48000, 2, unsigned(bytes), false);
        buffers[size_t(bytes)] = new TWaveData(kFrames, format);
        for (uint32_t i = 0; i < buffers[size_t(bytes)]->m_ByteCapacity; ++i)
            buffers[size_t(bytes)]->m_pData[i] = uint8_t(i * 37);
    }
    return *buffers[size_t(bytes)];
}

// range(0): bytes per sample; range(1): 0 the sample-by-sample copy, 1 ReadBlock.
void BM_ReadChannelBlock(benchmark::State& state) {
    const int bytes = int(state.range(0));
    const bool block = state.range(1) != 0;
    TWaveData& w = Buffer(bytes);
    std::vector<uint8_t> out(size_t(kFrames) * size_t(bytes));
    for (auto _ : state) {
        if (block) {
            w.ReadBlock(out.data(), 0, kFrames, 1);
        } else {
            for (int f = 0; f < kFrames; ++f)
                std::memcpy(out.data() + size_t(f) * size_t(bytes), w.m_pData + (size_t(f) * 2 + 1) * size_t(bytes),
                            size_t(bytes));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(block ? "ReadBlock" : "sample by sample");
}

// range(0): bytes per sample. The sums of squared normalised samples over the whole buffer.
void BM_EnergySums(benchmark::State& state) {
    TWaveData& w = Buffer(int(state.range(0)));
    w.m_bEnergyOn = 1;
    for (auto _ : state) {
        w.m_EnergyStart = w.m_EnergyPosition = 0;
        w.AccumulateEnergy(kFrames);
        benchmark::DoNotOptimize(w.m_EnergySum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * 2);
}

void PrintTable(const bench::MedianCollector& medians) {
    std::printf("One channel of a stereo block of %d frames, median ns per sample\n%6s %18s %10s %7s\n", kFrames,
                "bytes", "sample by sample", "ReadBlock", "ratio");
    for (int bytes : kWidths) {
        const std::string b = "BM_ReadChannelBlock/" + std::to_string(bytes);
        const double plain = medians.Seconds(b + "/0") * 1e9 / kFrames,
                     fast = medians.Seconds(b + "/1") * 1e9 / kFrames;
        std::printf("%6d %18s %10s %7s\n", bytes, bench::Figure(plain, 3).c_str(), bench::Figure(fast, 3).c_str(),
                    bench::Figure(plain / fast).c_str());
    }
    std::printf("\nEnergy sums over a stereo buffer of %d frames, median ns per sample\n%6s %10s\n", kFrames, "bytes",
                "sums");
    for (int bytes : kWidths) {
        const double sums = medians.Seconds("BM_EnergySums/" + std::to_string(bytes)) * 1e9 / (2.0 * kFrames);
        std::printf("%6d %10s\n", bytes, bench::Figure(sums, 3).c_str());
    }
}

}  // namespace

BENCHMARK(BM_ReadChannelBlock)->ArgsProduct({{1, 2, 3, 4}, {0, 1}});
BENCHMARK(BM_EnergySums)->DenseRange(1, 4);

int main(int argc, char** argv) {
    return bench::RunSideBySide(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=0.05"}, PrintTable);
}
