#pragma once
// What the tests on the real X server share: the display the Xvfb fixture started, a grab of
// its root window, the ink of text drawn on a background, and the fixture of a frame test on
// that server. Header only.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameFixture.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtUiServices.h"
#include "platform/ui/RgbColour.h"
#include "support/ChildProcess.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "wavedata/TWaveFile.h"

namespace screen_test {

inline std::string XvfbDisplay() {
    std::ifstream in(std::string(QUORVEX_XVFB_STATE) + "/display");
    std::string display;
    std::getline(in, display);
    return display;
}

// A 16-bit stereo wave of `seconds` at 48000 Hz saved at `path`: a sine of `frequency[c]` Hz and
// `amplitude[c]` (peak, in sample counts) in each channel c.
inline void WriteToneWave(const std::string& path, double seconds, const double (&amplitude)[2],
                          const double (&frequency)[2]) {
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    const auto count = size_t(seconds * 48000);
    TWaveFile wave(uint32_t(count), format, std::filesystem::path(path).parent_path().string());
    std::vector<int16_t> frames(2 * count);
    for (size_t f = 0; f < count; ++f)
        for (int c = 0; c < 2; ++c)
            frames[2 * f + c] =
                int16_t(std::lround(amplitude[c] * std::sin(2 * M_PI * frequency[c] * double(f) / 48000.0)));
    ASSERT_TRUE(wave.AppendNext(frames.data(), uint32_t(frames.size() * 2)));
    wave.SetFileName(path);
    ASSERT_TRUE(wave.Save());
}

// The root window as `import` (ImageMagick) grabs it from the X server.
inline QImage GrabScreen(const std::string& display, const std::string& png) {
    const int status = testing_support::RunProgramWithEnvironment({"/usr/bin/import-im6.q16", "-window", "root", png},
                                                                  {{"DISPLAY", display}});
    EXPECT_EQ(status, 0);
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// Grabs the screen into `png` until the grab shows what `shows` looks for, serving the event
// loop between grabs: the program paints and the X server draws in their own time. Gives up
// after a generous deadline with a failed expectation; the last grab either way.
template <class Shows>
QImage GrabWhen(const std::string& display, const std::string& png, Shows shows) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QImage screen = GrabScreen(display, png);
        if (shows(screen)) return screen;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the screen never showed what " << png << " should";
            return screen;
        }
        QTest::qWait(10);
    }
}

// The part of `widget` (its own coordinates) that its parents do not clip: a view larger than
// its sub-window shows a corner.
inline QRect UnclippedPart(const QWidget& widget) {
    const QRect at(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    QRect visible = at;
    for (const QWidget* p = widget.isWindow() ? nullptr : widget.parentWidget(); p;
         p = p->isWindow() ? nullptr : p->parentWidget())
        visible &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    return visible.translated(-at.topLeft());
}

// Whether the screen shows `widget` as it paints itself now, but for `leftOut` (the widget's
// own coordinates): a plot's live drawing copies its picture over the logo that a repaint
// draws in the pane's corner.
inline bool ShowsWidget(const QImage& screen, QWidget& widget, const QRect& leftOut = QRect()) {
    const QRect at(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    const QRect visible = UnclippedPart(widget);
    if (!screen.rect().contains(visible.translated(at.topLeft()))) return false;
    // Pixel by pixel: image equality also weighs properties that a picture read back from a
    // PNG and the widget's own do not share.
    const QImage painted = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x)
            if (!leftOut.contains(x, y) && screen.pixel(at.left() + x, at.top() + y) != painted.pixel(x, y)) return false;
    return !visible.isEmpty();
}

// The screen grabbed once it shows `widget` as the widget paints itself (but for `leftOut`).
inline QImage GrabShowing(const std::string& display, const std::string& png, QWidget& widget,
                          const QRect& leftOut = QRect()) {
    bool shown = false;
    QImage screen = GrabWhen(display, png, [&](const QImage& grab) { return shown = ShowsWidget(grab, widget, leftOut); });
    // Given up: the widget's own picture kept beside the grab, to compare.
    if (!shown) widget.grab().save(QString::fromStdString(png + ".own.png"));
    return screen;
}

// Whether the screen shows the picture `window` holds as it stands, where its parents do not clip
// it and no control of its own covers it. What a view draws on its window for the moment (a held
// cursor, a level box) is in that picture; a repaint, as a grab of the widget makes, wipes it.
inline bool ShowsPicture(const QImage& screen, platform::PlotWindow& window) {
    const QRect at(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QImage& picture = window.Image();
    const QRect visible = UnclippedPart(window) & picture.rect();
    if (!screen.rect().contains(visible.translated(at.topLeft()))) return false;
    std::vector<QRect> controls;
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) controls.push_back(child->geometry());
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x) {
            if (std::any_of(controls.begin(), controls.end(), [x, y](const QRect& c) { return c.contains(x, y); }))
                continue;
            if ((screen.pixel(at.left() + x, at.top() + y) ^ picture.pixel(x, y)) & 0xFFFFFF) return false;
        }
    return !visible.isEmpty();
}

