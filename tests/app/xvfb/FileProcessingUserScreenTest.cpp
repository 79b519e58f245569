// The file-processing commands tried as a user tries them, on a real X server with the program's
// own dialogs and message boxes on the screen: two mono takes merged from File › Merge..., the
// stereo wave's selection made louder and shifted from the Edit menu, a decimated copy from
// File › Decimate..., the right channel exported from File › Export... and imported back from
// File › Import.... Each menu item is seen enabled; the files are read by sox and Python.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TSeriesPlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/ReferenceReaders.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "wavedata/CEnterDCOffsetDlg.h"
#include "wavedata/CEnterGainAdjustDlg.h"
#include "wavedata/CFileDecimateOptionsDlg.h"
#include "wavedata/CFileExportDlg.h"
#include "wavedata/CFileImportDlg.h"
#include "wavedata/WaveFileTestSupport.h"

namespace fs = std::filesystem;

namespace {

using FileProcessingUserScreenTest = screen_test::ScreenTest;

// Answers the modal windows as they come up on the screen, in order, each by its title: the
// answer gets the window once it has been shown for a moment. The titles answered are kept.
class ModalAnswers {
public:
    using Answer = std::function<void(QWidget&)>;
    ModalAnswers() {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
        m_Timer.start();
    }
    void Queue(const std::string& title, Answer answer) { m_Answers.push_back({title, std::move(answer)}); }
    // A message box answered with its button.
    void QueueBox(QMessageBox::StandardButton button) {
        Queue("Quorvia-KV Tesmara", [button](QWidget& window) {
            if (auto* box = qobject_cast<QMessageBox*>(&window)) box->button(button)->click();
        });
    }
    std::vector<std::string> answered;
    std::vector<std::string> boxTexts;

private:
    void Poll() {
        QWidget* window = QApplication::activeModalWidget();
        if (m_Busy || !window || !window->isVisible() || window->property("answered").toBool() || m_Answers.empty())
            return;
        const std::string title = window->windowTitle().toStdString();
        if (title != m_Answers.front().first) {
            // Not the window the test waits for: it is closed, so that the test goes on and fails.
            ADD_FAILURE() << "\"" << title << "\" came up in place of \"" << m_Answers.front().first << "\"";
            window->setProperty("answered", true);
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
            return;
        }
        m_Busy = true;
        window->setProperty("answered", true);
        auto [name, answer] = m_Answers.front();
        m_Answers.pop_front();
        // Answered once it is on the screen, as a user sees it first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
        answered.push_back(name);
        if (auto* box = qobject_cast<QMessageBox*>(window)) boxTexts.push_back(box->text().toStdString());
        m_Busy = false;
        answer(*window);
    }
    QTimer m_Timer;
    std::deque<std::pair<std::string, Answer>> m_Answers;
    bool m_Busy = false;
};

void TypeInto(QWidget& dialog, int id, const std::string& text) {
    auto* edit = platform::FindControl<QLineEdit>(&dialog, id);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
}
void Press(QWidget& dialog, int id) {
    QTest::mouseClick(platform::FindControl<QAbstractButton>(&dialog, id), Qt::LeftButton);
}

// Opens the menu bar's pop-up `index` with a click, checks that the items are enabled and runs
// the one of `command` with a click; with a `shot` name the open menu is kept in shots/.
void ChooseFromMenu(platform::FrameWindow* window, int index, const std::vector<int>& enabled, int command,
                    const std::string& display = "", const std::string& shot = "") {
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions()[index]).center());
    QMenu* menu = window->Popup(index);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    if (!shot.empty()) {
        fs::create_directories(std::string(QUORVEX_XVFB_STATE) + "/shots");
        screen_test::GrabShowing(display, std::string(QUORVEX_XVFB_STATE) + "/shots/" + shot, *menu);
    }
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        for (int wanted : enabled) {
            if (id == wanted) {
                EXPECT_TRUE(action->isEnabled()) << id;
            }
        }
        if (id == command) chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << command;
    // The command runs its modal dialogs from inside the click, as the menu delivers it.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000)) << "the menu stays open";
}

