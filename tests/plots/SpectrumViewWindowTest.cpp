// The spectrum view as a window, offscreen at 800 × 600: its strip controls and their places, the
// overlay controls beside one or two panes, the margins the options give, the fields and spin
// bars of each amplitude scale, the zoom buttons, the refresh's guard, and its printed layout.
#include <gtest/gtest.h>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "analysis/SpectrumTestSupport.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/FixedText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "plots/SpectrumReadouts.h"
#include "plots/SpectrumViewWindowFixture.h"
#include "plots/TSpectraPlot.h"
#include "plots/TestPlotView.h"
#include "plots/TextLayoutCheck.h"

namespace {

using platform::PixelRect;

class SpectrumViewWindowTest : public plot_test::SpectrumViewWindowFixture {
protected:
    static PixelRect Place(const TSpectraPlot& view, int id) {
        const QWidget* w = view.Control(id);
        if (!w) return PixelRect{};
        const QRect g = w->geometry();
        return PixelRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    }
    static bool Shown(const TSpectraPlot& view, int id) {
        const QWidget* w = view.Control(id);
        return w && w->isVisible();
    }
    static CToolBtn* Button(const TSpectraPlot& view, int id) { return qobject_cast<CToolBtn*>(view.Control(id)); }
    static QString Text(const TSpectraPlot& view, int id) {
        if (auto* edit = qobject_cast<QLineEdit*>(view.Control(id))) return edit->text();
        if (auto* button = qobject_cast<QPushButton*>(view.Control(id))) return button->text();
        return QString();
    }
};

const int kStripIds[] = {kZoomInButton,   kZoomFullButton,        kZoom2xInButton, kZoom2xOutButton, kLineGraphButton,
                         kBarGraphButton, kSteppedBarGraphButton, kOptionsButton,  kAutoScaleButton, kMarkerButton,
                         kPlotTopEdit,    kPlotTopSpin,           kPlotRangeEdit,  kPlotRangeSpin,   kPeakHoldList};

// Below the plot: the scroll bar, a row of frequency labels and the axis title, each a font
// height (15) high.
constexpr int kBottomMargin = 2 * 15 + 6;

TEST_F(SpectrumViewWindowTest, TheStripHoldsItsButtonsFieldsAndListAtTheirPlaces) {
    auto view = OpenView();
    struct Tool {
        int id;
        int x;
        const char* tip;
    };
    const Tool tools[] = {
        {kZoomInButton, 2, "Zoom in along frequency axis"},
        {kZoom2xInButton, 32, "Zoom in by a factor of 2x"},
        {kZoom2xOutButton, 62, "Zoom out by a factor of 2x"},
        {kZoomFullButton, 92, "Zoom out to show full frequency span"},
        {kLineGraphButton, 129, "Display spectrum as line graph"},
        {kSteppedBarGraphButton, 159, "Display spectrum as stepped bar graph"},
        {kBarGraphButton, 189, "Display spectrum as bar graph"},
        {kOptionsButton, 226, "Set additional spectrum display options"},
        {kMarkerButton, 256, "Marker Options"},
        {kAutoScaleButton, 293, "Autoscale current spectrum"},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.id);
        CToolBtn* button = Button(*view, t.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Place(*view, t.id), (PixelRect{t.x, 1, t.x + 28, 29}));
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->GetTip(), t.tip);
        EXPECT_EQ(button->ButtonSize(), QSize(28, 28)) << "its pictures loaded";
    }
    EXPECT_EQ(Place(*view, kPlotTopEdit), (PixelRect{381, 5, 437, 25}));
    EXPECT_EQ(Place(*view, kPlotTopSpin), (PixelRect{439, 5, 451, 25}));
    EXPECT_EQ(Place(*view, kPlotRangeEdit), (PixelRect{527, 5, 583, 25}));
    EXPECT_EQ(Place(*view, kPlotRangeSpin), (PixelRect{585, 5, 597, 25}));
    EXPECT_EQ(Place(*view, kPeakHoldList).left, 673);
    EXPECT_EQ(Place(*view, kPeakHoldList).top, 4);
    EXPECT_EQ(Place(*view, kPeakHoldList).Width(), 72);
    for (int id : {kPlotTopSpin, kPlotRangeSpin}) EXPECT_TRUE(Shown(*view, id)) << id;

    // The list holds the five modes with their codes and shows PeakHold; the line graph button
    // shows the graph type; the readout font is the fields' font.
    auto* list = qobject_cast<QComboBox*>(view->Control(kPeakHoldList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 5);
    const char* modes[] = {"Off", "Fast", "Medium", "Slow", "Forever"};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(list->itemText(d), modes[d]);
        EXPECT_EQ(list->itemData(d).toInt(), d);
    }
    EXPECT_EQ(list->currentData().toInt(), options.PeakHold);
    EXPECT_TRUE(Button(*view, kLineGraphButton)->IsLatched());
    EXPECT_FALSE(Button(*view, kBarGraphButton)->IsLatched());
    EXPECT_FALSE(Button(*view, kSteppedBarGraphButton)->IsLatched());
    EXPECT_EQ(view->Control(kPlotTopEdit)->font(), platform::ResolveFont(view->ReadoutFont()));

    // The margins of a strip shown: top 50, left 62, bottom 30 plus the scroll bar (the view
    // shows 20 Hz to 20 kHz, part of the analysed range).
    EXPECT_EQ(view->PlotArea(), (PixelRect{62, 50, kWidth - 186, kHeight - kBottomMargin - 12}));
    EXPECT_EQ(view->Window()->SubWindow()->windowTitle(), "Spectrum");
}

