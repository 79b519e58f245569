// Speed of the capture ring, stereo 32-bit: writes in 256-frame chunks (a callback driver's
// period) and reads of 8192-frame blocks into two float arrays (the acquisition's block), in
// frames per second. The ring holds ten seconds at 48000 Hz.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "StillClock.h"
#include "audio/InputRingBuffer.h"

namespace {

// Measures InputRingBuffer's append and read calls, alone and with a second thread appending, next
// to a bare memcpy. Each benchmark does its allocation and filling before the timed loop, so the
// loop holds little but the call under test. The read cases start from a ring already filled past
// its end. All of them finish in CountFrames, which makes their rates comparable.
const TWaveFormat kFormat(48000, 2, 4);
constexpr uint32_t kRingFrames = 480000;
constexpr uint32_t kChunk = 256;
constexpr int32_t kBlock = 8192;

std::vector<int32_t> Chunk() {
    std::vector<int32_t> samples(2 * kChunk);
    // The product is cut to its low 32 bits, so the samples spread over the whole int32_t range,
    // negative values included.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int32_t(i * 2654435761u);
    return samples;
}

// A ring that has wrapped once.
std::unique_ptr<InputRingBuffer> FullRing() {
    auto ring = std::make_unique<InputRingBuffer>();
    ring->Allocate(kRingFrames, kFormat, kChunk);
    const auto chunk = Chunk();
    // 480000 is 1875 chunks of 256; the extra kChunk in the bound makes a 1876th append, the one
    // that passes the ring's end.
    for (uint32_t f = 0; f < kRingFrames + kChunk; f += kChunk) ring->Append(chunk.data(), kChunk);
    return ring;
}

void CountFrames(benchmark::State& state, uint32_t framesPerIteration) {
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * framesPerIteration, benchmark::Counter::kIsRate);
}

void BM_RingWrite256(benchmark::State& state) {
    InputRingBuffer ring;
    ring.Allocate(kRingFrames, kFormat, kChunk);
    const auto chunk = Chunk();
    for (auto _ : state) {
        ring.Append(chunk.data(), kChunk);
        benchmark::ClobberMemory();
    }
    CountFrames(state, kChunk);
}
BENCHMARK(BM_RingWrite256);

// Plain copy of the same bytes, for scale.
void BM_MemcpyWrite256(benchmark::State& state) {
    std::vector<uint8_t> ring(size_t(kRingFrames) * 8);
    const auto chunk = Chunk();
    size_t at = 0;
    for (auto _ : state) {
        std::memcpy(ring.data() + at * 8, chunk.data(), kChunk * 8);
        // The modulus is 479744, so the last copy starts at 479488 and ends at 479744, inside the
        // buffer.
        at = (at + kChunk) % (kRingFrames - kChunk);
        benchmark::ClobberMemory();
    }
    CountFrames(state, kChunk);
}
BENCHMARK(BM_MemcpyWrite256);

void BM_RingRead8192(benchmark::State& state) {
    auto full = FullRing();
    InputRingBuffer& ring = *full;
    std::vector<float> left(kBlock), right(kBlock);
    // Two blocks behind the write index. Adding kRingFrames first keeps the unsigned difference
    // from going below zero: index 256 gives 256 + 480000 - 16384 = 463872.
    const int32_t start = int32_t((ring.GetWriteIndex() + kRingFrames - 2 * kBlock) % kRingFrames);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.Read(start, kBlock, left.data(), right.data()));
        benchmark::ClobberMemory();
    }
    CountFrames(state, kBlock);
}
BENCHMARK(BM_RingRead8192);

void BM_RingLatest8192(benchmark::State& state) {
    bench::StillClock still;
    auto full = FullRing();
    InputRingBuffer& ring = *full;
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        if (!ring.GetLatestSamples(kBlock, left.data(), right.data())) state.SkipWithError("no samples");
        benchmark::ClobberMemory();
    }
    CountFrames(state, kBlock);
}
BENCHMARK(BM_RingLatest8192);

// Reads while a writer thread appends 256-frame chunks as fast as it can.
void BM_RingRead8192UnderWriter(benchmark::State& state) {
    auto full = FullRing();
    InputRingBuffer& ring = *full;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> written{0};
    std::thread writer([&] {
        const auto chunk = Chunk();
        while (!stop.load(std::memory_order_relaxed)) {
            ring.Append(chunk.data(), kChunk);
            written.fetch_add(kChunk, std::memory_order_relaxed);
        }
    });
    std::vector<float> left(kBlock), right(kBlock);
    uint64_t failed = 0;
    for (auto _ : state) {
        // Taken anew each time because the writer moves on. Starting 32768 frames back leaves
        // 24576 between the block's end and the index just read.
        const int32_t start = int32_t((ring.GetWriteIndex() + kRingFrames - 4 * kBlock) % kRingFrames);
        failed += !ring.Read(start, kBlock, left.data(), right.data());
        benchmark::ClobberMemory();
    }
    stop.store(true);
    // The thread uses this function's locals by reference, so it must end before they go; after
    // the join, written is final.
    writer.join();
    CountFrames(state, kBlock);
    state.counters["writer frames/s"] = benchmark::Counter(double(written.load()), benchmark::Counter::kIsRate);
    state.counters["failed reads"] = double(failed);
}
// Wall time is the one base that fits both threads' rates.
BENCHMARK(BM_RingRead8192UnderWriter)->UseRealTime();

}  // namespace
