// Overlays on a real X server as a new user meets them: a stereo spectrum view after a Post
// Process run, the trace stored with button "3" drawn and named in the legend, the composite C1
// over it, the same after the analyzer is started again, and the overlay options, composite and
// data source dialogs with every control whole.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "plots/OverlaySlots.h"
#include "plots/SpectrumViewLayout.h"
#include "plots/TCompositeOverlayDialog.h"
#include "plots/TOverlayDialog.h"
#include "plots/TOverlaySourceSelectDialog.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

using screen_test::InkPixels;
using OverlayScreenTest = screen_test::ScreenTest;

constexpr uint32_t kSlot3Colour = 0xFF00C0;  // COLORREF: a violet that nothing else draws
constexpr uint32_t kC1Colour = 0x0080FF;     // orange

QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// Pixels of a colour in a rectangle of the screen.
int Pixels(const QImage& screen, const QRect& rect, uint32_t colour) {
    const QRgb wanted = platform::ToQRgb(colour);
    int n = 0;
    const QRect r = rect.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += (screen.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
    return n;
}

// Pixels near a colour: smoothed text of that colour.
int NearPixels(const QImage& screen, const QRect& rect, uint32_t colour) {
    const QRgb wanted = platform::ToQRgb(colour);
    int n = 0;
    const QRect r = rect.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            n += std::abs(qRed(p) - qRed(wanted)) + std::abs(qGreen(p) - qGreen(wanted)) +
                     std::abs(qBlue(p) - qBlue(wanted)) <
                 120;
        }
    return n;
}

// The upper pane and the legend row of a slot, on the screen.
QRect PaneOnScreen(TSpectraPlot& view) {
    const platform::PixelRect p = view.PaneRect(0);
    return QRect(view.Window()->mapToGlobal(QPoint(p.left, p.top)), QSize(p.Width(), p.Height()));
}
QRect LegendRowOnScreen(TSpectraPlot& view, int slot) {
    const platform::PixelRect& check = view.OverlayLayout().rows[0][slot].check;
    return QRect(view.Window()->mapToGlobal(QPoint(check.left + 14, check.top - 3)), QSize(view.Margins().right, 18));
}

// Where a screenshot is kept for looking at: the Xvfb state folder's "shots".
std::string Shot(const std::string& name) {
    const std::string path = std::string(QUORVEX_XVFB_STATE) + "/shots";
    std::filesystem::create_directories(path);
    return path + "/" + name + ".png";
}

