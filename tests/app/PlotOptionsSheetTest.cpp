// The Plot Options sheet run from the frame: its pages and start page per view, the channel
// list, OK writing every copy back and refreshing exactly the open views whose records changed,
// Cancel changing nothing (marker edits included), OK and channel changes stopping on the first
// page whose check fails, and each page's Help topic.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/ActivePlotView.h"
#include "app/CancelPollScript.h"
#include "app/MainMenu.h"
#include "app/RecordingFrame.h"
#include "app/ScriptedDialogs.h"
#include "app/StandInViews.h"
#include "app/TLimitScroll.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "plots/CPlotOptionsMain.h"
#include "plots/MarkerOptionsForm.h"
#include "plots/PlotOptionsForm.h"
#include "support/FrameRecordsAccess.h"
#include "support/HelpRecorder.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileTestSupport.h"

namespace {

using Sheet = CPlotOptionsMain;
using I = PlotOptionsIds;

// A view that notes its refreshes ("Refresh Phase 1") and time spans.
template <class View>
class RefreshNotingView : public NotingView<View> {
public:
    // The name goes to the base and is also kept here, because RefreshPlot builds its log entry
    // from it.
    explicit RefreshNotingView(const std::string& name) : NotingView<View>(name), m_Name(name) {}
    // Logs the call and nothing more: the view's own RefreshPlot is not run, so these tests see
    // which views were told to repaint, not what they would draw.
    void RefreshPlot() override { TraceCall("Refresh " + m_Name); }

private:
    std::string m_Name;
};

class RefreshNotingSeries : public RefreshNotingView<TSeriesPlot> {
public:
    RefreshNotingSeries() : RefreshNotingView<TSeriesPlot>("TimeSeries") {}
    // std::to_string writes a float with six decimals, so a span of 0 to 2.5 is logged as
    // "SetTimeSpan 0.000000 2.500000"; expected strings must use that form.
    void SetTimeSpan(float start, float end) override {
        TraceCall("SetTimeSpan " + std::to_string(start) + " " + std::to_string(end));
    }
};

// The spectrogram, with a history that the test sets up as live spectra would leave it.
class RefreshNotingSpectrogram : public RefreshNotingView<TSpectrogram> {
public:
    using RefreshNotingView<TSpectrogram>::RefreshNotingView;
    using TSpectrogram::m_History;
    using TSpectrogram::m_TimeRangeEnd;
    using TSpectrogram::m_TimeRangeStart;
};

// Swaps the factories in the frame's records, so it has to run before a test opens its views. The
// channel number becomes part of the name, which lets the log tell "Phase 0" from "Phase 1"; the
// time-series factory gets no channel and its name has none.
void InstallRefreshNotingViews(CMainFrame& frame) {
    PlotViewFactories& f = RecordsOf(frame).m_ViewFactories;
    f.timeSeries = [](FrameActions&) { return new RefreshNotingSeries(); };
    f.spectrum = [](FrameActions&, int c) {
        return new RefreshNotingView<TSpectraPlot>("Spectrum " + std::to_string(c));
    };
    f.phase = [](FrameActions&, int c) { return new RefreshNotingView<TPhasePlot>("Phase " + std::to_string(c)); };
    f.spectrogram = [](FrameActions&, int c) { return new RefreshNotingSpectrogram("Spectrogram " + std::to_string(c)); };
    f.surface = [](FrameActions&, int c) { return new RefreshNotingView<TSurfacePlot>("Surface " + std::to_string(c)); };
}

// A failed ASSERT leaves only this helper, and the calling test goes on. click() runs the button's
// handler before it returns, so when the button opens a dialog, the answer to that dialog must
// already be queued.
void Press(QWidget& parent, int id) {
    auto* button = platform::FindControl<QAbstractButton>(&parent, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class PlotOptionsSheetTest : public RecordingFrameFixture {
protected:
    // The base SetUp comes first because the factories are written into the frame's records.
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        InstallRefreshNotingViews(*frame);
    }
    // Gives each channel its own settings under the processing mode passed in. Modes 0 and 2 then
    // make the sheet show its channel list, while 3 and 11 keep it hidden.
    void Independent(uint16_t processing) {
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = processing;
    }
    // Runs the sheet through the F5 command with `answer` on it.
    void RunCommand(std::function<int(Sheet&)> answer) {
        // The answer is queued before the command because the sheet is answered while OnCommand is
        // still running. The cast relies on the sheet being the first dialog to open; dialogs
        // opened from within it need their own queued answers.
        dialogs.Queue([answer](QDialog& dialog) { return answer(static_cast<Sheet&>(dialog)); });
        frame->OnCommand(kCmdPlotOptions);
    }
    // Bypasses the command, so the test chooses the kind and channel itself instead of getting
    // them from the active view.
    void Run(int kind, int channel, std::function<int(Sheet&)> answer) {
        dialogs.Queue([answer](QDialog& dialog) { return answer(static_cast<Sheet&>(dialog)); });
        frame->ShowPlotOptions(kind, channel);
    }
    // Returns the sheet's own result instead of a fixed code, so an OK refused by a page's check
    // is not reported as accepted.
    static int Ok(Sheet& sheet) {
        sheet.OkButton()->click();
        return sheet.result();
    }
    static int Cancel(Sheet& sheet) {
        sheet.CancelButton()->click();
        return sheet.result();
    }
    // The entries keep their log order, so comparing the whole list checks which views were
    // refreshed, how often and in what sequence. SetTimeSpan entries are left out and checked
    // separately.
    std::vector<std::string> Refreshes() const { return log.Starting("Refresh "); }

    testing_support::ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

}  // namespace

TEST_F(PlotOptionsSheetTest, OpensOnThePageOfTheActiveViewWithItsChannel) {
    Independent(2);
    MakeWindow();
    frame->OpenSpectrumView(0);
    // A view of channel 1 makes one case expect a channel other than 0, so a sheet that opened on
    // the left channel regardless would fail.
    frame->OpenSurfaceView(1);
    struct Case {
        TPlotBase* active;
        const char* page;
        int channel;
    };
    const Case cases[] = {{nullptr, "Time Series", 0},
                          {RecordsOf(*frame).m_Views.m_pSpectraPlot[0], "Spectrum", 0},
                          {RecordsOf(*frame).m_Views.m_pSurfacePlot[1], "3-D Surface", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ActivatePlot(*frame, c.active);
        // Cleared for each case, since the previous command leaves it at 1 and the check at the
        // end of the loop would then pass on the old value.
        RecordsOf(*frame).m_Run.m_bSkipNextKeyUp = 0;
        std::string shown;
        // Starts at a value that no case expects, so an answer that never ran shows up as a
        // failure.
        int channel = -1;
        std::vector<std::string> tabs;
        bool listShown = false;
        RunCommand([&](Sheet& sheet) {
            shown = sheet.GetActivePage()->Caption();
            channel = sheet.EditedChannel();
            for (int i = 0; i < sheet.GetPageCount(); ++i) tabs.push_back(sheet.GetPageCaption(i));
            // isHidden reports whether the list itself was hidden; isVisible would also be false
            // when the sheet around it is not on screen.
            listShown = !sheet.ChannelList()->isHidden();
            EXPECT_EQ(sheet.ChannelList()->currentText().toStdString(), c.channel ? "Right Channel" : "Left Channel");
            EXPECT_EQ(sheet.ChannelList()->isEnabled(), c.active != nullptr) << "disabled on the time-series page";
            return Cancel(sheet);
        });
        EXPECT_EQ(dialogs.titles.back(), "Plot Options");
        EXPECT_EQ(shown, c.page);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(tabs, std::vector<std::string>({"Time Series", "Spectrum", "Phase", "Spectrogram", "3-D Surface"}));
        EXPECT_TRUE(listShown);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bSkipNextKeyUp, 1) << "F5's release is skipped";
    }
}

TEST_F(PlotOptionsSheetTest, TheChannelListShowsOnlyWhileTheRightChannelHasViewsOfItsOwn) {
    struct Case {
        bool independent;
        uint16_t processing;
        bool shown;
    };
    // Both conditions are needed: without independent settings the list is hidden in mode 0, and
    // with them it still is in modes 3 and 11.
    for (const Case& c : {Case{false, 0, false}, Case{true, 0, true}, Case{true, 2, true}, Case{true, 3, false},
                          Case{true, 11, false}}) {
        SCOPED_TRACE(std::to_string(c.independent) + " " + std::to_string(c.processing));
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = c.independent;
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = c.processing;
        bool shown = true;
        Run(2, 0, [&](Sheet& sheet) {
            shown = !sheet.ChannelList()->isHidden();
            return Cancel(sheet);
        });
        EXPECT_EQ(shown, c.shown);
    }
}

// Two rounds run on the same nine open views, one time series and four kinds for each channel. The
// first changes a single record, the second changes three records of different kinds.
TEST_F(PlotOptionsSheetTest, OkRefreshesOnlyTheOpenViewsWhoseRecordsChanged) {
    Independent(2);
    MakeWindow();
    frame->OpenTimeSeriesView();
    for (int c = 0; c < 2; ++c) {
        frame->OpenSpectrumView(c);
        frame->OpenPhaseView(c);
        frame->OpenSpectrogramView(c);
        frame->OpenSurfaceView(c);
    }
    // A stereo wave that both spectrograms show a range of: ten time steps on the left, four on
    // the right, so the steps computed tell which one was built again.
    const TWaveFormat format = wavetest::Format(8000, 2, 2);
    // release() hands the wave over to the frame's record as a plain pointer. Its 16000 frames at
    // 8000 Hz last 2 s, which covers the 0.6 to 1.5 s set up in the histories below.
    RecordsOf(*frame).m_pWaveFile =
        wavetest::MemoryWave(format, wavetest::Frames(format, 16000), dir.File("")).release();
    RecordsOf(*frame).m_FftSettings.Format = format;
    frame->SetupProcessingChain();
    for (int c = 0; c < 2; ++c) {
        // The cast holds because the installed factory made these views; the derived class is what
        // opens m_History and the time range to the test.
        auto& view = static_cast<RefreshNotingSpectrogram&>(*RecordsOf(*frame).m_Views.m_pSpectrogram[c]);
        view.m_History.Resize(c == 0 ? 20 : 8);
        // The integer division gives two neighbouring entries the same time, newest first. Twenty
        // entries make ten steps from 1.5 down to 0.6 s; eight make four steps from 1.5 down to
        // 1.2 s.
        for (size_t k = 0; k < view.m_History.Size(); ++k) view.m_History[k].elapsed = 1.5 - 0.1 * double(k / 2);
        // The last entry is the oldest, so the range starts at 0.6 s on the left and 1.2 s on the
        // right.
        view.m_TimeRangeStart = float(view.m_History[view.m_History.Size() - 1].elapsed);
        view.m_TimeRangeEnd = 1.5f;
    }
    // Drops whatever opening and setting up the views logged, so that only the sheet's effects are
    // compared.
    log.Clear();
    // A colour of the right channel's phase page only.
    Run(3, 1, [this](Sheet& sheet) {
        // Queued from inside the sheet's answer, just before the press that opens the colour
        // dialog.
        dialogs.Queue([](QDialog& d) {
            static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 255, 0));
            d.accept();
            return d.result();
        });
        Press(sheet.m_PhasePage, 1010);
        return Ok(sheet);
    });
    EXPECT_EQ(Refreshes(), std::vector<std::string>({"Refresh Phase 1"}));
    // Pure green reads 0x00FF00 whether red is stored in the low or the high byte, so this check
    // does not depend on the byte order of the colour.
    EXPECT_EQ(RecordsOf(*frame).m_PhaseOpts[1].LineColor, 0x00FF00u);
    EXPECT_TRUE(log.Starting("SetTimeSpan").empty());

