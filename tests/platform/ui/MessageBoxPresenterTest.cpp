#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/RemoteCallScope.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "support/QtTestApp.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxRequest;

QMessageBox* OpenBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Runs `then` from the event loop (a box's modal loop) once `condition` holds.
void Until(std::function<bool()> condition, std::function<void()> then) {
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, condition, then] {
        if (!condition()) return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start();
}

// Runs `script` on the box once it is up, from inside its modal loop.
void WhenBoxOpens(std::function<void(QMessageBox*)> script) {
    Until([] { return OpenBox() != nullptr; }, [script] { script(OpenBox()); });
}

class MessageBoxPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }
    platform::QtMessageBoxPresenter presenter;
};

TEST_F(MessageBoxPresenterTest, CarriageReturnsBreakLines) {
    EXPECT_EQ(platform::QtMessageBoxPresenter::BoxText("one\rtwo\r\nthree\r\rfour").toStdString(),
              "one\ntwo\nthree\n\nfour");
    std::string shown;
    std::string caption;
    WhenBoxOpens([&](QMessageBox* box) {
        shown = box->text().toStdString();
        caption = box->windowTitle().toStdString();
        box->button(QMessageBox::Ok)->click();
    });
    presenter.Present({"Failure opening wave file:\r\r x.wav", "Quorvia-KV Tesmara"});
    EXPECT_EQ(shown, "Failure opening wave file:\n\n x.wav");
    EXPECT_EQ(caption, "Quorvia-KV Tesmara");
}

TEST_F(MessageBoxPresenterTest, EscAnswersCancelOrOkAndIsIgnoredWhereNeither) {
    const struct {
        MessageBoxButtons buttons;
        bool escapes;
        MessageBoxAnswer escAnswer;
        QMessageBox::StandardButton then;  // clicked when Esc left the box open
        MessageBoxAnswer thenAnswer;
    } cases[] = {
        {MessageBoxButtons::Ok, true, MessageBoxAnswer::Ok, QMessageBox::NoButton, MessageBoxAnswer::Ok},
        {MessageBoxButtons::OkCancel, true, MessageBoxAnswer::Cancel, QMessageBox::NoButton, MessageBoxAnswer::Ok},
        {MessageBoxButtons::YesNoCancel, true, MessageBoxAnswer::Cancel, QMessageBox::NoButton, MessageBoxAnswer::Ok},
        {MessageBoxButtons::RetryCancel, true, MessageBoxAnswer::Cancel, QMessageBox::NoButton, MessageBoxAnswer::Ok},
        {MessageBoxButtons::YesNo, false, MessageBoxAnswer::Ok, QMessageBox::Yes, MessageBoxAnswer::Yes},
        {MessageBoxButtons::AbortRetryIgnore, false, MessageBoxAnswer::Ok, QMessageBox::Ignore,
         MessageBoxAnswer::Ignore},
    };
    for (const auto& c : cases) {
        bool stillOpen = false;
        WhenBoxOpens([&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            if (c.escapes) return;
            box->close();  // the close button is no answer either
            stillOpen = OpenBox() == box && box->isVisible();
            box->button(c.then)->click();
        });
        MessageBoxRequest request{"Are you sure?", "Quorvia-KV Tesmara"};
        request.buttons = c.buttons;
        request.defaultButton = 1;
        const MessageBoxAnswer answer = presenter.Present(request);
        EXPECT_EQ(answer, c.escapes ? c.escAnswer : c.thenAnswer) << int(c.buttons);
        EXPECT_EQ(stillOpen, !c.escapes) << int(c.buttons);
    }
}

TEST_F(MessageBoxPresenterTest, BoxOfAnotherThreadIsAnsweredWhileAGuiBoxIsOpen) {
    std::atomic<int> threadAnswer{-1};
    std::thread worker;
    bool threadBoxShown = false;
    WhenBoxOpens([&](QMessageBox* guiBox) {
        worker = std::thread([&] {
            MessageBoxRequest request{"Error on HID", "quorvex"};
            request.buttons = MessageBoxButtons::RetryCancel;
            threadAnswer = int(presenter.Present(request));
        });
        // The worker's box comes up over the first one and is answered while that stays open;
        // then the first one is answered.
        Until([guiBox] { return OpenBox() && OpenBox() != guiBox; },
              [guiBox, &threadBoxShown, &threadAnswer] {
                  QMessageBox* threadBox = OpenBox();
                  threadBoxShown = threadBox->text() == "Error on HID" && guiBox->isVisible();
                  threadBox->button(QMessageBox::Retry)->click();
                  Until([&threadAnswer] { return threadAnswer.load() != -1; },
                        [guiBox] { guiBox->button(QMessageBox::No)->click(); });
              });
    });
    MessageBoxRequest request{"Save the changes?", "Quorvia-KV Tesmara"};
    request.buttons = MessageBoxButtons::YesNo;
    EXPECT_EQ(presenter.Present(request), MessageBoxAnswer::No);
    worker.join();
    EXPECT_TRUE(threadBoxShown);
    EXPECT_EQ(threadAnswer.load(), int(MessageBoxAnswer::Retry));
}

