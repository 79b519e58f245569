#pragma once
// A spectrum view's bindings without a window: settings records, a primary (and optional
// secondary) spectrum of a 48 kHz, 8192-point analysis unless told otherwise, and a pane
// geometry, as the view hands them to its scale rules.
#include <memory>

#include "analysis/SpectrumTestSupport.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumScales.h"
#include "plots/SpectrumZoom.h"

namespace spectrum_view_test {

class SpectrumView {
public:
    explicit SpectrumView(unsigned short ampScale = kAmpScaleDb, unsigned short freqScale = kFreqScaleLinear,
                          unsigned rate = 48000, int fftSize = 8192)
        : fft(spectrum_test::MakeFft(rate, fftSize)), scaling(spectrum_test::MakeScaling(ampScale, freqScale)) {
        spectrum = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        options.PlotTop = 0.0f;
        options.PlotRange = 120.0f;
        SetPlot(600, 300);
    }

    // A second spectrum for the lower pane, and the two-pane layout of the plot base.
    void AddSecondPane() {
        second = std::make_unique<TSpectralData>(fft, scaling, 1, false);
        geometry.PaneCount = 2;
        geometry.UpperPane = {geometry.PlotArea.left, geometry.PlotArea.top, geometry.PlotArea.right,
                              geometry.PlotArea.top + 140};
        geometry.LowerPane = {geometry.PlotArea.left, geometry.PlotArea.bottom - 140, geometry.PlotArea.right,
                              geometry.PlotArea.bottom};
    }

    // A one-pane plot area of the given size at the spectrum view's margins.
    void SetPlot(int width, int height) {
        geometry.PlotArea = {62, 50, 62 + width, 50 + height};
        geometry.UpperPane = geometry.PlotArea;
        geometry.PaneCount = 1;
    }

    void SetSpan(float start, float stop) {
        options.StartFreq = start;
        options.StopFreq = stop;
    }

    SpectrumScaleSources Bindings() { return {&options, &scaling, &fft, spectrum.get(), second.get(), quefrency}; }

    SpectrumScaleTables Scales() { return BuildSpectrumScales(Bindings(), geometry); }

    // The view's refresh: the span applied to the range, then clamped.
    std::optional<VisibleRangeState> Refresh() {
        ZoomToFrequencyRange(Bindings(), options.StartFreq, options.StopFreq, range);
        return ResetVisibleRange(Bindings(), range);
    }

    FftSettings fft;
    ScalingSettings scaling;
    SpectrumPlotSettings options;
    std::unique_ptr<TSpectralData> spectrum;
    std::unique_ptr<TSpectralData> second;
    SpectrumPaneGeometry geometry;
    VisibleBinRange range;
    bool quefrency = false;
};

}  // namespace spectrum_view_test
