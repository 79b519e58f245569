// The frame's plot views in its main window, offscreen: the View commands by the channel
// settings, the close box, placements kept across a close and a restart, the title, refreshing
// and logos, the active view, the notices of views and utility windows, and a colour change.
// The spectrum view is the real one; the other kinds are stand-ins made by the frame's factories.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/CToolbar2.h"
#include "app/CallTraceLog.h"
#include "app/FrameFixture.h"
#include "app/MainMenu.h"
#include "app/TestFiles.h"
#include "app/WindowPlacementText.h"
#include "audio/CSigGen.h"
#include "platform/core/FixedText.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/TestPalette.h"
#include "utilities/TDelayFinder.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

// A view's sub-window at a stored rectangle: grown, where the view needs more, to the smallest
// size the view allows.
QRect AtLeastItsMinimum(const QWidget* sub, const QRect& stored) {
    // Width and height are raised separately: a stored 640 x 360 with a minimum of 700 x 300 gives
    // 700 x 360. The top left corner stays as stored.
    return QRect(stored.topLeft(), stored.size().expandedTo(sub->minimumSize()));
}

using Calls = std::vector<std::string>;

// A view of a kind that notes each refresh the frame asks of it (not the ones it makes itself).
template <class View>
class RecordedView : public View {
public:
    RecordedView(std::string name, Calls& log) : m_Name(std::move(name)), m_Log(log) {}
    void RefreshPlot() override {
        // The branches are chosen at compile time, so a kind needs IsRefreshing and IsCreating
        // only if its branch calls them. A call made while the view is already refreshing or being
        // created is the view's own and is left out.
        if constexpr (std::is_same_v<View, TSpectraPlot>) {
            if (!this->IsRefreshing() && !this->IsCreating()) m_Log.push_back(m_Name + " refresh");
        } else if constexpr (std::is_same_v<View, TPhasePlot> || std::is_same_v<View, TSpectrogram>) {
            if (!this->IsRefreshing() && !this->IsCreating()) m_Log.push_back(m_Name + " refresh");
        } else {
            // For the time series and the surface each call is noted, without a filter.
            m_Log.push_back(m_Name + " refresh");
        }
        // Noted before the real refresh runs, so the view's entry stands ahead of anything that
        // refresh sets off.
        View::RefreshPlot();
    }

private:
    std::string m_Name;
    Calls& m_Log;
};

class RecordedSeries : public RecordedView<TSeriesPlot> {
public:
    using RecordedView::RecordedView;
    // Records the span instead of passing it to the real view, so a test sees exactly what the
    // frame asked for, before any limiting to the length of the wave.
    void SetTimeSpan(float from, float to) override { span = {from, to}; }
    // The negative start values show that no span has been set yet, since the span the test
    // expects starts at 0.
    std::pair<float, float> span{-1.0f, -1.0f};
};

// Gives names such as "Phase 1", which end up in the log as "Phase 1 refresh".
std::string Suffix(int channel) { return " " + std::to_string(channel); }

class ViewManagementTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Qt requires its application object before the first widget is made, so this comes ahead
        // of Start.
        testing_support::QtTestApp();
        // A fixed desktop size keeps placements that depend on it the same on whatever machine
        // runs the tests.
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        Start();
    }
    void TearDown() override {
        frame.reset();
        // Closed sub-windows are deleted through posted events. No event loop runs here to deliver
        // them, so they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }

    // A frame started as the program starts it: its main window shown, which opens the windows
    // the placements mark open (the first start's left spectrum view), with stand-ins for the
    // kinds other than the spectrum.
    void Start() {
        // The order matters: the factories are replaced after the frame exists but before its
        // window is shown, because showing it already opens views.
        frame = std::make_unique<CMainFrame>();
        InstallStandIns(false);
        ASSERT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    // Affects only views made afterwards; those already open keep their type. The factories hold a
    // pointer to the fixture, so the frame must not outlive it.
    void InstallStandIns(bool spectrumToo) {
        PlotViewFactories& f = RecordsOf(*frame).m_ViewFactories;
        f.timeSeries = [this](FrameActions&) { return new RecordedSeries("TimeSeries", refreshes); };
        f.phase = [this](FrameActions&, int c) { return new RecordedView<TPhasePlot>("Phase" + Suffix(c), refreshes); };
        f.spectrogram = [this](FrameActions&, int c) {
            return new RecordedView<TSpectrogram>("Spectrogram" + Suffix(c), refreshes);
        };
        f.surface = [this](FrameActions&, int c) {
            return new RecordedView<TSurfacePlot>("Surface" + Suffix(c), refreshes);
        };
        if (spectrumToo)
            f.spectrum = [this](FrameActions&, int c) {
                return new RecordedView<TSpectraPlot>("Spectrum" + Suffix(c), refreshes);
            };
    }
    // Independent channels or not, a stereo or mono input, a channel-processing mode, and the
    // chain built for them.
    void Channels(bool independent, unsigned channels, uint16_t processing) {
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.IndependentScalingAndCalibration = independent;
        fft.Format.Set(48000, channels, 2, false);
        fft.ChannelProcessing = processing;
        // Comes last, because the chain is built from the settings written above.
        frame->SetupProcessingChain();
    }
    // Null for a closed view and for one without a window, so the result has to be checked before
    // it is used where a view may be missing.
    QMdiSubWindow* Sub(const TPlotBase* view) const {
        return view && view->Window() ? view->Window()->SubWindow() : nullptr;
    }
    // The stored text in its saved form, such as "0, 1, {-1,-1}, {-1,-1}, {30,40,830,460}", with
    // the rectangle as left, top, right and bottom.
    std::string PlacementText(WindowSlot slot, int channel) const {
        return std::string(FixedText(RecordsOf(*frame).m_WindowPlacements[PlacementIndex(slot, channel)].Text));
    }
    bool Checked(int command) const { return frame->MainWindow()->IsMenuItemChecked(command); }
    // Runs `run` with the debug switch set in the environment and returns what it wrote to stderr.
    // The switch is removed afterwards, so debug output stays off for the tests that follow.
    static std::string CapturedDebugLines(const std::function<void()>& run) {
        ::setenv("QUORVEX_DEBUG", "1", 1);
        testing::internal::CaptureStderr();
        run();
        const std::string text = testing::internal::GetCapturedStderr();
        ::unsetenv("QUORVEX_DEBUG");
        return text;
    }

    // Tests that imitate a restart reset this and call Start again.
    std::unique_ptr<CMainFrame> frame;
    Calls refreshes;
};

TEST_F(ViewManagementTest, TheSpectrumCommandOpensTheViewsTheChannelSettingsAllowAndClosesThemAgain) {
    struct Case {
        const char* name;
        bool independent;
        unsigned channels;
        uint16_t processing;
        const char* titles[2];  // null: not opened
        // Panes in each opened view: 2 where one view holds both channels, or the transfer
        // function with its coherence.
        int paneCount;
    };
    // In these cases the title names the channel only when both views open; the right view on its
    // own is plain "Spectrum".
    const Case cases[] = {
        {"independent, stereo, both channels", true, 2, 2, {"Spectrum - Left", "Spectrum - Right"}, 1},
        {"independent, right channel only", true, 2, 1, {nullptr, "Spectrum"}, 1},
        {"independent, transfer function with coherence", true, 2, 11, {"Spectrum", nullptr}, 2},
        {"one view for both channels", false, 2, 2, {"Spectrum", nullptr}, 2},
        {"mono", false, 1, 0, {"Spectrum", nullptr}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command is a toggle, so each case has to begin with no spectrum view open.
        frame->OnCloseAllPlots();
        EXPECT_FALSE(Checked(kCmdViewSpectrum));
        Channels(c.independent, c.channels, c.processing);
        platform::ScreenRect stored[2];
        // Read before the command runs, because this is the place the opened view is then held to.
        for (int ch = 0; ch < 2; ++ch) frame->GetStoredWindowRect(stored[ch], kSlotSpectrum, ch);
        frame->OnCommand(kCmdViewSpectrum);
        platform::WindowPlacement placed[2];
        for (int ch = 0; ch < 2; ++ch) {
            TSpectraPlot* view = RecordsOf(*frame).m_Views.m_pSpectraPlot[ch];
            // The view has to exist exactly when the case gives a title for its channel. A closed
            // channel is then skipped, which leaves its `placed` entry unused.
            ASSERT_EQ(view != nullptr, c.titles[ch] != nullptr) << ch;
            if (!view) continue;
            ASSERT_NE(Sub(view), nullptr);
            EXPECT_EQ(Sub(view)->windowTitle().toStdString(), c.titles[ch]);
            EXPECT_EQ(view->PaneCount(), c.paneCount);
            // Addresses are compared, not values: the view has to work on the frame's own records
            // for its channel, so that a change to a setting reaches it. The FFT settings are one
            // record for both channels.
            EXPECT_EQ(view->Binding().options, &RecordsOf(*frame).m_SpectrumOpts[ch]);
            EXPECT_EQ(view->Binding().scaling, &RecordsOf(*frame).m_Scaling[ch]);
            EXPECT_EQ(view->Binding().markers, &RecordsOf(*frame).m_Markers[ch]);
            EXPECT_EQ(view->Binding().fft, &RecordsOf(*frame).m_FftSettings);
            EXPECT_EQ(view->Binding().spectrum, frame->GetViewSpectralData(ch));
            EXPECT_EQ(view->Binding().secondSpectrum, frame->GetViewSecondarySpectralData(ch));
            EXPECT_EQ(view->Channel(), ch);
            EXPECT_EQ(view->Actions(), frame.get());
            // Where the channel's view was last, or at the channel's default place.
            const platform::ScreenRect& r = stored[ch];
            // The stored rectangle holds edges while QRect takes a size, hence the differences: 15
            // to 715 across is 700 wide.
            EXPECT_EQ(Sub(view)->geometry(),
                      AtLeastItsMinimum(Sub(view), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)));
            // A different spot for each channel, (10, 20) and (40, 30), so that placements stored
            // under the wrong channel would show.
            Sub(view)->move(10 + 30 * ch, 20 + 10 * ch);
            // Taken while the window is still open, for comparison with what closing stores.
            placed[ch] = frame->SlotPlacedWindow(kSlotSpectrum, ch)->GetPlacement();
        }
        EXPECT_TRUE(Checked(kCmdViewSpectrum));
        EXPECT_TRUE(RecordsOf(*frame).m_pToolbar2->Button(302)->IsLatched());

        frame->OnCommand(kCmdViewSpectrum);
        EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
        EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[1], nullptr);
        EXPECT_FALSE(Checked(kCmdViewSpectrum));
        EXPECT_FALSE(RecordsOf(*frame).m_pToolbar2->Button(302)->IsLatched());
        for (int ch = 0; ch < 2; ++ch) {
            if (!c.titles[ch]) continue;
            // Closing by the command still leaves the slot stored as open, together with the last
            // place of its window.
            EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotSpectrum, ch)) << ch;
            EXPECT_EQ(PlacementText(kSlotSpectrum, ch), FormatWindowPlacement(placed[ch])) << ch;
        }
    }
}

