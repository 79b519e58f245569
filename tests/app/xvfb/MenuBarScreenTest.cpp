// The main window on a real X server: a grab of the whole screen, as a user sees it.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/CMainFrame.h"
#include "app/FrameLayout.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/FrameWindow.h"

namespace {

using screen_test::GrabScreen;
using screen_test::InkBounds;
using screen_test::InkPixels;
using MenuBarScreenTest = screen_test::ScreenTest;

TEST_F(MenuBarScreenTest, MenuTitlesAreDrawnInTheirPlacesAndFileOpensWithItsItems) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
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
    screen = screen_test::GrabShowing(display, dir.File("file-menu.png"), *menu);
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

// A client hides the menu and shows it again: the bars move up into its place and back, and the
// menu titles are drawn again where they were.
TEST_F(MenuBarScreenTest, MenuHiddenByACommandLeavesItsRoomToTheBarsAndComesBack) {
    // The grabs are kept as shots/menu-*.png.
    const std::string shots = std::string(QUORVEX_XVFB_STATE) + "/shots/";
    std::filesystem::create_directories(shots);
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    QMenuBar* bar = window->menuBar();
    const int menuHeight = bar->height();
    const QImage before = GrabScreen(display, shots + "menu-before.png");
    const QRgb barBackground = before.pixel(bar->width() - 5, 2);
    const QRect menuPlace(0, 0, bar->width(), menuHeight);
    QWidget* toolbar = window->Bar(kMainToolbarId);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->mapToGlobal(QPoint(0, 0)).y(), menuHeight);

    EXPECT_EQ(frame.OnDdeExecute("[Hide Menu]"), 0x8000u);
    QImage screen = screen_test::GrabShowing(display, shots + "menu-hidden.png", *window);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(toolbar->mapToGlobal(QPoint(0, 0)).y(), 0);
    const QRect mdi(window->MdiArea()->mapToGlobal(QPoint(0, 0)), window->MdiArea()->size());
    EXPECT_EQ(mdi.top(), kMainToolbarHeight + kSecondaryToolbarHeight);
    EXPECT_EQ(mdi.bottom() + 1, 772 - kStatusbarHeight);
    // The menu's place shows something else now (the tool bar).
    EXPECT_NE(screen.copy(menuPlace), before.copy(menuPlace));

    EXPECT_EQ(frame.OnDdeExecute("[Show Menu]"), 0x8000u);
    screen = screen_test::GrabShowing(display, shots + "menu-shown.png", *window);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(toolbar->mapToGlobal(QPoint(0, 0)).y(), menuHeight);
    EXPECT_EQ(screen.copy(menuPlace), before.copy(menuPlace));
    for (QAction* title : bar->actions()) {
        const QRect place(bar->mapToGlobal(bar->actionGeometry(title).topLeft()), bar->actionGeometry(title).size());
        EXPECT_GT(InkPixels(screen, place, barBackground), 20) << title->text().toStdString();
    }
    frame.OnClose();
}

}  // namespace