    // The time span, a left marker and the right spectrogram's span.
    log.Clear();
    // Answers false at each poll, so the rebuild is never cancelled, and keeps a record of the
    // polls whose length is checked below.
    CancelPollScript steps([](int) { return false; });
    Run(1, 0, [this](Sheet& sheet) {
        dialogs.Queue([](QDialog& d) {
            // The offset is the marker's index from zero: + 2 edits the entry that ends up in
            // MarkerFreq[2].
            platform::SetControlChecked(d, MarkerOptionsIds::kEnable + 2, true);
            platform::SetControlText(d, MarkerOptionsIds::kFrequency + 2, "997");
            Press(d, 1);
            return d.result();
        });
        platform::SetControlText(sheet.m_SeriesPage, I::kStopTime, "2.5");
        Press(sheet.m_SpectrumPage, I::kMarkerOptions);
        // The order matters. The edits above are made while channel 0 is being edited and belong
        // to its copies; those after the switch go to channel 1, which is why SpectrogramOpts[1]
        // gets the new direction.
        sheet.ChannelList()->setCurrentIndex(1);
        sheet.OnChannelChange(1);
        platform::SetControlChecked(sheet.m_SpectrogramPage, I::kDown, true);
        // Sets both buttons explicitly, so that Left and Down are not both on when OK reads the
        // page.
        platform::SetControlChecked(sheet.m_SpectrogramPage, I::kLeft, false);
        return Ok(sheet);
    });
    EXPECT_EQ(log.Starting("SetTimeSpan"), std::vector<std::string>({"SetTimeSpan 0.000000 2.500000"}));
    // Phase 0 is open too, but a marker edit made from the spectrum page refreshes just the
    // spectrum. EditChannelMarkers, tested at the end, refreshes both.
    EXPECT_EQ(Refreshes(),
              std::vector<std::string>({"Refresh TimeSeries", "Refresh Spectrum 0", "Refresh Spectrogram 1"}));
    EXPECT_EQ(RecordsOf(*frame).m_Markers[0].MarkerFreq[2], 997.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrogramOpts[1].Direction, 3);
    // Eight history entries at two per step give four; building the left one again as well would
    // have added ten.
    EXPECT_EQ(steps.kinds.size(), 4u) << "the right spectrogram built again over its range, the left one not";
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Views.m_pSpectrogram[1]->TimeRangeEnd(), 1.5f);
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.StopTime, 2.5f);
}

