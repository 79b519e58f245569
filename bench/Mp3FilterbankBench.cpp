// Speed of the synthesis filterbank: slots of 32 subband samples turned into 32 PCM samples.
#include <benchmark/benchmark.h>

#include "mp3/TAudioSink.h"
#include "mp3/TSynthesisFilter.h"

#include <random>
#include <vector>

namespace {

// Feeds 64 prepared slots of noise round and round through one filter object and adds up the
// samples it puts out, a sum that keeps the work from being optimised away.
class SumSink : public TAudioSink {
public:
    void PutSample(int, int16_t value) override { sum += value; }
    void EndOfFrame() override {}
    void Reset() override {}
    void Abort() override {}
    int64_t sum = 0;
};

void BM_SynthesisFilterSlot(benchmark::State& state) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
    std::vector<float> slots(32 * 64);
    for (float& s : slots) s = uniform(random);
    TSynthesisFilter filter(0);
    SumSink sink;
    size_t slot = 0;
    for (auto _ : state) {
        // The mask wraps the count to 0..63: count 63 reads from offset 2016, the last 32 floats,
        // and count 64 from offset 0 again.
        filter.InputSlot(&slots[32 * (slot++ & 63)]);
        filter.Synthesise(sink);
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetItemsProcessed(state.iterations());
    state.counters["slots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesisFilterSlot);

}  // namespace