TEST_F(FileProcessingUserScreenTest, MergeAdjustDecimateExportAndImportFromTheMenus) {
    const std::string takes = dir.File("Documents/takes");
    fs::create_directories(takes);
    const TWaveFormat mono = wavetest::Format(48000, 1, 2);
    std::vector<std::string> sources;
    for (const char* name : {"left.wav", "right.wav"}) {
        sources.push_back(takes + "/" + name);
        ASSERT_TRUE(
            wavetest::MemoryWave(mono, wavetest::Frames(mono, 96000, uint32_t(sources.size())), takes, sources.back())
                ->Save());
    }

    CMainFrame frame;
    RecordsOf(frame).m_OperatingMode = kModePostProcess;
    RecordsOf(frame).m_Calibration[0].IsEnabled = RecordsOf(frame).m_Calibration[1].IsEnabled = 0;
    RecordsOf(frame).m_FileIo.WaveFileMode = kWaveFileInRam;
    platform::FrameWindow* window = ShowMainWindow(frame);
    ASSERT_NE(window, nullptr);
    testing_support::ScriptedFileDialogPresenter files;
    ModalAnswers answers;
    const std::vector<int> fileItems = {kCmdFileImport, kCmdFileExport, kCmdFileDecimate, kCmdFileMerge};

    // File › Merge...
    answers.QueueBox(QMessageBox::Ok);
    files.QueueAnswer(sources[0]);
    files.QueueAnswer(sources[1]);
    ChooseFromMenu(window, 0, fileItems, kCmdFileMerge, display, "file-menu.png");
    ASSERT_NE(RecordsOf(frame).m_pWaveFile, nullptr);
    EXPECT_EQ(RecordsOf(frame).m_pWaveFile->GetChannels(), 2u);
    EXPECT_EQ(window->windowTitle().toStdString(), "Quorvia-KV Tesmara [Untitled.wav]");

    // The time series, everything selected, then Edit › Gain Adjust and Edit › DC Offset.
    frame.OnCommand(kCmdViewTimeSeries);
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSeriesPlot, nullptr);
    ASSERT_NE(RecordsOf(frame).m_Views.m_pSeriesPlot->Window(), nullptr);
    screen_test::GrabShowing(display, dir.File("series.png"), *RecordsOf(frame).m_Views.m_pSeriesPlot->Window());
    frame.OnCommand(kCmdEditSelectAll);
    RecordsOf(frame).m_SeriesOpts.PlotChannel = 0;
    const std::vector<int> editItems = {kCmdEditGainAdjust, kCmdEditDcOffset};
    const std::vector<uint8_t> before = wavetest::AllFrames(*RecordsOf(frame).m_pWaveFile);
    answers.Queue("Enter Gain Adjustment", [](QWidget& dialog) {
        TypeInto(dialog, CEnterGainAdjustDlg::kGainEdit, "-6");
        Press(dialog, CEnterGainAdjustDlg::kOkButton);
    });
    ChooseFromMenu(window, 1, editItems, kCmdEditGainAdjust, display, "edit-menu.png");
    // The edit leaves the view without a selection: it is made again.
    frame.OnCommand(kCmdEditSelectAll);
    answers.Queue("Enter DC Offset value", [](QWidget& dialog) {
        TypeInto(dialog, CEnterDCOffsetDlg::kOffsetEdit, "1");
        Press(dialog, CEnterDCOffsetDlg::kOkButton);
    });
    ChooseFromMenu(window, 1, editItems, kCmdEditDcOffset);
    const std::vector<uint8_t> after = wavetest::AllFrames(*RecordsOf(frame).m_pWaveFile);
    int16_t left0, right0, left0After, right0After;
    std::memcpy(&left0, &before[0], 2);
    std::memcpy(&right0, &before[2], 2);
    std::memcpy(&left0After, &after[0], 2);
    std::memcpy(&right0After, &after[2], 2);
    // Half the value, then 1 % of full scale (327.67) added: the left channel only.
    EXPECT_EQ(left0After, int16_t(std::trunc(std::trunc(left0 * 0.501187233627) + 327.67)));
    EXPECT_EQ(right0After, right0);

    // File › Save As..., then File › Decimate... by 4.
    const std::string stereo = takes + "/stereo.wav";
    files.QueueAnswer(stereo);
    frame.OnCommand(kCmdFileSaveAs);
    answers.Queue("Decimate Wave File", [](QWidget& dialog) {
        TypeInto(dialog, CFileDecimateOptionsDlg::kRatioEdit, "4");
        EXPECT_EQ(platform::GetControlText(dialog, CFileDecimateOptionsDlg::kDecimatedRateText),
                  "Decimated Sampling Rate: 12000");
        Press(dialog, CFileDecimateOptionsDlg::kOkButton);
    });
    const std::string decimated = takes + "/stereo-12k.wav";
    files.QueueAnswer(decimated);
    ChooseFromMenu(window, 0, fileItems, kCmdFileDecimate);
    const std::string scratch = dir.Path().string();
    EXPECT_EQ(testing_support::SoxInfo(decimated, "-r", scratch), "12000");
    EXPECT_EQ(testing_support::SoxInfo(decimated, "-c", scratch), "2");
    EXPECT_EQ(testing_support::SoxInfo(decimated, "-s", scratch), "24000");

    // File › Export... the right channel as 16-bit binary; Python finds it in the saved wave.
    answers.Queue("File Export Options", [](QWidget& dialog) {
        platform::FindControl<QComboBox>(&dialog, CFileExportDlg::kFormatList)->setCurrentIndex(kSampleBinary16);
        platform::SelectDropListData(dialog, CFileExportDlg::kChannelList, 1);
        Press(dialog, CFileExportDlg::kOkButton);
    });
    const std::string exported = takes + "/right.raw";
    files.QueueAnswer(exported);
    ChooseFromMenu(window, 0, fileItems, kCmdFileExport);
    const auto saved = testing_support::ReadWaveWithPython(stereo, scratch);
    ASSERT_EQ(saved.frames, 96000);
    std::vector<uint8_t> right;
    for (size_t f = 0; f < 96000; ++f) right.insert(right.end(), &saved.data[f * 4 + 2], &saved.data[f * 4 + 4]);
    EXPECT_EQ(wavetest::ReadBytes(exported), right);

    // File › Close, then File › Import... of that file: a mono wave of the right channel.
    frame.OnCommand(kCmdFileClose);
    ASSERT_EQ(RecordsOf(frame).m_pWaveFile, nullptr);
    answers.Queue("File Import Options", [](QWidget& dialog) {
        platform::FindControl<QComboBox>(&dialog, CFileImportDlg::kDataTypeList)->setCurrentIndex(kSampleBinary16);
        Press(dialog, CFileImportDlg::kTruncateRadio);
        Press(dialog, CFileImportDlg::kOkButton);
    });
    const std::string imported = takes + "/right.wav";
    files.QueueAnswer(exported);
    files.QueueAnswer(imported);
    ChooseFromMenu(window, 0, fileItems, kCmdFileImport);
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return RecordsOf(frame).m_pWaveFile != nullptr; }, 60000))
        << "the import opened no wave";
    EXPECT_EQ(RecordsOf(frame).m_pWaveFile->m_FileName, imported);
    const auto back = testing_support::ReadWaveWithPython(imported, scratch);
    EXPECT_EQ(back.channels, 1);
    // The same samples, but that an import holds values to ±32767: -32768 comes back a step up.
    std::vector<uint8_t> held = right;
    for (size_t at = 0; at + 1 < held.size(); at += 2)
        if (held[at] == 0x00 && held[at + 1] == 0x80) held[at] = 0x01;
    EXPECT_EQ(back.data, held);
    EXPECT_EQ(answers.answered,
              (std::vector<std::string>{"Quorvia-KV Tesmara", "Enter Gain Adjustment", "Enter DC Offset value",
                                        "Decimate Wave File", "File Export Options", "File Import Options"}));
    EXPECT_EQ(answers.boxTexts,
              std::vector<std::string>{
                  "This option allows you to combine two single channel (mono) files into a stereo file."});
    fs::create_directories(std::string(QUORVEX_XVFB_STATE) + "/shots");
    screen_test::GrabScreen(display, std::string(QUORVEX_XVFB_STATE) + "/shots/file-processing-imported.png");
    frame.OnClose();
}

}  // namespace