TEST_F(ViewManagementTest, AConfigurationMarkingBothOpenReopensBothAtTheirPlacesAlsoAtTheNextStart) {
    // Mode 11 opens only the left view from the command, but a configuration reopens both.
    const std::string config = Root() + "opt/product/config/both.cfg";
    std::filesystem::create_directories(Root() + "opt/product/config");
    // The rectangles are edges: {15,25,715,425} is 700 x 400 at (15, 25), and {45,55,845,505} is
    // 800 x 450 at (45, 55). The section ending in R and the key Spectrum2 belong to the right
    // channel.
    WriteAll(config,
             "[Settings]\nNumChannels=2\nChannelProcessing=11\nIndependentScalingAndCalibration=1\n"
             "[ViewStatus]\nSpectraPlot=1\n[ViewStatusR]\nSpectraPlot=1\n"
             "[Placement]\nSpectrum=0, 1, {-1,-1}, {-1,-1}, {15,25,715,425}\n"
             "Spectrum2=0, 1, {-1,-1}, {-1,-1}, {45,55,845,505}\n");
    frame->LoadConfiguration(config);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[1], nullptr);
    EXPECT_EQ(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0])->geometry(),
              AtLeastItsMinimum(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0]), QRect(15, 25, 700, 400)));
    EXPECT_EQ(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[1])->geometry(),
              AtLeastItsMinimum(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[1]), QRect(45, 55, 800, 450)));

    // The program closed with both open: the next start reopens both at their places.
    frame->OnClose();
    frame.reset();
    // Finishes the pending deletions of the old windows before a new frame is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Start();
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[1], nullptr);
    EXPECT_EQ(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[1])->geometry(),
              AtLeastItsMinimum(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[1]), QRect(45, 55, 800, 450)));

    // The first command closes both views. The second opens by the rule for mode 11, which gives
    // the left view alone, unlike loading a configuration.
    frame->OnCommand(kCmdViewSpectrum);
    frame->OnCommand(kCmdViewSpectrum);
    EXPECT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[1], nullptr);
}