// The screen grabbed once it shows the picture `window` holds as it stands.
inline QImage GrabShowingPicture(const std::string& display, const std::string& png, platform::PlotWindow& window) {
    return GrabWhen(display, png, [&](const QImage& grab) { return ShowsPicture(grab, window); });
}

// Waits, with a generous deadline, until the sub-window is maximised and laid out over its whole
// area; false when it never is.
inline bool WaitMaximised(QMdiSubWindow& sub) {
    return QTest::qWaitFor(
        [&sub] { return sub.isMaximized() && sub.mdiArea() && sub.size() == sub.mdiArea()->viewport()->size(); },
        60000);
}

// Waits, with a generous deadline, until the area's sub-windows are laid out as Tile leaves
// them: none maximised, each one's view filling it; false when they never are.
inline bool WaitTiled(QMdiArea& area) {
    return QTest::qWaitFor(
        [&area] {
            for (QMdiSubWindow* sub : area.subWindowList())
                if (sub->isMaximized() || !sub->widget() || sub->widget()->size() != sub->contentsRect().size())
                    return false;
            return true;
        },
        60000);
}

// Pixels of `rect` that differ clearly from the background colour: text, greyed or not.
inline int InkPixels(const QImage& image, const QRect& rect, QRgb background) {
    int ink = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                          std::abs(qBlue(p) - qBlue(background));
            if (d > 60) ++ink;
        }
    return ink;
}

// The smallest rectangle holding the ink of `rect`.
inline QRect InkBounds(const QImage& image, const QRect& rect, QRgb background) {
    QRect bounds;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (InkPixels(image, QRect(x, y, 1, 1), background)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// `rect` of `widget` (its own coordinates) on the screen: without a window manager the root
// window's coordinates are the global ones.
inline QRect OnScreen(const QWidget& widget, const QRect& rect) {
    return QRect(widget.mapToGlobal(rect.topLeft()), rect.size());
}

// Whether `p` is within `tolerance` (summed over the three channels) of `colour`.
inline bool NearColour(QRgb p, QRgb colour, int tolerance = 24) {
    return std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
               std::abs(qBlue(p) - qBlue(colour)) <=
           tolerance;
}

// The pixels of a data grid's cell on the screen, inside its borders, and how many of them the
// cell's text inked.
template <class Grid>
int CellInk(const QImage& screen, const Grid& grid, int row, int column) {
    const int w = grid.ColumnWidth(), h = grid.RowHeight();
    const QRect cell = OnScreen(grid, QRect(column * w + 1, row * h, w - 1, h)).adjusted(2, 2, -2, -2);
    return InkPixels(screen, cell, platform::ToQRgb(grid.Cell(row, column)->BackColour));
}

// Shows `window` at (20, 20), grabs the screen into `png` and checks what a user would see: every
// control (one with a dialog id, or a text) whole inside the window, none over another, no
// button's caption cut, every text drawn and as tall as its lines need, and each group's title
// within its frame. Gives the grab; the window is hidden again.
inline QImage LookAtWindow(QWidget& window, const std::string& display, const std::string& png) {
    auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    window.move(20, 20);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage screen = GrabShowing(display, png, window);
    const QRect shown = onScreen(&window);
    const QRgb background = screen.pixel(shown.topLeft() + QPoint(2, 2));
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible() && !qobject_cast<QGroupBox*>(w) && w->parentWidget() &&
            !w->parentWidget()->inherits("QComboBox") && !w->inherits("QComboBoxPrivateContainer"))
            if (platform::ControlId(w) != 0 || qobject_cast<QLabel*>(w)) controls.push_back(w);
    EXPECT_FALSE(controls.empty());
    auto describe = [](const QWidget* w) {
        if (auto* label = qobject_cast<const QLabel*>(w)) return label->text().toStdString();
        return std::to_string(platform::ControlId(w));
    };
    for (QWidget* w : controls) {
        EXPECT_TRUE(shown.contains(onScreen(w))) << describe(w) << " outside the window";
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(w->width(), button->sizeHint().width()) << describe(w) << ": text cut";
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << describe(w) << ": text cut";
                EXPECT_GT(InkPixels(screen, onScreen(w), background), 20) << describe(w) << ": not drawn";
            }
        }
        for (QWidget* other : controls) {
            if (other == w) continue;
            EXPECT_FALSE(onScreen(w).intersects(onScreen(other))) << describe(w) << " over " << describe(other);
        }
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
        const int title = group->fontMetrics().horizontalAdvance(group->title()) + 16;
        EXPECT_LE(title, group->width()) << group->title().toStdString() << ": title cut";
    }
    window.hide();
    return screen;
}

