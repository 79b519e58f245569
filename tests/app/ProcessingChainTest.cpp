#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChainFixture.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "utilities/CDataView.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

using ChainTest = ChainFixture;

// ---- what the frame gives its chain: the spectrum views' peak hold, the wave's scales ------

TEST_F(ChainTest, PeakHoldModesComeFromTheSpectrumViewOptions) {
    struct Case {
        uint8_t independent;
        int16_t left, right;
        uint16_t expectLeft, expectRight;
    };
    // Without independent scaling the right channel follows the left option: options 2 and 4 give
    // modes 2 and 2, and the right's 3 is ignored when the left is 0. With it, 2 and 4 stay 2 and
    // 4.
    for (Case c : {Case{0, 2, 4, 2, 2}, Case{1, 2, 4, 2, 4}, Case{0, 0, 3, 0, 0}}) {
        Configure(2, 2);
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = c.independent;
        RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = c.left;
        RecordsOf(*frame).m_SpectrumOpts[1].PeakHold = c.right;
        frame->SetupProcessingChain();
        EXPECT_EQ(L()->m_PeakHoldMode, c.expectLeft);
        EXPECT_EQ(R()->m_PeakHoldMode, c.expectRight);
        // One bin is sampled to see that the setup leaves the left hold buffer at its start value.
        EXPECT_EQ(L()->m_pPeakHold[10].Value, -999.0f);
    }
}

TEST_F(ChainTest, CalibrationReachesBlocksSpectraAndTheWave) {
    struct Case {
        bool leftOn, rightOn;
        float scaleLeft, scaleRight;  // the wave's channel scales afterwards
    };
    // A channel that is not calibrated reads fractions of full scale, whatever its record
    // still holds as a ratio.
    const Case cases[] = {
        {true, true, 3.0f, 7.0f}, {true, false, 3.0f, 1.0f}, {false, true, 1.0f, 7.0f}, {false, false, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leftOn << c.rightOn);
        Configure(2, 2);
        // The two ratios and labels differ, so a mix-up of the channels shows. The records are
        // filled for both channels in each case and only then switched on or off, which leaves a
        // ratio in the record of a disabled channel.
        Calibrate(RecordsOf(*frame).m_Calibration[0], 0, 3.0f, "Volts", "dBV", "A");
        Calibrate(RecordsOf(*frame).m_Calibration[1], 5, 7.0f, "Pascal", "dB SPL", "B");
        RecordsOf(*frame).m_Calibration[0].IsEnabled = c.leftOn;
        RecordsOf(*frame).m_Calibration[1].IsEnabled = c.rightOn;
        TWaveFile wave(1000, RecordsOf(*frame).m_FftSettings.Format, dir.Path().string());
        RecordsOf(*frame).m_pWaveFile = &wave;
        frame->SetupProcessingChain();
        // The wave is local to this loop pass, so the frame must let go of it before it is
        // destroyed.
        RecordsOf(*frame).m_pWaveFile = nullptr;

        EXPECT_FLOAT_EQ(wave.m_Scale[0], c.scaleLeft);
        EXPECT_FLOAT_EQ(wave.m_Scale[1], c.scaleRight);
        const bool on[2] = {c.leftOn, c.rightOn};
        const float ratio[2] = {3.0f, 7.0f};
        for (int ch = 0; ch < 2; ++ch) {
            const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(ch);
            EXPECT_EQ(s->m_Cal.IsEnabled, on[ch] ? 1 : 0) << ch;
            EXPECT_FLOAT_EQ(s->m_CalFactor, on[ch] ? ratio[ch] : 1.0f) << ch;
            EXPECT_STREQ(s->m_Cal.LabelLinear, on[ch] ? (ch ? "Pascal" : "Volts") : "Percent Full Scale") << ch;
            // The block's factor turns 16-bit samples into calibrated units. With only the left
            // channel calibrated, channel 0 expects 3/32767 and channel 1 expects 1/32767.
            EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Chain.Block(ch)->GetNormFactor(),
                            (on[ch] ? ratio[ch] : 1.0f) / 32767.0f)
                << ch;
        }
    }
}

// ---- hand-over to the open views ----------------------------------------------------------