TEST_F(ViewManagementTest, TheCloseBoxClosesTheViewAndItComesBackWhereItWasAlsoAfterARestart) {
    TSpectraPlot* view = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr) << "the first start opens the left spectrum view";
    EXPECT_TRUE(Checked(kCmdViewSpectrum));
    // Becomes null when the window is deleted, which lets the test tell hidden from deleted.
    QPointer<QMdiSubWindow> sub = Sub(view);
    sub->setGeometry(30, 40, 800, 420);  // above the smallest size the view allows
    // close() reports false because Qt does not carry out the close itself: the frame closes the
    // view, hides the window and has it deleted later.
    const std::string lines = CapturedDebugLines([&] { EXPECT_FALSE(sub->close()); });
    EXPECT_NE(lines.find("Closing View\n"), std::string::npos);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    EXPECT_FALSE(Checked(kCmdViewSpectrum));
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotSpectrum, 0));
    // The stored edges are position plus size: 30 + 800 = 830 and 40 + 420 = 460.
    EXPECT_EQ(PlacementText(kSlotSpectrum, 0), "0, 1, {-1,-1}, {-1,-1}, {30,40,830,460}");
    // The window goes once control is back in the event loop.
    ASSERT_FALSE(sub.isNull());
    EXPECT_FALSE(sub->isVisible());
    // Delivers the posted deletion that a running event loop would otherwise handle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());

    // View > Spectrum opens it where it was; maximised it comes back maximised, and its normal
    // place stays where it was.
    frame->OnCommand(kCmdViewSpectrum);
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    EXPECT_EQ(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0])->geometry(),
              AtLeastItsMinimum(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0]), QRect(30, 40, 800, 420)));
    Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0])->showMaximized();
    // Closes the maximised view and the next line opens it again, so the state has to pass through
    // the stored placement.
    frame->OnCommand(kCmdViewSpectrum);
    frame->OnCommand(kCmdViewSpectrum);
    // Fetched again because the reopened view has a new sub-window; the earlier pointer belongs to
    // the closed one.
    QMdiSubWindow* again = Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0]);
    EXPECT_TRUE(again->isMaximized());
    again->showNormal();
    // The place used while not maximised is stored apart from the maximised state, so restoring
    // the window brings back the earlier rectangle.
    EXPECT_EQ(again->geometry(), AtLeastItsMinimum(again, QRect(30, 40, 800, 420)));

    // Moved once more and the program closed: the next start opens it there.
    again->setGeometry(60, 70, 640, 360);
    frame->OnClose();
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Start();
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
    // The size may be below the view's minimum, in which case the reopened view is larger than the
    // 640 x 360 set before closing.
    EXPECT_EQ(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0])->geometry(),
              AtLeastItsMinimum(Sub(RecordsOf(*frame).m_Views.m_pSpectraPlot[0]), QRect(60, 70, 640, 360)));
}

