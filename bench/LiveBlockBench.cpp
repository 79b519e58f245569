// Speed of one live analysis block on its way from the capture ring to the spectra: the block
// read from the ring into both channels, made ready for the transform, and computed by the
// processing chain (stereo 16-bit 48 kHz, transfer function and coherence, 8-block averaging,
// dB spectra), at a small, the usual and a large FFT size. "allocs/block" counts the heap
// allocations one block makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "ChainFixture.h"
#include "SideBySide.h"
#include "audio/InputRingBuffer.h"
#include "audio/SoundPortFactory.h"
#include "audio/TSoundInput.h"
#include "audio/WaveAudioInput.h"
#include "support/FrameRecordsAccess.h"

namespace {

std::atomic<uint64_t> g_Allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const TWaveFormat kFormat(48000, 2, 2);
constexpr uint32_t kPeriod = 256;

// A capture device that is only its ring, filled by the benchmark.
class RingOnlyInput : public WaveAudioInput {
public:
    bool SetFormat(unsigned, uint32_t, unsigned) override { return true; }
    bool IsFormatSupported(uint32_t, unsigned) const override { return true; }
    bool Open() override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void SetInputOffsets(int32_t, int32_t) override {}
    bool IsDaqDevice() const override { return false; }
    std::string GetDeviceName() const override { return "ring"; }
    bool IsInputStarted() const override { return false; }
    void SetRecordingTarget(const RecordingTarget&) override {}
    bool SetupBuffers(uint32_t) override { return true; }
    bool QueueBuffer(int) override { return true; }
    bool StartCapture() override { return false; }
    const InputRingBuffer& GetRing() const override { return ring; }

    InputRingBuffer ring;
};

class RingOnlyFactory : public SoundPortFactory {
public:
    std::unique_ptr<WaveAudioInput> MakeWaveAudioInput(int32_t) override { return std::make_unique<RingOnlyInput>(); }
    std::unique_ptr<WaveAudioOutput> MakeWaveAudioOutput(int32_t) override { return nullptr; }
    std::unique_ptr<CallbackDriverPort> MakeCallbackDriver() override { return nullptr; }
};

// Two tones, one a channel, for `frames` frames.
std::vector<int16_t> TwoTones(uint32_t frames) {
    std::vector<int16_t> samples(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / 48000.0;
        samples[2 * size_t(i)] = int16_t(12000.0 * std::sin(2.0 * M_PI * 1000.0 * t));
        samples[2 * size_t(i) + 1] = int16_t(9000.0 * std::sin(2.0 * M_PI * 3150.0 * t));
    }
    return samples;
}

// One block as the acquisition tick takes it: read from the ring at the triggered block's
// start into the chain, and computed.
bool LiveBlock(CMainFrame& frame, float t) {
    if (!frame.ReadInputBlock(true)) return false;
    return RecordsOf(frame).m_Chain.Compute(RecordsOf(frame).m_FftSettings.ChannelProcessing, t);
}

void BM_LiveBlock(benchmark::State& state) {
    const int n = int(state.range(0));
    RingOnlyFactory factory;
    SoundPortFactory* previous = SetSoundPortFactory(&factory);
    const bool built = bench::WithChain(bench::ChainSettings{.fftSize = n}, [&](CMainFrame& frame) {
        TSoundInput* input = &RecordsOf(frame).m_SoundPorts.HoldInput(std::make_unique<TSoundInput>(0, kWaveAudioPort));
        auto& ring = static_cast<RingOnlyInput*>(input->GetWaveAudioInput())->ring;
        const uint32_t frames = uint32_t(4 * n);
        ring.Allocate(frames + kPeriod, kFormat, kPeriod);
        const std::vector<int16_t> signal = TwoTones(frames);
        for (uint32_t f = 0; f < frames; f += kPeriod) ring.Append(signal.data() + 2 * size_t(f), kPeriod);
        RecordsOf(frame).m_TriggerBlockStart = 0;
        float t = 0.0f;
        uint64_t allocations = 0;
        for (auto _ : state) {
            t += 0.1f;
            const uint64_t before = g_Allocations.load(std::memory_order_relaxed);
            if (!LiveBlock(frame, t)) state.SkipWithError("no block");
            allocations += g_Allocations.load(std::memory_order_relaxed) - before;
            benchmark::ClobberMemory();
        }
        state.counters["allocs/block"] = double(allocations) / double(state.iterations());
    });
    SetSoundPortFactory(previous);
    if (!built) state.SkipWithError("the processing chain could not be built");
    state.SetItemsProcessed(state.iterations());
}

constexpr int kSizes[] = {1024, 8192, 65536};

void PrintTable(const bench::MedianCollector& medians) {
    std::printf("Live block, ring to spectra (stereo transfer function + coherence), median:\n");
    std::printf("%9s %12s %14s\n", "n", "µs/block", "allocs/block");
    for (int n : kSizes) {
        const std::string name = "BM_LiveBlock/" + std::to_string(n);
        std::printf("%9d %12s %14s\n", n, bench::Figure(medians.Seconds(name) * 1e6).c_str(),
                    bench::Figure(medians.Counter(name, "allocs/block")).c_str());
    }
}

}  // namespace

BENCHMARK(BM_LiveBlock)->Arg(1024)->Arg(8192)->Arg(65536)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::RunSideBySide(argc, argv, {"--benchmark_repetitions=7", "--benchmark_min_time=0.2"}, PrintTable);
}