TEST_F(SpectrumViewWindowTest, TheStripLabelsStandRightAlignedBeforeTheirFields) {
    // The ink of the strip's labels in a band left of each field: right-aligned 3 pixels before
    // it. On the log-magnitude scale the range field is "Plot Bottom:", a longer label.
    // Each field and where the control before it ends.
    struct Field {
        int left;
        int after;
    };
    const Field fields[] = {{381, 322}, {527, 452}, {673, 598}};
    auto inkLeft = [&](const QImage& picture, const Field& field, int top, int bottom) {
        int leftmost = field.left;
        int rightmost = -1;
        const QRgb face = picture.pixel(field.left - 5, 2);
        for (int y = top; y < bottom; ++y)
            for (int x = field.after; x < field.left; ++x)
                if (picture.pixel(x, y) != face) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        return std::pair<int, int>{leftmost, rightmost};
    };
    int rangeWidth[2] = {};
    for (uint16_t scale : {kAmpScaleDb, kAmpScaleLogMagnitude}) {
        scaling.AmpScaleType = scale;
        options.PlotTop = scale == kAmpScaleDb ? 0.0f : 10.0f;
        options.PlotRange = scale == kAmpScaleDb ? 120.0f : 0.001f;
        auto view = OpenView();
        const QImage picture = view->Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const Field& field : fields) {
            const auto [from, to] = inkLeft(picture, field, 3, 27);
            EXPECT_LT(from, field.left - 40) << field.left;
            EXPECT_LE(to, field.left - 4) << field.left;
            EXPECT_GE(to, field.left - 7) << field.left;
        }
        const auto [from, to] = inkLeft(picture, fields[1], 3, 27);
        rangeWidth[scale == kAmpScaleDb ? 0 : 1] = to - from;
        view->DestroyPlotWindow();
    }
    EXPECT_GT(rangeWidth[1], rangeWidth[0]) << "\"Plot Bottom:\" is wider than \"Plot Range:\"";
    EXPECT_STREQ(PlotRangeLabel(kAmpScaleLogMagnitude), "Plot Bottom:");
    EXPECT_STREQ(PlotRangeLabel(kAmpScaleDb), "Plot Range:");
    EXPECT_STREQ(PlotRangeLabel(kAmpScaleLinear), "Plot Range:");
}