// The limit lies between the two long paths: 229 characters still appear in the title, while 230
// leave the plain program name.
TEST_F(ViewManagementTest, TheTitleNamesTheWaveOutsideRealTimeWhenItsPathIsShortEnough) {
    const std::string temp = dir.File("temp");
    std::filesystem::create_directories(temp);
    TWaveFormat format;
    format.Set(48000, 1, 2, false);
    RecordsOf(*frame).m_pWaveFile = new TWaveFile(100, format, temp);
    const std::string path229 = "/" + std::string(224, 'w') + ".wav";
    const std::string path230 = "/" + std::string(225, 'w') + ".wav";
    // One slash, 224 letters and the four characters of ".wav" make 229.
    ASSERT_EQ(path229.size(), 229u);
    struct Case {
        int16_t mode;
        // When set, the title shows Untitled.wav in place of a path.
        bool unnamed;
        std::string path;
        std::string title;
    };
    const Case cases[] = {
        {kModePostProcess, true, "", "Quorvia-KV Tesmara [Untitled.wav]"},
        {kModeRecorder, false, "/data/run 1.wav", "Quorvia-KV Tesmara [/data/run 1.wav]"},
        {kModePostProcess, false, path229, "Quorvia-KV Tesmara [" + path229 + "]"},
        {kModePostProcess, false, path230, "Quorvia-KV Tesmara"},
        {kModeRealTime, false, "/data/run 1.wav", "Quorvia-KV Tesmara"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Mode, name and flag are written straight into the records, so UpdateTitle alone accounts
        // for the change of title.
        RecordsOf(*frame).m_OperatingMode = c.mode;
        RecordsOf(*frame).m_pWaveFile->m_bUnnamed = c.unnamed;
        RecordsOf(*frame).m_pWaveFile->m_FileName = c.path;
        frame->UpdateTitle();
        EXPECT_EQ(frame->MainWindow()->windowTitle().toStdString(), c.title);
    }
    delete RecordsOf(*frame).m_pWaveFile;
    // The test made this wave and deletes it itself. The pointer is cleared before the next
    // UpdateTitle, so that the frame does not read a deleted object.
    RecordsOf(*frame).m_pWaveFile = nullptr;
    frame->UpdateTitle();
    EXPECT_EQ(frame->MainWindow()->windowTitle().toStdString(), "Quorvia-KV Tesmara");
}

// Leaves recognisable traces in the sample blocks and spectra, then checks that one call to
// ResetAndRefreshViews removes them and refreshes the views in a fixed order.
TEST_F(ViewManagementTest, EveryViewRefreshesInTheFramesOrderAndAQuefrencyViewTurnsBackToHertz) {
    frame->OnCloseAllPlots();
    // Called once the plots are closed, so that the spectrum views opened below are recorded ones
    // too; the real view from the start would not be logged.
    InstallStandIns(true);
    Channels(true, 2, 2);
    for (int command : {kCmdViewTimeSeries, kCmdViewSpectrum, kCmdViewPhase, kCmdViewSpectrogram, kCmdViewSurface}) {
        frame->OnCommand(command);
        EXPECT_TRUE(Checked(command)) << command;
    }
    // The copies and pointers of the other kinds.
    const TPhasePlot* phase = RecordsOf(*frame).m_Views.m_pPhasePlot[1];
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->Binding().settings, &RecordsOf(*frame).m_PhaseOpts[1]);
    EXPECT_EQ(phase->Binding().markers, &RecordsOf(*frame).m_Markers[1]);
    // The FFT settings are compared by value here, whereas the settings, markers and spectrum
    // around them are compared by address.
    EXPECT_EQ(phase->Binding().fft.FFTsize, RecordsOf(*frame).m_FftSettings.FFTsize);
    EXPECT_EQ(phase->Binding().spectrum, RecordsOf(*frame).m_Chain.Spectrum(1));
    EXPECT_EQ(Sub(phase)->windowTitle(), "Phase - Right");
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSurfacePlot[0]->Binding().settings, &RecordsOf(*frame).m_SurfaceOpts[0]);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectrogram[0]->Binding().settings, &RecordsOf(*frame).m_SpectrogramOpts[0]);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->Binding().settings, &RecordsOf(*frame).m_SeriesOpts);
    // No wave is open: the view shows the live blocks, whose readout is in milliseconds.
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->ReadoutFormats().xUnit, " msec");
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot->Margins().left, 72);
    // The spectrogram's readout formats follow its time axis: along x by default, so time in x.
    EXPECT_EQ(RecordsOf(*frame).m_SpectrogramOpts[1].Direction, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectrogram[1]->ReadoutFormats().xFormat, 201);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectrogram[1]->ReadoutFormats().yFormat, 2);

    TSpectraPlot* right = RecordsOf(*frame).m_Views.m_pSpectraPlot[1];
    // Only the right view is switched, so the two spectrum views can be told apart in the list of
    // refreshes.
    right->SetQuefrencyMode(true);
    EXPECT_EQ(right->ReadoutFormats().xUnit, " msec");
    // Fills the first 16-bit sample with 0x5555, which is 21845, so the zero found after the reset
    // cannot have been there before.
    for (int c = 0; c < 2; ++c) std::memset(RecordsOf(*frame).m_Chain.Block(c)->GetSamplePointer(0), 0x55, 2);
    for (int c = 0; c < 2; ++c) RecordsOf(*frame).m_Chain.Spectrum(c)->m_AverageCount = 7;
    // Drops the refreshes logged while the views were opened and switched; what follows belongs to
    // the reset alone.
    refreshes.clear();

    frame->ResetAndRefreshViews();
    // The time series comes first, then the four kinds of the left channel, then those of the
    // right. "Spectrum 1" appears twice because that view is also refreshed as it turns back to
    // hertz.
    EXPECT_EQ(refreshes, (Calls{"TimeSeries refresh", "Spectrum 0 refresh", "Phase 0 refresh", "Spectrogram 0 refresh",
                                "Surface 0 refresh", "Spectrum 1 refresh", "Spectrum 1 refresh", "Phase 1 refresh",
                                "Spectrogram 1 refresh", "Surface 1 refresh"}));
    EXPECT_EQ(right->IsQuefrencyMode(), 0);
    EXPECT_EQ(right->ReadoutFormats().xUnit, " Hz");
    for (TSampleBlock* block : RecordsOf(*frame).m_Chain.Blocks()) {
        // Starts at 1 so that the zero has to come from the block.
        int16_t sample = 1;
        std::memcpy(&sample, block->GetSamplePointer(0), 2);
        EXPECT_EQ(sample, 0);
    }
    for (TSpectralData* s : RecordsOf(*frame).m_Chain.Spectra()) {
        EXPECT_EQ(s->m_AverageCount, 0);
        // A reset spectrum holds -999 as its power peak, far below any level that a measurement
        // would give.
        EXPECT_FLOAT_EQ(s->m_TotalPowerPeak, -999.0f);
    }

    // Close All Plots: every view, the menu checks and the secondary toolbar's buttons.
    frame->OnCommand(kCmdCloseAllPlots);
    EXPECT_TRUE(frame->OpenPlotViews().empty());
    // Steps through the commands by number, which relies on the time series command being the
    // first of the view commands and the surface command the last.
    for (int command = kCmdViewTimeSeries; command <= kCmdViewSurface; ++command) EXPECT_FALSE(Checked(command));
    for (int id = 301; id <= 305; ++id) EXPECT_FALSE(RecordsOf(*frame).m_pToolbar2->Button(id)->IsLatched()) << id;
}

