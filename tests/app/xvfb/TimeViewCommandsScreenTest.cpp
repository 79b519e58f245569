// The spectrogram and 3-D surface views at work on a real X server, on a wave of 1 kHz for two
// seconds, then 3 kHz, at half scale, in Post Process: the views rebuilt over the wave with their
// control strips; a stretch of 2.5 to 3.5 s marked with the mouse shows inverted, its average
// spectrum peaks at 3 kHz and -6.02 dB (Flattop) and the time series shows it; a held cursor shows
// the level indicator on the colour bar, and on the surface the slanted cursor line
// (QUORVEX_KEEP_SCREENSHOT=P keeps copies of the screen grabs as P-<name>.png).
#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/TProcessingChain.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/audio/AudioDeviceList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"
#include "wavedata/TWaveFile.h"

namespace {

using platform::PixelRect;

class TimeViewCommandsScreenTest : public screen_test::ScreenTest {
protected:
    void SetUp() override {
        testing_support::UseTestAlsaDevices();
        screen_test::ScreenTest::SetUp();
    }
    static int32_t OutputDeviceNumber(const char* pcm) {
        const auto devices = platform::SystemAudioDevices(platform::PcmDirection::Playback);
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].pcmName == pcm) return int32_t(i);
        return -1;
    }
    // 4 s mono, 16-bit, 48 kHz: 1 kHz before 2 s, 3 kHz after, amplitude 0.5 of full scale.
    std::string WriteTones() {
        const std::string path = dir.File("tones.wav");
        TWaveFormat format;
        format.Set(48000, 1, 2, false);
        TWaveFile wave(4 * 48000, format, dir.File(""));
        std::vector<int16_t> frames(4 * 48000);
        for (size_t f = 0; f < frames.size(); ++f) {
            const double hz = f < 2 * 48000 ? 1000.0 : 3000.0;
            frames[f] = int16_t(std::lround(16384.0 * std::sin(2 * M_PI * hz * double(f) / 48000.0)));
        }
        EXPECT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
        wave.SetFileName(path);
        EXPECT_TRUE(wave.Save());
        return path;
    }
    void OpenFrame(CMainFrame& frame) {
        ASSERT_NE(ShowMainWindow(frame), nullptr);
        RecordsOf(frame).m_FftSettings.SmoothingWindow = kWindowFlattop;
        ASSERT_TRUE(OpenForPostProcessing(frame, WriteTones()));
    }
    // The spectrogram view with its strip over the wave: rebuilt over it, or filled by a run.
    void OpenSpectrogram(CMainFrame& frame, bool run, TSpectrogram*& view) {
        OpenFrame(frame);
        ShowSpectrogram(frame, run, view);
    }
    void ShowSpectrogram(CMainFrame& frame, bool run, TSpectrogram*& view) {
        RecordsOf(frame).m_SpectrogramOpts[0].ShowToolbar = 1;
        frame.OpenSpectrogramView(0);
        view = RecordsOf(frame).m_Views.m_pSpectrogram[0];
        ASSERT_NE(view, nullptr);
        ASSERT_NO_FATAL_FAILURE(PassRebuildTimer(*view));
        if (run)
            ASSERT_TRUE(RunPostProcessToEnd(frame));
        else
            frame.RebuildSpectrogramFromWave(0.0f, 4.0f, 0, true);
    }
    // Showing a view starts its rebuild timer. Left to fire during or after a run, it would
    // rebuild the view from the wave in place of the run's picture: once the screen shows the
    // view laid out, the test does the timer's work, which stops it.
    template <class View>
    void PassRebuildTimer(View& view) {
        Grab("opened.png", view);
        view.OnTimer(View::kRebuildTimer);
    }

    // Drags the mouse from time a to b along a time-along-x history (newest at the right).
    static int ColumnOf(const TSpectrogram& view, double seconds) {
        return view.PlotArea().right - RecordOf(view, seconds) - 1;
    }
    // The history record whose time is nearest `seconds`.
    static int RecordOf(const TSpectrogram& view, double seconds) {
        int best = 0;
        for (size_t k = 0; k < view.History().Size(); ++k)
            if (std::fabs(view.History()[k].elapsed - seconds) <
                std::fabs(view.History()[size_t(best)].elapsed - seconds))
                best = int(k);
        return best;
    }
    static void Drag(QWidget* window, QPoint from, QPoint to) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(window, from + (to - from) * i / 10);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A grab of the screen once it shows the picture of `view`'s window as it stands (a repaint
    // would wipe a held cursor); with QUORVEX_KEEP_SCREENSHOT a copy is kept as "<that>-<name>".
    QImage Grab(const std::string& name, const TPlotBase& view) {
        const std::string png = dir.File(name);
        const QImage screen = screen_test::GrabShowingPicture(display, png, *view.Window());
        if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT")) {
            std::error_code ignored;
            std::filesystem::copy_file(png, std::string(keep) + "-" + name,
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
        return screen;
    }
    // A right click at `at` and the pop-up's average command chosen; what the item showed.
    static std::vector<std::string> ChooseAverageFromPopUp(const TSpectrogram& view, QPoint at) {
        std::vector<std::string> shown;
        // The click returns once the pop-up has closed; until it is up, it is looked for.
        QTimer lookFor;
        QObject::connect(&lookFor, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            lookFor.stop();
            for (QAction* a : menu->actions()) {
                if (a->text().toStdString() != "Compute and Display &Average Spectrum") continue;
                shown.push_back(a->isEnabled() ? "enabled" : "grey");
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            menu->close();
        });
        lookFor.start(10);
        QTest::mouseClick(view.Window(), Qt::RightButton, Qt::NoModifier, at);
        return shown;
    }
    // The main spectrum's highest peak: its frequency and level.
    static void Peak(CMainFrame& frame, float& hz, float& level) {
        TSpectralData* s = RecordsOf(frame).m_Chain.Spectrum(0);
        s->FindNthPeakBin(s->GetFirstBin(), s->GetLastBin(), &hz, &level, 0);
    }
};