TEST_F(SpectrumViewWindowTest, OverlayControlsStandBesideEachPaneAndPaneTwoOnlyWithTwoPanes) {
    struct Case {
        const char* name;
        bool stereo;
    };
    for (const Case c : {Case{"one pane", false}, Case{"two panes", true}}) {
        SCOPED_TRACE(c.name);
        auto view = OpenView(c.stereo);
        ASSERT_EQ(view->PaneCount(), c.stereo ? 2 : 1);
        for (int pane = 0; pane < 2; ++pane) {
            const PixelRect r =
                c.stereo ? (pane == 0 ? view->UpperPaneRect() : view->LowerPaneRect()) : view->PlotArea();
            const bool paneShown = pane == 0 || c.stereo;
            const int options1 = kOverlayOptionsPane1 + pane;
            EXPECT_EQ(Shown(*view, options1), paneShown) << pane;
            EXPECT_EQ(Text(*view, options1), "Options...");
            if (paneShown) {
                EXPECT_EQ(Place(*view, options1), (PixelRect{r.right + 110, r.top, r.right + 170, r.top + 16}));
            }
            for (int n = 0; n < kOverlaySlots; ++n) {
                SCOPED_TRACE(n);
                const int button = kOverlayButtonPane1 + kPaneControlIdStep * pane + n;
                const int check = kOverlayCheckPane1 + kPaneControlIdStep * pane + n;
                const int y = r.top + 22 + 16 * n;
                const bool shown = paneShown && y <= r.bottom;
                EXPECT_EQ(Shown(*view, button), shown);
                EXPECT_EQ(Shown(*view, check), shown);
                EXPECT_EQ(Text(*view, button).toStdString(), n < 12 ? std::to_string(n + 1) : n == 12 ? "C1" : "C2");
                if (!shown) continue;
                EXPECT_EQ(Place(*view, button), (PixelRect{r.right + 73, y - 1, r.right + 93, y + 13}));
                EXPECT_EQ(Place(*view, check), (PixelRect{r.right + 95, y, r.right + 109, y + 14}));
            }
        }
        if (c.stereo) {
            // Two panes of equal height with the gap between them.
            EXPECT_EQ(view->UpperPaneRect().Height(), view->LowerPaneRect().Height());
            EXPECT_GE(view->LowerPaneRect().top - view->UpperPaneRect().bottom, 19);
        }
    }
    // A check box is ticked by its slot's shown flag.
    options.Overlays1[3].Shown = 1;
    auto view = OpenView();
    EXPECT_TRUE(qobject_cast<QCheckBox*>(view->Control(kOverlayCheckPane1 + 3))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(view->Control(kOverlayCheckPane1 + 2))->isChecked());
}

TEST_F(SpectrumViewWindowTest, TheOptionsDecideTheMarginsTheStripAndTheSmallButtons) {
    auto view = OpenView();
    const int bottom = kHeight - kBottomMargin - 12;  // the scroll bar shows
    EXPECT_EQ(view->Margins().right, 40 + 8 * 10 + 66);
    EXPECT_EQ(Text(*view, kToggleStripButton), "-");
    EXPECT_EQ(Place(*view, kToggleStripButton), (PixelRect{4, 34, 14, 44}));
    EXPECT_EQ(Place(*view, kTogglePowerMeterButton),
              (PixelRect{kWidth - 186 + 16, kHeight - 12, kWidth - 186 + 26, kHeight - 2}));
    EXPECT_EQ(Place(*view, kToggleOverlayControlsButton),
              (PixelRect{kWidth - 12, kHeight - 12, kWidth - 2, kHeight - 2}));

    // The strip hidden: the plot moves up 30 pixels, every strip control hides, its button reads +.
    view->ShowControls(false);
    EXPECT_EQ(options.ShowToolbar, 0);
    EXPECT_EQ(view->Margins().top, 20);
    EXPECT_EQ(view->Margins().controlStrip, 0);
    EXPECT_EQ(view->PlotArea(), (PixelRect{62, 20, kWidth - 186, bottom}));
    for (int id : kStripIds) EXPECT_FALSE(Shown(*view, id)) << id;
    EXPECT_EQ(Text(*view, kToggleStripButton), "+");
    EXPECT_EQ(Place(*view, kToggleStripButton), (PixelRect{4, 4, 14, 14}));
    view->ShowControls(true);
    EXPECT_EQ(view->PlotArea().top, 50);
    for (int id : kStripIds) EXPECT_TRUE(Shown(*view, id)) << id;
    EXPECT_EQ(Text(*view, kToggleStripButton), "-");

    // The power meter off: the right margin 66 narrower, the overlay controls 66 further left
    // of the plot's right edge (where they were on the screen).
    const PixelRect button = Place(*view, kOverlayButtonPane1);
    options.ShowPowerMeter = 0;
    view->RefreshPlot();
    EXPECT_EQ(view->Margins().right, 40 + 80);
    EXPECT_EQ(view->PlotArea().right, kWidth - 120);
    EXPECT_EQ(Place(*view, kOverlayButtonPane1).left - view->PlotArea().right, 73 - 66);
    EXPECT_EQ(Place(*view, kOverlayButtonPane1), button);
    EXPECT_EQ(Place(*view, kOverlayOptionsPane1).left, view->PlotArea().right + 110 - 66);
    EXPECT_EQ(Text(*view, kTogglePowerMeterButton), "+");

    // The overlay controls off: all of them hide and the margin loses the legend.
    options.ShowPowerMeter = 1;
    options.ShowOverlayControls = 0;
    options.OverlayLegendSize = 14;
    view->RefreshPlot();
    EXPECT_EQ(view->Margins().right, 40 + 66);
    for (int id : {int(kOverlayOptionsPane1), int(kOverlayButtonPane1), kOverlayCheckPane1 + 5})
        EXPECT_FALSE(Shown(*view, id)) << id;
    EXPECT_EQ(Text(*view, kToggleOverlayControlsButton), "+");
    options.ShowOverlayControls = 1;
    view->RefreshPlot();
    EXPECT_EQ(view->Margins().right, 40 + 8 * 14 + 66);
    EXPECT_TRUE(Shown(*view, kOverlayButtonPane1));
}

