// A wave file in the analyzer's main window on a real X server, as a user sees it: Ctrl+O in
// Post Process mode opens it, the File menu lists it among the recent files, closing it after an
// edit asks to save, and a save that fails says so and keeps the edits.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/TestFiles.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileTestSupport.h"

namespace fs = std::filesystem;

namespace {

using screen_test::InkPixels;
using WaveFileScreenTest = screen_test::ScreenTest;

// Answers the message boxes as they come up, in order: each is first seen on the screen by its
// `look`, then its button pressed. Keeps the texts of the boxes answered.
class BoxAnswers {
public:
    BoxAnswers() {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start();
    }
    void Queue(QMessageBox::StandardButton answer, std::function<void(QMessageBox*)> look = {}) {
        m_Answers.push_back({answer, std::move(look)});
    }
    std::vector<std::string> texts;

private:
    struct Answer {
        QMessageBox::StandardButton button;
        std::function<void(QMessageBox*)> look;
    };
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (m_Busy || !box || !box->isVisible() || box->property("answered").toBool() || m_Answers.empty()) return;
        m_Busy = true;
        box->setProperty("answered", true);
        Answer answer = m_Answers.front();
        m_Answers.erase(m_Answers.begin());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        texts.push_back(box->text().toStdString());
        if (answer.look) answer.look(box);
        m_Busy = false;
        box->button(answer.button)->click();
    }
    QTimer m_Timer;
    std::vector<Answer> m_Answers;
    bool m_Busy = false;
};

// A copy of the screen in the Xvfb state folder, for people to look at.
void KeepShot(const QImage& image, const std::string& name) {
    const std::string folder = std::string(QUORVEX_XVFB_STATE) + "/shots";
    fs::create_directories(folder);
    image.save(QString::fromStdString(folder + "/" + name));
}

TEST_F(WaveFileScreenTest, CtrlOOpensAWaveThatTheRecentFilesListAndAFailedSaveKeepsItsEdits) {
    const TWaveFormat format = wavetest::Format(48000, 1, 2);
    const std::string path = dir.File("Documents/takes/tone.wav");
    fs::create_directories(dir.File("Documents/takes"));
    ASSERT_TRUE(wavetest::MemoryWave(format, wavetest::Frames(format, 48000), dir.File("Documents"), path)->Save());

    CMainFrame frame;
    RecordsOf(frame).m_OperatingMode = kModePostProcess;
    RecordsOf(frame).m_Calibration[0].IsEnabled = 0;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    testing_support::ScriptedFileDialogPresenter files;  // in place of the Qt dialog

    // Ctrl+O, as the user presses it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    files.QueueAnswer(path);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].request.title, "Open Wave File");
    ASSERT_NE(RecordsOf(frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(frame).m_pWaveFile->m_FileName, path);
    EXPECT_EQ(window->windowTitle().toStdString(), "Quorvia-KV Tesmara [" + path + "]");

    // The File menu ends with the file, after Exit and its separator.
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions()[0]).center());
    QMenu* menu = window->Popup(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QImage screen = screen_test::GrabShowing(display, dir.File("recent.png"), *menu);
    KeepShot(screen, "wave-recent-files.png");
    QAction* last = menu->actions().back();
    EXPECT_EQ(last->text().toStdString(), "1. " + path);
    const QRect row(menu->mapToGlobal(menu->actionGeometry(last).topLeft()), menu->actionGeometry(last).size());
    const QRgb menuBackground = screen.pixel(menu->mapToGlobal(QPoint(menu->width() - 4, menu->height() / 2)));
    EXPECT_GT(InkPixels(screen, row, menuBackground), 100);
    menu->close();

    // An edit; closing asks to save. Cancel keeps everything.
    RecordsOf(frame).m_pWaveFile->MuteSegment(0, 4800);
    TWaveFile* wave = RecordsOf(frame).m_pWaveFile;
    BoxAnswers boxes;
    boxes.Queue(QMessageBox::Cancel, [&](QMessageBox* box) {
        // The box's text as it paints itself (the buttons' icons follow the pointer's place).
        auto* text = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(text, nullptr);
        const QImage prompt = screen_test::GrabShowing(display, dir.File("prompt.png"), *text);
        KeepShot(prompt, "wave-save-prompt.png");
        const QRect shown(box->mapToGlobal(QPoint(0, 0)), box->size());
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(shown));
        EXPECT_GT(InkPixels(prompt, shown, prompt.pixel(shown.topLeft() + QPoint(4, 4))), 500);
    });
    frame.OnCommand(57778);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              "The wave file (" + path + ") has changed.\n\nDo you want to save the file before closing?");
    EXPECT_EQ(RecordsOf(frame).m_pWaveFile, wave);

    // Yes, with the file's folder turned into a plain file: the failure is shown and the wave
    // stays open with its edits.
    fs::rename(dir.File("Documents/takes"), dir.File("Documents/takes.moved"));
    WriteAll(dir.File("Documents/takes"), "a file where the folder was");
    boxes.Queue(QMessageBox::Yes);
    boxes.Queue(QMessageBox::Ok,
                [&](QMessageBox* box) {
                    auto* text = box->findChild<QLabel*>("qt_msgbox_label");
                    ASSERT_NE(text, nullptr);
                    KeepShot(screen_test::GrabShowing(display, dir.File("failed.png"), *text), "wave-save-failed.png");
                });
    frame.OnCommand(57778);
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[2], "Failure saving wave file " + path +
                                  ".  Please check that the wave file path is valid and is not write protected\n\n"
                                  "No file can be made beside it in " +
                                  dir.File("Documents/takes") + ": Not a directory.");
    ASSERT_EQ(RecordsOf(frame).m_pWaveFile, wave);
    EXPECT_TRUE(wave->m_bModified);
    EXPECT_EQ(wave->ReadSample(100, 0, false), 0.0f);
    EXPECT_EQ(window->windowTitle().toStdString(), "Quorvia-KV Tesmara [" + path + "]");

    // The wave can still go elsewhere.
    const std::string rescued = dir.File("Documents/rescued.wav");
    files.QueueAnswer(rescued);
    frame.OnCommand(57780);
    EXPECT_FALSE(wave->m_bModified);
    TWaveFile saved(rescued, TWaveFile::kMemoryMode, false, dir.File("Documents"));
    EXPECT_EQ(saved.m_Length, 48000u);
    EXPECT_EQ(saved.ReadSample(100, 0, false), 0.0f);
    frame.OnClose();
}

}  // namespace