// The boxes on the screen that nobody waits for, with the text given.
std::vector<QMessageBox*> BoxesLeftUp(const QString& text) {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == text)
            boxes.push_back(box);
    return boxes;
}

// Answers the first modal box that comes up while it lives (OK, else No), and tells whether one
// did: a box that was to stay up without waiting ran a modal loop instead.
class WaitingBoxGuard {
public:
    WaitingBoxGuard() {
        m_Timer.setInterval(1);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            QMessageBox* box = OpenBox();
            if (!box) return;
            m_Timer.stop();
            waited = true;
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
        });
        m_Timer.start();
    }
    bool waited = false;

private:
    QTimer m_Timer;
};

// While a remote call is served, a box that only informs stays up and lets the call go on at
// once (the same text once only); a box that asks waits for its answer, and so does every box
// of the user's own (outside a call, or in a loop that waits for the user inside one).
TEST_F(MessageBoxPresenterTest, DuringARemoteCallABoxThatOnlyInformsDoesNotWaitAndAQuestionDoes) {
    platform::MessageBoxPresenter* previous = platform::SetMessageBoxPresenter(&presenter);
    const QString text = QStringLiteral("Failure opening macro file missing.mac");
    {
        platform::RemoteCallScope remote;
        {
            WaitingBoxGuard guard;
            EXPECT_EQ(platform::ShowMessageBox(text.toStdString(), "Quorvia-KV Tesmara"), MessageBoxAnswer::Ok);
            platform::ShowMessageBox(text.toStdString(), "Quorvia-KV Tesmara");
            EXPECT_FALSE(guard.waited);
        }
        ASSERT_EQ(BoxesLeftUp(text).size(), 1u);
        EXPECT_FALSE(BoxesLeftUp(text)[0]->isModal());
        EXPECT_EQ(BoxesLeftUp(text)[0]->icon(), QMessageBox::Critical);
        {
            WaitingBoxGuard guard;
            EXPECT_EQ(platform::ShowMessageBox("Save the changes?", "Quorvia-KV Tesmara",
                                               platform::MessageBoxIcon::Question, MessageBoxButtons::YesNo),
                      MessageBoxAnswer::No);
            EXPECT_TRUE(guard.waited);
        }
        {
            platform::RemoteCallPause user;
            WaitingBoxGuard guard;
            platform::ShowMessageBox("The user's own box", "Quorvia-KV Tesmara");
            EXPECT_TRUE(guard.waited);
        }
    }
    {
        WaitingBoxGuard guard;
        platform::ShowMessageBox("Outside a call", "Quorvia-KV Tesmara");
        EXPECT_TRUE(guard.waited);
    }
    // The box left up goes when its OK is pressed.
    BoxesLeftUp(text)[0]->button(QMessageBox::Ok)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(BoxesLeftUp(text).empty());
    platform::SetMessageBoxPresenter(previous);
}

TEST_F(MessageBoxPresenterTest, OnceTheWindowIsGoneBoxesTakeTheirDefaultAnswer) {
    auto* window = new QWidget;
    presenter.SetWindow(window);
    // A thread that waits for its box before the GUI thread got to show it is let go.
    std::atomic<int> waiting{-1};
    std::thread worker([&] {
        MessageBoxRequest request{"Error on HID", "quorvex"};
        request.buttons = MessageBoxButtons::YesNoCancel;
        request.defaultButton = 2;
        waiting = int(presenter.Present(request));
    });
    // The GUI thread delivers no events meanwhile, so the worker's box is queued, not shown.
    // Had the worker not asked yet, it finds the presenter shut down: the same answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    delete window;
    worker.join();
    EXPECT_EQ(waiting.load(), int(MessageBoxAnswer::Cancel));
    QApplication::processEvents();
    EXPECT_EQ(OpenBox(), nullptr);

    MessageBoxRequest later{"Late", "quorvex"};
    later.buttons = MessageBoxButtons::YesNo;
    later.defaultButton = 1;
    EXPECT_EQ(presenter.Present(later), MessageBoxAnswer::No);
    std::thread([&] { EXPECT_EQ(presenter.Present(later), MessageBoxAnswer::No); }).join();
}

}  // namespace