// What a view had been given when it was asked to redraw.
struct Seen {
    // The count tells a view that was given null from one that was not refreshed at all, since
    // both leave the pointers null.
    int refreshes = 0;
    const void* primary = nullptr;
    const void* secondary = nullptr;
    uint16_t ampScale = 99;  // of the scaling copy
    bool resetBeforeRefresh = false;
};

// Replaces the redraw with a snapshot of the binding, so nothing is painted and later changes to
// the binding do not alter what was seen. The reset flag is set by the derived recorders'
// ResetHistory and stays set until the test clears it.
template <class View>
struct RecordingSpectrumView : View {
    Seen seen;
    bool reset = false;
    void RefreshPlot() override {
        ++seen.refreshes;
        const auto binding = View::Binding();
        seen.primary = binding.spectrum;
        seen.secondary = binding.secondSpectrum;
        seen.ampScale = binding.scaling.AmpScaleType;
        seen.resetBeforeRefresh = reset;
    }
};
struct RecordingSpectrogram : RecordingSpectrumView<TSpectrogram> {
    void ResetHistory() override { reset = true; }
};
struct RecordingSurface : RecordingSpectrumView<TSurfacePlot> {
    void ResetHistory() override { reset = true; }
};
// The using declaration makes the data view pointer public, so the fixture can attach its own.
// Scaling updates are counted and then forwarded, because the snapshot reads the scaling from the
// base class's binding.
struct RecordingPhase : RecordingSpectrumView<TPhasePlot> {
    using TPhasePlot::m_pDataView;
    int scalingUpdates = 0;
    void SetScalingSettings(ScalingSettings scaling) override {
        ++scalingUpdates;
        TPhasePlot::SetScalingSettings(scaling);
    }
};
// Records only the two spectrum pointers. The scale in its snapshot keeps its initial value, so
// tests must not compare it.
struct RecordingSpectra : TSpectraPlot {
    using TSpectraPlot::m_PDataView;
    Seen seen;
    void RefreshPlot() override {
        ++seen.refreshes;
        seen.primary = Binding().spectrum;
        seen.secondary = Binding().secondSpectrum;
    }
};
struct RecordingSeries : TSeriesPlot {
    int refreshes = 0;
    const void* blocks[2] = {};
    const void* wave = nullptr;
    std::function<void()> onRefresh;  // a refresh may paint the other views at once
    void RefreshPlot() override {
        // The callback runs before the snapshot, while the setup is still inside this refresh, so
        // a test can inspect the other views at that moment.
        if (onRefresh) onRefresh();
        ++refreshes;
        blocks[0] = Binding().leftBlock;
        blocks[1] = Binding().rightBlock;
        wave = Binding().wave;
    }
};
// Counts the calls and still passes the sources to the base, whose source pointers the tests read
// afterwards.
struct RecordingDataView : CDataView {
    int calls = 0;
    void SetDataSource(const TSpectralData* a, const TSpectralData* b) override {
        ++calls;
        CDataView::SetDataSource(a, b);
    }
};

class ViewHandOverTest : public ChainFixture {
protected:
    void OpenAllViews() {
        RecordsOf(*frame).m_Views.m_pSeriesPlot = &series;
        for (int c = 0; c < 2; ++c) {
            spectra[c].m_PDataView = &spectraData[c];
            phase[c].m_pDataView = &phaseData[c];
            RecordsOf(*frame).m_Views.m_pSpectraPlot[c] = &spectra[c];
            RecordsOf(*frame).m_Views.m_pPhasePlot[c] = &phase[c];
            RecordsOf(*frame).m_Views.m_pSpectrogram[c] = &spectrogram[c];
            RecordsOf(*frame).m_Views.m_pSurfacePlot[c] = &surface[c];
        }
    }
    void TearDown() override {
        // The stand-ins belong to the test, not to the frame, and so do their data views.
        RecordsOf(*frame).m_Views.m_pSeriesPlot = nullptr;
        // The data views are declared after the plots and so are destroyed before them. Clearing
        // the plots' pointers here keeps a plot from holding a destroyed widget.
        for (int c = 0; c < 2; ++c) {
            spectra[c].m_PDataView = nullptr;
            phase[c].m_pDataView = nullptr;
            RecordsOf(*frame).m_Views.m_pSpectraPlot[c] = nullptr;
            RecordsOf(*frame).m_Views.m_pPhasePlot[c] = nullptr;
            RecordsOf(*frame).m_Views.m_pSpectrogram[c] = nullptr;
            RecordsOf(*frame).m_Views.m_pSurfacePlot[c] = nullptr;
        }
        ChainFixture::TearDown();
    }

