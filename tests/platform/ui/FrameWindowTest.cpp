/*
 * Exercises the main window through a recording handler: menus, accelerators, keys, drops,
 * closing, bars, placement and MDI tiling go in, and the calls that reach the handler or the
 * resulting widget state are compared. The fixture joins a RecordingFrame and a window that point
 * at each other, and the tests steer the frame through its enabled set and its hooks. Work that Qt
 * defers, such as posted jobs, layout and deletion, has to be flushed by processing events before
 * it can be checked. A test that lets the window destroy itself must also clear the fixture's
 * pointer.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/MainWindow.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/WidgetPlacement.h"
#include "support/QtTestApp.h"

namespace {

using platform::FrameWindow;

// A frame that records what its window passes on.
class RecordingFrame : public platform::FrameWindowHandler {
public:
    void OnCommand(int id) override {
        commands.push_back(id);
        // The id is recorded before the hook runs, so the log keeps its order even if the hook
        // causes further commands.
        if (onCommand) onCommand(id);
    }
    bool IsCommandEnabled(int id) override {
        ++enabledQueries;
        // A command missing from the set counts as one without a handler, which is how the tests
        // grey an item.
        return enabled.count(id) != 0;
    }
    void OnSize(int type, int width, int height) override {
        sizes.push_back({type, width, height});
        if (onSize) onSize();
    }
    void OnKeyUp(unsigned key, unsigned, unsigned) override { keys.push_back(key); }
    void OnDropFiles(const std::vector<std::string>& paths) override { drops.push_back(paths); }
    void OnClose() override {
        ++closeRequests;
        // Without agreement the request is just counted and the window stays. Destroy is called
        // from inside the window's own close handling, so the object has to outlive this call.
        if (agreeToClose && window) window->Destroy();
    }

    std::set<int> enabled;
    int enabledQueries = 0;
    std::vector<int> commands;
    struct Size {
        int type, width, height;
    };
    std::vector<Size> sizes;
    std::vector<unsigned> keys;
    std::vector<std::vector<std::string>> drops;
    int closeRequests = 0;
    bool agreeToClose = false;
    // Not owned; the fixture sets it after the window is built and deletes the window itself.
    FrameWindow* window = nullptr;
    std::function<void(int)> onCommand;
    std::function<void()> onSize;
};

// Qt delivers drop events only during a real drag; the test hands them to the window directly.
class DroppableFrameWindow : public FrameWindow {
public:
    using FrameWindow::dragEnterEvent;
    using FrameWindow::dropEvent;
    using FrameWindow::FrameWindow;
};

// Rows give the menu, an optional submenu, the command id and the text; id 0 with no text is a
// separator. Rows of one menu need not be adjacent: the late File item follows the Edit rows yet
// belongs to the first menu. Command 30 stands in two menus, so that state changes can be checked
// on both items.
const platform::MenuItemSpec kMenu[] = {
    {"&File", nullptr, 10, "&Open..."},
    {"&File", nullptr, 0, nullptr},
    {"&File", nullptr, 11, "E&xit"},
    {"&File", nullptr, 0, nullptr},
    {"&Edit", nullptr, 20, "&Copy\tCtrl+Ins"},
    {"&Edit", "Play &Special", 21, "&Loop\tCtrl+L"},
    {"&Edit", "Play &Special", 22, "&Half Speed"},
    {"&File", nullptr, 12, "Late item of File"},
    {"&Window", nullptr, 30, "Close All &Utilities"},
    {"&Edit", nullptr, 30, "Close &All Utilities"},
};

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::QtTestApp();
        window = new DroppableFrameWindow(&frame);
        frame.window = window;
    }
    void TearDown() override {
        // Tests that end the window themselves leave null here, which delete ignores. The window
        // goes before the frame member it reports to.
        delete window;
        // Deletions asked for with deleteLater are carried out now, so they do not spill into the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<std::string> Texts(QMenu* menu) {
        std::vector<std::string> texts;
        // Separators show as "-" and a submenu shows as its title, so one list describes the whole
        // popup.
        for (QAction* a : menu->actions()) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return texts;
    }

    RecordingFrame frame;
    DroppableFrameWindow* window = nullptr;
};

TEST_F(FrameWindowTest, MenuBarFollowsTheTableAndGreysCommandsWithoutHandler) {
    frame.enabled = {10, 11, 21};
    window->BuildMenuBar(kMenu);

    const auto titles = window->menuBar()->actions();
    // Ten rows give three titles, in the order in which each menu first appears in the table.
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0]->text().toStdString(), "&File");
    EXPECT_EQ(titles[1]->text().toStdString(), "&Edit");
    EXPECT_EQ(titles[2]->text().toStdString(), "&Window");
    EXPECT_EQ(Texts(window->Popup(0)), (std::vector<std::string>{"&Open...", "-", "E&xit", "-", "Late item of File"}));
    // Both rows of the submenu share one entry, placed where the first of them stands.
    EXPECT_EQ(Texts(window->Popup(1)),
              (std::vector<std::string>{"&Copy\tCtrl+Ins", "Play &Special", "Close &All Utilities"}));

    EXPECT_TRUE(window->IsMenuItemEnabled(10));
    EXPECT_FALSE(window->IsMenuItemEnabled(20));
    EXPECT_TRUE(window->IsMenuItemEnabled(21));
    // An id that is not in the table is reported as disabled.
    EXPECT_FALSE(window->IsMenuItemEnabled(99));
    EXPECT_EQ(window->MenuActions(30).size(), 2u);

    // The states are worked out again when a menu opens.
    frame.enabled = {20};
    // Emitting the signal stands in for opening the Edit menu, so command 20 follows the new set
    // while File keeps its old state: 10 still reads as enabled although it has left the set.
    // UpdateMenuStates then refreshes the menus without any being opened.
    emit window->Popup(1)->aboutToShow();
    EXPECT_TRUE(window->IsMenuItemEnabled(20));
    EXPECT_TRUE(window->IsMenuItemEnabled(10));  // File has not opened
    window->UpdateMenuStates();
    EXPECT_FALSE(window->IsMenuItemEnabled(10));
    EXPECT_FALSE(window->IsMenuItemEnabled(21));
}

TEST_F(FrameWindowTest, ChosenItemsRunTheirCommandAndKeepTheirCheckMark) {
    frame.enabled = {10, 11, 30};
    window->BuildMenuBar(kMenu);
    // The mark belongs to the command and not to one item, so both items with id 30 are affected.
    window->CheckMenuItem(30, true);
    EXPECT_TRUE(window->IsMenuItemChecked(30));
    EXPECT_FALSE(window->IsMenuItemChecked(10));

    window->MenuActions(30)[0]->trigger();
    window->MenuActions(10)[0]->trigger();
    window->MenuActions(20)[0]->trigger();  // greyed: nothing
    EXPECT_EQ(frame.commands, (std::vector<int>{30, 10}));
    // Choosing an item does not toggle its mark; the program sets it.
    EXPECT_TRUE(window->IsMenuItemChecked(30));
    window->CheckMenuItem(30, false);
    // Unchecked, it looks like any other item: no mark and no empty box.
    for (QAction* a : window->MenuActions(30)) EXPECT_FALSE(a->isChecked() || a->isCheckable());
    // The second item with the same id is chosen while unmarked, to show that the choice does not
    // set a mark either.
    window->MenuActions(30)[1]->trigger();
    EXPECT_FALSE(window->IsMenuItemChecked(30));
}

TEST_F(FrameWindowTest, AcceleratorsRunEnabledCommandsOfTheTableInUse) {
    const platform::AcceleratorSpec normal[] = {{"Ctrl+O", 10}, {"F5", 11}, {"Ctrl+A", 12}};
    const platform::AcceleratorSpec spacebar[] = {{"Ctrl+O", 10}, {"F5", 11}, {"Ctrl+A", 12}, {"Space", 13}};
    frame.enabled = {10, 12, 13};
    window->SetAccelerators(normal);
    window->show();
    // Qt delivers shortcuts to the active window, so the keys are sent only after activation is
    // confirmed.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_F5);  // no handler: greyed, nothing runs
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Space);
    // F5 is bound but its command 11 is not enabled, and Space is not bound in this table, so two
    // of the four keys run something.
    EXPECT_EQ(frame.commands, (std::vector<int>{10, 12}));
    // Zero means that the key has no command in the table in use.
    EXPECT_EQ(window->AcceleratorCommand("Space"), 0);

    window->SetAccelerators(spacebar);
    frame.commands.clear();
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(frame.commands, (std::vector<int>{13, 10}));
    EXPECT_EQ(window->AcceleratorCommand("Ctrl+A"), 12);
    EXPECT_EQ(window->AcceleratorCommand("Space"), 13);
}

TEST_F(FrameWindowTest, CommandOfAKeyMayReplaceTheTableThatRanIt) {
    const platform::AcceleratorSpec normal[] = {{"Ctrl+O", 10}};
    const platform::AcceleratorSpec spacebar[] = {{"Ctrl+O", 10}, {"Space", 13}};
    frame.enabled = {10, 13};
    frame.onCommand = [&](int id) {
        // The table is swapped while a key of the old one is still being handled, so the old
        // bindings must not be torn down under the running call.
        if (id == 10) window->SetAccelerators(spacebar);
    };
    window->SetAccelerators(normal);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    // Ctrl+O runs 10 and installs the second table, Space then finds 13, and Ctrl+O still works
    // from the new table.
    EXPECT_EQ(frame.commands, (std::vector<int>{10, 13, 10}));
}

TEST_F(FrameWindowTest, PostedWorkRunsInTheEventLoopUnlessTheWindowWentFirst) {
    std::vector<int> ran;
    window->Post([&] { ran.push_back(1); });
    EXPECT_TRUE(ran.empty());
    QApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    window->Post([&] { ran.push_back(2); });
    // Destroying the window drops the job still in the queue, so a job may refer to the window
    // without outliving it.
    window->Destroy();
    QApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flush above has deleted the window, so TearDown must not delete it again.
    window = nullptr;
}

TEST_F(FrameWindowTest, KeyReleasesReachTheFrameAsEnterAndKeypadSteps) {
    // Both Enter keys map to 13, while plus and minus count only with the keypad modifier; the
    // same signs on the main keys give 0, as does a letter.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        unsigned code;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},    {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Plus, Qt::KeypadModifier, 107}, {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Plus, Qt::NoModifier, 0},       {Qt::Key_Minus, Qt::NoModifier, 0},
        {Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameWindow::KeyCodeOf(c.key, c.modifiers), c.code) << c.key;

    window->show();
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    // A held key repeats press and release; only the final release counts.
    QTest::keyPress(window, Qt::Key_Return);
    // The last argument marks the release as an auto-repeat, which is what Qt sends while a key is
    // held down.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window, &repeat);
    QApplication::sendEvent(window, &repeat);
    QTest::keyRelease(window, Qt::Key_Return);
    // One 13 comes from the keypad click and one from the final release of the held key; the two
    // repeats add nothing.
    EXPECT_EQ(frame.keys, (std::vector<unsigned>{13, 13}));
    // A release whose press the window did not get (the Enter that closed a dialog) has no code.
    frame.keys.clear();
    QTest::keyRelease(window, Qt::Key_Return);
    EXPECT_EQ(frame.keys, (std::vector<unsigned>{0}));

    // A view in the MDI area passes its releases on; a bar's edit field keeps them.
    auto* view = new QWidget;
    window->MdiArea()->addSubWindow(view)->show();
    view->setFocusPolicy(Qt::StrongFocus);
    view->setFocus();
    frame.keys.clear();
    // The plain widget ignores the key, so Qt hands both press and release up to its parents. The
    // window therefore sees the press as well and can give the release its code.
    QTest::keyClick(view, Qt::Key_Minus, Qt::KeypadModifier);
    QWidget* bar = window->CreateBarPlace(101, "Toolbar", 36);
    auto* edit = new QLineEdit(bar);
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Only the keypad minus arrives; the Return typed into the edit field stays there and does not
    // become a step.
    EXPECT_EQ(frame.keys, (std::vector<unsigned>{109}));
}

TEST_F(FrameWindowTest, DroppedLocalFilesReachTheFrameInOrder) {
    window->AcceptDroppedFiles(true);
    EXPECT_TRUE(window->acceptDrops());
    // The web address sits between two local files, so the result shows that it is skipped while
    // the others keep their order. The second path has a space, which must arrive undecorated.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/data/first.wav"), QUrl("https://example.invalid/x.wav"),
                  QUrl::fromLocalFile("/data/my configs/second.cfg")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->dropEvent(&drop);
    ASSERT_EQ(frame.drops.size(), 1u);
    EXPECT_EQ(frame.drops[0], (std::vector<std::string>{"/data/first.wav", "/data/my configs/second.cfg"}));

    QMimeData remote;
    remote.setUrls({QUrl("https://example.invalid/x.wav")});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    window->dragEnterEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());
    QDropEvent none(QPointF(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    // The drop is delivered although the drag was refused; with no local file left, the frame is
    // not called, not even with an empty list.
    window->dropEvent(&none);
    EXPECT_EQ(frame.drops.size(), 1u);
}

TEST_F(FrameWindowTest, CloseAsksTheFrameAndOnlyItsAgreementEndsTheWindow) {
    window->show();
    EXPECT_EQ(platform::GetMainWindowService(), window);
    window->close();
    EXPECT_EQ(frame.closeRequests, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->IsDestroyed());

    frame.agreeToClose = true;
    // Turns null when the window is really deleted, which tells that moment apart from Destroy.
    QPointer<DroppableFrameWindow> watch(window);
    window->close();
    EXPECT_EQ(frame.closeRequests, 2);
    // After Destroy the window is hidden and no longer the main window service, but the object can
    // still be asked until the deferred deletion below.
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(platform::GetMainWindowService(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Already deleted by the flush, so the fixture must let go of it.
    window = nullptr;
}

TEST_F(FrameWindowTest, BarPlacesTakeTheRealBarsInPlace) {
    QWidget* place = window->CreateBarPlace(103, "Statusbar", 26);
    EXPECT_EQ(place->objectName().toStdString(), "Statusbar");
    EXPECT_EQ(place->height(), 26);
    EXPECT_TRUE(window->IsBarShown(103));
    EXPECT_FALSE(window->IsBarShown(102));
    // No bar place was made for id 102, so setting its geometry fails instead of creating one.
    EXPECT_FALSE(window->SetBarGeometry(102, {0, 0, 10, 10}));
    // The rectangle is given by its edges: bottom 726 minus top 700 gives the height of 26 that
    // the QRect below expects.
    ASSERT_TRUE(window->SetBarGeometry(103, {0, 700, 900, 726}));
    // Hidden before the swap, so that the test can tell whether the new bar inherits the state of
    // the place.
    window->ShowBar(103, false);

    QPointer<QWidget> old(place);
    auto* bar = new QWidget;
    window->SetBarWidget(103, bar);
    // The placeholder is gone as soon as SetBarWidget returns, with no event processing; pointers
    // to it must not be kept.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(window->Bar(103), bar);
    // One widget lies between the bar and the window, and the bar's geometry is relative to that
    // one.
    EXPECT_EQ(bar->parentWidget()->parentWidget(), window);
    EXPECT_EQ(bar->geometry(), QRect(0, 700, 900, 26));
    EXPECT_FALSE(window->IsBarShown(103));
}

TEST_F(FrameWindowTest, ClientAreaResizesReachTheFrame) {
    window->BuildMenuBar(kMenu);
    window->resize(640, 480);
    window->show();
    QApplication::processEvents();
    ASSERT_FALSE(frame.sizes.empty());
    const auto& last = frame.sizes.back();
    EXPECT_EQ(last.type, platform::kSizeRestored);
    EXPECT_EQ(last.width, 640);
    // The reported height excludes the menu bar, while the width is the full width of the window.
    EXPECT_EQ(last.height, 480 - window->menuBar()->height());
}

TEST_F(FrameWindowTest, TheMdiAreaPlacedAtTheFirstResizeTellsItsSizeAtOnce) {
    // The frame places the area and opens its windows in the first resize, while the area has
    // not been shown and laid out yet: the size it tells is the one its viewport gets.
    std::vector<platform::ScreenSize> told;
    // The hook runs inside the resize notice, so ClientSize is asked before Qt has had a chance to
    // lay the area out.
    frame.onSize = [&] {
        window->SetMdiGeometry({0, 40, 500, 340});
        told.push_back(window->ClientSize());
    };
    window->resize(640, 480);
    window->show();
    QApplication::processEvents();
    ASSERT_FALSE(told.empty());
    const QSize viewport = window->MdiArea()->viewport()->size();
    // The first answer is the one that counts: later resizes would be correct even if the size
    // lagged behind at first.
    EXPECT_EQ(told.front().width, viewport.width());
    EXPECT_EQ(told.front().height, viewport.height());
    EXPECT_LE(viewport.width(), 500);
    // The area is 500 wide; up to ten pixels are left for the frame around the viewport.
    EXPECT_GE(viewport.width(), 490);
    EXPECT_EQ(window->ClientSize().width, viewport.width());
}

TEST_F(FrameWindowTest, PlacementReadAndAppliedAgainMovesNothing) {
    window->show();
    window->SetPlacement({0, 1, {-1, -1}, {-1, -1}, {30, 40, 830, 640}});
    QApplication::processEvents();
    const platform::WindowPlacement first = window->GetPlacement();
    EXPECT_EQ(first.showCmd, 1);
    EXPECT_EQ(first.normalPosition.left, 30);
    EXPECT_EQ(first.normalPosition.top, 40);
    EXPECT_EQ(first.normalPosition.right, 830);
    EXPECT_EQ(first.normalPosition.bottom, 640);
    // What was read is written back unchanged. If reading and writing treated the window frame
    // differently, the rectangle would shift on each round trip.
    window->SetPlacement(first);
    QApplication::processEvents();
    const platform::WindowPlacement again = window->GetPlacement();
    EXPECT_EQ(again.normalPosition.left, first.normalPosition.left);
    EXPECT_EQ(again.normalPosition.right, first.normalPosition.right);
    EXPECT_EQ(again.normalPosition.bottom, first.normalPosition.bottom);

    // Maximised: the normal rectangle is kept; a hide command leaves the main window shown.
    window->SetPlacement({0, 3, {-1, -1}, {-1, -1}, {50, 60, 450, 360}});
    QApplication::processEvents();
    // Command 3 is maximised and 1 is normal. The right edge still reads 450, so the normal
    // rectangle is reported and not the size on screen.
    EXPECT_EQ(window->GetPlacement().showCmd, 3);
    EXPECT_EQ(window->GetPlacement().normalPosition.right, 450);
    window->SetPlacement({0, 0, {-1, -1}, {-1, -1}, {50, 60, 450, 360}});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FrameWindowTest, MdiChildPlacementKeepsItsNormalRectWhileMaximised) {
    window->resize(900, 700);
    window->show();
    // Only the address matters: it is the key under which FindPlacedWindow finds the placement, so
    // it must stay valid as long as the placement does.
    int owner = 0;
    auto* sub = window->MdiArea()->addSubWindow(new QWidget);
    sub->show();
    platform::WidgetPlacement placement(sub, &owner);
    EXPECT_EQ(platform::FindPlacedWindow(&owner), &placement);

    placement.SetPlacement({0, 1, {-1, -1}, {-1, -1}, {20, 30, 420, 330}});
    // Edges become a size here: 420 minus 20 gives 400, and 330 minus 30 gives 300.
    EXPECT_EQ(sub->geometry(), QRect(20, 30, 400, 300));
    // Maximised with a new normal rectangle, which has to be stored although the child does not
    // take it on screen yet.
    placement.SetPlacement({0, 3, {-1, -1}, {-1, -1}, {25, 35, 325, 235}});
    EXPECT_TRUE(sub->isMaximized());
    const platform::WindowPlacement stored = placement.GetPlacement();
    EXPECT_EQ(stored.showCmd, 3);
    EXPECT_EQ(stored.normalPosition.left, 25);
    EXPECT_EQ(stored.normalPosition.bottom, 235);
    placement.SetPlacement({0, 1, {-1, -1}, {-1, -1}, {25, 35, 325, 235}});
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), QRect(25, 35, 300, 200));
}

TEST_F(FrameWindowTest, TilingLaysTheChildrenOutOverTheArea) {
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    // A fixed size makes the tiles independent of the window's layout; what they fill is the
    // viewport measured below.
    window->MdiArea()->setGeometry(0, 0, 600, 400);
    std::vector<QMdiSubWindow*> subs;
    for (int i = 0; i < 3; ++i) {
        subs.push_back(window->MdiArea()->addSubWindow(new QWidget));
        subs.back()->show();
    }
    const QSize area = window->MdiArea()->viewport()->size();
    // True stacks the children as rows of full width and false puts them side by side at full
    // height. Three different tops, and then three different left edges, show that no two share a
    // place.
    window->TileChildren(true);
    std::set<int> tops;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->width(), area.width());
        tops.insert(s->y());
    }
    EXPECT_EQ(tops.size(), 3u);
    window->TileChildren(false);
    std::set<int> lefts;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->height(), area.height());
        lefts.insert(s->x());
    }
    EXPECT_EQ(lefts.size(), 3u);
}

// More than three children tile in a grid as the system's MDI tile lays them out, and a child
// whose least size a cell cannot hold keeps it and pushes the next ones on: none covers another.
TEST_F(FrameWindowTest, TilingMakesAGridAndKeepsLeastSizesWithoutOverlap) {
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    window->MdiArea()->setGeometry(0, 0, 600, 400);
    struct Case {
        int children;
        bool horizontal;
        // A null size sets no limit, and then the tiles must also fit inside the area.
        QSize least;
        std::vector<int> columnCounts;  // children per column, left to right
    };
    // With five children the spare one goes to the last column, giving 2 and 3. The five with a
    // least size of 400 by 250 cannot fit into 600 by 400, since two columns alone need 800, so
    // they run past the edge but keep their columns.
    const std::vector<Case> cases = {
        {2, false, {0, 0}, {1, 1}},       {2, true, {0, 0}, {2}},          {4, false, {0, 0}, {2, 2}},
        {5, false, {0, 0}, {2, 3}},       {5, true, {0, 0}, {2, 3}},       {6, false, {0, 0}, {2, 2, 2}},
        {6, true, {0, 0}, {3, 3}},        {5, false, {400, 250}, {2, 3}},  {3, false, {250, 100}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.children) + (c.horizontal ? " horizontal" : " vertical") + ", least " +
                     std::to_string(c.least.width()) + "x" + std::to_string(c.least.height()));
        // subWindowList returns a copy, so deleting the children while looping over it is allowed.
        // Leftovers from the previous case would be tiled along with the new ones.
        for (QMdiSubWindow* old : window->MdiArea()->subWindowList()) delete old;
        std::vector<QMdiSubWindow*> subs;
        for (int i = 0; i < c.children; ++i) {
            subs.push_back(window->MdiArea()->addSubWindow(new QWidget));
            subs.back()->setMinimumSize(c.least);
            subs.back()->show();
        }
        const QSize area = window->MdiArea()->viewport()->size();
        window->TileChildren(c.horizontal);
        std::map<int, int> columns;
        for (QMdiSubWindow* s : subs) {
            // Children with the same left edge form a column, so this counts rows per column
            // without knowing the cell sizes.
            ++columns[s->x()];
            EXPECT_GE(s->width(), c.least.width());
            EXPECT_GE(s->height(), c.least.height());
            if (c.least.isNull()) {
                EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(s->geometry()));
            }
            for (QMdiSubWindow* other : subs) {
                if (other != s) {
                    // Checked in both directions for every pair, and also when the tiles overflow
                    // the area.
                    EXPECT_FALSE(s->geometry().intersects(other->geometry()));
                }
            }
        }
        std::vector<int> counts;
        // The map is sorted by left edge, so the counts come out from left to right as the cases
        // list them.
        for (const auto& [x, count] : columns) counts.push_back(count);
        EXPECT_EQ(counts, c.columnCounts);
    }
}

}  // namespace