TEST_F(TimeViewCommandsScreenTest, TheSpectrogramMarksAStretchThatFeedsTheSegmentCommands) {
    CMainFrame frame;
    TSpectrogram* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSpectrogram(frame, false, view));

    // The strip: every control inside it, the captions drawn.
    for (int id : {401, 402, 403, 404, 410, 411, 412, 420, 450, 451, 452, 453, 480}) {
        QWidget* control = view->ChildControl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisible()) << id;
        EXPECT_GE(control->geometry().top(), 0) << id;
        EXPECT_LE(control->geometry().bottom(), view->Margins().controlStrip) << id;
    }
    std::vector<platform::DrawnText> texts;
    platform::Canvas::RecordTexts(&texts);
    view->Invalidate(true);
    view->UpdateWindow();
    platform::Canvas::RecordTexts(nullptr);
    int captions = 0;
    for (const auto& t : texts) captions += t.text == "Plot Top" || t.text == "Plot Range:";
    EXPECT_EQ(captions, 2);

    // A held cursor shows the level on the colour bar.
    const PixelRect plot = view->PlotArea();
    // On the 3 kHz line at 3 s: the highest level of that column.
    const int x3 = ColumnOf(*view, 3.0);
    int loudest = 0;
    for (int y = 0; y < view->PanePicture(0).height(); ++y)
        if (view->GetLevelAt(x3, plot.top + y) > view->GetLevelAt(x3, plot.top + loudest)) loudest = y;
    const QPoint at(x3, plot.top + loudest);
    QTest::mousePress(view->Window(), Qt::LeftButton, Qt::NoModifier, at);
    const QImage held = Grab("spectrogram-indicator.png", *view);
    ASSERT_TRUE(view->Indicator().Shown());
    const QPoint box = view->Window()->mapToGlobal(QPoint(view->Indicator().X, view->Indicator().Y));
    EXPECT_EQ(held.pixel(box) & 0xFFFFFF, 0u) << "the indicator's frame";
    EXPECT_GT(view->LevelValue(), -12.0);
    QTest::mouseRelease(view->Window(), Qt::LeftButton, Qt::NoModifier, at);

    // Select latched, the mouse marks 2.5 to 3.5 s.
    view->OnCommand(TSpectrogram::kSelectButton);
    const int x1 = ColumnOf(*view, 2.5), x2 = ColumnOf(*view, 3.5);
    Drag(view->Window(), QPoint(x1, plot.top + 20), QPoint(x2, plot.top + 20));
    ASSERT_TRUE(view->CanPlaySelection());
    float start = 0.0f, end = 0.0f;
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_NEAR(start, 2.5, 0.05);
    EXPECT_NEAR(end, 3.5, 0.05);

    // The frame's Play plays the stretch through the view, whose Play button shows it; the
    // end of the playback releases the button.
    RecordsOf(frame).m_Device.SoundCardDriverMode = kDriverWaveAudio;
    RecordsOf(frame).m_Device.OutputDeviceIndex = OutputDeviceNumber("virt_out");
    ASSERT_GE(RecordsOf(frame).m_Device.OutputDeviceIndex, 0);
    auto* play = static_cast<CToolBtn*>(view->ChildControl(TSpectrogram::kPlayButton));
    frame.OnPlay();
    EXPECT_EQ(RecordsOf(frame).m_Run.m_bPlaybackRunning, 1);
    EXPECT_TRUE(play->IsLatched());
    frame.StopPlayback();
    EXPECT_FALSE(play->IsLatched());

    const QImage screen = Grab("spectrogram-selection.png", *view);
    const QRect pane = screen_test::OnScreen(*view->Window(), QRect(plot.left, plot.top, plot.Width(), plot.Height()));
    const int mid = (x1 + x2) / 2 - plot.left, row = plot.Height() / 2;
    EXPECT_EQ(screen.pixel(pane.left() + mid, pane.top() + row) & 0xFFFFFF,
              ~view->PanePicture(0).pixel(mid, row) & 0xFFFFFF)
        << "the band is inverted";
    const int outside = x1 - plot.left - 40;
    EXPECT_EQ(screen.pixel(pane.left() + outside, pane.top() + row) & 0xFFFFFF,
              view->PanePicture(0).pixel(outside, row) & 0xFFFFFF);

    // The time series on the stretch, within a column, and its average spectrum.
    view->OnCommand(kTimeViewTimeSeries);
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSeriesPlot, nullptr);
    const double rate = 48000.0, column = 2.0 * 8192 / rate;
    EXPECT_NEAR(RecordsOf(frame).m_Views.m_pSeriesPlot->FirstVisible() / rate, 2.5, column);
    EXPECT_NEAR(RecordsOf(frame).m_Views.m_pSeriesPlot->LastVisible() / rate, 3.5, column);
    view->OnCommand(kTimeViewAverageSpectrum);
    float hz = 0.0f, level = 0.0f;
    Peak(frame, hz, level);
    EXPECT_NEAR(hz, 3000.0f, 12.0f);
    EXPECT_NEAR(level, -6.02f, 0.05f);
}

