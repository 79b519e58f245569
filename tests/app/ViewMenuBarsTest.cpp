// The View menu's bar and plot-toolbar commands on a shown main window: a hidden bar gives its
// room to the MDI area and loses its check; the two-channel kinds toggle both strips together;
// the time series' toggle flips its view's strip.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <memory>

#include "app/FrameFixture.h"
#include "app/FrameLayout.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"

namespace {

// Drives View menu commands through CMainFrame::OnCommand and compares the frame's record flags,
// the menu checks and the measured layout after each one. SetUp builds and shows a new frame for
// each test at a fixed desktop and window size, so the heights and strip sizes read later come
// from a laid-out window. Both tests reach the frame's internal state through RecordsOf, sometimes
// writing it to set up a mixed starting state.
class ViewMenuBarsTest : public FrameFixture {
protected:
    // The application call comes before the frame because Qt cannot construct widgets without a
    // QApplication, and the desktop size is fixed before the frame window is created.
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->resize(1000, 700);
        frame->MainWindow()->show();
        // Delivers the pending show and resize events, so that a test does not measure a window
        // that is still waiting for them.
        QApplication::processEvents();
    }
    void TearDown() override {
        frame.reset();
        // Objects released with deleteLater are destroyed only when this event is delivered, and
        // no event loop runs here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
    bool Checked(int id) const { return frame->MainWindow()->IsMenuItemChecked(id); }
    int MdiHeight() const { return frame->MainWindow()->MdiArea()->height(); }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ViewMenuBarsTest, HidingABarUnchecksItAndGivesItsHeightToTheMdiArea) {
    struct Row {
        int command;
        int bar;
        // A pointer to member lets the loop read the flag afresh from the live records after each
        // command.
        uint8_t FrameRecords::*flag;
    };
    const Row kRows[] = {{57808, kMainToolbarId, &FrameRecords::m_bShowToolbar},
                         {57809, kSecondaryToolbarId, &FrameRecords::m_bShowToolbar2},
                         {57810, kStatusbarId, &FrameRecords::m_bShowStatusbar}};
    platform::FrameWindow* window = frame->MainWindow();
    for (const Row& row : kRows) {
        ASSERT_EQ(RecordsOf(*frame).*row.flag, 1) << row.command;
        // Needed only before the first check is read; after OnCommand the test expects the check
        // to be up to date already.
        frame->UpdateBarMenuChecks();
        EXPECT_TRUE(Checked(row.command)) << row.command;
        const int height = MdiHeight();
        const int barHeight = window->Bar(row.bar)->height();
        // With a zero bar height the sum below would hold even if the MDI area never grew.
        ASSERT_GT(barHeight, 0);
        frame->OnCommand(row.command);
        EXPECT_EQ(RecordsOf(*frame).*row.flag, 0);
        EXPECT_FALSE(Checked(row.command)) << row.command;
        EXPECT_FALSE(window->IsBarShown(row.bar));
        // No events are processed in between, so the new layout must be in place when OnCommand
        // returns: an area of 600 with a bar of 28 must now read 628.
        EXPECT_EQ(MdiHeight(), height + barHeight) << row.command;
        frame->OnCommand(row.command);
        EXPECT_TRUE(Checked(row.command));
        EXPECT_TRUE(window->IsBarShown(row.bar));
        EXPECT_EQ(MdiHeight(), height) << row.command;
    }
}

TEST_F(ViewMenuBarsTest, PlotToolbarTogglesShowAndHideTheStripsOfBothChannelsAndTheTimeSeries) {
    // The spectrum: left shown, right hidden: the toggle hides both, the next shows both.
    if (!RecordsOf(*frame).m_Views.m_pSpectraPlot[0]) frame->OpenSpectrumView(0);
    TSpectraPlot* spectrum = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(spectrum, nullptr);
    spectrum->ShowControls(true);
    // Written straight to the record to get a mixed pair, 1 and 0. The command must take it to 0
    // and 0, not swap it to 0 and 1.
    RecordsOf(*frame).m_SpectrumOpts[1].ShowToolbar = 0;
    frame->OnCommand(57839);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].ShowToolbar, 0);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].ShowToolbar, 0);
    EXPECT_EQ(spectrum->Margins().controlStrip, 0);
    EXPECT_FALSE(Checked(57839));
    frame->OnCommand(57839);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].ShowToolbar, 1);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].ShowToolbar, 1);
    EXPECT_GT(spectrum->Margins().controlStrip, 0);
    EXPECT_TRUE(Checked(57839));

    // The kinds without an open view keep their records and their checks in step.
    struct Row {
        int command;
        uint8_t* left;
        uint8_t* right;
    };
    const Row kRows[] = {
        {57840, &RecordsOf(*frame).m_PhaseOpts[0].ShowToolbar, &RecordsOf(*frame).m_PhaseOpts[1].ShowToolbar},
        {57841, &RecordsOf(*frame).m_SpectrogramOpts[0].ShowToolbar,
         &RecordsOf(*frame).m_SpectrogramOpts[1].ShowToolbar},
        {57842, &RecordsOf(*frame).m_SurfaceOpts[0].ShowToolbar, &RecordsOf(*frame).m_SurfaceOpts[1].ShowToolbar}};
    // The mirrored mix, 0 and 1, shows that a strip on the right channel alone also makes the
    // first command hide. The sum is then 0, and 2 after the second command.
    for (const Row& row : kRows) {
        *row.left = 0;
        *row.right = 1;
        frame->OnCommand(row.command);
        EXPECT_EQ(*row.left + *row.right, 0) << row.command;
        EXPECT_FALSE(Checked(row.command));
        frame->OnCommand(row.command);
        EXPECT_EQ(*row.left + *row.right, 2) << row.command;
        EXPECT_TRUE(Checked(row.command));
    }

    // The time series flips its one strip.
    frame->OpenTimeSeriesView();
    TSeriesPlot* series = RecordsOf(*frame).m_Views.m_pSeriesPlot;
    ASSERT_NE(series, nullptr);
    // The starting state is read rather than assumed, so the two flips are checked whether the
    // view opens with its strip or not.
    const bool shown = series->Margins().controlStrip > 0;
    frame->OnCommand(57838);
    EXPECT_EQ(series->Margins().controlStrip > 0, !shown);
    EXPECT_EQ(Checked(57838), !shown);
    frame->OnCommand(57838);
    EXPECT_EQ(series->Margins().controlStrip > 0, shown);
}

}  // namespace
