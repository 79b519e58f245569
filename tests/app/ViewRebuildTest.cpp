// The spectrogram and 3-D surface views rebuilt from the wave over a time range: how many time
// steps a view's table gives, where each step's block and time land (a wave of 1 kHz for two
// seconds, then 4 kHz), the view's own range again, which views a channel mode rebuilds, the
// note on a range too short for its steps, and Esc.
#include <gtest/gtest.h>
#include <QProgressBar>
#include <QTest>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/CStatusbar.h"
#include "app/CancelPollScript.h"
#include "app/WaveCommandFixture.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/SpectrogramPlotSettings.h"
#include "support/FrameRecordsAccess.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr int kFft = 2048;
constexpr double kFrames = 2.0 / kRate;  // blocks start on whole frames
constexpr const char* kNote =
    "Note: You have reached the maximum time resolution that can be produced with the current sampling rate";

// A surface whose refresh sizes its rows as a pane of `rows` pixels would.
class SizedSurface : public StandInSurface {
public:
    SizedSurface(int rows, int spacing) : m_RowCount(rows) {
        m_RowSpacing = spacing;
        m_Rows = SurfaceRowHistory(spacing);
        m_Rows.Resize(rows);
    }
    void RefreshPlot() override {
        StandInSurface::RefreshPlot();
        m_Rows.Resize(m_RowCount);
    }

private:
    int m_RowCount;
};

class ViewRebuildTest : public WaveCommandFixture {
protected:
    // Four seconds at 48 kHz, 16-bit, half scale: 1 kHz before 2 s, 4 kHz from then on; on both
    // channels of a stereo wave. The chain is built for it with `mode`.
    void OpenToneWave(int channels = 1, int mode = 0, bool independent = false) {
        const TWaveFormat format = wavetest::Format(kRate, channels, 2);
        std::vector<uint8_t> data(size_t(4 * kRate) * channels * 2);
        for (uint32_t f = 0; f < 4 * kRate; ++f) {
            const double hz = f < 2 * kRate ? 1000.0 : 4000.0;
            const int16_t v = int16_t(std::lround(16383.0 * std::sin(2 * M_PI * hz * f / kRate)));
            for (int c = 0; c < channels; ++c) std::memcpy(&data[(size_t(f) * channels + c) * 2], &v, 2);
        }
        const std::string path = dir.File("tones.wav");
        auto wave = wavetest::MemoryWave(format, data, temp, path);
        ASSERT_TRUE(wave->Save());
        OpenChanged(path)->m_bModified = 0;
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.Format = format;
        fft.FFTsize = kFft;
        fft.DecimationRatio = 1;
        fft.ApplyLowPassFilter = 0;
        fft.ChannelProcessing = uint16_t(mode);
        fft.IndependentScalingAndCalibration = independent ? 1 : 0;
        fft.AverageSpeed = 0;
        fft.AverageBlocks = 1;
        frame->SetupProcessingChain();
        ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
    }
    // A stand-in spectrogram of `entries` history records, `perStep` a time step, as view 0.
    void UseSpectrogram(StandInSpectrogram& view, int entries, int perStep, int channel = 0) {
        view.m_LineWidth = perStep;
        view.m_History.Resize(size_t(entries));
        RecordsOf(*frame).m_Views.m_pSpectrogram[channel] = &view;
    }
    // The elapsed times of every record, newest first.
    static std::vector<double> Times(const TSpectrogram& view) {
        std::vector<double> times;
        for (size_t k = 0; k < view.History().Size(); ++k) times.push_back(view.History()[k].elapsed);
        return times;
    }
    static std::vector<double> Times(const TSurfacePlot& view) {
        std::vector<double> times;
        for (int k = 0; k < view.Rows().Count(); ++k) times.push_back(view.Rows().Row(k).Elapsed);
        return times;
    }
    // The frequency at which column `column` of the spectrogram's picture shows its highest
    // level (newest column at the right).
    static float PeakFrequencyOfColumn(const TSpectrogram& view, int column) {
        const QImage& picture = view.PanePicture(0);
        const int x = picture.width() - 1 - column * view.LineWidth();
        int best = -1;
        float frequency = 0.0f;
        for (size_t d = 0; d < view.FrequencyMap().size(); ++d) {
            const QRgb rgb = picture.pixel(x, picture.height() - 1 - int(d));
            for (size_t level = 0; level < view.Colors().size(); ++level)
                if ((platform::ToQRgb(view.Colors()[level]) & 0xFFFFFF) == (rgb & 0xFFFFFF) && int(level) > best) {
                    best = int(level);
                    frequency = view.FrequencyMap()[d].Frequency;
                }
        }
        return frequency;
    }
    // The column whose records hold the time nearest to `seconds`.
    static int ColumnAt(const TSpectrogram& view, double seconds) {
        size_t nearest = 0;
        for (size_t k = 0; k < view.History().Size(); ++k)
            if (std::fabs(view.History()[k].elapsed - seconds) < std::fabs(view.History()[nearest].elapsed - seconds))
                nearest = k;
        return view.History()[nearest].tag;
    }
};