// A view that refreshes again from inside the refresh (as the strip's show or hide does), and
// counts how often the base's refresh reached the visible range.
class NestingView : public TSpectraPlot {
public:
    using TSpectraPlot::TSpectraPlot;
    void ResetVisibleRange() override {
        ++ranges;
        TSpectraPlot::ResetVisibleRange();
    }
    void UpdateScrollLimit() override {
        TSpectraPlot::UpdateScrollLimit();
        RefreshPlot();
    }
    int ranges = 0;
};

bool ControlShown(TSpectraPlot& view, int id) {
    QWidget* window = view.Window();
    for (QWidget* child : window->findChildren<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly))
        return child->isVisibleTo(window);
    ADD_FAILURE() << "no control " << id;
    return false;
}

// At the smallest size the view allows, at the first start's rectangle (1 080 x 259 on a 1 280 x
// 800 desktop), beside another view on that desktop and tiled five on a 1 600-pixel one, with one
// and two panes, the strip, the power meter and the overlay controls: every text and shown
// control stands apart inside the window, the overlay rows shown are those that start inside
// their pane, the strip shows the controls that end inside the window, and the window cannot
// be made smaller than its least size, which none of these rectangles is below.
TEST_F(SpectrumViewWindowTest, AtTheDefaultSmallestAndTiledSizesTheTextsAndControlsStandApart) {
    options.ShowPowerMeter = 1;
    options.ShowOverlayControls = 1;
    options.ShowToolbar = 1;
    for (const bool stereo : {false, true}) {
        auto view = OpenView(stereo);
        const platform::ScreenSize least = view->MinimumClientSize();
        ASSERT_GT(least.width, 0);
        ASSERT_GT(least.height, 0);
        QWidget* outer = view->Window()->OuterWindow();
        const QSize frame = outer->size() - view->Window()->size();
        outer->resize(QSize(100, 100));  // smaller than it allows
        QCoreApplication::processEvents();
        EXPECT_EQ(view->Window()->size(), QSize(least.width, least.height));
        struct Size {
            const char* name;
            QSize client;
        };
        const Size sizes[] = {
            {"smallest", QSize(least.width, least.height)},
            {"first start", QSize(1080, 259)},
            {"half of 1 280", QSize(640, 800) - frame},
            {"first start, half as wide", QSize(640 - frame.width(), 259)},
            {"tiled five in 1 600 x 900", QSize(800, 290) - frame},
        };
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(stereo ? "two panes, " : "one pane, ") + size.name);
            EXPECT_GE(size.client.width(), least.width);
            EXPECT_GE(size.client.height(), least.height);
            outer->resize(size.client + frame);
            QCoreApplication::processEvents();
            ASSERT_EQ(view->Window()->size(), size.client);
            plot_test::ExpectLayoutApart(*view);
            for (int pane = 0; pane < view->PaneCount(); ++pane) {
                const PixelRect r = view->PaneCount() == 2 ? (pane ? view->LowerPaneRect() : view->UpperPaneRect())
                                                           : view->PlotArea();
                for (int n = 0; n < kOverlaySlots; ++n) {
                    const OverlayRowPlace& row = view->OverlayLayout().rows[pane][n];
                    EXPECT_EQ(row.shown, row.check.top <= r.bottom) << pane << " " << n;
                    EXPECT_EQ(ControlShown(*view, kOverlayCheckPane1 + kPaneControlIdStep * pane + n), row.shown);
                }
            }
            // A field is shown with its spin bar, which ends 14 pixels right of it.
            for (const StripControlPlace& p : LayoutSpectrumStrip(kSpectrumStripHeight, 0)) {
                const bool field = p.id == kPlotTopEdit || p.id == kPlotRangeEdit;
                EXPECT_EQ(ControlShown(*view, p.id), p.rect.right + (field ? 14 : 0) <= size.client.width()) << p.id;
            }
        }
    }
}

