// The two toolbars in the analyzer's main window on a real X server, as a user sees them at a
// first start.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QImage>
#include <QScrollBar>
#include <string>

#include "app/CToolBtn.h"
#include "app/CToolbar.h"
#include "app/CToolbar2.h"
#include "app/FrameLayout.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"

namespace {

using screen_test::GrabScreen;
using screen_test::InkBounds;
using screen_test::InkPixels;
using ToolbarsScreenTest = screen_test::ScreenTest;

QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

TEST_F(ToolbarsScreenTest, FirstStartShowsTheRealTimeToolbarAndTheRowOfButtons) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    CToolbar* toolbar = RecordsOf(frame).m_pToolbar;
    CToolbar2* toolbar2 = RecordsOf(frame).m_pToolbar2;
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(toolbar2, nullptr);

    const QImage screen = GrabScreen(display, dir.File("toolbars.png"));
    const QRect bar = OnScreen(*toolbar);
    const QRect bar2 = OnScreen(*toolbar2);
    EXPECT_EQ(bar.height(), kMainToolbarHeight);
    EXPECT_EQ(bar2.top(), bar.bottom() + 1);
    EXPECT_EQ(bar2.height(), kSecondaryToolbarHeight);

    // The main toolbar's black border, its face inside.
    QWidget* client = toolbar->Client();
    const QRgb face = screen.pixel(client->mapToGlobal(QPoint(client->width() - 3, 17)));
    EXPECT_EQ(screen.pixel(bar.left() + 600, bar.top()), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(bar.left() + 600, bar.bottom()), qRgb(0, 0, 0));

    // Real Time: Run and Stop show their drawings, nothing else stands where Rewind would.
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    EXPECT_GT(InkPixels(screen, QRect(origin + QPoint(2, 1), QSize(40, 32)), face), 100);
    EXPECT_GT(InkPixels(screen, QRect(origin + QPoint(44, 1), QSize(40, 32)), face), 100);
    EXPECT_EQ(InkPixels(screen, QRect(origin + QPoint(88, 1), QSize(30, 32)), face), 0);
    EXPECT_TRUE(toolbar->Button(CToolbar::kStopButton)->IsLatched());
    EXPECT_TRUE(toolbar->PositionBar()->isHidden());

    // "Avg" ends just left of its x, with the averaging list beside it on "1".
    const QRect avg = InkBounds(screen, QRect(origin + QPoint(100, 5), QSize(45, 24)), face);
    EXPECT_GT(avg.width(), 15);
    EXPECT_GE(avg.right(), origin.x() + 139);
    EXPECT_LT(avg.right(), origin.x() + 142);
    EXPECT_EQ(toolbar->AveragingList()->currentText(), "1");
    EXPECT_EQ(OnScreen(*toolbar->AveragingList()).topLeft(), origin + QPoint(146, 6));
    EXPECT_EQ(toolbar->ConfigurationList()->currentText(), "Load Configuration");
    const QRect config = OnScreen(*toolbar->ConfigurationList());
    EXPECT_EQ(config.topLeft(), origin + QPoint(250, 6));
    EXPECT_LE(config.bottom(), bar.bottom() - 2);
    EXPECT_GT(InkPixels(screen, config.adjusted(4, 4, -30, -4), screen.pixel(config.center() + QPoint(60, 0))), 100);

    // Below it the row of 31 buttons, each showing its drawing, between the black edge lines.
    ASSERT_EQ(toolbar2->Buttons().size(), 31u);
    const QRgb face2 = screen.pixel(toolbar2->mapToGlobal(QPoint(toolbar2->width() - 5, 16)));
    for (CToolBtn* button : toolbar2->Buttons()) {
        EXPECT_GT(InkPixels(screen, OnScreen(*button), face2), 40) << button->GetId();
    }
    EXPECT_EQ(screen.pixel(bar2.left(), bar2.top() + 16), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(bar2.right(), bar2.top() + 16), qRgb(0, 0, 0));
    frame.OnClose();
}

}  // namespace
