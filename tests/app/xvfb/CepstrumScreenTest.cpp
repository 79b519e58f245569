// The cepstrum in a spectrum view that shows both channels of a stereo wave, on a real X server:
// both panes show their cepstrum under the quefrency axis, the Plot Top field reads the
// cepstrum's own scale, and leaving quefrency mode brings back the spectrum's scale as stored
// (QUORVEX_KEEP_SCREENSHOT=P keeps the screen grab as P).
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/TWaveFile.h"

namespace {

class CepstrumScreenTest : public screen_test::ScreenTest {
protected:
    // 1 s of stereo noise at 48 kHz, each channel with half of itself again after `delay` frames.
    std::string WriteEchoes(uint32_t leftDelay, uint32_t rightDelay) {
        const std::string path = dir.File("echoes.wav");
        TWaveFormat format;
        format.Set(48000, 2, 2, false);
        TWaveFile wave(48000, format, dir.File(""));
        std::mt19937 rng(3);
        std::normal_distribution<double> normal(0.0, 4000.0);
        std::vector<double> noise[2];
        for (auto& n : noise) {
            n.resize(48000 + 1000);
            for (double& v : n) v = normal(rng);
        }
        const uint32_t delays[2] = {leftDelay, rightDelay};
        std::vector<int16_t> frames(2 * 48000);
        for (uint32_t f = 0; f < 48000; ++f)
            for (int c = 0; c < 2; ++c)
                frames[2 * f + c] = int16_t(std::lround(noise[c][f + delays[c]] + 0.5 * noise[c][f]));
        EXPECT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
        wave.SetFileName(path);
        EXPECT_TRUE(wave.Save());
        return path;
    }
    static double EchoMsec(const TSpectralData& s) {
        unsigned best = 0;
        for (unsigned k = 49; k < s.m_NumBins; ++k)
            if (best == 0 || s.m_pAvgPower[k] > s.m_pAvgPower[best]) best = k;
        return best * 1000.0 / 48000.0;
    }
};

TEST_F(CepstrumScreenTest, BothPanesShowTheirCepstrumOnItsOwnScale) {
    CMainFrame frame;
    ASSERT_NE(ShowMainWindow(frame), nullptr);
    ASSERT_TRUE(OpenForPostProcessing(frame, WriteEchoes(240, 96)));
    RecordsOf(frame).m_FftSettings.Format = RecordsOf(frame).m_pWaveFile->GetFormat();
    RecordsOf(frame).m_FftSettings.ChannelProcessing = 2;
    RecordsOf(frame).m_FftSettings.IndependentScalingAndCalibration = 0;
    RecordsOf(frame).m_FftSettings.FFTsize = 8192;
    RecordsOf(frame).m_FftSettings.DecimationRatio = 1;
    RecordsOf(frame).m_FftSettings.ApplyLowPassFilter = 0;
    for (ScalingSettings& s : RecordsOf(frame).m_Scaling) {
        s.AmpScaleType = 1;
        s.FreqScaleType = 0;
    }
    SpectrumPlotSettings& stored = RecordsOf(frame).m_SpectrumOpts[0];
    stored.PlotTop = -10.0f;
    stored.PlotRange = 200.0f;
    frame.SetupProcessingChain();
    frame.ComputeSegmentAverageSpectrum(0.0f, 1.0f);
    TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Binding().secondSpectrum, RecordsOf(frame).m_Chain.Spectrum(1));
    ASSERT_NE(view->Window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->Window()));

    frame.ComputeCepstrum(0);
    ASSERT_TRUE(view->IsQuefrencyMode());
    std::vector<platform::DrawnText> texts;
    platform::Canvas::RecordTexts(&texts);
    view->Invalidate(true);
    view->UpdateWindow();
    platform::Canvas::RecordTexts(nullptr);
    GrabAndKeep("cepstrum.png", *view->Window());
    int titles = 0;
    for (const auto& t : texts) titles += t.text == "Quefrency (msec)";
    EXPECT_EQ(titles, 1);
    // The echoes of both channels at their delays: 5 ms on the left, 2 ms on the right.
    EXPECT_NEAR(EchoMsec(*RecordsOf(frame).m_Chain.Spectrum(0)), 5.0, 0.021);
    EXPECT_NEAR(EchoMsec(*RecordsOf(frame).m_Chain.Spectrum(1)), 2.0, 0.021);
    // Both traces lie within their panes' scale: the field reads the cepstrum's top.
    auto* top = qobject_cast<QLineEdit*>(view->Control(kPlotTopEdit));
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->text().toDouble(), -10.0);
    EXPECT_EQ(stored.PlotTop, -10.0f);
    EXPECT_EQ(stored.PlotRange, 200.0f);

    frame.ResetAndRefreshViews();
    EXPECT_FALSE(view->IsQuefrencyMode());
    EXPECT_EQ(top->text().toDouble(), -10.0);
}

}  // namespace