TEST_F(ViewManagementTest, TheTimeSeriesViewOpenedOnAWaveShowsAllOfIt) {
    const std::string temp = dir.File("temp");
    std::filesystem::create_directories(temp);
    TWaveFormat format;
    format.Set(48000, 1, 2, false);
    RecordsOf(*frame).m_pWaveFile = new TWaveFile(480, format, temp);
    // The length is set by hand, as nothing is recorded into the wave; 480 samples at 48 kHz last
    // 10 ms.
    RecordsOf(*frame).m_pWaveFile->m_Length = 480;
    // Set to 1 so that the change to 0 on opening the view can be seen.
    RecordsOf(*frame).m_SeriesOpts.SourceKind = 1;
    frame->OnCommand(kCmdViewTimeSeries);
    // The cast is valid because the factory installed by Start makes this view a RecordedSeries.
    auto* series = static_cast<RecordedSeries*>(RecordsOf(*frame).m_Views.m_pSeriesPlot);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Binding().wave, RecordsOf(*frame).m_pWaveFile);
    EXPECT_EQ(RecordsOf(*frame).m_SeriesOpts.SourceKind, 0);
    EXPECT_EQ(series->span, (std::pair<float, float>{0.0f, 999999.875f}));
    EXPECT_EQ(Sub(series)->windowTitle(), "Time Series");
    frame->OnCommand(kCmdViewTimeSeries);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSeriesPlot, nullptr);
    EXPECT_TRUE(frame->IsWindowStoredOpen(kSlotTimeSeries, 0));
}

TEST_F(ViewManagementTest, LogosHideInEveryOpenViewAndComeBack) {
    frame->OnCommand(kCmdViewTimeSeries);
    TSpectraPlot* spectrum = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(spectrum, nullptr);
    // On top, where nothing covers its logo.
    frame->MainWindow()->MdiArea()->setActiveSubWindow(Sub(spectrum));
    // Redraws the view first, so the image follows the current logo state, then copies out the
    // logo's rectangle. The copy is independent of later drawing, so earlier and later pictures
    // can be compared.
    auto logoArea = [&] {
        spectrum->UpdateWindow();
        const platform::PixelRect r = spectrum->WatermarkRect();
        return spectrum->Window()->Image().copy(r.left, r.top, r.Width(), r.Height());
    };
    // With an empty rectangle the picture comparisons below would say nothing about the logo.
    ASSERT_FALSE(spectrum->WatermarkRect().IsEmpty());
    const QImage withLogo = logoArea();
    frame->HideViewLogos();
    for (TPlotBase* view : frame->OpenPlotViews()) EXPECT_EQ(view->LogoShown(), 0);
    // The two are the time series opened above and the spectrum view from the start.
    EXPECT_EQ(frame->OpenPlotViews().size(), 2u);
    // Without the logo the view's own pane shows there: its background and grid lines.
    const QImage withoutLogo = logoArea();
    const SpectrumPlotSettings& o = RecordsOf(*frame).m_SpectrumOpts[0];
    int changed = 0;
    for (int y = 0; y < withoutLogo.height(); ++y)
        for (int x = 0; x < withoutLogo.width(); ++x) {
            // Brings the image's pixel into the colour form of the settings, so that it can be
            // compared with the background and grid colours.
            const uint32_t c = platform::FromQRgb(withoutLogo.pixel(x, y));
            EXPECT_TRUE(c == o.BackgroundColor || c == o.GridColor) << x << ", " << y;
            changed += withoutLogo.pixel(x, y) != withLogo.pixel(x, y);
        }
    // Shows that a logo was really drawn in the first picture; without this, two pictures lacking
    // it would also pass.
    EXPECT_GT(changed, 50);
    frame->ShowViewLogos();
    for (TPlotBase* view : frame->OpenPlotViews()) EXPECT_EQ(view->LogoShown(), 1);
    EXPECT_EQ(logoArea(), withLogo);
}

