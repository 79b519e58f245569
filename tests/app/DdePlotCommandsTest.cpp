// The plot, device, calibration and configuration commands through the frame's command language:
// graph styles, scales and spans in both channels' records and what the open views are asked to
// show, the time segment, clearing the peak hold, the segment rebuilds, the active plot as a
// bitmap, the sound devices and the restarted run, calibration switches and files, the 0 dBr
// reference (also of an octave-band spectrum) and configuration files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CalibrationMeasurement.h"
#include "analysis/CalibrationRatio.h"
#include "analysis/TSpectralData.h"
#include "app/ActivePlotView.h"
#include "app/CalibratorTone.h"
#include "app/DdeCommandFixture.h"
#include "app/FrameFixture.h"
#include "app/StandInViews.h"
#include "audio/AlsaDeviceNumbers.h"
#include "audio/SystemSoundDeviceList.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestAlsaDevices.h"
#include "utilities/TReverb.h"
#include "wavedata/TWaveData.h"

namespace {

// Sends bracketed command texts to a frame and checks four things: the answer code, the time
// waited, the frame's settings records, and the calls that views and sound ports leave in a shared
// log. The first fixture swaps in plot views that log a request before passing it to the real
// plot. Because log checks search whatever has piled up, tests clear the log after preparing the
// records and just before the command. The records are written directly through RecordsOf, so a
// test must call ApplySettings or CreateSoundPorts before such a change reaches the analyzer or
// the ports. The second fixture runs a frame on ALSA file devices and compares a commanded
// calibration with one measured step by step.
std::string Int(double value) { return std::to_string(int(std::lround(value))); }

// Views that note what the commands ask them to show, and then show it.
class ShowNotingSpectrum : public NotingView<TSpectraPlot> {
public:
    explicit ShowNotingSpectrum(int channel)
        : NotingView<TSpectraPlot>("Spectrum " + std::to_string(channel)), m_Channel(std::to_string(channel)) {}
    // The view's own refresh zooms again from inside; only the outer request is noted.
    void ZoomToFrequencyRange(double low, double high) override {
        // The entry is written before the base call, so it holds the range as requested, before
        // the plot adjusts anything. Int rounds to whole hertz, so a request for 100 to 900 on
        // channel 0 reads "Zoom spectrum 0 100 900".
        if (m_Depth == 0) TraceCall("Zoom spectrum " + m_Channel + " " + Int(low) + " " + Int(high));
        ++m_Depth;
        TSpectraPlot::ZoomToFrequencyRange(low, high);
        // The count has to drop back to 0 after the base call, or the next command's zoom would
        // count as a nested one and leave no entry.
        --m_Depth;
    }
    // There is no depth count here, so each call that reaches this override is noted, including
    // one the view might make on itself.
    void AutoScale() override {
        TraceCall("AutoScale spectrum " + m_Channel);
        TSpectraPlot::AutoScale();
    }

private:
    std::string m_Channel;
    int m_Depth = 0;
};

class ShowNotingPhase : public NotingView<TPhasePlot> {
public:
    explicit ShowNotingPhase(int channel)
        : NotingView<TPhasePlot>("Phase " + std::to_string(channel)), m_Channel(std::to_string(channel)) {}
    // The phase plot's range is in float where the spectrum's is in double. The signature must
    // match the base exactly, or the frame's calls would not arrive here. The depth count works as
    // in the spectrum view.
    void ZoomToFrequencyRange(float low, float high) override {
        if (m_Depth == 0) TraceCall("Zoom phase " + m_Channel + " " + Int(low) + " " + Int(high));
        ++m_Depth;
        TPhasePlot::ZoomToFrequencyRange(low, high);
        --m_Depth;
    }

private:
    std::string m_Channel;
    int m_Depth = 0;
};

class ShowNotingSeries : public NotingView<TSeriesPlot> {
public:
    ShowNotingSeries() : NotingView<TSeriesPlot>("TimeSeries") {}
    // Start and end are noted in whole seconds, rounded, so a test can only tell spans apart in
    // the log when they differ by whole seconds.
    void SetTimeSpan(float start, float end) override {
        TraceCall("SetTimeSpan " + Int(start) + " " + Int(end));
        TSeriesPlot::SetTimeSpan(start, end);
    }
};

class DdePlotCommandsTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        // The factories go in after the base has set up the frame and before a test opens a view.
        // A view opened earlier would be an ordinary one that logs nothing.
        PlotViewFactories& f = RecordsOf(*frame).m_ViewFactories;
        f.spectrum = [](FrameActions&, int c) -> TSpectraPlot* { return new ShowNotingSpectrum(c); };
        f.phase = [](FrameActions&, int c) -> TPhasePlot* { return new ShowNotingPhase(c); };
        f.timeSeries = [](FrameActions&) -> TSeriesPlot* { return new ShowNotingSeries(); };
    }
    // OnViewTimeSeries is a toggle: the tests open the view with it and here it closes it. Without
    // the check on the pointer, a test that had no series view would open one during its own
    // clean-up.
    void TearDown() override {
        // The base forgets the time-series view without closing it: closed here, so it is freed.
        if (RecordsOf(*frame).m_Views.m_pSeriesPlot) frame->OnViewTimeSeries();
        DdeCommandFixture::TearDown();
    }
    // Stereo, each channel with views of its own.
    void Stereo() {
        // These are only stored values until ApplySettings puts them into effect, so that call
        // comes last. Tests that expect entries for channels 0 and 1 depend on this having run
        // before their views open.
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = TProcessingChain::kBothChannels;
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
        frame->ApplySettings();
    }
    // A tone of `db` (full scale 0) in bin 10 of the channel's spectrum, averaged over one block.
    void AverageTone(TSpectralData& spectrum, float db) {
        // The work buffer is cleared first so that the tone is the only content. Bins lie in it as
        // pairs of floats, so bin 10 begins at index 2 × 10 = 20. The amplitude is 10^(db/20): 0
        // dB writes 1.0 and -20 dB writes 0.1.
        std::fill(spectrum.m_pWork, spectrum.m_pWork + spectrum.m_FftSize, 0.0f);
        spectrum.m_pWork[20] = std::pow(10.0f, db / 20.0f);
        // The average is formed before the peak hold is updated, so that the hold is compared with
        // this block and not with the one before it.
        spectrum.Average(false);
        spectrum.UpdatePeakHold();
    }
    // Takes a StopAlarms entry as the sign that the analyzer was stopped. It looks at everything
    // since the last clearing of the log, so clear the log before the command under test.
    bool Stopped() const { return Logged("StopAlarms"); }
};

