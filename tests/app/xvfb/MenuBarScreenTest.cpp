// The main window on a real X server: a grab of the whole screen, as a user sees it.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "app/CMainFrame.h"
#include "app/FrameFixture.h"
#include "app/FrameLayout.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/QtUiServices.h"
#include "support/ChildProcess.h"
#include "support/QtTestApp.h"

namespace {

std::string XvfbDisplay() {
    std::ifstream in(std::string(QUORVEX_XVFB_STATE) + "/display");
    std::string display;
    std::getline(in, display);
    return display;
}

// The root window as `import` (ImageMagick) grabs it from the X server.
QImage GrabScreen(const std::string& display, const std::string& png) {
    const int status = testing_support::RunProgramWithEnvironment({"/usr/bin/import-im6.q16", "-window", "root", png},
                                                                  {{"DISPLAY", display}});
    EXPECT_EQ(status, 0);
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// Pixels of `rect` that differ clearly from the background colour: text, greyed or not.
int InkPixels(const QImage& image, const QRect& rect, QRgb background) {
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
QRect InkBounds(const QImage& image, const QRect& rect, QRgb background) {
    QRect bounds;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (InkPixels(image, QRect(x, y, 1, 1), background)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class MenuBarScreenTest : public FrameFixture {
protected:
    void SetUp() override {
        display = XvfbDisplay();
        ASSERT_FALSE(display.empty()) << "the Xvfb fixture did not start";
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        SetDocuments("Documents");
    }
    std::string display;
};

TEST_F(MenuBarScreenTest, MenuTitlesAreDrawnInTheirPlacesAndFileOpensWithItsItems) {
    platform::QtUiServices services;  // as the program has them: the desktop is the screen
    CMainFrame frame;
    ASSERT_TRUE(frame.CreateFrameWindow());
    platform::FrameWindow* window = frame.MainWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(200);
    // No window manager: the window fills the screen less 28 pixels, at the top left.
    EXPECT_EQ(window->frameGeometry(), QRect(0, 0, 1280, 772));

    QImage screen = GrabScreen(display, dir.File("window.png"));
    ASSERT_EQ(screen.size(), QSize(1280, 800));
    QMenuBar* bar = window->menuBar();
    const QRgb barBackground = screen.pixel(bar->mapToGlobal(QPoint(bar->width() - 5, 2)));
    const QList<QAction*> titles = bar->actions();
    ASSERT_EQ(titles.size(), 8);
    for (QAction* title : titles) {
        const QRect place(bar->mapToGlobal(bar->actionGeometry(title).topLeft()), bar->actionGeometry(title).size());
        // Widened to catch text that spills sideways; the bar's own bottom line is left out.
        const QRect ink = InkBounds(screen, place.adjusted(-3, 0, 3, -2), barBackground);
        EXPECT_GT(InkPixels(screen, place, barBackground), 20) << title->text().toStdString();
        EXPECT_TRUE(place.contains(ink)) << title->text().toStdString();
    }
    // The bar places and the MDI area below the menu bar, as the frame laid them out.
    const QRect mdi(window->MdiArea()->mapToGlobal(QPoint(0, 0)), window->MdiArea()->size());
    EXPECT_EQ(mdi.top(), bar->height() + kMainToolbarHeight + kSecondaryToolbarHeight);
    EXPECT_EQ(mdi.bottom() + 1, 772 - kStatusbarHeight);
    EXPECT_NE(screen.pixel(mdi.center()), barBackground);

    // File opens with its items, the unbuilt ones greyed but drawn.
    const QRect file = bar->actionGeometry(titles[0]);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, file.center());
    QMenu* menu = window->Popup(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(200);
    screen = GrabScreen(display, dir.File("file-menu.png"));
    const QRect popup = menu->frameGeometry();
    EXPECT_EQ(popup.top(), bar->mapToGlobal(QPoint(0, bar->height())).y());
    const QRgb menuBackground = screen.pixel(menu->mapToGlobal(QPoint(menu->width() - 4, menu->height() / 2)));
    int items = 0;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        ++items;
        const QRect row(menu->mapToGlobal(menu->actionGeometry(item).topLeft()), menu->actionGeometry(item).size());
        EXPECT_GT(InkPixels(screen, row, menuBackground), 20) << item->text().toStdString();
    }
    EXPECT_EQ(items, 18);
    menu->close();
    frame.OnClose();
}

}  // namespace
