#pragma once
// The spectrum view as a window, offscreen at 800 × 600, bound as the frame binds it: the
// options a first start gives the left channel, a 48 kHz 8192-point dB analysis, markers, and a
// left and a right spectrum (the right one for the lower pane). Header only.
#include <filesystem>
#include <memory>

#include "analysis/SpectrumTestSupport.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TSpectraPlot.h"
#include "plots/TestPlotView.h"

namespace plot_test {

class SpectrumViewWindowFixture : public PlotViewTest {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override {
        PlotViewTest::SetUp();
        options = SpectrumPlotSettings::Defaults();
        // The overlay files of the test's own folder.
        overlayFolder = dir.File("overlays");
        std::filesystem::create_directories(overlayFolder);
        MakeSpectra();
    }

    // New left and right spectra for the current settings.
    virtual void MakeSpectra() {
        left = std::make_unique<TSpectralData>(fft, scaling, 0, false);
        right = std::make_unique<TSpectralData>(fft, scaling, 1, false);
    }

    // A view bound as the frame binds it, with a second spectrum for the lower pane or none.
    template <class View = TSpectraPlot>
    std::unique_ptr<View> Make(bool stereo = false) {
        auto view = std::make_unique<View>(overlayFolder);
        view->Bind({&fft, &scaling, &markers, &options, left.get(), stereo ? right.get() : nullptr, 0});
        view->SetTitle("Spectrum");
        return view;
    }
    template <class View = TSpectraPlot>
    std::unique_ptr<View> OpenView(bool stereo = false) {
        auto view = Make<View>(stereo);
        Open(*view, kWidth, kHeight);
        return view;
    }

    FftSettings fft = spectrum_test::MakeFft(48000, 8192);
    ScalingSettings scaling = spectrum_test::MakeScaling(kAmpScaleDb);
    SpectrumPlotSettings options;
    MarkerSettings markers;
    std::string overlayFolder;  // what the views made from here on take as theirs
    std::unique_ptr<TSpectralData> left;
    std::unique_ptr<TSpectralData> right;
};

}  // namespace plot_test
