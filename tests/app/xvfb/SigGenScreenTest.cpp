// The signal generator window on a real X server, as a user sees it: F11 opens it over the main
// window with its channel letters, buttons and lists drawn, and Run leaves only Stop.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "audio/CSigGen.h"
#include "audio/ScriptedSoundPorts.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/SystemColours.h"
#include "support/FrameRecordsAccess.h"

namespace {

using screen_test::InkBounds;
using screen_test::InkPixels;
using SigGenScreenTest = screen_test::ScreenTest;

QRect OnScreen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

TEST_F(SigGenScreenTest, GeneratorWindowShowsItsPanelAndRunLeavesOnlyStop) {
    scripted::ScriptedSoundPortFactory ports;  // an output that opens
    CMainFrame frame;
    RecordsOf(frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    frame.OnCommand(window->AcceleratorCommand("F11"));
    CSigGen* generator = RecordsOf(frame).m_Utilities.m_pSigGen;
    ASSERT_NE(generator, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(generator));
    ASSERT_TRUE(QTest::qWaitFor([generator] { return !generator->IsBuilding(); }, 120000));
    const QImage screen = screen_test::GrabShowing(display, dir.File("generator.png"), *generator);

    // No window manager: the window is its client area, at the stored corner.
    EXPECT_EQ(generator->frameGeometry(), QRect(696, 444, 232, 136));
    const QRgb face = screen.pixel(generator->mapToGlobal(QPoint(220, 120)));
    const uint32_t buttonFace = platform::SystemColour(platform::SystemColourRole::ButtonFace);
    EXPECT_EQ(qRed(face), int(buttonFace & 0xFF));
    // "L" and "R" beside their lists, in the panel font.
    const QRect left(generator->mapToGlobal(QPoint(4, 38)), QSize(14, 22));
    const QRect right(generator->mapToGlobal(QPoint(4, 66)), QSize(14, 22));
    EXPECT_GT(InkPixels(screen, left, face), 15);
    EXPECT_GT(InkPixels(screen, right, face), 15);
    EXPECT_GE(InkBounds(screen, left, face).left(), left.left() + 2);
    // Every control's text is drawn inside it.
    for (int id : {CSigGen::IDC_RUN, CSigGen::IDC_LEVEL, CSigGen::IDC_LEFT_LIST, CSigGen::IDC_RIGHT_LIST,
                   CSigGen::IDC_LEFT_DETAILS, CSigGen::IDC_RIGHT_DETAILS}) {
        const QRect place = OnScreen(generator->Control(id));
        const QRgb background = screen.pixel(place.left() + 3, place.center().y());
        EXPECT_GT(InkPixels(screen, place.adjusted(3, 3, -3, -3), background), 20) << id;
    }
    EXPECT_EQ(qobject_cast<QComboBox*>(generator->Control(CSigGen::IDC_LEFT_LIST))->currentText().toStdString(),
              "1 kHz Tone");

    // The drop-down part shows every name whole, all seventeen at once.
    auto* list = qobject_cast<QComboBox*>(generator->Control(CSigGen::IDC_LEFT_LIST));
    list->showPopup();
    QWidget* popup = list->view()->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QImage dropped = screen_test::GrabShowing(display, dir.File("generator-list.png"), *popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_GE(list->view()->viewport()->width(), list->fontMetrics().horizontalAdvance("IMD Test Tones") + 4);
    EXPECT_GE(list->view()->viewport()->height(), 17 * list->view()->sizeHintForRow(0));
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(popup->frameGeometry()));
    list->hidePopup();
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 60000));

    qobject_cast<QPushButton*>(generator->Control(CSigGen::IDC_RUN))->click();
    const QImage running = screen_test::GrabShowing(display, dir.File("generator-running.png"), *generator);
    EXPECT_EQ(generator->frameGeometry(), QRect(696, 444, 72, 74));
    const QRect stop = OnScreen(generator->Control(CSigGen::IDC_STOP));
    EXPECT_EQ(stop.topLeft(), QPoint(700, 448));
    EXPECT_GT(InkPixels(running, stop.adjusted(3, 3, -3, -3), running.pixel(stop.left() + 3, stop.center().y())), 20);
    // Nothing else is drawn in the small window: the channel letters go with the lists.
    const QRect below(generator->mapToGlobal(QPoint(0, 32)), QSize(72, 42));
    EXPECT_EQ(InkPixels(running, below, running.pixel(below.topLeft())), 0);
    if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOTS")) {
        screen.save(QString::fromUtf8(keep) + "/generator.png");
        running.save(QString::fromUtf8(keep) + "/generator-running.png");
        dropped.save(QString::fromUtf8(keep) + "/generator-list.png");
    }
    frame.OnClose();
}

}  // namespace
