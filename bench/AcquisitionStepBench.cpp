// Speed of one acquisition step, stereo 16-bit 48 kHz, at 8192 and 65536 points: the newest
// block read from the capture ring as floats, fed to both channels of the processing chain and
// analysed by it (stereo, transfer function and coherence, 8-block averaging,
// dB spectra). "budget %" is one step's time as a share of the 100 ms a poll tick may spend.
//
// The latency benchmark adds a writer thread that plays the callback driver: 256-frame periods
// at the real rate, each stamped when it reaches the ring. The reader polls every 10 ms as the
// acquisition timer does and analyses the newest block when a new one is there; the latency is
// the time from the block's last frame reaching the ring to its spectrum (median and 99th
// percentile over 5 seconds of input).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "ChainFixture.h"
#include "StillClock.h"
#include "analysis/TSpectralData.h"
#include "audio/InputRingBuffer.h"
#include "support/FrameRecordsAccess.h"

namespace {

using Clock = std::chrono::steady_clock;

const TWaveFormat kFormat(48000, 2, 2);
constexpr uint32_t kPeriod = 256;
constexpr uint32_t kRingFrames = 20 * 65536;

bench::ChainSettings Stereo(int n) {
    bench::ChainSettings settings;
    settings.fftSize = n;
    settings.channelProcessing = 11;
    settings.averageBlocks = 8;
    return settings;
}

// One period of a two-tone stereo signal, continuing from `frame`.
std::vector<int16_t> Period(uint64_t frame) {
    std::vector<int16_t> samples(2 * kPeriod);
    for (uint32_t i = 0; i < kPeriod; ++i) {
        const double t = double(frame + i) / 48000.0;
        samples[2 * i] = int16_t(12000.0 * std::sin(2.0 * M_PI * 1000.0 * t));
        samples[2 * i + 1] = int16_t(9000.0 * std::sin(2.0 * M_PI * 3150.0 * t));
    }
    return samples;
}

// The step: the newest block read from the ring into floats, fed to the frame's chain (the
// channels' blocks and the spectra's work buffers) and computed. False when the ring has no
// whole block.
struct Step {
    explicit Step(int n) : left(size_t(n)), right(size_t(n)) {}
    bool operator()(CMainFrame& frame, const InputRingBuffer& ring, uint64_t* firstFrame) {
        const int32_t n = int32_t(left.size());
        if (!ring.GetLatestSamples(n, left.data(), right.data(), firstFrame)) return false;
        RecordsOf(frame).m_Chain.Feed(left.data(), right.data(), uint32_t(n), {});
        t += 0.01f;
        return RecordsOf(frame).m_Chain.Compute(RecordsOf(frame).m_FftSettings.ChannelProcessing, t);
    }
    std::vector<float> left, right;
    float t = 0.0f;
};

void BM_AcquisitionStep(benchmark::State& state) {
    const int n = int(state.range(0));
    bench::StillClock still;
    InputRingBuffer ring;
    ring.Allocate(kRingFrames, kFormat, kPeriod);
    for (uint64_t f = 0; f < uint64_t(4 * n); f += kPeriod) ring.Append(Period(f).data(), kPeriod);
    const bool built = bench::WithChain(Stereo(n), [&](CMainFrame& frame) {
        Step step(n);
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            if (!step(frame, ring, nullptr)) state.SkipWithError("no block");
            benchmark::ClobberMemory();
        }
        const double msPerStep =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count() / double(state.iterations());
        state.counters["budget %"] = msPerStep;  // one ms is one percent of the 100 ms
    });
    if (!built) state.SkipWithError("the processing chain could not be built");
}
BENCHMARK(BM_AcquisitionStep)->Arg(8192)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_BlockToSpectrumLatency(benchmark::State& state) {
    const int n = int(state.range(0));
    constexpr double kSeconds = 5.0;
    const uint64_t periods = uint64_t(kSeconds * 48000.0 / kPeriod) + uint64_t(n / kPeriod) + 1;
    // When each period reached the ring, by its number; written by the writer before it
    // appends the next, read after the block that holds it was read.
    std::vector<std::atomic<int64_t>> arrived(periods);
    for (auto& a : arrived) a.store(-1);
    std::vector<double> latenciesMs;
    const bool built = bench::WithChain(Stereo(n), [&](CMainFrame& frame) {
        for (auto _ : state) {
            InputRingBuffer ring;
            ring.Allocate(kRingFrames, kFormat, kPeriod);
            std::vector<std::vector<int16_t>> data;
            for (uint64_t p = 0; p < periods; ++p) data.push_back(Period(p * kPeriod));
            std::atomic<bool> done{false};
            const Clock::time_point start = Clock::now();
            std::thread writer([&] {
                for (uint64_t p = 0; p < periods; ++p) {
                    std::this_thread::sleep_until(
                        start + std::chrono::microseconds(int64_t(p + 1) * kPeriod * 1000000 / 48000));
                    ring.Append(data[p].data(), kPeriod);
                    arrived[p].store(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
                }
                done.store(true);
            });
            Step step(n);
            uint64_t lastFirst = UINT64_MAX;
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the poll's interval
                uint64_t first = 0;
                if (!step(frame, ring, &first) || first == lastFirst) continue;
                lastFirst = first;
                const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
                const uint64_t lastPeriod = (first + uint64_t(n) - 1) / kPeriod;
                const int64_t at = lastPeriod < periods ? arrived[lastPeriod].load() : -1;
                if (at >= 0) latenciesMs.push_back(double(now - at) / 1e6);
            }
            writer.join();
        }
    });
    if (!built || latenciesMs.empty()) {
        state.SkipWithError("no block was analysed");
        return;
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    state.counters["median ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["p99 ms"] = latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
    state.counters["blocks"] = double(latenciesMs.size());
}
BENCHMARK(BM_BlockToSpectrumLatency)
    ->Arg(8192)
    ->Arg(65536)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