TEST_F(TimeViewCommandsScreenTest, AStretchMarkedThroughTheStripAndTheMenuGivesItsAverageSpectrum) {
    // As a user does it: the strip's Select button clicked, the band dragged, the pop-up's
    // Compute and Display Average Spectrum chosen.
    for (const auto& [run, resize] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        SCOPED_TRACE(std::string(run ? "filled by a run" : "rebuilt") + (resize ? ", maximised" : ""));
        testing_support::ScriptedMessageBoxPresenter boxes;
        CMainFrame frame;
        TSpectrogram* view = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenSpectrogram(frame, run, view));
        if (resize) {
            // Maximised, the view is rebuilt over the wave at its new size when its timer fires.
            QMdiSubWindow* sub = view->Window()->SubWindow();
            sub->showMaximized();
            ASSERT_TRUE(screen_test::WaitMaximised(*sub));
            view->OnTimer(TSpectrogram::kRebuildTimer);
        }
        QWidget* select = view->ChildControl(TSpectrogram::kSelectButton);
        ASSERT_NE(select, nullptr);
        QTest::mouseClick(select, Qt::LeftButton);
        const PixelRect plot = view->PlotArea();
        const int x1 = ColumnOf(*view, 2.5), x2 = ColumnOf(*view, 3.5);
        Drag(view->Window(), QPoint(x1, plot.top + 20), QPoint(x2, plot.top + 20));
        ASSERT_TRUE(view->CanPlaySelection());
        Grab(run      ? "spectrogram-run-selection.png"
             : resize ? "spectrogram-maximised-selection.png"
                      : "spectrogram-strip-selection.png",
             *view);

        EXPECT_EQ(ChooseAverageFromPopUp(*view, QPoint((x1 + x2) / 2, plot.top + 40)),
                  std::vector<std::string>{"enabled"});
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
        float hz = 0.0f, level = 0.0f;
        Peak(frame, hz, level);
        EXPECT_NEAR(hz, 3000.0f, 12.0f);
        EXPECT_NEAR(level, -6.02f, 0.05f);
    }
}

