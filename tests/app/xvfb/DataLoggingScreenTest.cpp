// The data-logging settings pages on a real X server as a user sees them: every control and
// text whole inside the page, none over another, captions not cut, and the texts drawn.
#include <gtest/gtest.h>
#include <QImage>
#include <QTreeWidget>
#include <QWidget>

#include "app/xvfb/ScreenTestSupport.h"
#include "automation/CDataLogChannelOptionsDlg.h"
#include "automation/CDataLogFileOptionsDlg.h"
#include "platform/core/FixedText.h"

namespace {

using DataLoggingScreenTest = screen_test::WindowScreenTest;

// A page in a window of its own least size.
struct PageWindow {
    explicit PageWindow(platform::PropertyPage* page) {
        page->setParent(&window);
        page->EnsureInitialised();
        window.setFixedSize(page->minimumSize());
        window.setWindowTitle(QString::fromStdString(page->Caption()));
        page->setGeometry(0, 0, page->minimumWidth(), page->minimumHeight());
    }
    QWidget window;
};

TEST_F(DataLoggingScreenTest, FilePageShowsEveryControlWhole) {
    DataLogSettings settings = DataLogSettings::Defaults();
    settings.FilenameFormat = 2;
    SetFixedText(settings.Channels[0].LogFileName, "/home/user/Documents/Quorvia_KV/txt/run1.txt");
    SetFixedText(settings.Channels[1].LogFileName, "run2");
    std::string folder = "/home/user/Documents/Quorvia_KV/txt";
    auto* page = new CDataLogFileOptionsDlg(&settings, true, &folder);
    PageWindow host(page);
    Look(host.window, "data-logging-file-page");
}

TEST_F(DataLoggingScreenTest, ChannelPageShowsEveryControlWhole) {
    DataLogSettings settings = DataLogSettings::Defaults();
    DataLogChannelSettings& c = settings.Channels[0];
    c.Enable = 1;
    c.Items[0] = c.Items[6] = 1;
    c.IntervalFlag = 1;
    c.IntervalSecs = 2.0f;
    c.bApplyThreshold = 1;
    c.ThresholdType = 24;
    auto* page = new CDataLogChannelOptionsDlg(0, &c);
    PageWindow host(page);
    const QImage screen = Look(host.window, "data-logging-channel-page");
    QTreeWidget* list = page->ItemList();
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    // The first item's row is drawn: its text shows in the picture as pixels darker than the
    // list's background.
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    const QRect onScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    ASSERT_FALSE(onScreen.isEmpty());
    const QRgb background = screen.pixel(onScreen.right() - 2, onScreen.center().y());
    int inked = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = onScreen.left(); x <= onScreen.right(); ++x)
            if (qGray(screen.pixel(x, y)) + 60 < qGray(background)) ++inked;
    EXPECT_GT(inked, 20) << "no text drawn in the first item's row";
}

}  // namespace