    // The data views are widgets: the application comes first.
    QApplication& app = testing_support::QtTestApp();
    RecordingSeries series;
    RecordingSpectra spectra[2];
    RecordingPhase phase[2];
    RecordingSpectrogram spectrogram[2];
    RecordingSurface surface[2];
    RecordingDataView spectraData[2], phaseData[2];
};

TEST_F(ViewHandOverTest, EveryOpenViewGetsItsChannelsObjectsBeforeItRedraws) {
    for (int channels : {1, 2}) {
        for (int mode = 0; mode <= 14; ++mode) {
            for (uint8_t independent : {0, 1}) {
                SCOPED_TRACE(::testing::Message()
                             << "mode " << mode << ", channels " << channels << ", independent " << int(independent));
                Configure(mode, channels);
                RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = independent;
                // The windows get different amplitude scales, so a view handed the other window's
                // scaling is noticed.
                RecordsOf(*frame).m_Scaling[0].AmpScaleType = kAmpScaleDb;
                RecordsOf(*frame).m_Scaling[1].AmpScaleType = kAmpScaleLogMagnitude;
                OpenAllViews();
                series.refreshes = 0;
                frame->SetupProcessingChain();

                // Exactly one refresh is expected: none would leave the view stale, and a second
                // would be a needless redraw.
                EXPECT_EQ(series.refreshes, 1);
                EXPECT_EQ(series.blocks[0], RecordsOf(*frame).m_Chain.Block(0));
                EXPECT_EQ(series.blocks[1], RecordsOf(*frame).m_Chain.Block(1));
                EXPECT_EQ(series.wave, nullptr);
                for (int c = 0; c < 2; ++c) {
                    // The expected objects come from the frame's own getters after the setup. The
                    // test therefore checks that the views agree with the getters, not which
                    // object a mode selects.
                    const void* primary = frame->GetViewSpectralData(c);
                    const void* secondary = frame->GetViewSecondarySpectralData(c);
                    const uint16_t amp = RecordsOf(*frame).m_Scaling[c].AmpScaleType;
                    const Seen* views[] = {&spectra[c].seen, &phase[c].seen, &spectrogram[c].seen, &surface[c].seen};
                    for (const Seen* v : views) {
                        EXPECT_EQ(v->primary, primary) << c;
                        EXPECT_EQ(v->secondary, secondary) << c;
                    }
                    EXPECT_EQ(spectra[c].seen.refreshes, 1);
                    EXPECT_EQ(phase[c].seen.refreshes, 1);
                    EXPECT_EQ(phase[c].scalingUpdates, 1);
                    EXPECT_EQ(phase[c].seen.ampScale, amp);
                    // These two views keep a history, which has to be cleared before the redraw
                    // that shows the new objects.
                    for (const auto* v : {&spectrogram[c].seen, &surface[c].seen}) {
                        EXPECT_EQ(v->refreshes, 1);
                        EXPECT_TRUE(v->resetBeforeRefresh);
                        EXPECT_EQ(v->ampScale, amp);
                    }
                    for (RecordingDataView* d : {&spectraData[c], &phaseData[c]}) {
                        EXPECT_EQ(d->calls, 1);
                        EXPECT_EQ(d->m_pSource1, primary);
                        EXPECT_EQ(d->m_pSource2, secondary);
                    }
                }
                // Fresh recorders for the next case.
                for (int c = 0; c < 2; ++c) {
                    // The reset flags matter most here: one left true from this case would satisfy
                    // the next case's order check even if ResetHistory were not called.
                    spectra[c].seen = {};
                    phase[c].seen = {};
                    phase[c].scalingUpdates = 0;
                    spectrogram[c].seen = {};
                    spectrogram[c].reset = false;
                    surface[c].seen = {};
                    surface[c].reset = false;
                    spectraData[c].calls = phaseData[c].calls = 0;
                }
            }
        }
    }
}

