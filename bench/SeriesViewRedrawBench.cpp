// Cost of the time series' live drawing in a 1920 × 1080 window (offscreen): one block of 8192
// samples, its trace drawn over the last one, with the logo shown (the logo's rectangle painted
// again under it) and hidden, side by side. Against a 16.7 ms display frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <memory>
#include <random>

#include "platform/ui/PlotWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "support/QtTestApp.h"
#include "wavedata/TSampleBlock.h"

namespace {

// The application comes before any widget of the view.
struct WithApp {
    WithApp() { testing_support::QtTestApp(); }
};

struct OpenView : WithApp {
    explicit OpenView(bool logo) : block(kSamples, TWaveFormat(48000, 1, 2), 1, false) {
        block.SetCalibration(nullptr);
        settings = TimeSeriesPlotSettings::Defaults();
        settings.PlotTop = 100.0f;
        settings.SourceKind = 1;  // the live block
        SeriesViewBinding binding;
        binding.settings = &settings;
        binding.leftBlock = &block;
        view.Bind(binding);
        view.ShowLogo(logo);
        area.resize(2000, 1200);
        area.show();
        view.CreatePlotWindow(area, "Time Series", {0, 0, 1940, 1120}, QIcon());
        platform::PlotWindow* window = view.Window();
        window->OuterWindow()->resize(window->OuterWindow()->size() + QSize(1920, 1080) - window->size());
        view.OnCreatePlot();
        QApplication::processEvents();
    }
    // A new block of full-scale noise, through the logo's corner.
    void NewBlock() {
        auto* samples = reinterpret_cast<int16_t*>(block.m_pSamples);
        for (uint32_t i = 0; i < kSamples; ++i) samples[i] = int16_t(level(random));
    }

    static constexpr uint32_t kSamples = 8192;
    TSampleBlock block;
    TimeSeriesPlotSettings settings;
    QMdiArea area;
    TSeriesPlot view;
    std::mt19937 random{3};
    std::uniform_int_distribution<int> level{-32000, 32000};
    float time = 0.0f;
};

void BM_LiveRedraw(benchmark::State& state) {
    OpenView v(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        v.NewBlock();
        v.time += 0.1f;
        state.ResumeTiming();
        v.view.RedrawPlot(v.time);
        v.view.FlushLiveDraw();  // the drawing the next display frame would do
    }
    state.SetLabel(state.range(0) ? "logo shown" : "logo hidden");
}
BENCHMARK(BM_LiveRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