TEST_F(TimeViewCommandsScreenTest, AStretchMarkedInEveryLayoutGivesItsAverageSpectrum) {
    // Every time direction, one pane or both channels in two, rebuilt with either scroll type or
    // filled by a run: the band dragged over the 2.5 to 3.5 s of the drawn history is what the
    // pop-up's average takes. (A run in overlapped scrolling wraps within the two short panes, and
    // a band across its write position is refused by design.)
    const std::string stereoPath = dir.File("stereo.wav");
    {
        TWaveFormat format;
        format.Set(48000, 2, 2, false);
        TWaveFile wave(4 * 48000, format, dir.File(""));
        std::vector<int16_t> frames(2 * 4 * 48000);
        for (size_t f = 0; f < frames.size() / 2; ++f) {
            const double hz = f < 2 * 48000 ? 1000.0 : 3000.0;
            frames[2 * f] = frames[2 * f + 1] =
                int16_t(std::lround(16384.0 * std::sin(2 * M_PI * hz * double(f) / 48000.0)));
        }
        ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
        wave.SetFileName(stereoPath);
        ASSERT_TRUE(wave.Save());
    }
    for (int direction = 0; direction < 4; ++direction)
        for (int scroll = 0; scroll < 2; ++scroll)
            for (bool stereo : {false, true})
                for (bool run : {false, true}) {
                    if (run && scroll == 1) continue;
                    SCOPED_TRACE("direction " + std::to_string(direction) + ", scroll " + std::to_string(scroll) +
                                 (stereo ? ", two panes" : ", one pane") + (run ? ", run" : ", rebuilt"));
                    testing_support::ScriptedMessageBoxPresenter boxes;
                    CMainFrame frame;
                    ASSERT_NE(ShowMainWindow(frame), nullptr);
                    RecordsOf(frame).m_FftSettings.SmoothingWindow = kWindowFlattop;
                    // The frame reopens the last run's wave at its start; this case's wave replaces it.
                    frame.DestroyCurrentWave();
                    ASSERT_TRUE(OpenForPostProcessing(frame, stereo ? stereoPath : WriteTones()));
                    if (stereo) {
                        RecordsOf(frame).m_FftSettings.Format = RecordsOf(frame).m_pWaveFile->GetFormat();
                        RecordsOf(frame).m_FftSettings.ChannelProcessing = TProcessingChain::kBothChannels;
                        RecordsOf(frame).m_FftSettings.IndependentScalingAndCalibration = 0;
                        frame.SetupProcessingChain();
                    }
                    RecordsOf(frame).m_SpectrogramOpts[0].Direction = int16_t(direction);
                    RecordsOf(frame).m_SpectrogramOpts[0].ScrollType = int16_t(scroll);
                    TSpectrogram* view = nullptr;
                    ASSERT_NO_FATAL_FAILURE(ShowSpectrogram(frame, run, view));
                    EXPECT_EQ(view->PaneCount(), stereo ? 2 : 1);
                    const PixelRect pane = stereo ? view->LowerPaneRect() : view->PlotArea();
                    const auto pointOf = [&](int k) {
                        switch (direction) {
                        case 0: return QPoint(pane.right - k - 1, pane.top + 20);
                        case 1: return QPoint(pane.left + k, pane.top + 20);
                        case 2: return QPoint(pane.left + 20, pane.bottom - k - 1);
                        default: return QPoint(pane.left + 20, pane.top + k);
                        }
                    };
                    QWidget* select = view->ChildControl(TSpectrogram::kSelectButton);
                    ASSERT_NE(select, nullptr);
                    QTest::mouseClick(select, Qt::LeftButton);
                    const QPoint a = pointOf(RecordOf(*view, 2.5)), b = pointOf(RecordOf(*view, 3.5));
                    Drag(view->Window(), a, b);
                    ASSERT_TRUE(view->CanPlaySelection());
                    float start = 0.0f, end = 0.0f;
                    view->GetSelectedSampleRange(&start, &end);
                    EXPECT_NEAR(start, 2.5, 0.2);
                    EXPECT_NEAR(end, 3.5, 0.2);
                    if (direction == 0 && scroll == 0)
                        Grab(std::string("layout-") + (stereo ? "stereo" : "mono") + (run ? "-run" : "") + ".png", *view);
                    EXPECT_EQ(ChooseAverageFromPopUp(*view, (a + b) / 2), std::vector<std::string>{"enabled"});
                    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
                    float hz = 0.0f, level = 0.0f;
                    Peak(frame, hz, level);
                    EXPECT_NEAR(hz, 3000.0f, 12.0f);
                    EXPECT_NEAR(level, -6.02f, 0.05f);
                }
}

