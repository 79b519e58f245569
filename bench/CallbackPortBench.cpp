// Cost of the callback-driver port's period callback: one 256-frame period of stereo input
// into a 16-bit ring, at 48000 Hz and decimated to 8000 Hz, with and without a recording and a
// playback beside it. "period%" is the share of the period's 5.33 ms that one callback takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/TASIOSoundPort.h"
#include "platform/audio/CallbackDriverHost.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kPeriod = 256;

// A server without a thread: the benchmark calls the period callback itself.
class BenchClient : public platform::CallbackDriverClient {
public:
    BenchClient() {
        for (int c = 0; c < 2; ++c) {
            m_In[c].resize(kPeriod);
            m_Out[c].resize(kPeriod);
            for (uint32_t f = 0; f < kPeriod; ++f) m_In[c][f] = float(0.5 * std::sin(0.1 * f + c));
        }
    }
    bool IsAlive() const override { return true; }
    uint32_t SampleRate() const override { return 48000; }
    uint32_t PeriodFrames() const override { return kPeriod; }
    bool Activate() override { return true; }
    void Deactivate() override {}
    bool ConnectInput(int, const std::string&) override { return true; }
    bool ConnectOutput(int, const std::string&) override { return true; }
    void DisconnectInput(int) override {}
    void DisconnectOutput(int) override {}
    bool IsInputConnected(int) const override { return true; }
    bool IsOutputConnected(int) const override { return true; }
    std::string InputPortName(int) const override { return {}; }
    std::string OutputPortName(int) const override { return {}; }
    const float* InputBuffer(int channel, uint32_t) override { return m_In[channel].data(); }
    float* OutputBuffer(int channel, uint32_t) override { return m_Out[channel].data(); }

private:
    std::vector<float> m_In[2], m_Out[2];
};

class BenchHost : public platform::CallbackDriverHost {
public:
    std::vector<std::string> ListDrivers() override { return {"bench"}; }
    bool Probe(const std::string& name, platform::DriverProbe* out) override {
        out->name = name;
        out->sampleRate = 48000;
        out->periodFrames = kPeriod;
        out->capturePorts = {"system:capture_1", "system:capture_2"};
        out->playbackPorts = {"system:playback_1", "system:playback_2"};
        return true;
    }
    std::unique_ptr<platform::CallbackDriverClient> Open(const std::string&, const std::string&,
                                                         platform::CallbackDriverEvents*) override {
        return std::make_unique<BenchClient>();
    }
};

void BM_PeriodCallback(benchmark::State& state) {
    const uint32_t rate = static_cast<uint32_t>(state.range(0));
    const bool recordAndPlay = state.range(1) != 0;
    const TWaveFormat format(rate, 2, 2);
    BenchHost host;
    TASIOSoundPort port(host);
    port.SetSelectedInput(0);
    port.SetSelectedOutput(0);
    port.SetCurrentEntry(0);
    port.LoadCurrentDriver();
    port.SetFormat(rate, 2, 2);
    TWaveFile target(48000 * 60, format, "");
    TWaveData source(48000, TWaveFormat(48000, 2, 2));
    if (recordAndPlay) {
        port.SetRecordingTarget(RecordingTarget(&target, nullptr));
        port.SetSource(&source, true, 0, 48000);
    }
    port.ActivateInput();
    port.OpenInput(4096);
    if (!port.Start()) {
        state.SkipWithError("the port did not start");
        return;
    }
    uint64_t periods = 0;
    for (auto _ : state) {
        port.OnBufferSwitch(kPeriod);
        // The GUI side's work stays out of the measured time, but keeps the FIFOs moving.
        if (recordAndPlay && ++periods % 64 == 0) {
            state.PauseTiming();
            port.ServiceBuffers();
            target.Rewind();
            state.ResumeTiming();
        }
    }
    port.Close();
    // Time per callback over the period's time, in percent.
    state.counters["period%"] = benchmark::Counter(
        kPeriod / 48000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PeriodCallback)
    ->ArgNames({"rate", "record+play"})
    ->Args({48000, 0})
    ->Args({8000, 0})
    ->Args({48000, 1})
    ->Args({8000, 1});

}  // namespace