TEST_F(ViewHandOverTest, ModeElevenShowsTheTransferFunctionWithTheCoherenceBelow) {
    Configure(11, 2);
    OpenAllViews();
    frame->SetupProcessingChain();
    // Channel 1's object is not shown in window 1 in this mode. It becomes the second object of
    // window 0, and window 1 gets null for both although its view is open.
    EXPECT_EQ(frame->GetChannelSpectralData(1), H());
    EXPECT_EQ(spectra[0].seen.primary, C());
    EXPECT_EQ(spectra[0].seen.secondary, H());
    EXPECT_EQ(spectra[1].seen.primary, nullptr);
    EXPECT_EQ(spectra[1].seen.secondary, nullptr);
}

// A refresh of one view may paint its siblings there and then (a latched button repaints): by the
// first refresh every view holds the new chain's objects, and none holds a freed one.
TEST_F(ViewHandOverTest, NoViewHoldsAFreedObjectWhenTheFirstRefreshComes) {
    Configure(2, 2);
    // Independent scaling gives window 1 a spectrum of its own to check; without it that window
    // shows nothing.
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    OpenAllViews();
    // This first setup runs before the callback is installed. It gives the views objects that the
    // setups in the loop will replace.
    frame->SetupProcessingChain();
    std::vector<const void*> held;
    // Each refresh of the series adds 12 pointers, six for window 0 and then six for window 1.
    // They are only compared later, not followed.
    series.onRefresh = [&] {
        for (int c = 0; c < 2; ++c)
            for (const void* p :
                 {(const void*)spectra[c].Binding().spectrum, (const void*)phase[c].Binding().spectrum,
                  (const void*)spectrogram[c].Binding().spectrum, (const void*)surface[c].Binding().spectrum,
                  (const void*)spectraData[c].m_pSource1, (const void*)phaseData[c].m_pSource1})
                held.push_back(p);
    };
    for (int fft : {4096, 8192}) {
        SCOPED_TRACE(fft);
        held.clear();
        RecordsOf(*frame).m_FftSettings.FFTsize = fft;
        frame->SetupProcessingChain();
        // Without this check a missing series refresh would leave the loop below empty and the
        // test would pass.
        ASSERT_FALSE(held.empty());
        const void* current[] = {frame->GetViewSpectralData(0), frame->GetViewSpectralData(1)};
        for (size_t i = 0; i < held.size(); ++i) {
            // Integer division finds the window: entry 4 gives 4/6 = 0, entry 8 gives 8/6 = 1. The
            // remainder keeps this right if the series refreshes more than once, as entry 13 gives
            // 2 and so window 0 again.
            const void* expected = current[(i / 6) % 2];
            EXPECT_EQ(held[i], expected) << "view object " << i;
        }
    }
    // The callback refers to locals of this test, so it must be gone before they are.
    series.onRefresh = nullptr;
}

// The chain freed on its own (the frame's end) leaves no view with its objects.
TEST_F(ViewHandOverTest, FreeingTheChainDetachesEveryView) {
    Configure(2, 2);
    OpenAllViews();
    frame->SetupProcessingChain();
    // Proves that a spectrum was attached, so the null found after the chain is freed comes from
    // detaching.
    ASSERT_NE(spectra[0].Binding().spectrum, nullptr);
    frame->FreeProcessingChain();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(spectra[c].Binding().spectrum, nullptr);
        EXPECT_EQ(phase[c].Binding().spectrum, nullptr);
        EXPECT_EQ(spectrogram[c].Binding().spectrum, nullptr);
        EXPECT_EQ(surface[c].Binding().spectrum, nullptr);
        EXPECT_EQ(spectraData[c].m_pSource1, nullptr);
        EXPECT_EQ(phaseData[c].m_pSource1, nullptr);
    }
    EXPECT_EQ(series.Binding().leftBlock, nullptr);
}

TEST_F(ViewHandOverTest, ClosedViewsAreLeftAlone) {
    Configure(2, 2);
    // The frame must cope with null pointers for the closed views and with an open view that has
    // no data view.
    RecordsOf(*frame).m_Views.m_pSpectraPlot[1] = &spectra[1];  // only one view open, without a data view
    frame->SetupProcessingChain();
    // The open view is refreshed even though it is given no spectrum, so that it can redraw as
    // empty.
    EXPECT_EQ(spectra[1].seen.refreshes, 1);
    EXPECT_EQ(spectra[1].seen.primary, nullptr);  // window 1 shows nothing without independent scaling
    EXPECT_EQ(series.refreshes, 0);
    EXPECT_EQ(spectra[0].seen.refreshes, 0);
}

}  // namespace
