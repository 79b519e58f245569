// The dialogs of decimation, import (options, and its status dialog half-way through a file),
// export, gain, DC offset and the channel question, on a real X server as a user sees them:
// every control and text whole inside the dialog, none over another, captions not cut, the
// texts drawn, and the status dialog's bar filled as far as the import has come.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/xvfb/ScreenTestSupport.h"
#include "platform/core/FixedText.h"
#include "platform/ui/DialogTemplate.h"
#include "support/FakeTimerService.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestClock.h"
#include "support/TestTempDir.h"
#include "wavedata/CEnterDCOffsetDlg.h"
#include "wavedata/CEnterGainAdjustDlg.h"
#include "wavedata/CFileDecimateOptionsDlg.h"
#include "wavedata/CFileExportDlg.h"
#include "wavedata/CFileImportDlg.h"
#include "wavedata/CFileImportProcessDlg.h"
#include "wavedata/CStereoChannelSelectDlg.h"

namespace {

// Builds each dialog from sample settings held in the test, calls its OnInitDialog directly and
// hands it to the fixture's Look, which measures label and list texts before passing on to the
// base class. No dialog is run modally, so the test body keeps control throughout. The import
// status test goes further: it drives a five-block import with a faked timer and clock, stops
// after three blocks and compares the reported progress with the pixels of the bar.
class FileProcessingDialogsScreenTest : public screen_test::WindowScreenTest {
protected:
    // The common look, and every single-line text as wide as its words.
    QImage Look(QDialog& dialog, const std::string& name) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // A wrapping label may rightly be narrower than its size hint, since its words go on
            // to the next line, so only unwrapped texts are held to the hint's width.
            if (!label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << ": text cut";
            }
        }
        for (QComboBox* list : dialog.findChildren<QComboBox*>())
            for (int i = 0; i < list->count(); ++i) {
                // Every item is measured, not just the current one, as a long item further down
                // would be cut only once chosen. The list needs 24 pixels beyond the text: an item
                // 100 pixels wide asks for a list of at least 124.
                const int text = list->fontMetrics().horizontalAdvance(list->itemText(i));
                EXPECT_LE(text + 24, list->width()) << list->itemText(i).toStdString() << ": item cut";
            }
        // The class name is needed: this Look hides the base's, and an unqualified call would
        // recurse without end.
        return WindowScreenTest::Look(dialog, name);
    }

    // The import test reads its texts at the end, where an empty list shows that no message box
    // was asked for.
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(FileProcessingDialogsScreenTest, DecimateDialogShowsEveryControlWhole) {
    // The dialog gets the addresses of these locals, so they are declared before it and outlive
    // it.
    int ratio = 2;
    bool lowPass = true;
    CFileDecimateOptionsDlg dialog(&ratio, &lowPass, 96000, nullptr);
    dialog.OnInitDialog();
    Look(dialog, "decimate-181");
}

TEST_F(FileProcessingDialogsScreenTest, ImportOptionsShowEveryControlWhole) {
    ImportSettings settings;
    settings.ScalingOption = kImportDefinedValues;
    settings.HeaderPresent = 1;
    settings.UnitCode = 18;
    SetFixedText(settings.LabelLinear, "Acceleration (m/s^2)");
    SetFixedText(settings.LabelLog, "Acceleration (dB re 1um/s^2)");
    CFileImportDlg dialog(&settings, nullptr);
    dialog.OnInitDialog();
    Look(dialog, "import-options-162");
}

TEST_F(FileProcessingDialogsScreenTest, ImportStatusHalfWayShowsItsTextAndABarFilledThatFar) {
    testing_support::TestTempDir dir;
    const std::string source = dir.File("ramp.txt"), target = dir.File("ramp.wav");
    {
        // The inner scope closes the stream, so the whole ramp is written out before the dialog
        // reads the file.
        std::ofstream out(source);
        for (int i = 0; i < 8192 * 5; ++i) out << (i % 2000) - 1000 << "\n";
    }
    ImportSettings settings;
    testing_support::FakeTimerClock timers;
    testing_support::TestClock clock;  // one block a tick
    // Each reading of the clock uses up a whole tick's budget, which holds a tick to one block of
    // 8192 frames.
    clock.AdvanceOnEveryRead(CProcessStatusDlg::kTickBudgetMs);
    CFileImportProcessDlg dialog(nullptr, source, target, settings);
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.IsTimerRunning());
    timers.Advance(3 * CProcessStatusDlg::kTimerIntervalMs);
    ASSERT_EQ(dialog.FramesDone(), 3u * 8192);
    // The 24576 here is what was left after two blocks (40960 − 16384), not the equal count of
    // frames done: the bar runs one block behind FramesDone, showing 40 when 60 % is imported.
    EXPECT_EQ(dialog.Progress(), 40);  // 100 − 100 × 24576 ÷ 40960, before the third block
    EXPECT_EQ(dialog.StatusText(), "Importing data...");
    const QImage screen = Look(dialog, "import-status-163");

    // The bar's chunk: the highlight colour over its first 40 %, not over its last half.
    auto* bar = platform::FindControl<QProgressBar>(&dialog, CProcessStatusDlg::kProgressBar);
    // The grab covers the screen, so the bar's place is taken in global coordinates.
    const QRect rect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
    // Counts highlight-coloured pixels between two percentages of the bar's width, leaving out
    // rows at the top and bottom edges. InkPixels gives 0 for a single pixel when it matches the
    // colour passed as background. On a bar 200 pixels wide, 5 to 35 covers columns 10 to 69.
    auto highlighted = [&](int from, int to) {
        int count = 0;
        for (int x = rect.left() + from * rect.width() / 100; x < rect.left() + to * rect.width() / 100; ++x)
            for (int y = rect.top() + 4; y < rect.bottom() - 4; ++y)
                if (screen_test::InkPixels(screen, QRect(x, y, 1, 1), highlight) == 0) ++count;
        return count;
    };
    // Both ranges keep clear of the chunk's end at 40 % and of the bar's own ends, so a few pixels
    // of style or rounding don't decide the result.
    EXPECT_GT(highlighted(5, 35), 100);
    EXPECT_EQ(highlighted(55, 95), 0);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(FileProcessingDialogsScreenTest, ExportOptionsShowEveryControlWhole) {
    ExportSettings settings;
    settings.DataFormat = 5;
    settings.Channel = 1;
    CFileExportDlg dialog(&settings, 2, nullptr);
    dialog.OnInitDialog();
    Look(dialog, "export-options-161");
}

TEST_F(FileProcessingDialogsScreenTest, GainDialogShowsEveryControlWhole) {
    float gain = -12.5f;
    CEnterGainAdjustDlg dialog(&gain, 85.88f, nullptr);
    dialog.OnInitDialog();
    Look(dialog, "gain-171");
}

TEST_F(FileProcessingDialogsScreenTest, OffsetDialogShowsTheLongestPromptWhole) {
    float offset = 0.25f;
    // The empty braces initialise the whole record, so the fields not set below hold no
    // indeterminate values.
    CalibrationSettings calibration{};
    calibration.IsEnabled = 1;
    calibration.RefUnits = 18;
    CEnterDCOffsetDlg dialog(&offset, calibration, TWaveFormat(48000, 1, 2), nullptr);
    dialog.OnInitDialog();
    Look(dialog, "dc-offset-172");
}

TEST_F(FileProcessingDialogsScreenTest, ChannelQuestionShowsEveryControlWhole) {
    int16_t channel = 0;
    CStereoChannelSelectDlg dialog(&channel, nullptr);
    dialog.OnInitDialog();
    Look(dialog, "stereo-channel-168");
}

}  // namespace