TEST_F(ViewRebuildTest, TheViewsTableGivesTheNumberOfTimeSteps) {
    OpenToneWave();
    struct Case {
        bool surface;
        int entries, perStep;
        int steps;
    };
    const Case cases[] = {
        {false, 400, 1, 400}, {false, 400, 2, 200}, {false, 401, 2, 201},
        {true, 401, 2, 201},  {true, 400, 3, 134},  {true, 300, 3, 100},
    };
    // Each step's block centred on its time: the first on the range's start; the last on its end
    // for the surface, one step before it for the spectrogram.
    const double first = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.surface) + " " + std::to_string(c.entries) + "/" + std::to_string(c.perStep));
        DetachViews();
        if (!c.surface) {
            StandInSpectrogram view;
            UseSpectrogram(view, c.entries, c.perStep);
            frame->RebuildSpectrogramFromWave(0.5f, 3.5f, 0, false);
            EXPECT_EQ(view.clears, c.steps) << "one column drawn a step";
            // Newest column first.
            const double last = 3.5 - 3.0 / c.steps;
            EXPECT_NEAR(view.History()[0].elapsed, last, kFrames);
            const size_t oldest = size_t((c.steps - 1) * c.perStep);
            if (oldest < view.History().Size()) {
                EXPECT_NEAR(view.History()[oldest].elapsed, first, kFrames);
            }
            for (size_t k = size_t(c.perStep); k < view.History().Size(); k += size_t(c.perStep))
                ASSERT_LT(view.History()[k].elapsed, view.History()[k - size_t(c.perStep)].elapsed) << k;
            EXPECT_NEAR(view.TimeRangeStart(), first, kFrames);
            EXPECT_NEAR(view.TimeRangeEnd(), last, kFrames);
            RecordsOf(*frame).m_Views.m_pSpectrogram[0] = nullptr;
        } else {
            SizedSurface view(c.entries, c.perStep);
            RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = &view;
            frame->RebuildSurfacePlotFromWave(0.5f, 3.5f, 0, false);
            EXPECT_EQ(view.clears, c.steps) << "one row added a step";
            EXPECT_NEAR(view.Rows().Row(0).Elapsed, 3.5, kFrames);
            EXPECT_EQ(view.Rows().Row(0).Tag, 0);
            const int oldest = (c.steps - 1) * c.perStep;
            if (oldest < c.entries) {
                EXPECT_NEAR(view.Rows().Row(oldest).Elapsed, first, kFrames);
            }
            EXPECT_NEAR(view.TimeRange().Start, first, kFrames);
            EXPECT_NEAR(view.TimeRange().End, 3.5, kFrames);
            RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = nullptr;
        }
    }
}