// Each Field returns a reference into the frame's records, so one table entry serves both to
// preset a value and to read it back. The table holds pointers to these named locals, which must
// therefore outlive it.
TEST_F(DdePlotCommandsTest, StylesAndScalesReachBothChannelsRecordsAndNoOtherField) {
    using Field = std::function<float&(CMainFrame&, int channel)>;
    const Field spectrumTop = [](CMainFrame& f, int c) -> float& { return RecordsOf(f).m_SpectrumOpts[c].PlotTop; };
    const Field spectrumRange = [](CMainFrame& f, int c) -> float& { return RecordsOf(f).m_SpectrumOpts[c].PlotRange; };
    // The time series has a single record for both channels, so the channel argument is ignored
    // and both turns of the channel loops reach the same field.
    const Field seriesTop = [](CMainFrame& f, int) -> float& { return RecordsOf(f).m_SeriesOpts.PlotTop; };
    const Field seriesRange = [](CMainFrame& f, int) -> float& { return RecordsOf(f).m_SeriesOpts.PlotRange; };
    const Field phaseTop = [](CMainFrame& f, int c) -> float& { return RecordsOf(f).m_PhaseOpts[c].PlotTop; };
    const Field phaseRange = [](CMainFrame& f, int c) -> float& { return RecordsOf(f).m_PhaseOpts[c].PlotRange; };
    const Field spectrogramTop = [](CMainFrame& f, int c) -> float& {
        return RecordsOf(f).m_SpectrogramOpts[c].PlotTop;
    };
    const Field spectrogramRange = [](CMainFrame& f, int c) -> float& {
        return RecordsOf(f).m_SpectrogramOpts[c].PlotRange;
    };
    const Field surfaceTop = [](CMainFrame& f, int c) -> float& { return RecordsOf(f).m_SurfaceOpts[c].PlotTop; };
    const Field surfaceRange = [](CMainFrame& f, int c) -> float& { return RecordsOf(f).m_SurfaceOpts[c].PlotRange; };
    // Each row pairs the field a command must write with its neighbour in the same record, which
    // shows up a command that writes the wrong one of the two. The number forms vary as well: 80.5
    // has a fraction, -300 a sign, and 1e2 an exponent that must be read as 100.
    const struct {
        const char* text;
        const Field* changed;
        const Field* kept;  // the other scale field of the same records
        float value;
    } cases[] = {
        {"[Set Spectrum Plot Top 20]", &spectrumTop, &spectrumRange, 20.0f},
        {"[Set Spectrum Plot Range 80.5]", &spectrumRange, &spectrumTop, 80.5f},
        {"[Set Spectrum Plot Top -300]", &spectrumTop, &spectrumRange, -300.0f},  // not range-checked
        {"[Set Time Series Plot Top 2.5]", &seriesTop, &seriesRange, 2.5f},
        {"[Set Time Series Plot Range 5]", &seriesRange, &seriesTop, 5.0f},
        {"[Set Phase Plot Top 90]", &phaseTop, &phaseRange, 90.0f},
        {"[Set Phase Plot Range 360]", &phaseRange, &phaseTop, 360.0f},
        {"[Set Spectrogram Plot Top -10]", &spectrogramTop, &spectrogramRange, -10.0f},
        {"[Set Spectrogram Plot Range 60]", &spectrogramRange, &spectrogramTop, 60.0f},
        {"[Set Surface Plot Top 0]", &surfaceTop, &surfaceRange, 0.0f},
        {"[Set Surface Plot Range 1e2]", &surfaceRange, &surfaceTop, 100.0f},
    };
    Stereo();
    MakeWindow();
    frame->OnViewSpectrum();
    frame->OnViewPhase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The presets 7 and 11 appear nowhere among the expected values, so a command that did
        // nothing cannot pass. For "Spectrum Plot Top 20", PlotTop has to go from 7 to 20 while
        // PlotRange stays at 11, on both channels.
        for (int channel = 0; channel < 2; ++channel) {
            (*c.changed)(*frame, channel) = 7.0f;
            (*c.kept)(*frame, channel) = 11.0f;
        }
        const Answer answer = Command(c.text);
        EXPECT_EQ(answer.code, kAck);
        // Scale commands answer without waiting, unlike the autoscale commands further down, which
        // wait 500 ms.
        EXPECT_EQ(answer.waitedMs, 0u);
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_FLOAT_EQ((*c.changed)(*frame, channel), c.value) << channel;
            EXPECT_FLOAT_EQ((*c.kept)(*frame, channel), 11.0f) << channel;
        }
    }

    // The line graph comes last on purpose of the check: its type is 0, and after the stepped bars
    // have left a 2 in both records, that 0 must really have been written.
    const struct {
        const char* text;
        int16_t type;
    } styles[] = {
        {"[Set Spectrum Bar Graph]", 1}, {"[Set Spectrum Stepped Bar Graph]", 2}, {"[Set Spectrum Line Graph]", 0}};
    for (const auto& s : styles) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(Execute(s.text), kAck);
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotType, s.type);
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].PlotType, s.type);
    }

    // Autoscale asks each open spectrum view and waits; the time series' autoscale waits too.
    log.Clear();
    Answer answer = Command("[Autoscale Spectrum]");
    EXPECT_EQ(answer.waitedMs, 500u);
    EXPECT_EQ(log.Starting("AutoScale spectrum"),
              (std::vector<std::string>{"AutoScale spectrum 0", "AutoScale spectrum 1"}));
    // Only the answer is checked for the time series, since this test does not open a series view
    // itself.
    answer = Command("[Autoscale Time Series]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 500u);
}