TEST_F(ViewManagementTest, TheActiveViewGivesItsKindAndChannelAndAnyOtherWindowNone) {
    frame->OnCloseAllPlots();
    // Independent stereo with both channels processed gives two views of each kind except the time
    // series: nine in total.
    Channels(true, 2, 2);
    for (int command : {kCmdViewTimeSeries, kCmdViewSpectrum, kCmdViewPhase, kCmdViewSpectrogram, kCmdViewSurface})
        frame->OnCommand(command);
    struct Case {
        const TPlotBase* view;
        int kind;
        int channel;
    };
    const Case cases[] = {
        {RecordsOf(*frame).m_Views.m_pSeriesPlot, 1, 0},     {RecordsOf(*frame).m_Views.m_pSpectraPlot[0], 2, 0},
        {RecordsOf(*frame).m_Views.m_pSpectraPlot[1], 2, 1}, {RecordsOf(*frame).m_Views.m_pPhasePlot[0], 3, 0},
        {RecordsOf(*frame).m_Views.m_pPhasePlot[1], 3, 1},   {RecordsOf(*frame).m_Views.m_pSpectrogram[0], 4, 0},
        {RecordsOf(*frame).m_Views.m_pSpectrogram[1], 4, 1}, {RecordsOf(*frame).m_Views.m_pSurfacePlot[0], 5, 0},
        {RecordsOf(*frame).m_Views.m_pSurfacePlot[1], 5, 1},
    };
    QMdiArea* area = frame->MainWindow()->MdiArea();
    for (const Case& c : cases) {
        // Puts kind and channel in one number: 21 is the right spectrum view.
        SCOPED_TRACE(c.kind * 10 + c.channel);
        ASSERT_NE(Sub(c.view), nullptr);
        area->setActiveSubWindow(Sub(c.view));
        // Values that are no valid kind or channel, so a call that returns true without writing
        // them would fail.
        int kind = -1, channel = -1;
        EXPECT_TRUE(frame->GetActivePlotKind(&kind, &channel));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(channel, c.channel);
    }
    // A window that is no plot view: no kind, and the outputs keep their values.
    QMdiSubWindow* other = area->addSubWindow(new QLabel(QStringLiteral("utility")));
    // Qt does not show a sub-window added to an area that is already visible, so this is done
    // explicitly.
    other->show();
    area->setActiveSubWindow(other);
    // Arbitrary marks that would reveal any write by a call returning false.
    int kind = 42, channel = 43;
    EXPECT_FALSE(frame->GetActivePlotKind(&kind, &channel));
    EXPECT_EQ(kind, 42);
    EXPECT_EQ(channel, 43);
    // Without a main window there is no active view.
    CMainFrame windowless;
    // This frame was constructed without CreateFrameWindow, so there is no MDI area to ask. The
    // outputs still hold the marks from above.
    EXPECT_FALSE(windowless.GetActivePlotKind(&kind, &channel));
    EXPECT_EQ(kind, 42);
}

TEST_F(ViewManagementTest, ChannelRulesDecideWhichViewsMayOpenAndWhichCloseAfterAChange) {
    struct Case {
        bool independent;
        uint16_t processing;
        bool allowed[2];
        // Differs from `allowed` where one view serves both channels or the mode is 11 or 12: a
        // right view may then be opened, yet it is closed after a change of settings. That matches
        // a configuration reopening both views in mode 11.
        bool stays[2];  // after CloseViewsOfUnusedChannel
    };
    const Case cases[] = {
        {false, 2, {true, true}, {true, false}}, {false, 1, {true, true}, {true, false}},
        {true, 0, {true, false}, {true, false}}, {true, 1, {false, true}, {false, true}},
        {true, 2, {true, true}, {true, true}},   {true, 11, {true, true}, {true, false}},
        {true, 12, {true, true}, {true, false}}, {true, 5, {true, false}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.independent) + " " + std::to_string(c.processing));
        // Clears the view pointers before new views are stored in them; otherwise the views kept
        // by the previous case would be lost.
        frame->OnCloseAllPlots();
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = c.independent;
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = c.processing;
        for (int ch = 0; ch < 2; ++ch) {
            // Asked before any view is made in this case, so the answer depends on the settings
            // and not on what is open.
            EXPECT_EQ(frame->IsChannelViewAllowed(ch), c.allowed[ch]) << ch;
            // Views of every kind on both channels, as a setting changed under them.
            RecordsOf(*frame).m_Views.m_pSpectraPlot[ch] = new TSpectraPlot;
            RecordsOf(*frame).m_Views.m_pPhasePlot[ch] = new TPhasePlot;
            RecordsOf(*frame).m_Views.m_pSpectrogram[ch] = new TSpectrogram;
            RecordsOf(*frame).m_Views.m_pSurfacePlot[ch] = new TSurfacePlot;
        }
        // The views were made with their plain constructors, outside the frame's factories, so
        // closing has to work without the usual opening steps.
        frame->CloseViewsOfUnusedChannel();
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[ch] != nullptr, c.stays[ch]) << ch;
            EXPECT_EQ(RecordsOf(*frame).m_Views.m_pPhasePlot[ch] != nullptr, c.stays[ch]) << ch;
            EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectrogram[ch] != nullptr, c.stays[ch]) << ch;
            EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSurfacePlot[ch] != nullptr, c.stays[ch]) << ch;
        }
    }
    // Closes the views left by the last case while the frame is still whole.
    frame->OnCloseAllPlots();
}

