/*
 * Checks how a window's placement, meaning its show state and rectangle, travels between a live
 * window, a stored text and the next opening. The first tests work on plain values: texts written
 * and scanned, rectangles fitted to a desktop, slots mapped to storage entries. The frame tests
 * build a CMainFrame, put texts, open flags or window pointers into its records through RecordsOf,
 * and read back what storing and restoring did. The desktop size comes from a provider the tests
 * set, and small fakes stand in for windows. The last two tests open the Qt views themselves and
 * measure their least sizes and tiled layout.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <set>
#include <string>

#include "app/FrameFixture.h"
#include "app/WindowPlacementText.h"
#include "platform/core/FixedText.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "plots/TextLayoutCheck.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"

namespace {

using platform::WindowPlacement;

// Compares field by field, the flags and the show state as well as both points and the rectangle,
// so a scan that fills just part of a placement is noticed. A field added to WindowPlacement has
// to be added here too, or the tests below would pass over it.
bool SamePlacement(const WindowPlacement& a, const WindowPlacement& b) {
    return a.flags == b.flags && a.showCmd == b.showCmd && a.minPosition.x == b.minPosition.x &&
           a.minPosition.y == b.minPosition.y && a.maxPosition.x == b.maxPosition.x &&
           a.maxPosition.y == b.maxPosition.y && a.normalPosition.left == b.normalPosition.left &&
           a.normalPosition.top == b.normalPosition.top && a.normalPosition.right == b.normalPosition.right &&
           a.normalPosition.bottom == b.normalPosition.bottom;
}

TEST(PlacementTextTest, WrittenTextReadsBackTheSamePlacement) {
    // Writing and scanning do no correction: the third case has its right and bottom at the two
    // ends of the int range, with the bottom above the top, and still has to come back unchanged.
    const WindowPlacement cases[] = {
        {0, 1, {-1, -1}, {-1, -1}, {0, 0, 1920, 1052}},
        {2, 3, {-32000, -32000}, {-8, -8}, {120, 80, 1400, 900}},
        {0, 2, {0, 0}, {0, 0}, {-100, -50, 2147483647, -2147483647}},
    };
    for (const WindowPlacement& p : cases) {
        std::string text = FormatWindowPlacement(p);
        WindowPlacement back;
        ASSERT_TRUE(ScanWindowPlacement(text, back)) << text;
        EXPECT_TRUE(SamePlacement(p, back)) << text;
    }
    // Pins the exact spelling, a blank after the commas between groups and none inside the braces.
    // A round trip alone would not notice a change of format that writer and reader made together,
    // yet texts stored earlier would then read differently.
    EXPECT_EQ(FormatWindowPlacement(cases[0]), "0, 1, {-1,-1}, {-1,-1}, {0,0,1920,1052}");
}

// Scanning stops at the first thing that does not match, and the fields from there on keep their
// defaults. In "3, 1, {x,1}, ..." the 3 and the 1 are taken, the x ends the scan, and the later
// groups stay zero although they are well formed.
TEST(PlacementTextTest, TextsAreReadTheWayScanfReadsThem) {
    const struct {
        const char* text;
        bool ok;
        WindowPlacement expected;
    } cases[] = {
        {"", false, {}},
        {"12", false, {}},
        {"1,2", true, {1, 2, {}, {}, {}}},
        {"0,1,{5,6},{7,8},{10,20,30,40}", true, {0, 1, {5, 6}, {7, 8}, {10, 20, 30, 40}}},
        {"3, 1, {x,1}, {2,2}, {1,1,1,1}", true, {3, 1, {}, {}, {}}},
        {"garbage", true, {}},
        {"0, 1, {-1,-1}, {-1,-1}, {10,20}", true, {0, 1, {-1, -1}, {-1, -1}, {10, 20, 0, 0}}},
    };
    // The result does not say that a number was read: "garbage" gives true with a default
    // placement, while "12" gives false and leaves even the flags at 0. A caller that needs a
    // usable rectangle has to look at the values too.
    for (const auto& c : cases) {
        WindowPlacement p;
        EXPECT_EQ(ScanWindowPlacement(c.text, p), c.ok) << c.text;
        EXPECT_TRUE(SamePlacement(p, c.expected)) << c.text;
    }
    // Blanks before a number or a format blank are skipped; a blank before "," is not, as in
    // scanf, so the rest of the text is lost.
    WindowPlacement p;
    ASSERT_TRUE(ScanWindowPlacement("  0 ,  1", p));
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.showCmd, 0);
    ASSERT_TRUE(ScanWindowPlacement("4,  5, {6,7}", p));
    EXPECT_EQ(p.showCmd, 5);
    EXPECT_EQ(p.minPosition.y, 7);
}

// Covers three rules of the correction: negative coordinates become 0, a left or top edge beyond
// the desktop moves to half its size, and a side longer than the desktop is fitted to it. The show
// state is corrected separately, at the end.
TEST(PlacementTextTest, CorrectionsKeepWindowsOnTheDesktop) {
    const platform::ScreenSize desktop{1920, 1080};
    WindowPlacement p{0, 1, {-5, 3}, {-1, -1}, {3000, 1200, 3000, 1500}};
    // Traced across: left 3000 is beyond 1920 and becomes 960, the right edge stays at 3000, and
    // the resulting 2040 pixels are cut to 0..1920. Traced down: top 1200 becomes 540, and
    // 540..1500 is 960 rows, which fit in 1080 and stay.
    CorrectWindowPlacement(p, desktop, false);
    // Moved to the middle, and then wider than the desktop: fitted to its width.
    EXPECT_TRUE(SamePlacement(p, WindowPlacement{0, 1, {0, 3}, {0, 0}, {0, 540, 1920, 1500}}));

    // A rectangle larger than the desktop is fitted to it; one that fits is left as it is.
    const struct {
        platform::ScreenRect stored, fitted;
    } fits[] = {{{0, 0, 1620, 1222}, {0, 0, 1620, 1080}},
                {{10, 20, 2400, 1300}, {0, 0, 1920, 1080}},
                {{100, 50, 1900, 1000}, {100, 50, 1900, 1000}}};
    // Width and height are fitted independently. The first rectangle is 1222 rows high and loses
    // only height; the second is 2390 by 1280 and is fitted both ways, which also takes its left
    // and top to 0.
    for (const auto& f : fits) {
        WindowPlacement w{0, 1, {}, {}, f.stored};
        CorrectWindowPlacement(w, desktop, false);
        EXPECT_TRUE(SamePlacement(w, WindowPlacement{0, 1, {}, {}, f.fitted}))
            << f.stored.right << "x" << f.stored.bottom;
    }

    // Only an edge strictly greater than the desktop size counts as outside, so 1920 and 1080
    // themselves are not moved to the middle.
    WindowPlacement edge{0, 1, {}, {}, {1920, 1080, 2000, 1100}};  // on the edge: kept
    CorrectWindowPlacement(edge, desktop, false);
    EXPECT_EQ(edge.normalPosition.left, 1920);
    EXPECT_EQ(edge.normalPosition.top, 1080);

    const struct {
        int stored;
        bool frameMinimized;
        int shown;
    } shows[] = {{2, false, 1}, {2, true, 6}, {1, true, 6}, {3, false, 3}, {1, false, 1}, {0, false, 0}};
    // A stored 2 comes back as 1, so a window does not reopen minimised by itself. While the frame
    // is minimised, the stored 1 and 2 both give 6. With the frame not minimised, the other states
    // pass through unchanged.
    for (const auto& s : shows) {
        WindowPlacement w{0, s.stored, {}, {}, {}};
        CorrectWindowPlacement(w, desktop, s.frameMinimized);
        EXPECT_EQ(w.showCmd, s.shown) << s.stored << " " << s.frameMinimized;
    }
}

// The first table pins index numbers, since an entry's index decides which window its stored text
// belongs to. It also shows how channels are treated: 5 counts as 1 and -3 as 0 for a per-channel
// slot, and channel 1 of the time series or the alerts gets the slot's single entry.
TEST(PlacementTextTest, EveryWindowHasItsOwnEntry) {
    std::set<int> used;
    const struct {
        WindowSlot slot;
        int channel;
        int index;
    } fixed[] = {{kSlotMainFrame, 0, 0},    {kSlotTimeSeries, 1, 1},   {kSlotSpectrum, 0, 2},
                 {kSlotSpectrum, 1, 3},     {kSlotPhase, 0, 4},        {kSlotSurface, 1, 9},
                 {kSlotSurface, 5, 9},      {kSlotSpectrum, -3, 2},    {kSlotSignalGenerator, 0, 10},
                 {kSlotReverb, 0, 21},      {kSlotNoiseFigure, 0, 22}, {kSlotMacro, 0, 23},
                 {kSlotDelayFinder, 0, 24}, {kSlotAlerts, 1, 27}};
    for (const auto& f : fixed) EXPECT_EQ(PlacementIndex(f.slot, f.channel), f.index) << f.slot;
    // Walks the slots with their valid channels and collects the indexes. Slots from kSlotSpectrum
    // to kSlotSurface have two channels, the others one, so a per-channel slot added outside that
    // range of the enum needs a change here.
    for (int slot = 0; slot < kWindowSlotCount; ++slot) {
        int channels = slot >= kSlotSpectrum && slot <= kSlotSurface ? 2 : 1;
        for (int ch = 0; ch < channels; ++ch) {
            int index = PlacementIndex(static_cast<WindowSlot>(slot), ch);
            EXPECT_TRUE(index >= 0 && index < kPlacementEntries);
            // The insert fails when two windows share an index. Together with the size check after
            // the loop, this proves that the entries are used exactly once, with no gap left over.
            EXPECT_TRUE(used.insert(index).second) << slot << "/" << ch;
        }
    }
    EXPECT_EQ(used.size(), static_cast<std::size_t>(kPlacementEntries));
    EXPECT_EQ(PlacementIndex(kWindowSlotCount, 0), -1);
}

// A main window that records what the frame gives it.
class FakeMainWindow : public platform::MainWindowService {
public:
    // Puts itself in place as the main window service and remembers the one before, which the
    // destructor puts back. Declare it ahead of the frame, as the test below does, so that it is
    // still there while the frame is destroyed.
    FakeMainWindow() { m_Previous = platform::SetMainWindowService(this); }
    ~FakeMainWindow() override { platform::SetMainWindowService(m_Previous); }
    bool IsMinimized() const override { return minimized; }
    WindowPlacement GetPlacement() const override { return placement; }
    void SetPlacement(const WindowPlacement& p) override {
        placement = p;
        ++applied;
    }
    platform::ScreenSize ClientSize() const override { return client; }

    bool minimized = false;
    WindowPlacement placement{0, 3, {-1, -1}, {-8, -8}, {100, 50, 1300, 850}};
    platform::ScreenSize client{1600, 800};
    // Counts the calls of SetPlacement, so a test can tell that nothing was applied from the case
    // where an equal placement was applied again.
    int applied = 0;

private:
    platform::MainWindowService* m_Previous = nullptr;
};

// Gives the frame a fixed desktop of 1920 by 1080, so corrected and default rectangles do not
// depend on the screen of the machine. A test that needs another size sets its own provider before
// it builds the frame.
class FramePlacementTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1920, 1080}; });
    }
    void TearDown() override {
        // The provider is global state: left in place, it would give its desktop size to later
        // tests in the same process.
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }
};

TEST_F(FramePlacementTest, FirstStartOpensTheMainWindowAndTheLeftSpectrum) {
    platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1600, 900}; });
    CMainFrame frame;
    // The constructor has already written this text, which is why the provider is set before the
    // frame is built. The rectangle is the desktop's full width and 28 rows less than its height:
    // 900 gives 872.
    EXPECT_EQ(FixedText(RecordsOf(frame).m_WindowPlacements[0].Text), "0, 1, {-1,-1}, {-1,-1}, {0,0,1600,872}");
    EXPECT_TRUE(frame.IsWindowStoredOpen(kSlotMainFrame, 0));
    EXPECT_TRUE(frame.IsWindowStoredOpen(kSlotSpectrum, 0));
    EXPECT_FALSE(frame.IsWindowStoredOpen(kSlotSpectrum, 1));
    // Open flag and text are independent: the left spectrum is marked open with no rectangle
    // stored yet, and such an entry gets the slot's default rectangle when it is asked for.
    EXPECT_EQ(FixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotSpectrum, 0)].Text), "");
    platform::ScreenRect rect;
    // Starts as true so that the false expected below shows the call wrote it.
    bool maximized = true;
    frame.GetStoredWindowRect(rect, kSlotMainFrame, 0, &maximized);
    EXPECT_EQ(rect.right, 1600);
    EXPECT_EQ(rect.bottom, 872);
    EXPECT_FALSE(maximized);
}

TEST_F(FramePlacementTest, StoredRectangleIsCorrectedForTheDesktop) {
    CMainFrame frame;
    // Left 3000 becomes 960 and top -20 becomes 0, while the 3 in second place is what makes the
    // window count as maximised.
    SetFixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotPhase, 1)].Text,
                 "0, 3, {-1,-1}, {-1,-1}, {3000,-20,3000,700}");
    platform::ScreenRect rect;
    bool maximized = false;
    frame.GetStoredWindowRect(rect, kSlotPhase, 1, &maximized);
    // Moved to half the desktop, the window would be 2040 pixels wide: fitted to the desktop.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1920);
    EXPECT_EQ(rect.bottom, 700);
    EXPECT_TRUE(maximized);

    // Nothing (or nothing readable) stored: the slot's default rectangle.
    const struct {
        WindowSlot slot;
        int channel;
        platform::ScreenRect expected;
    } defaults[] = {{kSlotSpectrum, 0, {0, 0, 1720, 680}},  // the desktop less 200, 400
                    {kSlotSpectrum, 1, {20, 20, 1740, 700}},
                    {kSlotMacro, 0, {600, 600, 1000, 750}},
                    {kSlotNoiseFigure, 0, {600, 435, 120, 84}}};
    // The text "x" holds no placement, so the defaults apply. For the spectrum these follow the
    // desktop: 1920 - 200 = 1720 and 1080 - 400 = 680, with the second channel shifted by 20 both
    // ways. The maximised flag is still true from the call above, so the first pass also shows
    // that the default path clears it.
    for (const auto& d : defaults) {
        SetFixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(d.slot, d.channel)].Text, "x");
        frame.GetStoredWindowRect(rect, d.slot, d.channel, &maximized);
        EXPECT_EQ(rect.left, d.expected.left) << d.slot;
        EXPECT_EQ(rect.top, d.expected.top) << d.slot;
        EXPECT_EQ(rect.right, d.expected.right) << d.slot;
        EXPECT_EQ(rect.bottom, d.expected.bottom) << d.slot;
        EXPECT_FALSE(maximized);
    }
}

TEST_F(FramePlacementTest, MainWindowPlacementIsStoredAndRestored) {
    FakeMainWindow window;
    CMainFrame frame;
    // The frame asks the registered service for the placement, so the text below is the fake's
    // initial placement written out.
    frame.StoreWindowPlacement(kSlotMainFrame, 0);
    EXPECT_EQ(FixedText(RecordsOf(frame).m_WindowPlacements[0].Text), "0, 3, {-1,-1}, {-8,-8}, {100,50,1300,850}");

    // A window stored minimised comes back normal, unless the frame itself is minimised.
    SetFixedText(RecordsOf(frame).m_WindowPlacements[0].Text, "0, 2, {0,0}, {0,0}, {10,10,500,400}");
    frame.RestoreWindowPlacement(kSlotMainFrame);
    EXPECT_EQ(window.applied, 1);
    EXPECT_EQ(window.placement.showCmd, platform::kShowNormal);
    window.minimized = true;
    frame.RestoreWindowPlacement(kSlotMainFrame);
    EXPECT_EQ(window.placement.showCmd, platform::kShowMinimize);

    // The main frame's entry stays open; an empty text applies nothing.
    RecordsOf(frame).m_WindowPlacements[0].Open = 0;
    frame.StoreWindowPlacement(kSlotMainFrame, 0);
    EXPECT_TRUE(frame.IsWindowStoredOpen(kSlotMainFrame, 0));
    SetFixedText(RecordsOf(frame).m_WindowPlacements[0].Text, "");
    frame.RestoreWindowPlacement(kSlotMainFrame);
    EXPECT_EQ(window.applied, 2);
}

// The frame has no reverb window here, so storing clears the open flag and leaves the text alone.
// The last rectangle thus survives sessions in which the window stays closed.
TEST_F(FramePlacementTest, ClosedWindowsKeepTheirLastPlacementText) {
    CMainFrame frame;
    WindowPlacementEntry& entry = RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotReverb, 0)];
    entry.Open = 1;
    SetFixedText(entry.Text, "0, 1, {0,0}, {0,0}, {1,2,3,4}");
    frame.StoreWindowPlacement(kSlotReverb, 0);
    EXPECT_FALSE(frame.IsWindowStoredOpen(kSlotReverb, 0));
    EXPECT_EQ(FixedText(entry.Text), "0, 1, {0,0}, {0,0}, {1,2,3,4}");
}

// A stand-in for a view or utility window: its placement, registered under the
// object the frame's pointer names.
class PlacedStandIn : public platform::PlacedWindow {
public:
    // Registers under its own address, the same address a test later puts into the frame's
    // pointer. The destructor must take the entry out again, or the registry would keep a pointer
    // to a dead object.
    explicit PlacedStandIn(WindowPlacement p) : placement(p) { platform::RegisterPlacedWindow(this, this); }
    ~PlacedStandIn() override { platform::UnregisterPlacedWindow(this, this); }
    WindowPlacement GetPlacement() const override { return placement; }
    void SetPlacement(const WindowPlacement& p) override {
        placement = p;
        ++applied;
    }
    WindowPlacement placement;
    int applied = 0;
};

TEST_F(FramePlacementTest, OpenWindowsRecordTheirTextAndGetItBack) {
    CMainFrame frame;
    PlacedStandIn reverb({0, 1, {-1, -1}, {-1, -1}, {100, 100, 900, 600}});
    PlacedStandIn left({0, 3, {-1, -1}, {-1, -1}, {0, 0, 700, 400}});
    // The casts only lend an address for the lookup of the registered placement. No TReverb or
    // TSpectraPlot lives there, so nothing in this test may call a member through these pointers.
    RecordsOf(frame).m_Utilities.m_pReverb = reinterpret_cast<TReverb*>(&reverb);
    RecordsOf(frame).m_Views.m_pSpectraPlot[0] = reinterpret_cast<TSpectraPlot*>(&left);

    frame.StoreWindowPlacement(kSlotReverb, 0);
    frame.StoreWindowPlacement(kSlotSpectrum, 0);
    EXPECT_TRUE(frame.IsWindowStoredOpen(kSlotReverb, 0));
    EXPECT_EQ(FixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotReverb, 0)].Text),
              "0, 1, {-1,-1}, {-1,-1}, {100,100,900,600}");
    EXPECT_EQ(FixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotSpectrum, 0)].Text),
              "0, 3, {-1,-1}, {-1,-1}, {0,0,700,400}");

    // Applied again, corrected for the desktop; the left view of a per-channel slot.
    SetFixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotSpectrum, 0)].Text,
                 "0, 3, {-1,-1}, {-1,-1}, {3000,5,3400,500}");
    // Left 3000 becomes 960 and right stays at 3400, which makes 2440 pixels, more than the
    // desktop has, so the view gets 0..1920. The call names no channel and reaches the left view.
    frame.RestoreWindowPlacement(kSlotSpectrum);
    EXPECT_EQ(left.applied, 1);
    EXPECT_EQ(left.placement.showCmd, platform::kShowMaximized);
    EXPECT_EQ(left.placement.normalPosition.left, 0);  // moved to half the desktop, then fitted
    EXPECT_EQ(left.placement.normalPosition.right, 1920);

    // A window without a registered placement is recorded open; its text stays.
    RecordsOf(frame).m_Utilities.m_pReverb = reinterpret_cast<TReverb*>(&frame);
    frame.StoreWindowPlacement(kSlotReverb, 0);
    EXPECT_TRUE(frame.IsWindowStoredOpen(kSlotReverb, 0));
    EXPECT_EQ(FixedText(RecordsOf(frame).m_WindowPlacements[PlacementIndex(kSlotReverb, 0)].Text),
              "0, 1, {-1,-1}, {-1,-1}, {100,100,900,600}");
    RecordsOf(frame).m_Utilities.m_pReverb = nullptr;
    RecordsOf(frame).m_Views.m_pSpectraPlot[0] = nullptr;
}

// The least sizes of the spectrum and time-series views leave room on common desktops: each
// fits the smallest cell of Window > Tile with the five views open on a 1 600 x 900 desktop
// (columns of two and three), and the two spectrum views of a stereo input sit side by side on
// a 1 280-pixel one.
TEST_F(FramePlacementTest, LeastSizesFitTheTiledCellsAndTwoSpectrumViewsSideBySide) {
    // The Qt application has to exist before the first widget is made.
    testing_support::QtTestApp();
    platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1600, 900}; });
    {
        // The inner block destroys this frame before the desktop size changes and the second frame
        // is built.
        CMainFrame frame;
        RecordsOf(frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        RecordsOf(frame).m_FftSettings.ChannelProcessing = 2;  // both channels, two panes in each view
        frame.ApplySettings();
        ASSERT_TRUE(frame.CreateFrameWindow());
        platform::FrameWindow* window = frame.MainWindow();
        window->show();
        // Pending show and resize events have to be handled first, otherwise the viewport size
        // measured below could still be the one from before the layout.
        QApplication::processEvents();
        frame.OnViewTimeSeries();
        ASSERT_NE(RecordsOf(frame).m_Views.m_pSpectraPlot[0], nullptr);
        ASSERT_NE(RecordsOf(frame).m_Views.m_pSeriesPlot, nullptr);
        const QSize area = window->MdiArea()->viewport()->size();
        // Five windows in columns of two and three: the column of three has the lowest cells, a
        // third of the height. An area of 1500 by 750, for example, would give 750 by 250.
        const QSize cell(area.width() / 2, area.height() / 3);
        // The element type is spelled out because the two pointers have different classes, from
        // which no common type could be deduced.
        for (TPlotBase* view : std::initializer_list<TPlotBase*>{RecordsOf(frame).m_Views.m_pSpectraPlot[0],
                                                                 RecordsOf(frame).m_Views.m_pSeriesPlot}) {
            const QMdiSubWindow* sub = view->Window()->SubWindow();
            EXPECT_LE(sub->minimumWidth(), cell.width()) << sub->windowTitle().toStdString();
            EXPECT_LE(sub->minimumHeight(), cell.height()) << sub->windowTitle().toStdString();
        }
    }
    platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
    CMainFrame frame;
    RecordsOf(frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(frame).m_FftSettings.ChannelProcessing = 2;
    RecordsOf(frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    frame.ApplySettings();
    ASSERT_TRUE(frame.CreateFrameWindow());
    frame.MainWindow()->show();
    QApplication::processEvents();
    // Opens the second spectrum view only if the start has not done so, and the asserts that
    // follow must stay ahead of the loop, which uses the pointers unchecked.
    if (!RecordsOf(frame).m_Views.m_pSpectraPlot[1]) frame.OpenSpectrumView(1);
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSpectraPlot[0], nullptr);
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSpectraPlot[1], nullptr);
    int widths = 0;
    for (TSpectraPlot* view : RecordsOf(frame).m_Views.m_pSpectraPlot)
        widths += view->Window()->SubWindow()->minimumWidth();
    // Compares the sum of the least widths with the viewport, not the window, as the subwindows
    // only have the viewport to share.
    EXPECT_LE(widths, frame.MainWindow()->MdiArea()->viewport()->width());
}

// Window > Tile with the five views open, on the desktops a measurement laptop and a small
// monitor give, one pane and two: every window lies inside the area, which therefore does not
// scroll, and every text each view draws, every control it shows and its logo stand apart.
TEST_F(FramePlacementTest, FiveTiledViewsFitTheAreaAndTheirTextsStandApart) {
    testing_support::QtTestApp();
    for (const platform::ScreenSize desktop : {platform::ScreenSize{1600, 900}, platform::ScreenSize{1280, 800}})
        for (const int panes : {1, 2}) {
            SCOPED_TRACE(std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + ", " +
                         std::to_string(panes) + " pane(s)");
            // Captures the size by value: the provider stays set after this pass of the loop, when
            // a reference to the loop variable would no longer be valid.
            platform::SetDesktopSizeProvider([desktop] { return desktop; });
            CMainFrame frame;
            RecordsOf(frame).m_FftSettings.Format.Set(48000, 2, 2, false);
            RecordsOf(frame).m_FftSettings.ChannelProcessing = panes == 2 ? 2 : 0;
            frame.ApplySettings();
            ASSERT_TRUE(frame.CreateFrameWindow());
            platform::FrameWindow* window = frame.MainWindow();
            window->show();
            QApplication::processEvents();
            // What the start opens by itself depends on the stored open flags, so each view is
            // opened only when its pointer is still null. The count of 5 then shows that no view
            // is missing or doubled.
            if (!RecordsOf(frame).m_Views.m_pSeriesPlot) frame.OnViewTimeSeries();
            if (!RecordsOf(frame).m_Views.m_pSpectraPlot[0]) frame.OnViewSpectrum();
            if (!RecordsOf(frame).m_Views.m_pPhasePlot[0]) frame.OnViewPhase();
            if (!RecordsOf(frame).m_Views.m_pSpectrogram[0]) frame.OnViewSpectrogram();
            if (!RecordsOf(frame).m_Views.m_pSurfacePlot[0]) frame.OnViewSurface();
            QMdiArea* mdi = window->MdiArea();
            ASSERT_EQ(mdi->subWindowList().size(), 5);
            frame.OnWindowTileHorizontally();
            QApplication::processEvents();
            // A subwindow's geometry is relative to the viewport, so the area starts at 0,0 and
            // not at the viewport's place on the screen. A window that ends exactly at the border
            // still counts as inside.
            const QRect area(QPoint(0, 0), mdi->viewport()->size());
            for (const QMdiSubWindow* sub : mdi->subWindowList())
                EXPECT_TRUE(area.contains(sub->geometry()))
                    << sub->windowTitle().toStdString() << " at " << sub->x() << "," << sub->y() << " "
                    << sub->width() << "x" << sub->height() << " in " << area.width() << "x" << area.height();
            for (TPlotBase* view : std::initializer_list<TPlotBase*>{
                     RecordsOf(frame).m_Views.m_pSeriesPlot, RecordsOf(frame).m_Views.m_pSpectraPlot[0],
                     RecordsOf(frame).m_Views.m_pPhasePlot[0], RecordsOf(frame).m_Views.m_pSpectrogram[0],
                     RecordsOf(frame).m_Views.m_pSurfacePlot[0]}) {
                ASSERT_NE(view, nullptr);
                SCOPED_TRACE(view->Window()->SubWindow()->windowTitle().toStdString());
                // The pane count is compared for the four per-channel views only; the time series
                // is left out of this check but not of the layout check below.
                if (view != RecordsOf(frame).m_Views.m_pSeriesPlot) {
                    EXPECT_EQ(view->PaneCount(), panes);
                }
                plot_test::ExpectLayoutApart(*view, true);
            }
        }
}

}  // namespace
