// The status bar in the analyzer's main window on a real X server, as a user sees it.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "app/CStatusbar.h"
#include "app/FrameLayout.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"

namespace {

using screen_test::GrabScreen;
using screen_test::InkBounds;
using screen_test::InkPixels;
using StatusbarScreenTest = screen_test::ScreenTest;

QRect OnScreen(const QWidget& widget, const platform::PixelRect& r) {
    return QRect(widget.mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
}

TEST_F(StatusbarScreenTest, FirstStartPanesShowTheirTextsAndTheFftPaneOpensTheSizeMenu) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);

    EXPECT_FALSE(window->windowIcon().isNull());

    CStatusbar* bar = RecordsOf(frame).m_pStatusbar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window->Bar(kStatusbarId), bar);
    ASSERT_NE(bar->ProgressControl(), nullptr);
    EXPECT_FALSE(bar->ProgressControl()->isVisible());
    EXPECT_TRUE(bar->IsCreated());
    const QRect place(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    EXPECT_EQ(place.height(), kStatusbarHeight);
    EXPECT_EQ(place.bottom() + 1, 772);  // the window fills the screen less 28 pixels
    EXPECT_EQ(place.width(), 1280);

    const QImage screen = GrabScreen(display, dir.File("statusbar.png"));
    const QRgb face = screen.pixel(bar->mapToGlobal(QPoint(bar->width() - 2, 23)));
    const std::vector<std::pair<CStatusbar::Pane, const char*>> panes = {
        {CStatusbar::kPaneRunState, "Stopped"}, {CStatusbar::kPaneMode, "Real Time"},
        {CStatusbar::kPaneRate, "48000 Hz"},    {CStatusbar::kPaneBits, "16 Bit"},
        {CStatusbar::kPaneChannels, "Mono"},    {CStatusbar::kPaneFftSize, "FFT 8192 pts"},
        {CStatusbar::kPaneWindow, "Hanning"},
    };
    for (const auto& [pane, text] : panes) {
        EXPECT_EQ(bar->PaneText(pane), text);
        // The text's ink lies inside the pane's frame.
        const QRect inside = OnScreen(*bar, bar->GetPaneRect(pane)).adjusted(1, 1, -1, -1);
        EXPECT_GT(InkPixels(screen, inside, face), 20) << text;
        EXPECT_GE(InkBounds(screen, inside, face).left(), inside.left() + 2) << text;
    }

    // The menu lives while it is open: it is read then, and closed without a choice.
    struct Row {
        std::string text;
        bool checked;
        int markInk;
        int ink;
    };
    std::vector<Row> rows;
    QRect popup;
    QTimer::singleShot(300, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        const QImage shot = GrabScreen(display, dir.File("size-menu.png"));
        popup = menu->frameGeometry();
        const QRgb menuFace = shot.pixel(menu->mapToGlobal(QPoint(menu->width() - 4, menu->height() / 2)));
        for (QAction* size : menu->actions()) {
            const QRect row(menu->mapToGlobal(menu->actionGeometry(size).topLeft()), menu->actionGeometry(size).size());
            const QRect mark(row.left() + 4, row.top() + 2, 18, row.height() - 4);
            rows.push_back({size->text().toStdString(), size->isChecked(), InkPixels(shot, mark, menuFace),
                            InkPixels(shot, row, menuFace)});
        }
        menu->close();
    });
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(450, 12));
    ASSERT_EQ(rows.size(), 16u);
    // At the pane's left edge, on the screen (above the bar when it does not fit below).
    EXPECT_EQ(popup.left(), bar->mapToGlobal(QPoint(405, 0)).x());
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(popup));
    // Only 8192 carries the mark of the chosen item, left of its text.
    int chosenMark = 0;
    int otherMarks = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(row.checked, row.text == "8192") << row.text;
        EXPECT_GT(row.ink, 20) << row.text;
        if (row.text == "8192") {
            chosenMark = row.markInk;
        } else {
            otherMarks = std::max(otherMarks, row.markInk);
        }
    }
    EXPECT_GT(chosenMark, otherMarks + 10);
    EXPECT_EQ(RecordsOf(frame).m_FftSettings.FFTsize, 8192);
    frame.OnClose();
}

}  // namespace