TEST_F(PlotOptionsSheetTest, CancelChangesNoRecordNotEvenTheMarkerDialogs) {
    MakeWindow();
    frame->OpenSpectrumView(0);
    log.Clear();
    // Copies taken before the sheet runs, so the later comparisons cover each record as a whole
    // and not just the fields edited here.
    const MarkerSettings markers = RecordsOf(*frame).m_Markers[0];
    const SpectrumPlotSettings spectrum = RecordsOf(*frame).m_SpectrumOpts[0];
    const TimeSeriesPlotSettings series = RecordsOf(*frame).m_SeriesOpts;
    Run(2, 0, [this](Sheet& sheet) {
        // The marker dialog is accepted although the sheet around it is cancelled: its edits may
        // reach the sheet's copy but not the frame's record.
        dialogs.Queue([](QDialog& d) {
            platform::SetControlChecked(d, MarkerOptionsIds::kEnable + 0, true);
            platform::SetControlText(d, MarkerOptionsIds::kFrequency + 0, "50");
            Press(d, 1);
            return d.result();
        });
        Press(sheet.m_SpectrumPage, I::kMarkerOptions);
        platform::SetControlText(sheet.m_SpectrumPage, I::kStopFreq, "5000");
        // Pressed after the text edit, so that Cancel has to discard both typed values and those
        // filled in by Defaults.
        Press(sheet.m_SpectrumPage, I::kDefaults);
        platform::SetControlText(sheet.m_SeriesPage, I::kStopTime, "9");
        return Cancel(sheet);
    });
    // Proves that the marker dialog really opened; without it the unchanged markers would show
    // nothing.
    EXPECT_EQ(dialogs.titles, std::vector<std::string>({"Plot Options", "Marker Options"}));
    EXPECT_TRUE(RecordsOf(*frame).m_Markers[0] == markers);
    EXPECT_TRUE(RecordsOf(*frame).m_SpectrumOpts[0] == spectrum) << "defaults' colours too";
    EXPECT_TRUE(RecordsOf(*frame).m_SeriesOpts == series);
    EXPECT_TRUE(Refreshes().empty());
}

