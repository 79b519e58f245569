// The user-input block of measurements that run on timers: only the measuring window's Esc key
// gets through, a message box that comes up can still be answered, painting and timers go on,
// and everything takes input again once it is lifted.
#include "platform/ui/UserInputBlock.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "support/QtTestApp.h"

namespace {

// A widget that notes the keys it is given.
class KeyRecorder : public QWidget {
public:
    using QWidget::QWidget;
    // Key codes in order of arrival; releases leave no entry, since only the press handler is
    // overridden.
    std::vector<int> keys;

protected:
    // The base handler is left out on purpose: it ignores the key, and Qt then offers an ignored
    // key to the parent, so an Esc sent to inner would be noted in measuring as well.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// A top-level window that notes whether the window system's close request reached it.
class ClosingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

// Delivers straight to the widget, whatever has the focus, and without the shortcut lookup that
// QTest::keyClick performs.
void SendKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

// A button reports a click on the release, so both halves are sent, at a point inside the 100 by
// 30 button.
void SendClick(QWidget* to) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, to->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, to->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

class UserInputBlockTest : public ::testing::Test {
protected:
    // The application comes first because no widget can be made without one. Each child is created
    // before its window is shown, so it becomes visible along with it.
    void SetUp() override {
        testing_support::QtTestApp();
        main = std::make_unique<ClosingWindow>();
        main->resize(300, 200);
        button = new QPushButton(QStringLiteral("Run"), main.get());
        button->setGeometry(0, 0, 100, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        edit = new QLineEdit(main.get());
        edit->setGeometry(0, 40, 100, 30);
        main->show();
        measuring = std::make_unique<KeyRecorder>();
        measuring->resize(200, 100);
        inner = new KeyRecorder(measuring.get());
        measuring->show();
    }

    std::unique_ptr<ClosingWindow> main;
    std::unique_ptr<KeyRecorder> measuring;
    KeyRecorder* inner = nullptr;
    // The raw pointers here are owned by their parent windows and must not be deleted separately.
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    int clicks = 0;
};

TEST_F(UserInputBlockTest, OnlyTheMeasuringWindowsEscKeyGetsThrough) {
    {
        // The block lasts until the end of this inner scope; the checks after it rely on its
        // destructor lifting it.
        platform::UserInputBlock block(measuring.get());
        EXPECT_TRUE(block.IsActive());
        SendKey(measuring.get(), Qt::Key_A);
        SendKey(measuring.get(), Qt::Key_Escape);
        SendKey(inner, Qt::Key_Escape);
        SendKey(edit, Qt::Key_B);
        SendKey(main.get(), Qt::Key_Escape);
        SendClick(button);
        // Exactly one entry: the A was stopped at the very window whose Esc was let through.
        EXPECT_EQ(measuring->keys, std::vector<int>{Qt::Key_Escape});
        EXPECT_EQ(inner->keys, std::vector<int>{Qt::Key_Escape});
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(clicks, 0);
        // The window system's close request is refused; the program's own close goes on.
        QCloseEvent request;
        // Marks the event as coming from the window system. It then goes through notify directly,
        // because sendEvent would clear the mark and make it look like the program's own close.
        QSpontaneKeyEvent::setSpontaneous(&request);
        qApp->notify(main.get(), &request);
        EXPECT_EQ(main->closes, 0);
        // An event starts out accepted, so false here means that it was actively refused.
        EXPECT_FALSE(request.isAccepted());
    }
    // Lifted, everything takes input again.
    SendClick(button);
    QTest::keyClicks(edit, "c");
    SendKey(measuring.get(), Qt::Key_D);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text().toStdString(), "c");
    EXPECT_EQ(measuring->keys.back(), Qt::Key_D);
}

TEST_F(UserInputBlockTest, AShortcutDoesNotFireWhileBlockedAndEscReachesTheMeasuringWindow) {
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), measuring.get());
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    auto* other = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), main.get());
    QObject::connect(other, &QShortcut::activated, [&] { ++fired; });
    // A shortcut by default matches only while its window is active. Without this step the Esc
    // shortcut could stay silent even with no block in place.
    QApplication::setActiveWindow(measuring.get());
    measuring->setFocus();
    platform::UserInputBlock block(measuring.get());
    // QTest::keyClick tries shortcuts before the key handler, so the Esc must both miss its
    // shortcut and still arrive as a plain key.
    QTest::keyClick(measuring.get(), Qt::Key_Escape);
    QTest::keyClick(main.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(measuring->keys, std::vector<int>{Qt::Key_Escape});
}

TEST_F(UserInputBlockTest, AMessageBoxThatComesUpCanBeAnsweredAndTimersGoOn) {
    platform::UserInputBlock block(measuring.get());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QMessageBox box(QMessageBox::Information, "Quorvia-KV Tesmara", "The level is too low.", QMessageBox::Ok);
    bool answered = false;
    // Queued before exec, which does not return until the box is closed; the zero timer therefore
    // runs inside the box's own event loop, when the box is already the active modal window.
    QTimer::singleShot(0, [&] {
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        answered = ok != nullptr && QApplication::activeModalWidget() == &box;
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        // Should the click not have got through, the box still ends (and the test fails).
        if (box.isVisible()) box.reject();
    });
    box.exec();
    EXPECT_TRUE(answered);
    EXPECT_EQ(box.clickedButton(), box.button(QMessageBox::Ok));
    // The loop ends at three ticks or once the 30 seconds are found to be over, so a slow machine
    // does not fail the test.
    const QDeadlineTimer deadline(30000);
    while (ticks < 3 && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_GE(ticks, 3);
    block.Lift();
    EXPECT_FALSE(block.IsActive());
    block.Lift();  // once lifted, again does nothing
}

TEST_F(UserInputBlockTest, WithoutAMeasuringWindowNothingTakesInput) {
    // With a null window there is no exception for Esc either.
    platform::UserInputBlock block(nullptr);
    SendKey(measuring.get(), Qt::Key_Escape);
    SendClick(button);
    EXPECT_TRUE(measuring->keys.empty());
    EXPECT_EQ(clicks, 0);
}

}  // namespace