TEST_F(DdePlotCommandsTest, FrequencySpansAreWholeHertzAndTheViewsShowTheirRangeAgainInAnyCase) {
    Stereo();
    MakeWindow();
    // Fractions are cut off, not rounded: 100.7 becomes 100, where rounding would give 101. A
    // negative start becomes 0, so -50 to 8000 is stored as 0 to 8000. A span that does not rise
    // (20000 to 20, or 300 to 300) leaves the record at 500 to 5000, yet the views are still asked
    // to show that range. With a single number nothing happens at all, although the answer is
    // still an acknowledgement.
    const struct {
        const char* text;
        float start, stop;  // both spectrum records afterwards, from 500 .. 5000
        bool shown;
    } spans[] = {
        {"[Spectrum Freq Span 100 900]", 100, 900, true},    {"[Spectrum Freq Span 20000 20]", 500, 5000, true},
        {"[Spectrum Freq Span -50 8000]", 0, 8000, true},    {"[Spectrum Freq Span 100.7 900.2]", 100, 900, true},
        {"[Spectrum Freq Span 300 300]", 500, 5000, true},   {"[Spectrum Freq Span 5000]", 500, 5000, false},
        {"[Spectrum Freq Span -900 -100]", 500, 5000, true},
    };
    // Without views the records take the span as it is; with them open each view is asked to
    // show its record's range (and then keeps the bins it shows).
    for (const bool views : {false, true}) {
        if (views) frame->OnViewSpectrum();
        for (const auto& s : spans) {
            SCOPED_TRACE(std::string(s.text) + (views ? " views" : ""));
            // Every case starts from 500 to 5000 again. The refused spans expect just these
            // numbers, so a range left by the previous case would spoil them.
            for (SpectrumPlotSettings& record : RecordsOf(*frame).m_SpectrumOpts)
                record.StartFreq = 500, record.StopFreq = 5000;
            log.Clear();
            EXPECT_EQ(Execute(s.text), kAck);
            // The expected text uses the same Int rounding as the noting views, so the two strings
            // can be compared whole.
            const std::string range = " " + Int(s.start) + " " + Int(s.stop);
            const std::vector<std::string> zooms = {"Zoom spectrum 0" + range, "Zoom spectrum 1" + range};
            if (views) {
                // With views open the log is the evidence and the records are skipped, because a
                // view may have replaced the stored frequencies with those of the bins it
                // displays.
                EXPECT_EQ(log.Starting("Zoom spectrum"), s.shown ? zooms : std::vector<std::string>{});
                continue;
            }
            for (const SpectrumPlotSettings& record : RecordsOf(*frame).m_SpectrumOpts) {
                EXPECT_FLOAT_EQ(record.StartFreq, s.start);
                EXPECT_FLOAT_EQ(record.StopFreq, s.stop);
            }
        }
    }

    frame->OnViewPhase();
    log.Clear();
    // The phase command must reach the phase views alone: the search is for every entry starting
    // with "Zoom", so a zoom of an open spectrum view would make the list too long.
    EXPECT_EQ(Execute("[Phase Freq Span 50 5000]"), kAck);
    EXPECT_EQ(log.Starting("Zoom"), (std::vector<std::string>{"Zoom phase 0 50 5000", "Zoom phase 1 50 5000"}));

    // The spectrogram and surface spans also leave the whole-band choice.
    for (SpectrogramPlotSettings& record : RecordsOf(*frame).m_SpectrogramOpts) record.UseFullSpan = 1;
    // The frequencies 10 and 20 are marks for the falling span 2000 to 200 below. That command
    // must leave them alone and still set UseFullSpan to 0, so the two effects do not depend on
    // each other.
    for (SurfacePlotSettings& record : RecordsOf(*frame).m_SurfaceOpts)
        record.UseFullSpan = 1, record.StartFreq = 10, record.StopFreq = 20;
    EXPECT_EQ(Execute("[Spectrogram Freq Span 200 2000]"), kAck);
    EXPECT_EQ(Execute("[Surface Freq Span 2000 200]"), kAck);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(RecordsOf(*frame).m_SpectrogramOpts[c].UseFullSpan, 0);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SpectrogramOpts[c].StartFreq, 200.0f);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SpectrogramOpts[c].StopFreq, 2000.0f);
        EXPECT_EQ(RecordsOf(*frame).m_SurfaceOpts[c].UseFullSpan, 0);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SurfaceOpts[c].StartFreq, 10.0f);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SurfaceOpts[c].StopFreq, 20.0f);
    }
}