// A test of windows and dialogs on the X server without a frame: the display set for Qt's X11
// platform, the QApplication started, and the folder its screenshots are kept in.
// Points Qt's X11 platform at the fixture's display; the display, "" when it did not start.
inline std::string UseXvfbDisplay() {
    const std::string display = XvfbDisplay();
    if (display.empty()) return display;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return display;
}

class WindowScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = UseXvfbDisplay();
        ASSERT_FALSE(display.empty()) << "the Xvfb fixture did not start";
        testing_support::QtTestApp();
        shots = std::string(QUORVEX_XVFB_STATE) + "/shots";
        std::filesystem::create_directories(shots);
    }
    // LookAtWindow with the grab kept as shots/<name>.png.
    QImage Look(QWidget& window, const std::string& name) {
        return LookAtWindow(window, display, shots + "/" + name + ".png");
    }

    std::string display;
    std::string shots;
};

// A frame test on the X server: the display set for Qt's X11 platform, the documents folder
// made, the one QApplication of the binary started and the platform services bound to Qt as
// the program has them (the desktop is the screen).
class ScreenTest : public FrameFixture {
protected:
    void SetUp() override {
        display = UseXvfbDisplay();
        ASSERT_FALSE(display.empty()) << "the Xvfb fixture did not start";
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        SetDocuments("Documents");
        services = std::make_unique<platform::QtUiServices>();
    }
    void TearDown() override {
        services.reset();
        FrameFixture::TearDown();
    }

    // The frame's main window made and shown, once the screen shows it as it paints itself; null
    // when it is not exposed.
    platform::FrameWindow* ShowMainWindow(CMainFrame& frame) {
        if (!frame.CreateFrameWindow()) return nullptr;
        platform::FrameWindow* window = frame.MainWindow();
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) return nullptr;
        GrabShowing(display, dir.File("main-window.png"), *window);
        return window;
    }
    // The wave at `path` opened for a Post Process run, uncalibrated; false when it did not open.
    static bool OpenForPostProcessing(CMainFrame& frame, const std::string& path) {
        RecordsOf(frame).m_OperatingMode = kModePostProcess;
        RecordsOf(frame).m_Calibration[0].IsEnabled = RecordsOf(frame).m_Calibration[1].IsEnabled = 0;
        SetFixedText(RecordsOf(frame).m_OpenFileName, path);
        return frame.OpenWaveFileForPostProcessing();
    }

    // Run, then the run's ticks fired by hand until it ends; true when it ran and ended.
    static bool RunPostProcessToEnd(CMainFrame& frame) {
        frame.OnRun();
        if (RecordsOf(frame).m_Run.m_bRunning != 1) return false;
        for (int tick = 0; frame.IsTimerSet(kAcquisitionTimer) && tick < 1000; ++tick) {
            frame.OnTimer(kAcquisitionTimer);
            QTest::qWait(1);
        }
        return RecordsOf(frame).m_Run.m_bRunning == 0;
    }

    // A grab of the screen into the test folder's `name` once it shows `shown` as it paints
    // itself (but for `leftOut`), copied to QUORVEX_KEEP_SCREENSHOT when that names a file to keep.
    QImage GrabAndKeep(const std::string& name, QWidget& shown, const QRect& leftOut = QRect()) {
        const std::string png = dir.File(name);
        const QImage screen = GrabShowing(display, png, shown, leftOut);
        if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT")) {
            std::error_code ignored;
            std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing, ignored);
        }
        return screen;
    }

    std::string display;
    std::unique_ptr<platform::QtUiServices> services;
};

}  // namespace screen_test
