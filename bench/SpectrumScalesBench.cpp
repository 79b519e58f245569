// Cost of the spectrum view's refresh rebuild (column map, frequency, amplitude and coherence
// tick tables) on a 3840-column pane of a 192 kHz analysis, linear zoomed to 95000 … 95050 Hz
// and logarithmic over the full span, and of one harmonic-cursor pass (1000 line positions).
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumReadouts.h"
#include "plots/SpectrumScales.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2000;

struct Pane {
    explicit Pane(unsigned short freqScale) {
        fft.Format.Set(192000, 1, 2, false);
        fft.FFTsize = 65536;
        scaling.AmpScaleType = kAmpScaleDb;
        scaling.FreqScaleType = freqScale;
        scaling.OctaveNumber = 3;
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        options.PlotTop = 0;
        options.PlotRange = 120;
        geometry.PlotArea = {62, 50, 62 + kWidth, 50 + kHeight};
        geometry.UpperPane = geometry.PlotArea;
    }
    void ShowFullSpan() {
        options.StartFreq = spectrum->GetLowerFrequencyLimit();
        options.StopFreq = spectrum->GetUpperFrequencyLimit();
    }
    SpectrumScaleSources Bindings() { return {&options, &scaling, &fft, spectrum.get(), nullptr, false}; }

    FftSettings fft;
    ScalingSettings scaling;
    SpectrumPlotSettings options;
    std::unique_ptr<TSpectralData> spectrum;
    SpectrumPaneGeometry geometry;
};

void Rebuild(benchmark::State& state, Pane& pane) {
    for (auto _ : state) {
        SpectrumScaleTables tables = BuildSpectrumScales(pane.Bindings(), pane.geometry);
        benchmark::DoNotOptimize(tables.Columns.data());
        benchmark::DoNotOptimize(tables.FrequencyTicks.data());
    }
}

void BM_RebuildLinearZoomed(benchmark::State& state) {
    Pane pane(kFreqScaleLinear);
    pane.options.StartFreq = 95000;
    pane.options.StopFreq = 95050;
    Rebuild(state, pane);
}
BENCHMARK(BM_RebuildLinearZoomed)->Unit(benchmark::kMicrosecond);

void BM_RebuildLogarithmicFullSpan(benchmark::State& state) {
    Pane pane(kFreqScaleLogarithmic);
    pane.ShowFullSpan();
    Rebuild(state, pane);
}
BENCHMARK(BM_RebuildLogarithmicFullSpan)->Unit(benchmark::kMicrosecond);

// The cursor at the span's low end: most of the 1000 harmonics lie beyond the map, and each
// of those searches every column.
void BM_HarmonicCursorPass(benchmark::State& state) {
    Pane pane(kFreqScaleLogarithmic);
    pane.ShowFullSpan();
    const SpectrumScaleTables tables = BuildSpectrumScales(pane.Bindings(), pane.geometry);
    const int x = pane.geometry.PlotArea.left + 100;
    for (auto _ : state) {
        for (int k = 2; k <= 1000; ++k)
            benchmark::DoNotOptimize(GetHarmonicPosition(tables.Columns, pane.geometry, k, x, 300));
    }
}
BENCHMARK(BM_HarmonicCursorPass)->Unit(benchmark::kMicrosecond);

}  // namespace