// Two panes with units of their own, the upper one too long for its half of the axis even at 8
// pixels, at the smallest size and at the first start's rectangle: its turned title ends in an
// ellipsis within its half instead of running into the lower pane's title.
TEST_F(SpectrumViewWindowTest, AUnitTooLongForTheAxisEndsInAnEllipsisInsideTheWindow) {
    const std::string units = "Sound Pressure Level re 20 uPa, A-weighted, slow (dB SPL)";
    CopyFixedText(left->m_Cal.LabelLog, sizeof left->m_Cal.LabelLog, units);
    CopyFixedText(right->m_Cal.LabelLog, sizeof right->m_Cal.LabelLog, "dB re 1 V");
    auto view = OpenView(true);
    const platform::ScreenSize least = view->MinimumClientSize();
    for (const QSize size : {QSize(least.width, least.height), QSize(1080, 259)}) {
        plot_test::ResizeClient(*view, size);
        SCOPED_TRACE(std::to_string(view->Window()->width()) + "x" + std::to_string(view->Window()->height()));
        const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
        plot_test::ExpectTextsApart(texts, QRect(QPoint(0, 0), view->Window()->size()));
        const auto title = std::find_if(texts.begin(), texts.end(), [&](const platform::DrawnText& t) {
            return t.rect.height() > t.rect.width() && t.text.rfind("Sound Pressure", 0) == 0;
        });
        ASSERT_NE(title, texts.end());
        EXPECT_EQ(title->text.substr(title->text.size() - 3), "\u2026") << plot_test::Describe(*title);
    }
}

// From the smallest size up, with the first start's options and the meter shown, the last
// frequency label, the meter's weighting and every other text stand apart.
TEST_F(SpectrumViewWindowTest, FromTheSmallestSizeUpTheTextsStandApart) {
    options.ShowPowerMeter = 1;
    for (const bool stereo : {false, true}) {
        auto view = OpenView(stereo);
        const platform::ScreenSize least = view->MinimumClientSize();
        for (const QSize size : {QSize(least.width, least.height), QSize(1080, 259), QSize(kWidth, kHeight),
                                 QSize(1000, 450), QSize(1150, 700)}) {
            QWidget* outer = view->Window()->OuterWindow();
            outer->resize(outer->size() + size - view->Window()->size());
            QCoreApplication::processEvents();
            SCOPED_TRACE(std::string(stereo ? "two panes, " : "one pane, ") + std::to_string(view->Window()->width()) +
                         "x" + std::to_string(view->Window()->height()));
            const std::vector<platform::DrawnText> texts = plot_test::TextsOfAPaint(*view);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [](const platform::DrawnText& t) { return t.text.rfind("Pwr", 0) == 0; }));
            plot_test::ExpectTextsApart(texts, QRect(QPoint(0, 0), view->Window()->size()));
        }
    }
}

TEST_F(SpectrumViewWindowTest, ARefreshFromInsideARefreshDoesNothing) {
    auto view = OpenView<NestingView>();
    view->ranges = 0;
    view->RefreshPlot();
    EXPECT_EQ(view->ranges, 1);
    EXPECT_FALSE(view->IsRefreshing());
    // While it is being made, a refresh does nothing at all.
    auto made = Make<NestingView>();
    made->RefreshPlot();
    EXPECT_EQ(made->ranges, 0);
}