TEST_F(PlotOptionsSheetTest, OkStopsOnTheFirstFailingPageInTheirOrder) {
    MakeWindow();
    frame->OpenPhaseView(0);
    log.Clear();
    std::vector<std::string> active;
    Run(5, 0, [&](Sheet& sheet) {
        // Two pages are invalid at once. The sheet was opened for kind 5, yet the first OK must
        // move to Phase, which comes earlier in page order; the surface page is reported only
        // after Phase is mended.
        platform::SetControlText(sheet.m_PhasePage, I::kPlotRange, "400");
        platform::SetControlText(sheet.m_SurfacePage, I::kStartFreq, "-3");
        platform::SetControlChecked(sheet.m_SurfacePage, I::kCustomSpan, true);
        // Clicked directly rather than through Ok because the sheet is expected to stay open for
        // the next correction.
        sheet.OkButton()->click();
        active.push_back(sheet.GetActivePage()->Caption());
        platform::SetControlText(sheet.m_PhasePage, I::kPlotRange, "90");
        sheet.OkButton()->click();
        active.push_back(sheet.GetActivePage()->Caption());
        platform::SetControlText(sheet.m_SurfacePage, I::kStartFreq, "30");
        return Ok(sheet);
    });
    EXPECT_EQ(active, std::vector<std::string>({"Phase", "3-D Surface"}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>({"Plot Range must be between   0.00 and 360.00",
                                                       "Start Frequency must be greater than zero"}));
    EXPECT_EQ(RecordsOf(*frame).m_PhaseOpts[0].PlotRange, 90.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SurfaceOpts[0].StartFreq, 30.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SurfaceOpts[0].UseFullSpan, 0);
    // The surface record changed as well, but no surface view is open, so there is nothing else to
    // refresh.
    EXPECT_EQ(Refreshes(), std::vector<std::string>({"Refresh Phase 0"}));
}

TEST_F(PlotOptionsSheetTest, AChannelChangeChecksThePagesAndShowsTheOtherChannelsCopies) {
    Independent(2);
    // Values that differ from the left channel's, so the page texts after the switch show whose
    // copy is displayed.
    RecordsOf(*frame).m_SpectrumOpts[1].StopFreq = 8000.0f;
    RecordsOf(*frame).m_PhaseOpts[1].PlotTop = 45.0f;
    RecordsOf(*frame).m_Scaling[1].AmpScaleType = 2;
    Run(2, 0, [](Sheet& sheet) {
        platform::SetControlText(sheet.m_SpectrogramPage, I::kStopFreq, "-1");
        sheet.ChannelList()->setCurrentIndex(1);
        // The -1 on the spectrogram page blocks the change: the edited channel stays 0, the list
        // goes back to 0 and the failing page comes to the front.
        sheet.OnChannelChange(1);
        EXPECT_EQ(sheet.EditedChannel(), 0);
        EXPECT_EQ(sheet.ChannelList()->currentIndex(), 0);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_SpectrogramPage);
        platform::SetControlText(sheet.m_SpectrogramPage, I::kStopFreq, "15000");
        platform::SetControlText(sheet.m_SpectrumPage, I::kStopFreq, "12000");
        // The handler takes the new channel from its argument. Before loading channel 1 it keeps
        // the left edits, 15000 and 12000, which the final OK writes back even though channel 1 is
        // then on show.
        sheet.OnChannelChange(1);
        EXPECT_EQ(sheet.EditedChannel(), 1);
        EXPECT_EQ(platform::GetControlText(sheet.m_SpectrumPage, I::kStopFreq), "8000.0000");
        // The label and the spin mode follow the scale type of the channel shown, here the 2 set
        // for channel 1 above.
        EXPECT_EQ(platform::GetControlText(sheet.m_SpectrumPage, PlotOptionsIds::kRangeLabel), "Plot Bottom");
        EXPECT_EQ(platform::GetControlText(sheet.m_PhasePage, I::kPlotTop), "45.00");
        EXPECT_EQ(sheet.m_SpectrumPage.Spin(I::kTopSpin)->m_Mode, 1) << "log magnitude spins multiply";
        return Ok(sheet);
    });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>({"Stop Frequency must be greater than zero"}));
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].StopFreq, 12000.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrogramOpts[0].StopFreq, 15000.0f);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].StopFreq, 8000.0f);
}

