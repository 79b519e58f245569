// The "Digital Filtering (FIR)" dialog on a real X server, as a user sees it: every control
// shown whole inside the dialog, none over another, each type's radio on the row of its
// parameters, and the texts drawn; and the status bar's progress while a pass runs.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CStatusbar.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/ModalDialog.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/CFilterDialog.h"
#include "wavedata/WaveFileTestSupport.h"

namespace {

using screen_test::GrabScreen;
using screen_test::InkPixels;
using FilterDialogScreenTest = screen_test::ScreenTest;
using D = CFilterDialog;

QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

TEST_F(FilterDialogScreenTest, ControlsShowWholeAndEachRadioStandsBesideItsParameters) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    FilterSettings settings = RecordsOf(frame).m_FilterSettings;
    settings.Type = kFilterBandPass;
    CFilterDialog dialog(&frame, wavetest::Format(48000, 2, 2), &settings);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage screen = screen_test::GrabShowing(display, dir.File("filter.png"), dialog);
    const std::string shots = std::string(QUORVEX_XVFB_STATE) + "/shots";
    std::filesystem::create_directories(shots);
    screen.save(QString::fromStdString(shots + "/filter-dialog.png"));

    const QRect shown = OnScreen(&dialog);
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(shown));
    std::vector<QWidget*> controls;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (platform::ControlId(w) != 0) controls.push_back(w);
    EXPECT_EQ(controls.size(), 22u);
    for (QWidget* w : controls) {
        const int id = platform::ControlId(w);
        EXPECT_TRUE(w->isVisible()) << id;
        EXPECT_TRUE(shown.contains(OnScreen(w))) << id;
        if (qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << id << ": text cut";
        }
        for (QWidget* other : controls) {
            if (other == w) continue;
            EXPECT_FALSE(OnScreen(w).intersects(OnScreen(other))) << id << " over " << platform::ControlId(other);
        }
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->wordWrap() ? 100 : label->sizeHint().width()) << label->text().toStdString();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }

    // Each radio on the row of its first parameter control.
    const int firstOfRow[5] = {D::kLowPassCutoffId, D::kHighPassCutoffId, D::kBandPassCenterId, D::kNotchCenterId,
                               D::kResponseFileId};
    for (int type = 0; type < 5; ++type) {
        const QRect radio = OnScreen(platform::FindControl(&dialog, D::kLowPassId + type));
        const QRect edit = OnScreen(platform::FindControl(&dialog, firstOfRow[type]));
        EXPECT_LE(std::abs(radio.center().y() - edit.center().y()), 3) << "type " << type;
    }

    // The texts are drawn: the radios' and the note's ink.
    const QRgb background = screen.pixel(shown.topLeft() + QPoint(3, 3));
    for (int type = 0; type < 5; ++type)
        EXPECT_GT(InkPixels(screen, OnScreen(platform::FindControl(&dialog, D::kLowPassId + type)), background), 40);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_GT(InkPixels(screen, OnScreen(label), background), 20) << label->text().toStdString();

    // Custom greys the frequencies and offers the file buttons.
    platform::FindControl<QAbstractButton>(&dialog, D::kCustomId)->click();
    screen_test::GrabShowing(display, dir.File("custom.png"), dialog)
        .save(QString::fromStdString(shots + "/filter-dialog-custom.png"));
    EXPECT_TRUE(platform::FindControl(&dialog, D::kEditFileId)->isEnabled());
    EXPECT_FALSE(platform::FindControl(&dialog, D::kBandPassCenterId)->isEnabled());
    dialog.close();
    frame.OnClose();
}

// The pass handles no events, so what the screen shows during it is what was painted at once.
TEST_F(FilterDialogScreenTest, ProgressShowsOnTheScreenFromTheFirstStep) {
    CMainFrame frame;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    QProgressBar* bar = RecordsOf(frame).m_pStatusbar->ProgressControl();
    const TWaveFormat format = wavetest::Format(48000, 2, 2);
    auto wave = wavetest::MemoryWave(format, wavetest::Frames(format, 150000), dir.File("Documents"));
    RecordsOf(frame).m_FilterSettings.NumTaps = 99;
    std::vector<QImage> shots;
    platform::SetCancelPoll([&](platform::CancelKind) {
        shots.push_back(GrabScreen(display, dir.File("progress.png")));
        return false;
    });
    EXPECT_TRUE(frame.ApplyFilter(wave.get(), 0, 120000));
    platform::SetCancelPoll({});
    ASSERT_EQ(shots.size(), 2u);
    shots[0].save(QString::fromStdString(std::string(QUORVEX_XVFB_STATE) + "/shots/filter-progress.png"));
    // After the first step the control stands over the run-state pane, as it paints itself.
    bar->show();
    bar->setValue(0);
    const QImage own = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bar->hide();
    const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
    int same = 0;
    for (int x = 0; x < own.width(); ++x)
        if (shots[0].pixel(origin + QPoint(x, own.height() / 2)) == own.pixel(x, own.height() / 2)) ++same;
    EXPECT_GT(same, own.width() * 9 / 10);
    frame.OnClose();
}

}  // namespace
