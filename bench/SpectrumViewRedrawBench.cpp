// Cost of the spectrum view's drawing in a 1920 × 1080 window (offscreen): one live redraw
// after a block (the new points of the live and peak-hold traces built, the old ones erased,
// the new ones drawn, the meter updated) at 8192 and 1048576 points, thin and thick pens, and a
// full repaint. Against a 16.7 ms display frame and the 100 ms acquisition budget.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <memory>
#include <random>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "platform/ui/PlotWindow.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TSpectraPlot.h"
#include "support/QtTestApp.h"

namespace {

// The application comes before any widget of the view.
struct WithApp {
    WithApp() { testing_support::QtTestApp(); }
};

struct OpenView : WithApp {
    OpenView(int fftSize, bool thick) {
        fft.Format.Set(48000, 1, 2, false);
        fft.FFTsize = fftSize;
        fft.SmoothingWindow = fft.SmoothingWindowR = 4;
        scaling.AmpScaleType = kAmpScaleDb;
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        options.PlotTop = 0;
        options.PlotRange = 120;
        options.StartFreq = 0;
        options.StopFreq = 24000;
        options.GridXEnabled = options.GridYEnabled = 1;
        options.ShowPowerMeter = 1;
        options.PeakHold = 4;
        options.BackgroundColor = 0xDCFFFF;
        options.LineColor = 0xFF0000;
        options.PeakColor = 0x0000FF;
        options.GridColor = 0x808080;
        options.DrawThickSpectrum = options.DrawThickPeakHold = thick;
        view.Bind({&fft, &scaling, &markers, &options, spectrum.get(), nullptr, 0});
        view.ShowLogo(false);
        area.resize(2000, 1200);
        area.show();
        view.CreatePlotWindow(area, "Spectrum", {0, 0, 1940, 1120}, QIcon());
        platform::PlotWindow* window = view.Window();
        window->OuterWindow()->resize(window->OuterWindow()->size() + QSize(1920, 1080) - window->size());
        view.OnCreatePlot();
        QApplication::processEvents();
    }
    // A new random block's values, as the analysis leaves them.
    void NewBlock() {
        for (unsigned k = 0; k < spectrum->m_NumBins; ++k) {
            const float v = level(random);
            spectrum->m_pAvgDb[k] = v;
            if (v > spectrum->m_pPeakHold[k].Value) spectrum->m_pPeakHold[k].Value = v;
        }
        spectrum->m_TotalPower = level(random);
        spectrum->m_HeldTotalPower = -5.0f;
    }

    FftSettings fft;
    ScalingSettings scaling;
    SpectrumPlotSettings options;
    MarkerSettings markers;
    std::unique_ptr<TSpectralData> spectrum;
    QMdiArea area;
    TSpectraPlot view;
    std::mt19937 random{3};
    std::uniform_real_distribution<float> level{-115.0f, -5.0f};
};

void BM_LiveRedraw(benchmark::State& state) {
    OpenView v(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        v.NewBlock();
        state.ResumeTiming();
        v.view.RedrawPlot(0.0f);
        v.view.FlushLiveDraw();  // the drawing the next display frame would do
    }
    state.SetLabel(state.range(1) ? "thick pens" : "thin pens");
}
BENCHMARK(BM_LiveRedraw)
    ->Args({8192, 0})
    ->Args({1048576, 0})
    ->Args({8192, 1})
    ->Args({1048576, 1})
    ->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
    OpenView v(int(state.range(0)), false);
    v.NewBlock();
    v.view.RedrawPlot(0.0f);
    v.view.FlushLiveDraw();
    for (auto _ : state) {
        v.view.Window()->InvalidateAll(true);
        v.view.Window()->UpdateNow();
    }
}
BENCHMARK(BM_FullRepaint)->Arg(8192)->Arg(1048576)->Unit(benchmark::kMillisecond);

}  // namespace