TEST_F(PlotOptionsSheetTest, PeakHoldOfAnIndependentChannelIsSetOnItsSpectrum) {
    Independent(0);
    MakeWindow();
    frame->OpenSpectrumView(0);
    ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
    Run(2, 0, [](Sheet& sheet) {
        // Selects by the item's data value, not its position in the list; the same 4 is expected
        // in the record.
        platform::SelectDropListData(sheet.m_SpectrumPage, I::kPeakHold, 4);
        return Ok(sheet);
    });
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PeakHold, 4);
    // The setting must also reach the spectrum object already in the chain, not just the stored
    // options.
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_PeakHoldMode, 4);
}

TEST_F(PlotOptionsSheetTest, EachPageOpensItsHelpTopicAndSwitchingTheSeriesScaleSetsTheTopLimits) {
    testing_support::HelpRecorder help;
    Run(1, 0, [](Sheet& sheet) {
        // Goes through the pages by kind, so the expected topics are in kind order: the second
        // page gives 110 and the third 90.
        for (int k = 1; k <= 5; ++k) Press(*sheet.PageOfKind(k), I::kHelp);
        // Linear is cleared by hand first; the press then runs the handler that switches the
        // scale, disables the centre field and sets the top spin's limits.
        platform::SetControlChecked(sheet.m_SeriesPage, I::kLinear, false);
        Press(sheet.m_SeriesPage, I::kLogarithmic);
        EXPECT_EQ(platform::GetControlText(sheet.m_SeriesPage, I::kCenter), "N/A");
        EXPECT_FALSE(platform::FindControl(&sheet.m_SeriesPage, I::kCenter)->isEnabled());
        EXPECT_EQ(sheet.m_SeriesPage.Spin(I::kTopSpin)->m_Maximum, 400.0f);
        EXPECT_EQ(sheet.m_SeriesPage.Spin(I::kTopSpin)->m_Step, 10.0f);
        return Cancel(sheet);
    });
    EXPECT_EQ(help.topics, std::vector<int>({70, 110, 90, 150, 170}));
}