TEST_F(DdePlotCommandsTest, TimeSegmentIsStoredAlwaysAndShownOnlyWhenItEndsAfterItStarts) {
    OpenMonoWave(6.0);
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 0;
    MakeWindow();
    frame->OnViewTimeSeries();
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSeriesPlot, nullptr);
    // Two places are followed separately: the segment kept for request items, and the span in the
    // series settings. "5 2" goes into the segment as it stands but does not touch the settings,
    // which stay at 1 to 4. "-1 3" has its start raised to 0 in both places.
    const struct {
        const char* text;
        float segmentStart, segmentEnd;  // the request items' segment afterwards
        float start, stop;               // the series settings afterwards, from 1 .. 4
        const char* shown;               // the span the view is asked for, or ""
    } cases[] = {
        {"[Set Time Segment 5 2]", 5, 2, 1, 4, ""},
        {"[Set Time Segment 2 5]", 2, 5, 2, 5, "SetTimeSpan 2 5"},
        {"[Set Time Segment -1 3]", 0, 3, 0, 3, "SetTimeSpan 0 3"},
        {"[Set Time Segment 3]", 9, 9, 1, 4, ""},  // one word: nothing at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordsOf(*frame).m_SeriesOpts.StartTime = 1, RecordsOf(*frame).m_SeriesOpts.StopTime = 4;
        // The 9 is not a value that any command in the table sends, so finding it afterwards
        // proves that the one-word command wrote neither end of the segment.
        RecordsOf(*frame).m_DdeServer.TimeSegmentStart = RecordsOf(*frame).m_DdeServer.TimeSegmentEnd = 9;
        log.Clear();
        EXPECT_EQ(Execute(c.text), kAck);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_DdeServer.TimeSegmentStart, c.segmentStart);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_DdeServer.TimeSegmentEnd, c.segmentEnd);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SeriesOpts.StartTime, c.start);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SeriesOpts.StopTime, c.stop);
        // An empty text in the table means that no SetTimeSpan entry may exist. A list with one
        // entry also rules out the view being asked twice.
        EXPECT_EQ(log.Starting("SetTimeSpan"),
                  *c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    // The view spans 2 .. 5 s of the 48 kHz wave after the command that showed that.
    EXPECT_EQ(Execute("[Set Time Segment 2 5]"), kAck);
    // Sample positions are seconds times the rate: 2 × 48000 = 96000 and 5 × 48000 = 240000. Both
    // lie inside the 6 s wave, which has 288000 samples.
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->FirstVisible(), 96000u);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->LastVisible(), 240000u);
}

TEST_F(DdePlotCommandsTest, ClearingThePeakHoldLetsAQuieterBlockBeHeldAndClearingTheSpectrumDropsTheAverage) {
    // With one block per average, the quieter block replaces the loud one instead of being mixed
    // with it, which the exact 20 dB difference below relies on.
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 1;
    frame->ApplySettings();
    // The pointer is fetched after ApplySettings, since applying settings can rebuild the chain
    // and leave an earlier pointer dangling.
    TSpectralData* spectrum = RecordsOf(*frame).m_Chain.Spectrum(0);
    ASSERT_NE(spectrum, nullptr);
    spectrum->SetPeakHoldMode(4);  // held for ever
    AverageTone(*spectrum, 0.0f);
    const float loud = spectrum->GetPeakHoldValue(10);
    // The second block is 20 dB lower, yet the hold must still read the first one's level. This
    // shows that the later drop comes from the clear command and not from the hold fading.
    AverageTone(*spectrum, -20.0f);
    EXPECT_FLOAT_EQ(spectrum->GetPeakHoldValue(10), loud);

    EXPECT_EQ(Execute("[Clear Peak Hold]"), kAck);
    AverageTone(*spectrum, -20.0f);
    EXPECT_NEAR(spectrum->GetPeakHoldValue(10), loud - 20.0f, 0.01f);

    // A count above 0 is required first, so that the 0 afterwards is the command's doing.
    ASSERT_GT(spectrum->m_AverageCount, 0);
    EXPECT_EQ(Execute("[Clear Spectrum]"), kAck);
    EXPECT_EQ(spectrum->m_AverageCount, 0);
}