TEST_F(ViewManagementTest, UtilityWindowsAndTheGeneratorCloseThroughTheirToggleCommands) {
    CallTraceLog log;
    // Its address belongs to no utility window, so it stands for a notice from a window the frame
    // does not know.
    int unknown = 0;
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);  // the delay finder needs two channels
    frame->OnDelayFinder();
    TDelayFinder* delay = RecordsOf(*frame).m_Utilities.m_pDelayFinder;
    ASSERT_NE(delay, nullptr);
    frame->OnPhaseScope();
    TPhaseScope* phase = RecordsOf(*frame).m_Utilities.m_pPhaseScope;
    ASSERT_NE(phase, nullptr);
    std::string lines = CapturedDebugLines([&] {
        // Four notices follow: two from open windows, one from an unknown address and one null.
        // All are answered with 1, and each writes its line to the debug output.
        EXPECT_EQ(frame->OnClosingUtility(delay), 1);
        EXPECT_EQ(frame->OnClosingUtility(phase), 1);
        EXPECT_EQ(frame->OnClosingUtility(&unknown), 1);
        EXPECT_EQ(frame->OnClosingUtility(nullptr), 1);
    });
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
    std::size_t count = 0;
    // Each search resumes one character after the last match, so the loop counts every occurrence;
    // four notices give four lines.
    for (std::size_t at = lines.find("Closing Utility\n"); at != std::string::npos;
         at = lines.find("Closing Utility\n", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);

    // The generator window's close box reaches the frame as a view's does: its toggle closes it.
    frame->OnSignalGenerator();
    CSigGen* generator = RecordsOf(*frame).m_Utilities.m_pSigGen;
    ASSERT_NE(generator, nullptr);
    // The build is waited for before the close is asked for, so that the generator is not closed
    // in the middle of it.
    generator->WaitForBuild();
    lines = CapturedDebugLines([&] {
        EXPECT_EQ(frame->OnClosingView(generator), 1);
        // A null view is answered in the same way as a real one.
        EXPECT_EQ(frame->OnClosingView(nullptr), 1);
    });
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen, nullptr);
    EXPECT_NE(lines.find("Closing View\n"), std::string::npos);
}

TEST_F(ViewManagementTest, AColourChangeReachesEveryOpenView) {
    testing_support::ButtonColours restore;
    TSpectraPlot* spectrum = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(spectrum, nullptr);
    // The four colours differ from one another, so a view that took the wrong one would fail. The
    // checks below look for the first, (200, 220, 160).
    testing_support::ButtonColours::Set(QColor(200, 220, 160), QColor(250, 240, 200), QColor(90, 80, 40),
                                        QColor(20, 0, 60));
    EXPECT_EQ(spectrum->BackgroundColour(), platform::MakeRgb(200, 220, 160));
    // The view and its window each hold a background colour, and both have to follow the change.
    EXPECT_EQ(spectrum->Window()->BackgroundColour(), platform::MakeRgb(200, 220, 160));
    // The strip's buttons show the new face where their pictures have the light grey.
    const QImage drawn = platform::LoadResourceBitmap("GraphBarUp");
    // Row by row, the loops look for the first pixel of light grey (192, 192, 192). The inner
    // break ends the row, and the outer condition then ends the search.
    QPoint grey(-1, -1);
    for (int y = 0; y < drawn.height() && grey.x() < 0; ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) == qRgb(192, 192, 192)) {
                grey = QPoint(x, y);
                break;
            }
    // Without such a pixel the point would still be (-1, -1), outside the picture, and the next
    // check would have nothing to read.
    ASSERT_GE(grey.x(), 0);
    // Reads the drawn button at the position found in the picture, which relies on the picture
    // being drawn from the button's top left corner at its own size.
    EXPECT_EQ(spectrum->Control(kBarGraphButton)->grab().toImage().pixel(grey), qRgb(200, 220, 160));
}

}  // namespace