TEST_F(PlotOptionsSheetTest, TheAlertsMarkerCommandEditsOneChannelsMarkersAndRepaintsItsViews) {
    MakeWindow();
    frame->OpenSpectrumView(0);
    frame->OpenPhaseView(0);
    const MarkerSettings kept = RecordsOf(*frame).m_Markers[0];
    log.Clear();
    // The same edit is made twice, first rejected and then accepted, so the way the dialog closes
    // is the only difference between the two outcomes.
    dialogs.Queue([](QDialog& d) {
        platform::SetControlChecked(d, MarkerOptionsIds::kEnable + 3, true);
        platform::SetControlText(d, MarkerOptionsIds::kFrequency + 3, "1234");
        d.reject();
        return d.result();
    });
    frame->EditChannelMarkers(0);
    EXPECT_TRUE(RecordsOf(*frame).m_Markers[0] == kept);
    EXPECT_TRUE(Refreshes().empty());

    dialogs.Queue([](QDialog& d) {
        platform::SetControlChecked(d, MarkerOptionsIds::kEnable + 3, true);
        platform::SetControlText(d, MarkerOptionsIds::kFrequency + 3, "1234");
        Press(d, 1);
        return d.result();
    });
    frame->EditChannelMarkers(0);
    EXPECT_EQ(RecordsOf(*frame).m_Markers[0].MarkerEnable[3], 1);
    EXPECT_EQ(RecordsOf(*frame).m_Markers[0].MarkerFreq[3], 1234.0f);
    // One marker record serves both views of the channel, so each is refreshed once, the spectrum
    // before the phase.
    EXPECT_EQ(Refreshes(), std::vector<std::string>({"Refresh Spectrum 0", "Refresh Phase 0"}));
}