TEST_F(DdePlotCommandsTest, SegmentCommandsOpenTheViewsTheyBuildAndWait) {
    // The wave lasts 2 s, so the segment from 0.5 to 1.5 s used below lies wholly inside it.
    OpenMonoWave(2.0);
    MakeWindow();
    frame->MainWindow()->resize(1000, 700);
    frame->MainWindow()->show();
    // Without a spectrogram view the command opens one first: two waits.
    Answer answer = Command("[Build Spectrogram 0.5 1.5]");
    EXPECT_EQ(answer.code, kAck);
    // The 1000 ms are 500 for opening the view and 500 for building the spectrogram. The repeated
    // command finds the view open and needs only the second half.
    EXPECT_EQ(answer.waitedMs, 1000u);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectrogram[0], nullptr);
    EXPECT_GT(RecordsOf(*frame).m_Views.m_pSpectrogram[0]->TimeRangeEnd(),
              RecordsOf(*frame).m_Views.m_pSpectrogram[0]->TimeRangeStart());
    // The length is checked, 1.5 - 0.5 = 1.0 s within 0.05 s, and not the exact position of either
    // end.
    EXPECT_NEAR(RecordsOf(*frame).m_Views.m_pSpectrogram[0]->TimeRangeEnd() -
                    RecordsOf(*frame).m_Views.m_pSpectrogram[0]->TimeRangeStart(),
                1.0f, 0.05f);
    // Open already: one wait.
    EXPECT_EQ(Command("[Build Spectrogram 0.5 1.5]").waitedMs, 500u);

    answer = Command("[Compute Average Spectrum 0.5 1.5]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 500u);
    ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
    // More than one averaged block shows that the command worked through the segment and did not
    // stop after a single transform.
    EXPECT_GT(RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageCount, 1);

    // The reverberation window opens for its segment; a segment of no length is told and waits.
    answer = Command("[Compute Reverb 0.5 1.5]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 500u);
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    answer = Command("[Compute Reverb ]");
    EXPECT_EQ(answer.waitedMs, 500u);
    // The box count was 0 just before, so this one text must come from the command without
    // numbers.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must first select a time segment."});
}

TEST_F(DdePlotCommandsTest, TheActivePlotIsCopiedAsAPictureAndAnyOtherWindowCopiesNothing) {
    MakeWindow();
    frame->MainWindow()->resize(1000, 700);
    frame->MainWindow()->show();
    // The spectrum view is opened only if there is none yet, so the test works whatever views the
    // window comes up with.
    if (!RecordsOf(*frame).m_Views.m_pSpectraPlot[0]) frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    // The case with no active plot has to run first. Once the spectrum has been copied, its
    // picture would remain on the clipboard and the check for an empty one would fail.
    ActivatePlot(*frame, nullptr);
    EXPECT_EQ(Execute("[Copy to Clipboard as Bitmap]"), kAck);
    // Each call opens a clipboard session of its own and ends it on return, so no session is held
    // open while the next command copies. An empty vector stands both for a clipboard without an
    // image and for one that could not be opened.
    auto picture = [] {
        platform::ClipboardSession clipboard;
        return clipboard.IsOpen() ? clipboard->GetData(platform::kClipboardImage).value_or(std::vector<uint8_t>{})
                                  : std::vector<uint8_t>{};
    };
    EXPECT_TRUE(picture().empty());
    ActivatePlot(*frame, RecordsOf(*frame).m_Views.m_pSpectraPlot[0]);
    EXPECT_EQ(Execute("[Copy to Clipboard as Bitmap]"), kAck);
    const std::vector<uint8_t> png = picture();
    // The PNG signature is eight bytes long, so a larger size means that data follows it. The
    // comparison then looks at the first four of those bytes.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
}

TEST_F(DdePlotCommandsTest, DevicesByNumberOrNameRemakeTheirPortAndTheRunGoesOn) {
    // With two input devices the valid indexes are 0 and 1. Numbers in commands count from 1 and
    // are held within the list: 3 would be index 2 and becomes 1, while 0 and 1 both give index 0.
    ports.script.waveInputDevices = 2;
    // Unknown names are treated differently by direction. An input name that matches nothing keeps
    // index 2 and the present port, whereas an output name that matches nothing sets -1 and still
    // remakes the port. A command with neither number nor name answers 0 and changes nothing.
    // "Output Device 2" gives the index already set, and the port is remade all the same.
    const struct {
        const char* text;
        uint32_t answer;
        int input, output;  // the indexes afterwards, from input 2 and output 1
        bool remade;        // the port of the command's direction was made anew
    } cases[] = {
        {"[Set Input Device 3]", kAck, 1, 1, true},
        {"[Set Input Device 0]", kAck, 0, 1, true},
        {"[Set Input Device 1]", kAck, 0, 1, true},
        {"[Set Input Device ]", 0, 2, 1, false},
        {"[Set Input Device USB Audio CODEC]", kAck, 1, 1, true},
        {"[Set Input Device Nonexistent Microphone]", kAck, 2, 1, false},
        {"[Set Output Device 2]", kAck, 2, 1, true},
        {"[Set Output Device 9]", kAck, 2, 1, true},
        {"[Set Output Device HDMI Output]", kAck, 2, 1, true},
        {"[Set Output Device built-in audio]", kAck, 2, 0, true},
        {"[Set Output Device Nonexistent Speakers]", kAck, 2, -1, true},
        {"[Set Output Device ]", 0, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordsOf(*frame).m_Device.InputDeviceIndex = 2;
        RecordsOf(*frame).m_Device.OutputDeviceIndex = 1;
        // The ports are made for the preset indexes first and the log is cleared after that. The
        // other way round, the SetFormat entries of this preparation would be counted as the
        // command's.
        frame->CreateSoundPorts();
        log.Clear();
        EXPECT_EQ(Execute(c.text), c.answer);
        EXPECT_EQ(RecordsOf(*frame).m_Device.InputDeviceIndex, c.input);
        EXPECT_EQ(RecordsOf(*frame).m_Device.OutputDeviceIndex, c.output);
        // A port made anew takes the analyzer's format at once.
        const bool inputCommand = std::string(c.text).find("Input") != std::string::npos;
        // Ports log under their direction and index, such as "in1" or "out0". The expected index
        // is used, so a port remade on the wrong device leaves no matching entry.
        const std::string port = (inputCommand ? "in" + std::to_string(c.input) : "out" + std::to_string(c.output));
        EXPECT_EQ(log.Starting(port + ".SetFormat 1 48000 2").size(), c.remade ? 1u : 0u);
        // Input and output ports are different types, so one branch is cast to the common base to
        // give the conditional expression a single type.
        const TSoundPort* remade = inputCommand ? static_cast<const TSoundPort*>(RecordsOf(*frame).m_SoundPorts.Input())
                                                : RecordsOf(*frame).m_SoundPorts.Output();
        if (c.remade) {
            ASSERT_NE(remade, nullptr);
            EXPECT_EQ(remade->GetDeviceIndex(), inputCommand ? c.input : c.output);
        }
        EXPECT_EQ(Stopped(), c.remade);
    }

    // A run going on is stopped for the change and runs again on the new device.
    RecordsOf(*frame).m_Device.InputDeviceIndex = 0;
    frame->CreateSoundPorts();
    frame->OnRun();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    log.Clear();
    // Device 2 is index 1, which differs from the index 0 the run started on. StartCapture on
    // "in1" therefore proves that the run was taken up on the new device and not merely left going
    // on the old one.
    EXPECT_EQ(Execute("[Set Input Device 2]"), kAck);
    EXPECT_TRUE(Stopped());
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Device.InputDeviceIndex, 1);
    EXPECT_TRUE(Logged("in1.StartCapture")) << ::testing::PrintToString(log.Calls());
}

TEST_F(DdePlotCommandsTest, CalibrationSwitchesStopOnlyForAChangeAndFilesKeepEveryField) {
    frame->OnRun();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // The columns are the two channels' states beforehand. One differing channel is enough for a
    // restart: enabling from 1 and 0 stops, applies and runs on, while enabling from 1 and 1 must
    // not disturb the run. Both channels end up with the same state in each case.
    const struct {
        const char* text;
        int left, right;  // IsEnabled before
        int after;
        bool restarted;
    } switches[] = {
        {"[Enable Calibration]", 1, 1, 1, false}, {"[Enable Calibration]", 1, 0, 1, true},
        {"[Enable Calibration]", 0, 0, 1, true},  {"[Disable Calibration]", 0, 0, 0, false},
        {"[Disable Calibration]", 0, 1, 0, true}, {"[Disable Calibration]", 1, 1, 0, true},
        {"[Enable Calib", 0, 0, 1, true},  // a leading part of the command
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(std::string(s.text) + " " + std::to_string(s.left) + std::to_string(s.right));
        RecordsOf(*frame).m_Calibration[0].IsEnabled = s.left;
        RecordsOf(*frame).m_Calibration[1].IsEnabled = s.right;
        log.Clear();
        EXPECT_EQ(Execute(s.text), kAck);
        EXPECT_EQ(int(RecordsOf(*frame).m_Calibration[0].IsEnabled), s.after);
        EXPECT_EQ(int(RecordsOf(*frame).m_Calibration[1].IsEnabled), s.after);
        EXPECT_EQ(Stopped(), s.restarted);
        EXPECT_EQ(Applied(), s.restarted);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    }
    frame->OnStop();

    // A save and a load give back every field of both records.
    CalibrationSettings saved[2] = {};
    // The values differ between the channels: levels 94 and 95, fractions 0.25 and 0.125, ratios
    // 3.5 and 4.5. A file that swapped the records or wrote one of them twice would be noticed.
    for (int c = 0; c < 2; ++c) {
        CalibrationSettings& record = RecordsOf(*frame).m_Calibration[c];
        record.IsEnabled = 1;
        record.RefLevel = 94.0f + float(c);
        record.PctFullScale = 0.25f / float(c + 1);
        record.CalRatio = 3.5f + float(c);
        SetFixedText(record.LabelLinear, c == 0 ? "Pa" : "V");
        SetFixedText(record.LabelLog, c == 0 ? "dB SPL" : "dBV");
        saved[c] = record;
    }
    EXPECT_EQ(Execute("[Save Calibration bench.cal]"), kAck);
    ASSERT_TRUE(std::filesystem::exists(Folder(kCalibrationFolder) + "/bench.cal"));
    // Both records go back to their defaults before loading, so that the values found afterwards
    // can only come from the file.
    for (CalibrationSettings& record : RecordsOf(*frame).m_Calibration) record = CalibrationSettings{};
    log.Clear();
    EXPECT_EQ(Execute("[Load Calibration bench.cal]"), kAck);
    EXPECT_TRUE(Applied());
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const CalibrationSettings& record = RecordsOf(*frame).m_Calibration[c];
        EXPECT_EQ(int(record.IsEnabled), int(saved[c].IsEnabled));
        EXPECT_FLOAT_EQ(record.RefLevel, saved[c].RefLevel);
        EXPECT_FLOAT_EQ(record.PctFullScale, saved[c].PctFullScale);
        EXPECT_FLOAT_EQ(record.CalRatio, saved[c].CalRatio);
        EXPECT_EQ(FixedText(record.LabelLinear), FixedText(saved[c].LabelLinear));
        EXPECT_EQ(FixedText(record.LabelLog), FixedText(saved[c].LabelLog));
        // The byte comparison also covers whatever in the record the checks above do not name,
        // such as the rest of a label's fixed buffer after its text.
        EXPECT_EQ(std::memcmp(&record, &saved[c], sizeof record), 0);
    }
    // A name too long for the calibration folder is refused.
    EXPECT_EQ(Execute("[Save Calibration " + std::string(260, 'x') + ".cal]"), 0u);
}