TEST_F(OverlayScreenTest, AStoredTraceAndItsCompositeShowInTheStereoViewAndAfterARestart) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    const std::string wave = dir.File("tones.wav");
    screen_test::WriteToneWave(wave, 2.0, {8000.0, 3000.0}, {1000.0, 3000.0});
    std::string overlays;
    {
        CMainFrame frame;
        for (const auto& folder : RecordsOf(frame).m_DataPaths.Folders) std::filesystem::create_directories(folder);
        overlays = GetFolder(RecordsOf(frame).m_DataPaths, kOverlayFolder);
        SpectrumPlotSettings& options = RecordsOf(frame).m_SpectrumOpts[0];
        options.ShowOverlayControls = 1;
        options.PeakHold = 0;
        options.Overlays1[2].Color = kSlot3Colour;
        options.Overlays1[kCompositeSlotC1].Color = kC1Colour;
        options.Composite1 = CompositeOverlaySettings{};
        options.Composite1.Include[2] = options.Composite1.Include[3] = 1;
        RecordsOf(frame).m_FftSettings.IndependentScalingAndCalibration = 0;
        ASSERT_TRUE(OpenForPostProcessing(frame, wave));
        platform::FrameWindow* window = ShowMainWindow(frame);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RunPostProcessToEnd(frame));
        TSpectraPlot* view = RecordsOf(frame).m_Views.m_pSpectraPlot[0];
        ASSERT_NE(view, nullptr);
        view->Window()->SubWindow()->showMaximized();
        ASSERT_TRUE(screen_test::WaitMaximised(*view->Window()->SubWindow()));
        ASSERT_EQ(view->PaneCount(), 2) << "both channels in one view";

        // The user presses "3" beside the upper pane.
        auto* three = qobject_cast<QPushButton*>(view->Control(kOverlayButtonPane1 + 2));
        ASSERT_NE(three, nullptr);
        ASSERT_TRUE(three->isVisible());
        QTest::mouseClick(three, Qt::LeftButton);
        EXPECT_TRUE(boxes.Texts().empty());
        ASSERT_TRUE(std::filesystem::exists(OverlaySlotFile(overlays, true, 3)));
        EXPECT_EQ(options.Overlays1[2].Shown, 1);
        // A curve of their own in slot 4, as if loaded, and C1 ticked: the mean of 3 and 4.
        std::ofstream(OverlaySlotFile(overlays, true, 4)) << ";Floor\n0\t-100\n12000\t-100\n24000\t-100\n";
        auto* c1 = qobject_cast<QCheckBox*>(view->Control(kOverlayCheckPane1 + kCompositeSlotC1));
        ASSERT_NE(c1, nullptr);
        QTest::mouseClick(c1, Qt::LeftButton, {}, QPoint(7, 7));
        EXPECT_EQ(options.Overlays1[kCompositeSlotC1].Shown, 1);
        ASSERT_TRUE(std::filesystem::exists(OverlaySlotFile(overlays, true, 13)));
        // The stored trace feeds the alerts: stored again into slot 1, 10 dB down.
        options.Overlays1[0].OffsetDb = -10.0f;
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(kOverlayButtonPane1)), Qt::LeftButton);
        float exceeds = 0.0f;
        EXPECT_TRUE(frame.GetAlertValue(0, 56, exceeds));
        EXPECT_EQ(exceeds, 1.0f) << "the spectrum exceeds overlay 1 everywhere";

        const QImage screen = screen_test::GrabShowing(display, Shot("overlay-stereo-view"), *view->Window());
        const QRect pane = PaneOnScreen(*view);
        EXPECT_GT(Pixels(screen, pane, kSlot3Colour), pane.width() / 2) << "the stored trace is drawn";
        EXPECT_GT(Pixels(screen, pane, kC1Colour), pane.width() / 2) << "C1 is drawn";
        EXPECT_GT(NearPixels(screen, LegendRowOnScreen(*view, 2), kSlot3Colour), 30) << "slot 3 is named";
        EXPECT_GT(NearPixels(screen, LegendRowOnScreen(*view, kCompositeSlotC1), kC1Colour), 30) << "C1 is named";
        frame.OnClose();
    }

    // Started again, the view shows the slot from its file.
    CMainFrame again;
    ASSERT_EQ(GetFolder(RecordsOf(again).m_DataPaths, kOverlayFolder), overlays);
    EXPECT_EQ(RecordsOf(again).m_SpectrumOpts[0].Overlays1[2].Shown, 1);
    EXPECT_EQ(RecordsOf(again).m_SpectrumOpts[0].Overlays1[2].Color, kSlot3Colour);
    platform::FrameWindow* window = ShowMainWindow(again);
    ASSERT_NE(window, nullptr);
    TSpectraPlot* view = RecordsOf(again).m_Views.m_pSpectraPlot[0];
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Overlay(0, 2).curve, nullptr);
    const QImage screen = screen_test::GrabShowing(display, Shot("overlay-after-restart"), *view->Window());
    EXPECT_GT(Pixels(screen, PaneOnScreen(*view), kSlot3Colour), 20);
    EXPECT_GT(NearPixels(screen, LegendRowOnScreen(*view, 2), kSlot3Colour), 30);
    again.OnClose();
}

// ---- the dialogs

using OverlayDialogsScreenTest = screen_test::WindowScreenTest;

TEST_F(OverlayDialogsScreenTest, TheOverlayOptionsDialogShowsEveryRowWhole) {
    testing_support::TestTempDir dir;
    const std::string folder = dir.File("overlays");
    std::filesystem::create_directories(folder);
    std::ofstream(OverlaySlotFile(folder, true, 1)) << ";Mains hum\n50\t-60\n100\t-62\n150\t-64\n";
    std::ofstream(OverlaySlotFile(folder, true, 13)) << ";Average of 1 and 2\n50\t-60\n100\t-62\n150\t-64\n";
    SpectrumPlotSettings options;
    for (int n = 0; n < kOverlaySlots; ++n) options.Overlays1[n].Color = kDefaultOverlayColors[n];
    options.Overlays1[0].OffsetDb = -3.0f;
    options.OverlayLegendSize = 12;
    OverlayDialogContext context;
    context.folder = folder;
    TOverlayDialog dialog(nullptr, &options, context);
    dialog.OnInitDialog();
    const QImage screen = Look(dialog, "overlay-options");
    // The swatches show their colours.
    for (int row : {1, 4, 13, 14}) {
        QWidget* swatch = platform::FindControl(&dialog, OverlayRowControls(row).swatch);
        const QRect r = OnScreen(*swatch).adjusted(3, 3, -3, -3);
        EXPECT_GT(Pixels(screen, r, kDefaultOverlayColors[row - 1]), r.width() * r.height() / 2) << row;
    }
}

TEST_F(OverlayDialogsScreenTest, TheCompositeAndDataSourceDialogsShowEveryControlWhole) {
    CompositeOverlaySettings composite;
    composite.CompositeType = 1;
    composite.FirstIndex = 2;
    composite.SecondIndex = 10;
    TCompositeOverlayDialog setup(nullptr, &composite);
    setup.OnInitDialog();
    Look(setup, "composite-overlay");

    uint8_t choice = 1;
    TOverlaySourceSelectDialog source(nullptr, &choice);
    source.OnInitDialog();
    Look(source, "select-data-source");
}

}  // namespace