TEST_F(ViewRebuildTest, EachColumnShowsTheBlockAtItsTimeAndItsOwnRangeKeepsEveryTime) {
    OpenToneWave();
    ASSERT_TRUE(frame->CreateFrameWindow());
    frame->MainWindow()->show();
    UseRealViews();
    frame->OpenSpectrogramView(0);
    TSpectrogram* view = RecordsOf(*frame).m_Views.m_pSpectrogram[0];
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->History().Size() > 100; }, 20000));
    RecordsOf(*frame).m_pWaveFile->SetPosition(1234);

    frame->RebuildSpectrogramFromWave(0.5f, 3.5f, 0, true);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetPosition(), 1234u);
    EXPECT_NEAR(view->TimeRangeStart(), 0.5, kFrames);
    const auto expectTones = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(PeakFrequencyOfColumn(*view, ColumnAt(*view, 1.5)), 1000.0f, 100.0f);
        EXPECT_NEAR(PeakFrequencyOfColumn(*view, ColumnAt(*view, 3.0)), 4000.0f, 400.0f);
    };
    expectTones("new range");

    const std::vector<double> times = Times(*view);
    const float start = view->TimeRangeStart(), end = view->TimeRangeEnd();
    view->CreatePaneBitmaps();  // empty pictures: the rebuild draws them again
    frame->RebuildSpectrogram(0);
    EXPECT_EQ(Times(*view), times);
    EXPECT_EQ(view->TimeRangeStart(), start);
    EXPECT_EQ(view->TimeRangeEnd(), end);
    expectTones("its own range");

    // The surface likewise: every row's time kept over its own range.
    frame->OpenSurfaceView(0);
    TSurfacePlot* surface = RecordsOf(*frame).m_Views.m_pSurfacePlot[0];
    ASSERT_NE(surface, nullptr);
    frame->RebuildSurfacePlotFromWave(0.5f, 3.5f, 0, true);
    const std::vector<double> rows = Times(*surface);
    ASSERT_GT(rows.size(), 30u);
    EXPECT_NEAR(rows[0], 3.5, kFrames);
    frame->RebuildSurfacePlot(0);
    EXPECT_EQ(Times(*surface), rows);
    EXPECT_TRUE(boxes.Texts().empty());
    frame.reset();  // the frame ends its own views
}

TEST_F(ViewRebuildTest, TimeRunsFromTheLeftOrTopEdgeWhateverTheDirection) {
    OpenToneWave();
    SpectrogramPlotSettings settings;
    // Where the first block's time lands, by the picture's direction.
    const struct {
        int direction;
        bool oldestAtRecordZero;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        StandInSpectrogram view;
        settings.Direction = int16_t(c.direction);
        SpectrogramViewBinding binding = view.Binding();
        binding.settings = &settings;
        view.Bind(binding);
        UseSpectrogram(view, 40, 2);
        frame->RebuildSpectrogramFromWave(1.0f, 2.0f, 0, false);
        const double first = 1.0, last = 2.0 - 1.0 / 20;
        EXPECT_NEAR(view.History()[0].elapsed, c.oldestAtRecordZero ? first : last, kFrames);
        EXPECT_NEAR(view.History()[38].elapsed, c.oldestAtRecordZero ? last : first, kFrames);
        EXPECT_EQ(view.clears, 20);
        RecordsOf(*frame).m_Views.m_pSpectrogram[0] = nullptr;
    }
}

TEST_F(ViewRebuildTest, OnlyTheViewsThatShowTheModesResultsAreRebuilt) {
    struct Case {
        const char* name;
        int channels, mode;
        bool independent;
        bool left, right;  // whether view 0 and view 1 are drawn
    };
    const Case cases[] = {
        {"mono", 1, 0, false, true, false},
        {"stereo, one scaling: both in view 0", 2, 2, false, true, false},
        {"stereo, own scalings", 2, 2, true, true, true},
        {"a two-channel result", 2, 6, true, true, false},
        {"coherence and transfer function", 2, 11, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete RecordsOf(*frame).m_pWaveFile;
        RecordsOf(*frame).m_pWaveFile = nullptr;
        OpenToneWave(c.channels, c.mode, c.independent);
        StandInSpectrogram views[2];
        UseSpectrogram(views[0], 20, 2, 0);
        UseSpectrogram(views[1], 20, 2, 1);
        for (int v = 0; v < 2; ++v) frame->RebuildSpectrogramFromWave(1.0f, 2.0f, v, false);
        EXPECT_EQ(views[0].clears, c.left ? 10 : 0);
        EXPECT_EQ(views[1].clears, c.right ? 10 : 0);
        EXPECT_EQ(views[1].TimeRangeEnd() > 0.0f, c.right);
        DetachViews();
    }
}

TEST_F(ViewRebuildTest, ARangeTooShortForItsStepsGivesTheNoteAndGoesOn) {
    OpenToneWave();
    StandInSpectrogram view;
    UseSpectrogram(view, 400, 2);
    frame->RebuildSpectrogramFromWave(1.0f, 1.002f, 0, false);
    ASSERT_EQ(boxes.Count(), 1u);
    const platform::MessageBoxRequest box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, kNote);
    EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(box.icon, platform::MessageBoxIcon::None);
    EXPECT_EQ(view.clears, 200);
    EXPECT_NEAR(view.TimeRangeEnd(), 1.002 - 0.002 / 200, kFrames);

    // No segment: the message, and nothing drawn.
    frame->RebuildSpectrogramFromWave(1.5f, 1.5f, 0, false);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[1], "You must first select a time segment.");
    EXPECT_EQ(boxes.Boxes()[1].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(view.clears, 200);
}