TEST_F(TimeViewCommandsScreenTest, TheSurfaceShowsItsSlantedCursorAndIndicatorAndMarksAStretch) {
    CMainFrame frame;
    OpenFrame(frame);
    RecordsOf(frame).m_SurfaceOpts[0].ShowToolbar = 1;
    frame.OnViewSurface();
    TSurfacePlot* view = RecordsOf(frame).m_Views.m_pSurfacePlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(PassRebuildTimer(*view));
    frame.RebuildSurfacePlotFromWave(0.0f, 4.0f, 0, true);

    const PixelRect pane = view->PaneRect(0);
    const QPoint at(pane.left + pane.Width() / 2, pane.bottom - pane.Height() / 3);
    const QImage before = view->Window()->Image().copy();
    QTest::mousePress(view->Window(), Qt::LeftButton, Qt::NoModifier, at);
    const QImage held = Grab("surface-cursor.png", *view);
    ASSERT_TRUE(view->Indicator().Shown());
    const QPoint box = view->Window()->mapToGlobal(QPoint(view->Indicator().X, view->Indicator().Y));
    EXPECT_EQ(held.pixel(box) & 0xFFFFFF, 0u) << "the indicator's frame";
    // The slanted line: a pixel 30 rows above the point lies 10 columns right, inverted.
    int inverted = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        const QPoint slant(at.x() + 30 / view->RowSpacing() + dx, at.y() - 30);
        inverted += (held.pixel(view->Window()->mapToGlobal(slant)) & 0xFFFFFF) == (~before.pixel(slant) & 0xFFFFFF);
    }
    EXPECT_GE(inverted, 1);
    QTest::mouseRelease(view->Window(), Qt::LeftButton, Qt::NoModifier, at);

    // A stretch marked across the rows: rows up from the pane's bottom are older.
    view->OnCommand(TSurfacePlot::kSelectButton);
    // From the row of 2.6 s to that of 3.4 s, inside the 3 kHz half.
    const auto rowOf = [&](double seconds) {
        int best = 0;
        for (int k = 0; k < view->Rows().Count(); ++k)
            if (std::fabs(view->Rows().Row(k).Elapsed - seconds) < std::fabs(view->Rows().Row(best).Elapsed - seconds))
                best = k;
        return pane.bottom - best - 1;
    };
    Drag(view->Window(), QPoint(at.x(), rowOf(2.6)), QPoint(at.x(), rowOf(3.4)));
    ASSERT_TRUE(view->CanPlaySelection());
    float start = 0.0f, end = 0.0f;
    view->GetSelectedSampleRange(&start, &end);
    EXPECT_LT(start, end);
    Grab("surface-selection.png", *view);
    view->OnCommand(kTimeViewAverageSpectrum);
    float hz = 0.0f, level = 0.0f;
    Peak(frame, hz, level);
    EXPECT_NEAR(level, -6.02f, 0.05f);
}

}  // namespace