TEST_F(DdePlotCommandsTest, ZeroDbrNeedsTheChannelsSpectrumAndTakesTheBandOfAnOctaveSpectrum) {
    // Mono: no right spectrum, refused after the analyzer was stopped.
    frame->OnRun();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(Execute("[Calibrate to Zero dBr Right 1000]"), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(int(RecordsOf(*frame).m_Calibration[1].IsEnabled), 0);

    // Third octaves at 8192 points: the level of the band holding 1000 Hz becomes the reference,
    // not the level a narrowband bin number (past the last band) would read.
    RecordsOf(*frame).m_FftSettings.FFTsize = 8192;
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 1;
    for (ScalingSettings& scaling : RecordsOf(*frame).m_Scaling) scaling.FreqScaleType = 2, scaling.OctaveNumber = 3;
    frame->ApplySettings();
    TSpectralData* spectrum = RecordsOf(*frame).m_Chain.Spectrum(0);
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(spectrum->IsOctaveMode());
    // The pattern repeats 0.01 to 0.07 and never reaches zero, so the bands have a level to read.
    // It depends on k alone, so the second filling below produces the same spectrum.
    for (unsigned k = 0; k < spectrum->m_FftSize; ++k) spectrum->m_pWork[k] = 0.01f * float(1 + k % 7);
    spectrum->Average(false);
    const unsigned band = spectrum->FrequencyToBand(1000.0f);
    ASSERT_LT(band, spectrum->FrequencyToNarrowbandBin(1000.0f));
    ASSERT_NE(spectrum->GetValue(band, false), 0.0f);

    // Reading at the narrowband index gives 0 here. A command that used that index would therefore
    // compute a different reference from the one the band gives.
    ASSERT_EQ(spectrum->GetValue(spectrum->FrequencyToNarrowbandBin(1000.0f), false), 0.0f);
    // The reference the band gives, from the frame's own operation on the same spectrum (it
    // builds the chain anew afterwards).
    frame->SetRelativeLevelReference(0, band, false);
    // This is a copy and not a reference, because the next line resets the record it comes from.
    const CalibrationSettings byBand = RecordsOf(*frame).m_Calibration[0];
    RecordsOf(*frame).m_Calibration[0] = RecordsOf(*frame).m_Calibration[1] = CalibrationSettings{};
    frame->ApplySettings();
    // The settings were applied again, so the spectrum is fetched anew and filled with the same
    // pattern. The command then starts from the same levels as the direct call did.
    spectrum = RecordsOf(*frame).m_Chain.Spectrum(0);
    ASSERT_NE(spectrum, nullptr);
    for (unsigned k = 0; k < spectrum->m_FftSize; ++k) spectrum->m_pWork[k] = 0.01f * float(1 + k % 7);
    spectrum->Average(false);

    EXPECT_EQ(Execute("[Calibrate to Zero dBr left 1000]"), kAck);
    const CalibrationSettings& commanded = RecordsOf(*frame).m_Calibration[0];
    EXPECT_EQ(int(commanded.IsEnabled), 1);
    EXPECT_EQ(FixedText(commanded.LabelLog), "dBr");
    EXPECT_FLOAT_EQ(commanded.PctFullScale, byBand.PctFullScale);
    // Guards the comparison above: if the band itself gave 1.0, a reference taken from the wrong
    // index would match it too.
    EXPECT_NE(byBand.PctFullScale, 1.0f);  // what the empty value past the last band gives
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdePlotCommandsTest, ConfigurationsLoadOnlyByTheirExtensionAndSaveIntoTheirFolder) {
    // 12 goes into the file and -40 replaces it in memory afterwards. A later 12 thus means that
    // the file was loaded, and -40 that it was not.
    RecordsOf(*frame).m_SpectrumOpts[0].PlotTop = 12.0f;
    const Answer saved = Command("[Save Config bench.cfg]");
    EXPECT_EQ(saved.code, kAck);
    EXPECT_EQ(saved.waitedMs, 500u);
    const std::string path = Folder(kConfigFolder) + "/bench.cfg";
    ASSERT_TRUE(std::filesystem::exists(path));

    RecordsOf(*frame).m_SpectrumOpts[0].PlotTop = -40.0f;
    // Both names are acknowledged but not acted upon, without a wait and without a message box.
    // The second differs from the saved name only in its capitals, so the extension has to be
    // written in lower case.
    for (const char* ignored : {"[Load Config bench.txt]", "[Load Config Bench.Cfg]"}) {
        SCOPED_TRACE(ignored);
        const Answer answer = Command(ignored);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
        EXPECT_FALSE(std::filesystem::exists(Folder(kConfigFolder) + "/-Undo.cfg"));
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotTop, -40.0f);
    }
    const Answer loaded = Command("[Load Config bench.cfg]");
    EXPECT_EQ(loaded.code, kAck);
    EXPECT_EQ(loaded.waitedMs, 500u);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotTop, 12.0f);
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace

namespace {

// The device and calibration commands on the test .asoundrc's ALSA file devices, through the
// system's device list.
class DdeAlsaDeviceCommandsTest : public FrameFixture {
protected:
    static constexpr uint32_t kAck = 0x8000;

    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        testing_support::UseTestAlsaDevices();
        // The device list must be in place before the frame exists and creates its ports, since
        // that is where the frame looks devices up. The earlier list is kept so that TearDown can
        // put it back.
        m_Previous = SetSoundDeviceList(&devices);
        frame = std::make_unique<CMainFrame>();
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        frame->CreateSoundPorts();
    }
    void TearDown() override {
        // The frame goes first, while the list it has been using is still installed. The earlier
        // list is then restored, because the installed one is a member of this fixture and ends
        // with it.
        frame.reset();
        SetSoundDeviceList(m_Previous);
        FrameFixture::TearDown();
    }

    SystemSoundDeviceList devices;
    testing_support::ScriptedMessageBoxPresenter boxes;
    std::unique_ptr<CMainFrame> frame;

private:
    SoundDeviceList* m_Previous = nullptr;
};

TEST_F(DdeAlsaDeviceCommandsTest, TheInputByItsNameRecordsTheCalibratorAndOnlyTheLeftChannelIsSwitchedOn) {
    // A negative number would mean that ALSA does not offer the device, so the test ends here
    // instead of failing later for an unclear reason.
    const int virtIn = alsa_test::DeviceNumber(platform::PcmDirection::Capture, "virt_in");
    ASSERT_GE(virtIn, 0);
    EXPECT_EQ(frame->OnDdeExecute("[Set Input Device virt_in]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Device.InputDeviceIndex, virtIn);
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input()->GetDeviceIndex(), virtIn);

    // What the calibration page measures of the same signal on the same device.
    const TWaveFormat format(48000, 2, 2);
    // The two levels are the full-scale fractions expected back from the measurement, 0.25 on the
    // left and 0.125 on the right. Being different, they reveal exchanged channels.
    WriteCalibratorTone(format, 0.25, 0.125);
    CalibrationSettings expected[2] = {};
    // Both the records measured here and the frame's records further down use 2.0 as reference
    // level. The ratios could not be compared if the two differed.
    for (CalibrationSettings& record : expected) record.RefLevel = 2.0f;
    {
        TWaveData captured;
        ASSERT_TRUE(frame->CaptureCalibrationSignal(format, &captured, {}, false, virtIn, 0, 0));
        MeasureCalibrationLevels(&captured, &expected[0], &expected[1]);
        for (CalibrationSettings& record : expected) ComputeCalibrationRatio(record, -1);
    }

    // The tone is written again so that the command records the same signal from its beginning, as
    // the direct capture did.
    WriteCalibratorTone(format, 0.25, 0.125);
    for (CalibrationSettings& record : RecordsOf(*frame).m_Calibration)
        record = CalibrationSettings{}, record.RefLevel = 2.0f;
    EXPECT_EQ(frame->OnDdeExecute("[Calibrate]"), kAck);
    const CalibrationSettings(&calibration)[2] = RecordsOf(*frame).m_Calibration;
    EXPECT_EQ(int(calibration[0].IsEnabled), 1);
    // The right channel is measured like the left, as its level and ratio below show, but its
    // calibration stays switched off.
    EXPECT_EQ(int(calibration[1].IsEnabled), 0);
    // The tolerance is 0.2 percent of each level: 0.0005 on the left and 0.00025 on the right. The
    // ratios are held closer, to one part in ten thousand of those from the direct capture.
    EXPECT_NEAR(calibration[0].PctFullScale, 0.25, 0.25 * 0.002);
    EXPECT_NEAR(calibration[1].PctFullScale, 0.125, 0.125 * 0.002);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(calibration[c].CalRatio, expected[c].CalRatio, expected[c].CalRatio * 1e-4) << c;
    EXPECT_EQ(boxes.Count(), 0u);

    // A name no device has leaves the choice and the port as they are.
    const TSoundInput* port = RecordsOf(*frame).m_SoundPorts.Input();
    EXPECT_EQ(frame->OnDdeExecute("[Set Input Device Nonexistent Microphone]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Device.InputDeviceIndex, virtIn);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input(), port);
}

}  // namespace