TEST_F(SpectrumViewWindowTest, EachAmplitudeScaleSetsItsFieldsAndSpinBars) {
    struct Case {
        const char* name;
        uint16_t scale;
        float top, range;
        const char* topText;
        const char* rangeText;
        bool rangeEnabled;
        SpinSettings topSpin, rangeSpin;
        const char* topAfterStepUp;
        const char* rangeAfterStepUp;
    };
    const SpinSettings made{"%1.0f", kLimitScrollAdd, 5.0f, 200.0f, -200.0f};  // as created
    const Case cases[] = {
        {"linear",
         kAmpScaleLinear,
         2.5f,
         120.0f,
         "2.500",
         "N/A",
         false,
         {"%1.3f", kLimitScrollAdd, 1.0f, 1e7f, 1e-9f},
         made,
         "3.500",
         "5"},
        {"dB",
         kAmpScaleDb,
         -10.0f,
         80.0f,
         "-10.00",
         "80.0",
         true,
         {"%1.2f", kLimitScrollAdd, 5.0f, 300.0f, -400.0f},
         {"%1.2f", kLimitScrollAdd, 5.0f, 400.0f, -400.0f},
         "-5.00",
         "85.00"},
        {"log magnitude",
         kAmpScaleLogMagnitude,
         2.0f,
         0.001f,
         "2.0000",
         "0.001000",
         true,
         {"%1.4f", kLimitScrollMultiply, 2.0f, 10000.0f, 1e-6f},
         {"%1.6f", kLimitScrollMultiply, 2.0f, 100.0f, 1e-6f},
         "4.0000",
         "0.002000"},
    };
    auto expectSpin = [](const TLimitScroll& s, const SpinSettings& e) {
        EXPECT_STREQ(s.GetFormat(), e.format);
        EXPECT_EQ(s.m_Mode, e.mode);
        EXPECT_FLOAT_EQ(s.m_Step, e.step);
        EXPECT_FLOAT_EQ(s.m_Maximum, e.maximum);
        EXPECT_FLOAT_EQ(s.m_Minimum, e.minimum);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scaling.AmpScaleType = c.scale;
        options.PlotTop = c.top;
        options.PlotRange = c.range;
        auto view = OpenView();
        EXPECT_EQ(Text(*view, kPlotTopEdit), c.topText);
        EXPECT_EQ(Text(*view, kPlotRangeEdit), c.rangeText);
        EXPECT_EQ(view->Control(kPlotRangeEdit)->isEnabled(), c.rangeEnabled);
        EXPECT_EQ(view->Control(kPlotRangeSpin)->isEnabled(), c.rangeEnabled);
        EXPECT_TRUE(view->Control(kPlotTopEdit)->isEnabled());
        auto* topSpin = qobject_cast<TLimitScroll*>(view->Control(kPlotTopSpin));
        auto* rangeSpin = qobject_cast<TLimitScroll*>(view->Control(kPlotRangeSpin));
        expectSpin(*topSpin, c.topSpin);
        expectSpin(*rangeSpin, c.rangeSpin);
        topSpin->StepUp();
        EXPECT_EQ(Text(*view, kPlotTopEdit), c.topAfterStepUp);
        view->Control(kPlotRangeEdit)->setEnabled(true);
        rangeSpin->StepUp();
        if (c.rangeEnabled) {
            EXPECT_EQ(Text(*view, kPlotRangeEdit), c.rangeAfterStepUp);
        }
        // The stepped value is stored, so the refresh shows it again.
        view->RefreshPlot();
        EXPECT_EQ(Text(*view, kPlotTopEdit), c.topAfterStepUp);
        view->DestroyPlotWindow();
    }
}

