/*
 * Exercises the CStatusbar widget: level meter, pane layout, run-state text, repaints, progress
 * control and quick-setting menus. Each test sets fields in `records`, which the bar reads, and
 * scripts `links`, which answers the bar's questions and logs the commands it sends. Levels, state
 * text and pane positions change when UpdateLevelMeters, UpdateStateText, Refresh or LayoutPanes
 * runs, while PaneText and QuickSettingItems reflect the records at the moment of the call. Looks
 * are checked on pixels painted into an off-screen image. The repaint tests show the bar and
 * record its paint events instead.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "app/CStatusbar.h"
#include "app/FrameFixture.h"
#include "app/PaintEvents.h"
#include "app/StandInBarRecords.h"
#include "app/StatusbarLinks.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "support/QtTestApp.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

using platform::FromQRgb;
using platform::MakeRgb;
using platform::PixelRect;

// Records the frame commands the bar runs and answers for a port that accepts a set of
// (rate, bytes per sample) formats.
struct ScriptedLinks : StatusbarLinks {
    void Stop() override { calls.push_back("Stop"); }
    void ApplySettings() override { calls.push_back("ApplySettings"); }
    void Run() override { calls.push_back("Run"); }
    void SetOperatingMode(int mode) override { calls.push_back("Mode " + std::to_string(mode)); }
    void ClearConfigurationName() override { calls.push_back("ClearConfigurationName"); }
    bool HasInputPort() override { return hasPort; }
    // The set starts empty, so a test that lists no formats gets every one refused, even though
    // `hasPort` is true by default.
    bool IsFormatSupported(int rate, int bytes) override { return accepted.count({rate, bytes}) != 0; }
    int64_t InputFilledFrames() override { return filled; }
    double RunElapsedSeconds() override { return elapsed; }
    // A negative entry means no utility measures: the function returns false and leaves `level`
    // untouched. 0 is a genuine reading, so it returns true and must not be confused with "none".
    bool MeasuringUtilityLevel(int channel, int& level) override {
        if (measured[channel] < 0) return false;
        level = measured[channel];
        return true;
    }

    std::vector<std::string> calls;
    bool hasPort = true;
    std::set<std::pair<int, int>> accepted;
    // Frames reported as waiting in the input. The first-block percentage comes from this: 4096
    // frames of an 8192-point block read as 50 %.
    int64_t filled = 0;
    double elapsed = 0.0;
    int measured[2] = {-1, -1};  // a measuring utility's level of each channel; -1: none
};

// 16-bit samples whose peak gives the level meter reading `level` (percent of full scale).
// Writes one sample at `level` (0 … 100 on the meter) into a zeroed block.
void SetBlockLevel(TSampleBlock& block, int level) {
    // Searches for the smallest sample whose truncated logarithmic percentage reaches `level`. For
    // 50, sample 181 gives 49.99, cut to 49, and 182 gives 50.05, so the peak is 182. Level 0
    // stops at sample 1, whose logarithm is 0. Very low levels can't all be hit: 2 already reads
    // 6, so asking for 3 yields 6.
    int16_t peak = level >= 100 ? int16_t(32767) : int16_t(1);
    for (int s = 1; s < 32767 && level < 100; ++s) {
        if (int(100.0 * std::log10(double(s)) / std::log10(32767.0)) >= level) {
            peak = int16_t(s);
            break;
        }
    }
    // Clearing comes first: it removes the louder peak an earlier call may have left, and done
    // after the copy it would wipe out the new sample.
    block.FillZero();
    std::memcpy(block.GetSamplePointer(3), &peak, sizeof peak);
}

class StatusbarTest : public FrameFixture {
protected:
    // Channel `channel`'s block of the records' chain at `level` on the meter; a chain without
    // that channel is built first (for two channels when it is the right one).
    void SetChannelLevel(int channel, int level) {
        // The chain is built once and then reused, so later calls merely overwrite the block's
        // samples. Build takes its format from `records.fft`, which is why the two-channel format
        // has to be set before it runs. Asking for channel 1 on a mono chain therefore also turns
        // the records stereo.
        if (!records.chain.Block(channel)) {
            if (channel == 1) records.fft.Format.Set(48000, 2, 2, false);
            const ScalingSettings scaling[2] = {ScalingSettings::Defaults(), ScalingSettings::Defaults()};
            const CalibrationSettings calibration[2] = {CalibrationSettings::Defaults(0),
                                                        CalibrationSettings::Defaults(1)};
            const uint16_t peakHold[2] = {};
            records.chain.Build(records.fft, scaling, calibration, peakHold);
        }
        SetBlockLevel(*records.chain.Block(channel), level);
    }

    // A bar 986 pixels wide: with the mono window pane ending at 580 its meter is 400 wide.
    static constexpr int kWidth = 986;

    // The order matters: the Qt application must exist before any widget is constructed, and the
    // FFT size and windows are filled in before LayoutPanes, because the window pane's width
    // depends on them.
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        records.fft.FFTsize = 8192;
        records.fft.SmoothingWindow = kWindowHanning;
        records.fft.SmoothingWindowR = kWindowHanning;
        bar = std::make_unique<CStatusbar>(records, nullptr, &links);
        bar->resize(kWidth, CStatusbar::kBarHeight);
        bar->LayoutPanes();  // a hidden widget gets its resize event only when shown
        bar->CreateProgressControl();
        bar->CreateControls();
    }
    // The bar goes first because it works on `records` and `links`. The raw pointer in the records
    // is cleared before the wave it points to is freed, and the wave is gone before the base
    // fixture cleans up, since it was opened with the path of `dir`.
    void TearDown() override {
        bar.reset();
        records.wave = nullptr;
        wave.reset();
        FrameFixture::TearDown();
    }

    // Paints without showing the widget. A new QImage has undefined contents, so a pixel a test
    // reads is meaningful only if Paint has covered it.
    QImage Render() {
        QImage image(bar->width(), CStatusbar::kBarHeight, QImage::Format_RGB32);
        platform::Canvas canvas(image);
        bar->Paint(canvas);
        return image;
    }
    void OpenWave(const TWaveFormat& format) {
        wave = std::make_unique<TWaveFile>(1000, format, dir.Path().string());
        // The records hold a plain pointer; the fixture's `wave` keeps ownership and must outlive
        // its use by the bar.
        records.wave = wave.get();
    }
    // Sets both windows along with the format, then lays out again, because two different window
    // names need a wider pane and push the meter to the right.
    void Stereo(uint16_t left, uint16_t right) {
        records.fft.Format.Set(48000, 2, 2, false);
        records.fft.SmoothingWindow = left;
        records.fft.SmoothingWindowR = right;
        bar->LayoutPanes();
    }

    ScriptedLinks links;
    StandInBarRecords records;
    // Declared after `links` and `records`, so that even without TearDown the bar would be
    // destroyed before the objects it was given.
    std::unique_ptr<CStatusbar> bar;
    std::unique_ptr<TWaveFile> wave;
};

// ---- the level meter

TEST_F(StatusbarTest, MeterDrawsGreenToOrangeSegmentsUpToTheLevel) {
    // The running flag is needed: a stopped run shows level 0 whatever the block holds.
    records.run.m_bRunning = 1;
    SetChannelLevel(0, 50);
    // Confirms that the helper's sample really gives 50, so a later mismatch points at the bar and
    // not at the test data.
    ASSERT_EQ(records.chain.Block(0)->PeakAbsolute(), 50);
    bar->UpdateLevelMeters();
    ASSERT_EQ(bar->GetLevel(0), 50);
    const PixelRect meter = bar->GetMeterRect();
    ASSERT_EQ(meter.Width(), 400);
    ASSERT_EQ(meter.Height(), 17);
    // Height of one channel's bar: (17 - 6) / 2 is 5 in whole numbers. The left channel takes rows
    // 2 to 6 of the meter and the right one rows 9 to 13, with two background rows between them.
    const int t = (17 - 6) / 2;
    const uint32_t face = platform::SystemColour(platform::SystemColourRole::ButtonFace);

    const QImage image = Render();
    const int top = meter.top + 2;
    for (int y = top; y < top + t; ++y) {
        // Level 50 of a 400-pixel meter gives n = 200, and columns 1 to 199 are painted. Every
        // fourth column is a grey divider; the others run from green to orange over the full meter
        // width, not over the lit part. At j = 101, g is 101 * 255 / 400 = 64, which gives the
        // colour (64, 234, 0).
        for (int j = 1; j < 200; ++j) {
            const int g = j * 255 / 400;
            const uint32_t expected = j % 4 == 0 ? MakeRgb(128, 128, 128) : MakeRgb(g, 255 - g / 3, 0);
            ASSERT_EQ(FromQRgb(image.pixel(meter.left + 2 + j, y)), expected) << "j " << j << " y " << y;
        }
        EXPECT_EQ(FromQRgb(image.pixel(meter.left + 2, y)), face);        // j = 0
        EXPECT_EQ(FromQRgb(image.pixel(meter.left + 2 + 200, y)), face);  // j = n
    }
    // Rows just below and just above the bar must show the background, which pins its height to
    // exactly `t` rows.
    EXPECT_EQ(FromQRgb(image.pixel(meter.left + 10, top + t)), face);
    EXPECT_EQ(FromQRgb(image.pixel(meter.left + 10, top - 1)), face);
    // The right bar of a mono input stays empty.
    for (int y = meter.top + t + 4; y < meter.top + 2 * t + 4; ++y) {
        EXPECT_EQ(FromQRgb(image.pixel(meter.left + 10, y)), face);
    }
}

TEST_F(StatusbarTest, From99TheBarIsSolidRedAndCountsAsOverload) {
    struct Case {
        int level;
        bool solid;
        int overloads;
    };
    const Case cases[] = {{98, false, 0}, {99, true, 1}, {100, true, 1}};
    const int t = 5;
    for (const Case& c : cases) {
        records.run.m_bRunning = 1;
        // Cleared for each case, so the count compared is that of a single Refresh.
        records.run.m_OverloadCount[1] = 0;
        records.fft.Format.Set(48000, 2, 2, false);
        SetChannelLevel(1, c.level);
        bar->Refresh(2);
        ASSERT_EQ(bar->GetLevel(1), c.level);
        EXPECT_EQ(records.run.m_OverloadCount[1], c.overloads) << c.level;
        const PixelRect meter = bar->GetMeterRect();
        const QImage image = Render();
        const int top = meter.top + t + 4;
        const uint32_t red = MakeRgb(255, 0, 0);
        // Solid: every pixel from left + 3 to the meter's right edge. Segments: never red
        // below 98 % of the width, and grey every fourth pixel.
        for (int y = top; y < top + t; ++y) {
            // The four columns separate the two styles. Column 1 would be green and column 4 a
            // grey divider. Column 391 is the last one lit at level 98 (n = 392) and is coloured
            // (249, 172, 0), and the meter's last column is unlit at 98. Only the solid style
            // makes all four red.
            EXPECT_EQ(FromQRgb(image.pixel(meter.left + 3, y)) == red, c.solid) << c.level;
            EXPECT_EQ(FromQRgb(image.pixel(meter.left + 2 + 4, y)) == red, c.solid) << c.level;
            EXPECT_EQ(FromQRgb(image.pixel(meter.left + 2 + 391, y)) == red, c.solid) << c.level;
            EXPECT_EQ(FromQRgb(image.pixel(meter.right - 1, y)) == red, c.solid) << c.level;
        }
        // Column 391 must be lit in every case, which shows that level 98 really reaches that far
        // and that the "not red" result is not just bare background.
        EXPECT_NE(FromQRgb(image.pixel(meter.left + 2 + 391, top)),
                  platform::SystemColour(platform::SystemColourRole::ButtonFace));
    }
    // Stopped: the levels read 0 and nothing counts.
    records.run.m_bRunning = 0;
    bar->UpdateLevelMeters();
    EXPECT_EQ(bar->GetLevel(1), 0);
    // The 1 is left over from the last case; the stopped update neither adds to it nor resets it.
    EXPECT_EQ(records.run.m_OverloadCount[1], 1);
}

TEST_F(StatusbarTest, AMeasuringUtilitysLevelTakesTheBlocksPlaceAndAStoppedRunShowsNone) {
    struct Case {
        const char* what;
        bool running;
        int utility;  // -1: no utility measures
        int level;
        int overloads;
    };
    const Case cases[] = {
        {"the block's level", true, -1, 40, 0},        {"the utility's level", true, 70, 70, 0},
        {"the utility's overload", true, 100, 100, 1}, {"the utility's quiet input over a loud block", true, 0, 0, 0},
        {"stopped, with a utility", false, 100, 0, 0}, {"stopped, without one", false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // When the utility reads 0 the block is made full scale, so using the block by mistake
        // would show 100 and count an overload. In the other cases the block's 40 differs from the
        // utility's 70 and 100, so the source of the level is visible.
        SetChannelLevel(0, c.utility == 0 ? 100 : 40);
        records.run.m_bRunning = c.running ? 1 : 0;
        records.run.m_OverloadCount[0] = 0;
        links.measured[0] = c.utility;
        bar->Refresh(3);
        EXPECT_EQ(bar->GetLevel(0), c.level);
        EXPECT_EQ(records.run.m_OverloadCount[0], c.overloads);
    }
}

TEST_F(StatusbarTest, AMeterFourPixelsWideOrLessDrawsNothing) {
    records.run.m_bRunning = 1;
    SetChannelLevel(0, 100);
    // The sums are the panes' right edge, a 3-pixel gap, the space for the meter and a 3-pixel
    // margin. Widths 590 and 591 leave 4 and 5 pixels, one on each side of the limit.
    for (int width : {580 + 3 + 4 + 3, 580 + 3 + 5 + 3}) {
        bar->resize(width, CStatusbar::kBarHeight);
        bar->Refresh(2);
        const PixelRect meter = bar->GetMeterRect();
        const QImage image = Render();
        // Level 100 is drawn solid red from column left + 3, so this one pixel tells whether
        // anything was painted.
        const bool drawn = FromQRgb(image.pixel(meter.left + 3, meter.top + 2)) == MakeRgb(255, 0, 0);
        EXPECT_EQ(drawn, meter.Width() > 4) << meter.Width();
    }
}

// ---- panes

TEST_F(StatusbarTest, PanesFollowTheFormatAndWindows) {
    bar->LayoutPanes();
    EXPECT_EQ(bar->GetPaneRect(CStatusbar::kPaneRunState), (PixelRect{3, 3, 120, 20}));
    EXPECT_EQ(bar->GetPaneRect(CStatusbar::kPaneFftSize), (PixelRect{405, 3, 505, 20}));
    EXPECT_EQ(bar->GetPaneRect(CStatusbar::kPaneWindow).right, 580);
    EXPECT_EQ(bar->GetMeterRect(), (PixelRect{583, 3, kWidth - 3, 20}));
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneMode), "Real Time");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneRate), "48000 Hz");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneBits), "16 Bit");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneChannels), "Mono");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneFftSize), "FFT 8192 pts");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneWindow), "Hanning");

    // Two channels with the same window share one name, so the pane keeps its mono width.
    Stereo(kWindowHanning, kWindowHanning);
    EXPECT_EQ(bar->GetPaneRect(CStatusbar::kPaneWindow).right, 580);
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneWindow), "Hanning");

    // Different windows list both names and move the pane's edge from 580 to 652. The meter
    // follows 3 pixels behind at 655, so its width shrinks by the same 72 pixels.
    Stereo(kWindowHanning, kWindowFlattop);
    EXPECT_EQ(bar->GetPaneRect(CStatusbar::kPaneWindow).right, 652);
    EXPECT_EQ(bar->GetMeterRect().left, 655);
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneWindow), "Hanning, Flattop");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneChannels), "Stereo");
    // x = 600 now lies inside the widened window pane, yet no menu is offered while the channels
    // use different windows.
    EXPECT_TRUE(bar->QuickSettingItems(QPoint(600, 10)).empty());
}

TEST_F(StatusbarTest, InRecorderModeAnOpenWaveGivesTheRateAndBits) {
    OpenWave(TWaveFormat(22050, 1, 3));
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneRate), "48000 Hz");  // Real Time: the analyzer's
    records.operatingMode = kModeRecorder;
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneRate), "22050 Hz");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneBits), "24 Bit");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneMode), "Recorder");
    // The wave is still open here, but Post Process shows the analyzer's rate again. The format
    // menus behave differently: an open wave withholds them in this mode as well as in Recorder
    // mode.
    records.operatingMode = kModePostProcess;
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneRate), "48000 Hz");
    EXPECT_EQ(bar->PaneText(CStatusbar::kPaneMode), "Post Process");
}

TEST_F(StatusbarTest, TheStateTextIsDrawnInItsColourInsideItsPane) {
    // Pixels of the run-state pane that are near black, and near red.
    auto ink = [&](bool red) {
        const QImage image = Render();
        int n = 0;
        for (int y = 3; y < 20; ++y) {
            for (int x = 3; x < 120; ++x) {
                const QRgb c = image.pixel(x, y);
                // The conditional yields a bool that adds 0 or 1. The limits of 80 and 200 leave
                // room for smoothed letter edges, whose pixels are not pure black or red.
                n += red ? qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80
                         : qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
            }
        }
        return n;
    };
    bar->UpdateStateText();
    EXPECT_GT(ink(false), 20);
    EXPECT_EQ(ink(true), 0);
    // Running with the trigger enabled and nothing detected gives the waiting text, which is one
    // of the red ones.
    records.run.m_bRunning = 1;
    records.trigger.Enable = 1;
    bar->UpdateStateText();
    ASSERT_TRUE(bar->IsStateTextRed());
    EXPECT_GT(ink(true), 20);
    EXPECT_EQ(ink(false), 0);
}

// ---- the run-state text

TEST_F(StatusbarTest, StateTextFollowsTheRun) {
    // Each entry's `set` changes just the fields that matter, on top of the defaults the loop
    // restores, so an entry reads as the difference from a plain run that has analysed no block
    // yet.
    struct Case {
        const char* name;
        std::function<void(StandInBarRecords&, ScriptedLinks&)> set;
        const char* text;
        bool red;
    };
    const std::vector<Case> cases = {
        {"stopped", [](StandInBarRecords&, ScriptedLinks&) {}, "Stopped", false},
        {"start delay with trigger",
         [](StandInBarRecords& f, ScriptedLinks& l) {
             f.run.m_bRunning = 1;
             f.trigger.Enable = 1;
             // The delay wins over the trigger while it lasts: 2.0 - 0.5 leaves 1.5 seconds, and
             // the text is not red yet.
             f.runControl.bEnableRunDelay = 1;
             f.runControl.RunDelaySeconds = 2.0f;
             l.elapsed = 0.5;
         },
         "Start Delay (1.5)...", false},
        {"delay passed, waiting for the trigger",
         [](StandInBarRecords& f, ScriptedLinks& l) {
             f.run.m_bRunning = 1;
             f.trigger.Enable = 1;
             f.runControl.bEnableRunDelay = 1;
             f.runControl.RunDelaySeconds = 2.0f;
             l.elapsed = 2.5;
         },
         "Waiting For Trigger...", true},
        {"trigger detected",
         [](StandInBarRecords& f, ScriptedLinks&) {
             f.run.m_bRunning = 1;
             f.trigger.Enable = 1;
             f.run.m_bTriggerDetected = 1;
         },
         "Trigger Detected...", true},
        {"post-trigger block filling, under 10 %",
         [](StandInBarRecords& f, ScriptedLinks&) {
             f.run.m_bRunning = 1;
             f.trigger.Enable = 1;
             f.run.m_bPostTriggerFilling = 1;
             // Below 10 % the text stays at "Trigger Detected..."; from the 42.7 of the next entry
             // it shows a percentage, cut to 42 and not rounded.
             f.run.m_PostTriggerFillPct = 9.9f;
         },
         "Trigger Detected...", true},
        {"post-trigger block filling",
         [](StandInBarRecords& f, ScriptedLinks&) {
             f.run.m_bRunning = 1;
             f.trigger.Enable = 1;
             f.run.m_bPostTriggerFilling = 1;
             f.run.m_PostTriggerFillPct = 42.7f;
         },
         "Acquiring FFT (42%)", true},
        {"continuing after a trigger in a recording",
         [](StandInBarRecords& f, ScriptedLinks&) {
             f.run.m_bRunning = 1;
             f.trigger.Enable = 1;
             // In continue mode, once one trigger has been counted, the trigger texts give way to
             // the ordinary run texts and the red goes too.
             f.trigger.Mode = kTriggerModeContinue;
             f.run.m_TriggerCount = 1;
             f.run.m_BlocksAnalysed = 3;
             f.operatingMode = kModeRecorder;
         },
         "Recording...", false},
        {"filling the first block", [](StandInBarRecords&, ScriptedLinks& l) { l.filled = 4096; },
         "Acquiring FFT (50%)", false},
        {"first block of a decimated run",
         [](StandInBarRecords& f, ScriptedLinks& l) {
             // Decimation by 4 means one block needs 4 * 8192 = 32768 input frames, so 4096 of
             // them are 12.5 %, shown as 12.
             f.fft.DecimationRatio = 4;
             l.filled = 4096;
         },
         "Acquiring FFT (12%)", false},
        {"ring holding more than a block", [](StandInBarRecords&, ScriptedLinks& l) { l.filled = 100000; },
         "Acquiring FFT (100%)", false},
        {"start delay without trigger",
         [](StandInBarRecords& f, ScriptedLinks& l) {
             f.runControl.bEnableRunDelay = 1;
             f.runControl.RunDelaySeconds = 2.0f;
             // 2.0 - 0.25 leaves 1.75, and here the one decimal is rounded, to 1.8, unlike the
             // truncated percentages.
             l.elapsed = 0.25;
         },
         "Start Delay (1.8)...", false},
        {"start delay passed before the first block",
         [](StandInBarRecords& f, ScriptedLinks& l) {
             f.runControl.bEnableRunDelay = 1;
             f.runControl.RunDelaySeconds = 2.0f;
             // The remaining time is held at 0.0 and doesn't go negative. Without a trigger the
             // delay text stays up after the delay has run out, as long as no frames have arrived
             // and no block is analysed.
             l.elapsed = 3.0;
         },
         "Start Delay (0.0)...", false},
        {"running", [](StandInBarRecords& f, ScriptedLinks&) { f.run.m_BlocksAnalysed = 1; }, "Running...", false},
        {"recording",
         [](StandInBarRecords& f, ScriptedLinks&) {
             f.run.m_BlocksAnalysed = 1;
             f.operatingMode = kModeRecorder;
         },
         "Recording...", false},
        {"playing a recording",
         [](StandInBarRecords& f, ScriptedLinks&) {
             f.run.m_BlocksAnalysed = 1;
             f.operatingMode = kModeRecorder;
             f.run.m_bPlaybackRunning = 1;
         },
         "Playing...", false},
    };
    for (const Case& c : cases) {
        StandInBarRecords& f = records;
        // The run flag is derived from the expected text. Wrapping the literal in std::string
        // compares characters; comparing two `const char*` would compare addresses.
        f.run.m_bRunning = c.text != std::string("Stopped") ? 1 : 0;
        f.trigger = TriggerSettings{};
        f.runControl = RunControlSettings{};
        f.run.m_TriggerCount = 0;
        f.run.m_bTriggerDetected = f.run.m_bPostTriggerFilling = 0;
        f.run.m_BlocksAnalysed = 0;
        f.operatingMode = kModeRealTime;
        f.run.m_bPlaybackRunning = 0;
        f.fft.DecimationRatio = 1;
        // Assigning a fresh value keeps the same object, so the pointer the bar received in SetUp
        // stays valid. The reset has to come before `c.set`, or it would undo the case.
        links = ScriptedLinks{};
        c.set(f, links);
        bar->UpdateStateText();
        EXPECT_STREQ(bar->GetStateText(), c.text) << c.name;
        EXPECT_EQ(bar->IsStateTextRed(), c.red) << c.name;
    }
}

TEST_F(StatusbarTest, PlaybackAloneShowsPlayingAndAPortlessFirstBlockKeepsTheText) {
    records.run.m_bPlaybackRunning = 1;
    bar->UpdateStateText();
    EXPECT_STREQ(bar->GetStateText(), "Playing...");

    records.run.m_bPlaybackRunning = 0;
    records.run.m_bRunning = 1;
    // With no block analysed and no port to ask for a fill level, the text is left alone. The old
    // "Playing..." is how the test sees this, since nothing in the present state would produce it.
    links.hasPort = false;
    bar->UpdateStateText();
    EXPECT_STREQ(bar->GetStateText(), "Playing...");
}

// ---- repaints

class StatusbarRepaintTest : public StatusbarTest {
protected:
    // Showing the bar makes Qt deliver paint events. The first full refresh and processEvents use
    // up the initial ones before the recorders are installed, so both lists start empty.
    void SetUp() override {
        StatusbarTest::SetUp();
        bar->show();
        bar->Refresh(2);
        QApplication::processEvents();
        bar->installEventFilter(&barPaints);
        bar->ProgressControl()->installEventFilter(&progressPaints);
    }
    PaintEventRecorder barPaints;
    PaintEventRecorder progressPaints;
};

TEST_F(StatusbarRepaintTest, RefreshRepaintsOnlyWhatChanged) {
    // No event processing follows the Refresh calls in this test, so the expected rectangles must
    // arrive during the call itself. Refresh(1) deals with the state text, Refresh(3) with the
    // meters and Refresh(2) with the whole bar.
    bar->Refresh(1);
    EXPECT_TRUE(barPaints.rects.empty());
    records.run.m_bPlaybackRunning = 1;
    bar->Refresh(1);
    ASSERT_EQ(barPaints.rects.size(), 1u);
    EXPECT_EQ(barPaints.rects[0], ToQRect(bar->GetPaneRect(CStatusbar::kPaneRunState)));
    bar->Refresh(1);
    EXPECT_EQ(barPaints.rects.size(), 1u);

    barPaints.rects.clear();
    records.run.m_bRunning = 1;
    records.run.m_BlocksAnalysed = 1;
    // Level 0 writes a sample of 1 instead of silence, which still reads 0 on the meter, so there
    // is nothing new to draw.
    SetChannelLevel(0, 0);
    bar->Refresh(3);  // 0 before, 0 now
    EXPECT_TRUE(barPaints.rects.empty());
    SetChannelLevel(0, 60);
    bar->Refresh(3);
    ASSERT_EQ(barPaints.rects.size(), 1u);
    EXPECT_EQ(barPaints.rects[0], ToQRect(bar->GetMeterRect()));
    bar->Refresh(3);
    EXPECT_EQ(barPaints.rects.size(), 1u);

    barPaints.rects.clear();
    bar->Refresh(2);
    ASSERT_EQ(barPaints.rects.size(), 1u);
    EXPECT_EQ(barPaints.rects[0], bar->rect());
    // A code the bar doesn't know must leave it untouched.
    bar->Refresh(7);
    EXPECT_EQ(barPaints.rects.size(), 1u);
}

TEST_F(StatusbarRepaintTest, ProgressIgnoresHundredAndTheSameValueTwice) {
    QProgressBar* progress = bar->ProgressControl();
    EXPECT_EQ(progress->property("controlId").toInt(), 510);
    EXPECT_EQ(progress->geometry(), ToQRect(bar->GetPaneRect(CStatusbar::kPaneRunState)));
    EXPECT_FALSE(progress->isVisible());
    // The message handler returns 1 for a message it handles and 0 for an unknown number such as
    // the 1628 below.
    EXPECT_EQ(bar->OnProgressMessage(CStatusbar::kShowProgressMessage, 0), 1);
    EXPECT_TRUE(progress->isVisible());
    // Delivers the paints caused by showing the control, so the counts below belong to SetProgress
    // alone.
    QApplication::processEvents();
    progressPaints.rects.clear();

    // Each new value paints the control at once; a repeated value and 100 add no paint.
    bar->SetProgress(40);
    EXPECT_EQ(progress->value(), 40);
    const size_t afterFirst = progressPaints.rects.size();
    EXPECT_GE(afterFirst, 1u);
    bar->SetProgress(40);
    EXPECT_EQ(progressPaints.rects.size(), afterFirst);
    bar->SetProgress(100);
    EXPECT_EQ(progress->value(), 40);
    EXPECT_EQ(progressPaints.rects.size(), afterFirst);
    EXPECT_EQ(bar->OnProgressMessage(CStatusbar::kSetProgressMessage, 41), 1);
    EXPECT_EQ(progress->value(), 41);
    EXPECT_GT(progressPaints.rects.size(), afterFirst);

    EXPECT_EQ(bar->OnProgressMessage(CStatusbar::kHideProgressMessage, 0), 1);
    EXPECT_FALSE(progress->isVisible());
    // Hiding also puts the control back to 0, so the next show doesn't start at an old value.
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(bar->OnProgressMessage(1628, 5), 0);

    // A resize forgets the value last set, so the same value shows again.
    bar->resize(kWidth + 10, CStatusbar::kBarHeight);
    bar->ShowProgress();
    // 41 was also the last value set before hiding. Were it still remembered, this call would be
    // dropped as a repeat and the control would stay at 0.
    bar->SetProgress(41);
    EXPECT_EQ(progress->value(), 41);
}

TEST_F(StatusbarRepaintTest, ProgressFromAnotherThreadIsAppliedOnTheGuiThread) {
    QProgressBar* progress = bar->ProgressControl();
    std::thread builder([&] {
        bar->PostProgressMessage(CStatusbar::kShowProgressMessage, 0);
        bar->PostProgressMessage(CStatusbar::kSetProgressMessage, 33);
    });
    // The GUI thread waits here without processing events, so PostProgressMessage must return
    // without waiting for that thread, or both would hang. After the join both messages are still
    // queued, which is why the control is unchanged until processEvents delivers them in the order
    // they were posted.
    builder.join();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->value(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->value(), 33);
}

// ---- quick settings

TEST_F(StatusbarTest, RateMenuListsTheRatesThePortAcceptsAtTheCurrentBytes) {
    // The port also accepts 8000 Hz, but only at 3 bytes. The current format uses 2, so that rate
    // must not appear in the menu.
    links.accepted = {{44100, 2}, {48000, 2}, {96000, 2}, {8000, 3}};
    PixelRect pane;
    const auto items = bar->QuickSettingItems(QPoint(230, 10), &pane);
    EXPECT_EQ(pane, bar->GetPaneRect(CStatusbar::kPaneRate));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].command, 210);
    EXPECT_EQ(items[0].text, "44100 Hz");
    EXPECT_EQ(items[1].command, 211);
    EXPECT_EQ(items[1].text, "48000 Hz");
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[0].checked);
    // Commands belong to rates, not to menu positions: the third entry keeps 215 although the
    // rates between 48000 and 96000 are left out.
    EXPECT_EQ(items[2].command, 215);

    bar->OnQuickSetting(215);
    EXPECT_EQ(records.fft.Format.SamplingRate, 96000u);
    EXPECT_EQ(records.fft.Format.BytesPerSample, 2);
    EXPECT_EQ(records.fft.Format.NumChannels, 1);
    // No "Run" at the end, because the analyzer was stopped when the choice was made.
    EXPECT_EQ(links.calls, (std::vector<std::string>{"Stop", "ApplySettings", "ClearConfigurationName"}));
}

TEST_F(StatusbarTest, FormatMenusNeedAPortAndAFormatNotOwnedByAWave) {
    links.accepted = {{48000, 1}, {48000, 2}, {48000, 3}, {44100, 2}};
    const QPoint rate(230, 10), bits(300, 10), channels(360, 10);
    auto commands = [&](QPoint p) {
        std::vector<int> out;
        for (const auto& item : bar->QuickSettingItems(p)) out.push_back(item.command);
        return out;
    };
    EXPECT_EQ(commands(bits), (std::vector<int>{400, 401, 402}));
    EXPECT_EQ(commands(channels), (std::vector<int>{450, 451}));
    EXPECT_TRUE(bar->QuickSettingItems(channels)[0].checked);

    // Refusing 2 bytes at 48000 Hz removes 401 from the bits menu. It also empties the channel
    // menu, which depends on the current rate and bytes being accepted as they are.
    links.accepted = {{48000, 1}, {48000, 3}};
    EXPECT_EQ(commands(bits), (std::vector<int>{400, 402}));
    EXPECT_TRUE(commands(channels).empty());  // the current rate and bytes are refused

    links.accepted = {{48000, 2}};
    OpenWave(TWaveFormat(48000, 1, 2));
    EXPECT_FALSE(commands(rate).empty());  // Real Time: the wave does not own the format
    for (int16_t mode : {kModeRecorder, kModePostProcess}) {
        records.operatingMode = mode;
        EXPECT_TRUE(commands(rate).empty());
        EXPECT_TRUE(commands(bits).empty());
        EXPECT_TRUE(commands(channels).empty());
    }
    records.operatingMode = kModeRealTime;
    links.hasPort = false;
    EXPECT_TRUE(commands(rate).empty());
    EXPECT_TRUE(commands(channels).empty());
}

TEST_F(StatusbarTest, ModeAndSizeAndWindowMenusCheckTheCurrentValue) {
    records.operatingMode = kModeRecorder;
    auto mode = bar->QuickSettingItems(QPoint(150, 10));
    ASSERT_EQ(mode.size(), 3u);
    EXPECT_EQ(mode[1].text, "Recorder");
    EXPECT_TRUE(mode[1].checked);
    EXPECT_FALSE(mode[0].checked);

    auto sizes = bar->QuickSettingItems(QPoint(450, 10));
    ASSERT_EQ(sizes.size(), 16u);
    EXPECT_EQ(sizes.front().text, "32");
    EXPECT_EQ(sizes.back().text, "1048576");
    // Sizes are powers of two with commands rising from 101 for 32, so the size is 2 to the power
    // (command - 96): 116 gives 2^20 = 1048576 and 109 gives 2^13 = 8192.
    EXPECT_EQ(sizes.back().command, 116);
    EXPECT_EQ(sizes[8].command, 109);
    EXPECT_EQ(sizes[8].text, "8192");
    for (const auto& s : sizes) EXPECT_EQ(s.checked, s.command == 109);

    auto windows = bar->QuickSettingItems(QPoint(520, 10));
    ASSERT_EQ(windows.size(), 12u);
    EXPECT_EQ(windows[0].text, "Bartlet");
    EXPECT_EQ(windows[2].text, "Exponential");
    // Window commands do not follow menu positions: the third entry carries 304. Code must go by
    // the command, not by the index.
    EXPECT_EQ(windows[2].command, 304);
    EXPECT_EQ(windows[7].text, "Hanning");
    for (const auto& w : windows) EXPECT_EQ(w.checked, w.command == 307);
}

TEST_F(StatusbarTest, ChoicesApplyTheirSettings) {
    struct Case {
        int command;
        std::function<void(const FftSettings&)> check;
        std::vector<std::string> calls;
    };
    // The usual sequence for a setting that really changes. Choosing the current size again (109)
    // still stops and applies but keeps the configuration name, and the mode commands go through
    // SetOperatingMode with neither of the other two calls.
    const std::vector<std::string> applied = {"Stop", "ApplySettings", "ClearConfigurationName"};
    const std::vector<Case> cases = {
        {101, [](const FftSettings& s) { EXPECT_EQ(s.FFTsize, 32); }, applied},
        {116, [](const FftSettings& s) { EXPECT_EQ(s.FFTsize, 1048576); }, applied},
        {109, [](const FftSettings& s) { EXPECT_EQ(s.FFTsize, 8192); }, {"Stop", "ApplySettings"}},
        {302,
         [](const FftSettings& s) {
             EXPECT_EQ(s.SmoothingWindow, kWindowBlackman);
             EXPECT_EQ(s.SmoothingWindowR, kWindowBlackman);
         },
         applied},
        {303, [](const FftSettings& s) { EXPECT_EQ(s.SmoothingWindowR, kWindowFlattop); }, applied},
        {304, [](const FftSettings& s) { EXPECT_EQ(s.SmoothingWindow, kWindowExponential); }, applied},
        {312, [](const FftSettings& s) { EXPECT_EQ(s.SmoothingWindow, kWindowGaussian); }, applied},
        {400,
         [](const FftSettings& s) {
             EXPECT_EQ(s.Format.BytesPerSample, 1);
             EXPECT_EQ(s.Format.BitsPerSample, 8);
         },
         applied},
        {402,
         [](const FftSettings& s) {
             EXPECT_EQ(s.Format.BytesPerSample, 3);
             EXPECT_EQ(s.Format.SamplingRate, 48000u);
         },
         applied},
        {219, [](const FftSettings& s) { EXPECT_EQ(s.Format.SamplingRate, 200000u); }, applied},
        {11, [](const FftSettings&) {}, {"Stop", "Mode 3"}},
        {12, [](const FftSettings&) {}, {"Stop", "Mode 2"}},
        {13, [](const FftSettings&) {}, {}},
        {300, [](const FftSettings&) {}, {}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same settings, so command 109 is always a repeat of the
        // current size and no earlier choice leaks into a later check.
        records.fft.FFTsize = 8192;
        records.fft.Format.Set(48000, 1, 2, false);
        records.fft.SmoothingWindow = records.fft.SmoothingWindowR = kWindowHanning;
        links.calls.clear();
        bar->OnQuickSetting(c.command);
        c.check(records.fft);
        EXPECT_EQ(links.calls, c.calls) << c.command;
    }
}

TEST_F(StatusbarTest, StereoFromMonoProcessesBothChannelsAndMonoLeavesTheProcessing) {
    records.fft.ChannelProcessing = 0;
    bar->OnQuickSetting(451);
    EXPECT_EQ(records.fft.Format.NumChannels, 2);
    EXPECT_EQ(records.fft.ChannelProcessing, 2);

    // 5 differs from the 2 that a change from mono to stereo writes, so any overwriting would
    // show. Choosing stereo when already stereo, and going back to mono, must both keep it.
    records.fft.ChannelProcessing = 5;
    bar->OnQuickSetting(451);  // already stereo
    EXPECT_EQ(records.fft.ChannelProcessing, 5);
    bar->OnQuickSetting(450);
    EXPECT_EQ(records.fft.Format.NumChannels, 1);
    EXPECT_EQ(records.fft.ChannelProcessing, 5);
}

TEST_F(StatusbarTest, AWindowChosenDuringARunStopsAppliesAndRunsAgain) {
    records.run.m_bRunning = 1;
    bar->OnQuickSetting(306);
    EXPECT_EQ(records.fft.SmoothingWindow, kWindowHamming);
    // The order is the point: the run is stopped before the settings are applied, and restarted
    // only after everything else is done.
    EXPECT_EQ(links.calls, (std::vector<std::string>{"Stop", "ApplySettings", "ClearConfigurationName", "Run"}));
}

TEST_F(StatusbarTest, ClicksOutsideThePanesShowNothing) {
    // In order: the run-state pane, which has no menu; the gap between two panes; above and below
    // the panes, which span rows 3 to 19; the meter; and the margin to the right of the meter.
    const QPoint outside[] = {{60, 10}, {121, 10}, {150, 1}, {150, 21}, {700, 10}, {kWidth - 2, 10}};
    for (QPoint p : outside) EXPECT_TRUE(bar->QuickSettingItems(p).empty()) << p.x() << "," << p.y();

    bar->show();
    bool popped = false;
    // Queued before the click because an open menu holds up the click until it closes. Should a
    // menu appear by mistake, the timer records and closes it, so the test fails instead of
    // hanging.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 10));
    QApplication::processEvents();
    EXPECT_FALSE(popped);
}

TEST_F(StatusbarTest, AClickOnTheFftPaneOpensTheSizeMenuAtThePaneWithTheSizeChecked) {
    bar->show();
    QStringList texts;
    QString checked;
    QPoint at;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Leaves `texts` empty if no menu is open, so the size check below fails cleanly.
        if (menu == nullptr) return;
        at = menu->pos();
        for (QAction* a : menu->actions()) {
            texts << a->text();
            if (a->isChecked()) checked = a->text();
        }
        menu->close();
    });
    // Returns only once the timer has closed the menu, so the captured values can be checked
    // straight away without processing more events.
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(450, 12));
    EXPECT_EQ(texts.size(), 16);
    EXPECT_EQ(checked, "8192");
    // The menu opens at the FFT pane's top left corner (405, 3), not at the clicked point (450,
    // 12).
    EXPECT_EQ(at, bar->mapToGlobal(QPoint(405, 3)));
    EXPECT_TRUE(links.calls.empty());  // closed without a choice
}

}  // namespace