TEST_F(ViewRebuildTest, SettingsThatNoLongerMatchTheChainRebuildNothing) {
    OpenToneWave();
    StandInSpectrogram view;
    UseSpectrogram(view, 400, 2);
    // A larger FFT size than the chain's windows were made for: nothing is computed (before,
    // the windows were applied past their end).
    RecordsOf(*frame).m_FftSettings.FFTsize = 4 * kFft;
    frame->RebuildSpectrogramFromWave(0.5f, 3.5f, 0, false);
    EXPECT_EQ(view.clears, 0);
    // The chain made again for the settings: the rebuild runs.
    frame->SetupProcessingChain();
    frame->RebuildSpectrogramFromWave(0.5f, 3.5f, 0, false);
    EXPECT_GT(view.clears, 0);
}

TEST_F(ViewRebuildTest, EscStopsAfterTheStepUnderwayAndTheCaptionComesBack) {
    ASSERT_TRUE(frame->CreateFrameWindow());
    platform::FrameWindow* window = frame->MainWindow();
    QProgressBar* bar = RecordsOf(*frame).m_pStatusbar->ProgressControl();
    ASSERT_NE(bar, nullptr);
    OpenToneWave();
    RecordsOf(*frame).m_pWaveFile->SetPosition(4321);
    StandInSpectrogram view;
    UseSpectrogram(view, 400, 2);
    SizedSurface surface(300, 3);
    RecordsOf(*frame).m_Views.m_pSurfacePlot[0] = &surface;
    std::vector<std::string> captions;
    CancelPollScript poll([&](int call) {
        captions.push_back(window->windowTitle().toStdString());
        EXPECT_TRUE(bar->isVisibleTo(window));
        return call == 3;  // Esc is waiting after the spectrogram's third step
    });
    frame->RebuildSpectrogramFromWave(0.5f, 3.5f, 0, true);
    frame->RebuildSurfacePlotFromWave(0.5f, 3.5f, 0, true);
    ASSERT_EQ(captions.size(), 103u);
    EXPECT_EQ(captions[2], "Rebuilding Spectrogram plot... press <Esc> to cancel.");
    EXPECT_EQ(captions[3], "Rebuilding 3-D Surface plot... press <Esc> to cancel.");
    EXPECT_EQ(poll.kinds, std::vector<platform::CancelKind>(103, platform::CancelKind::EscapeOrLeftClick));
    // The steps done stay: three columns of the spectrogram; the surface went on to the end.
    EXPECT_EQ(view.clears, 3);
    EXPECT_NEAR(view.History()[2 * 199].elapsed, 0.5, kFrames);
    EXPECT_EQ(view.History()[2 * 196].elapsed, 0.0);
    EXPECT_EQ(surface.clears, 100);
    EXPECT_NE(window->windowTitle().toStdString().rfind("Rebuilding", 0), 0u);
    EXPECT_FALSE(bar->isVisibleTo(window));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetPosition(), 4321u);
    DetachViews();
    frame->OnClose();
}

}  // namespace