TEST_F(SpectrumViewWindowTest, ZoomTwiceInThenFullThroughTheButtons) {
    options.StartFreq = 0.0f;  // the whole analysed range
    options.StopFreq = 1e9f;
    auto view = OpenView();
    const int first = int(left->GetFirstBin());
    const int last = int(left->GetLastBin());
    QScrollBar* bar = view->Window()->ScrollBar();
    ASSERT_NE(bar, nullptr);
    auto greyed = [&](int id) { return Button(*view, id)->IsGrey(); };
    EXPECT_EQ(int(view->FirstVisible()), first);
    EXPECT_EQ(int(view->LastVisible()), last);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(greyed(kZoom2xOutButton));
    EXPECT_TRUE(greyed(kZoomFullButton));
    EXPECT_FALSE(greyed(kZoom2xInButton));
    EXPECT_FALSE(greyed(kZoomInButton));
    // A greyed button does nothing.
    QTest::mouseClick(Button(*view, kZoomFullButton), Qt::LeftButton);
    EXPECT_EQ(int(view->LastVisible()), last);

    QTest::mouseClick(Button(*view, kZoom2xInButton), Qt::LeftButton);
    const int q = (last - first) / 4;
    EXPECT_EQ(int(view->FirstVisible()), first + q);
    EXPECT_EQ(int(view->LastVisible()), last - q);
    EXPECT_FLOAT_EQ(options.StartFreq, left->BinToFrequency(unsigned(first + q)));
    EXPECT_FLOAT_EQ(options.StopFreq, left->BinToFrequency(unsigned(last - q)));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), q);
    EXPECT_EQ(bar->maximum(), 2 * q);
    EXPECT_FALSE(greyed(kZoom2xOutButton));
    EXPECT_FALSE(greyed(kZoomFullButton));
    EXPECT_EQ(view->PlotArea().bottom, kHeight - kBottomMargin - 12);
    // The column map follows the span.
    ASSERT_FALSE(view->ScaleTables().Columns.empty());
    EXPECT_FLOAT_EQ(view->ScaleTables().Columns.front().Frequency, options.StartFreq);

    QTest::mouseClick(Button(*view, kZoomFullButton), Qt::LeftButton);
    EXPECT_EQ(int(view->FirstVisible()), first);
    EXPECT_EQ(int(view->LastVisible()), last);
    EXPECT_FLOAT_EQ(options.StartFreq, left->GetLowerFrequencyLimit());
    EXPECT_FLOAT_EQ(options.StopFreq, left->GetUpperFrequencyLimit());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(greyed(kZoom2xOutButton));
    EXPECT_TRUE(greyed(kZoomFullButton));
    EXPECT_EQ(view->PlotArea().bottom, kHeight - kBottomMargin);

    // Zoom In latches and starts zoom mode; a second click ends it; a refresh ends it too.
    QTest::mouseClick(Button(*view, kZoomInButton), Qt::LeftButton);
    EXPECT_TRUE(Button(*view, kZoomInButton)->IsLatched());
    EXPECT_EQ(view->IsZoomMode(), 1);
    QTest::mouseClick(Button(*view, kZoomInButton), Qt::LeftButton);
    EXPECT_EQ(view->IsZoomMode(), 0);
    EXPECT_FALSE(Button(*view, kZoomInButton)->IsLatched());
    QTest::mouseClick(Button(*view, kZoomInButton), Qt::LeftButton);
    view->RefreshPlot();
    EXPECT_EQ(view->IsZoomMode(), 0);
    EXPECT_FALSE(Button(*view, kZoomInButton)->IsLatched());
}

TEST_F(SpectrumViewWindowTest, AZoomBoxAndTheScrollBarMoveTheSpan) {
    auto view = OpenView();
    platform::PlotWindow* window = view->Window();
    const PixelRect plot = view->PlotArea();
    // A zoom box dragged with the mouse over the middle third of the plot.
    QTest::mouseClick(Button(*view, kZoomInButton), Qt::LeftButton);
    const int x1 = plot.left + plot.Width() / 3;
    const int x2 = plot.left + 2 * plot.Width() / 3;
    const double f1 = view->ScaleTables().Columns[std::size_t(x1 - plot.left)].Frequency;
    const double f2 = view->ScaleTables().Columns[std::size_t(x2 - plot.left)].Frequency;
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(x1, plot.top + 40));
    QTest::mouseMove(window, QPoint(x2, plot.top + 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(x2, plot.top + 60));
    EXPECT_FLOAT_EQ(options.StartFreq, float(f1));
    EXPECT_FLOAT_EQ(options.StopFreq, float(f2));
    EXPECT_EQ(view->IsZoomMode(), 0);
    EXPECT_FALSE(Button(*view, kZoomInButton)->IsLatched());

    // A box narrower than 4 bins changes nothing and zoom mode goes on.
    QTest::mouseClick(Button(*view, kZoomInButton), Qt::LeftButton);
    const uint32_t span[] = {view->FirstVisible(), view->LastVisible()};
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(x1, plot.top + 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(x1 + 1, plot.top + 40));
    EXPECT_EQ(view->FirstVisible(), span[0]);
    EXPECT_EQ(view->LastVisible(), span[1]);
    EXPECT_EQ(view->IsZoomMode(), 1);
    QTest::mouseClick(Button(*view, kZoomInButton), Qt::LeftButton);

    // The scroll bar's right arrow moves the span one bin up, its length kept.
    QScrollBar* bar = window->ScrollBar();
    const int position = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(view->FirstVisible(), span[0] + 1);
    EXPECT_EQ(view->LastVisible(), span[1] + 1);
    EXPECT_EQ(bar->value(), position + 1);
    EXPECT_FLOAT_EQ(options.StartFreq, left->BinToFrequency(span[0] + 1));
}

// A view that counts the mouse points it read a value at.
class CountingView : public TSpectraPlot {
public:
    using TSpectraPlot::TSpectraPlot;
    double GetYValueAt(int x, int y) override {
        ++readings;
        return TSpectraPlot::GetYValueAt(x, y);
    }
    int readings = 0;
};

TEST_F(SpectrumViewWindowTest, ThePullToTheTraceMovesThePointerAndIgnoresItsOwnMove) {
    options.GrabCursorFlag = 1;
    auto view = OpenView<CountingView>();
    platform::PlotWindow* window = view->Window();
    const PixelRect plot = view->PlotArea();
    const QPoint press(plot.left + 100, plot.top + 30);
    const SpectrumPaneGeometry geometry = view->PaneGeometry();
    const auto snapped =
        SnapCursorToTrace(view->ScaleSources(), view->ScaleTables().Columns, geometry, {press.x(), press.y()});
    ASSERT_TRUE(snapped);
    ASSERT_NE(snapped->y, press.y());
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    EXPECT_EQ(QCursor::pos(), window->mapToGlobal(QPoint(snapped->x, snapped->y)));
    EXPECT_EQ(view->LastCursor(), QPoint(snapped->x, snapped->y));
    // The pointer's move onto the trace is not the user's: it is not read; the next one is.
    const int readings = view->readings;
    QTest::mouseMove(window, QPoint(snapped->x, snapped->y));
    EXPECT_EQ(view->readings, readings);
    QTest::mouseMove(window, QPoint(snapped->x + 40, snapped->y));
    EXPECT_EQ(view->readings, readings + 1);
    EXPECT_EQ(view->LastCursor().x(), snapped->x + 40);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(snapped->x + 40, snapped->y));
}

// A view that keeps its plot rectangles as it lays itself out on a printed page.
class PrintedView : public TSpectraPlot {
public:
    using TSpectraPlot::TSpectraPlot;
    void PaintPlot(platform::Canvas& dc, int flag, const PixelRect& update) override {
        if (m_bPrinting) {
            plot = m_PlotArea;
            upper = m_UpperPaneRect;
            lower = m_LowerPaneRect;
            columns = int(ScaleTables().Columns.size());
        }
        TSpectraPlot::PaintPlot(dc, flag, update);
    }
    PixelRect plot, upper, lower;
    int columns = 0;
};

TEST_F(SpectrumViewWindowTest, APrintedPageAt600DpiHoldsThePlotBetweenItsMargins) {
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "two panes" : "one pane");
        auto view = OpenView<PrintedView>(stereo);
        const PixelRect screen = view->PlotArea();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir.File("spectrum.pdf")));
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        PrintOptions margins;
        margins.MarginLeft = margins.MarginRight = margins.MarginTop = margins.MarginBottom = 1.0f;
        platform::Canvas dc(printer, true);
        const int horzRes = dc.Width();
        const int vertRes = dc.Height();
        view->PrintPlot(dc, margins, true, 0);

        EXPECT_EQ(view->plot, (PixelRect{1050, 1320, horzRes - 1500, vertRes - 900}));
        EXPECT_EQ(view->columns, view->plot.Width()) << "the tables were made for the page";
        if (stereo) {
            const int top = 1320;
            const int bottom = vertRes - 900;
            EXPECT_EQ(view->upper, (PixelRect{1050, top, horzRes - 1500, bottom - (bottom - top) / 2 - 60}));
            EXPECT_EQ(view->lower, (PixelRect{1050, bottom - (view->upper.bottom - top), horzRes - 1500, bottom}));
            EXPECT_EQ(view->upper.Height(), view->lower.Height());
        } else {
            EXPECT_EQ(view->upper, view->plot);
        }
        // The screen gets its own layout back.
        EXPECT_EQ(view->PlotArea(), screen);
        EXPECT_EQ(int(view->ScaleTables().Columns.size()), screen.Width());
    }
}

}  // namespace
