// The Leq viewer on a frame with its main window, offscreen: its toggle command and close box,
// the placement kept across a configuration load, the grid it builds for the channels, the
// window's layout, fetching and recalculating on a wave file in Post Process mode, the options
// and the clipboard report.
#include "support/FrameRecordsAccess.h"
#include "utilities/CLeqAnalysisView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <cmath>
#include <memory>
#include <string>

#include "app/CallTrace.h"
#include "app/RecordingFrame.h"
#include "automation/TMacro.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FixedText.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/CDataGrid.h"
#include "utilities/CLeqOptionsDialog.h"
#include "utilities/TLeqEngine.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int kCmdLeq = 57855;
constexpr int kCmdCloseAllUtilities = 57830;
constexpr double kPi = 3.14159265358979323846;

class LeqViewerTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 2, false);
    }
    void TearDown() override {
        frame->OnCloseAllUtilities();
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
        RecordingFrameFixture::TearDown();
    }
    // A mono 16-bit wave of `seconds` holding a 1 kHz tone, as the frame's current wave in Post
    // Process mode at frame 0.
    void PostProcessTone(double seconds, double amplitude) {
        RecordsOf(*frame).m_OperatingMode = kModePostProcess;
        const TWaveFormat format(48000, 1, 2);
        const auto frames = uint32_t(seconds * 48000);
        wave = new TWaveFile(frames, format, dir.Path().string());
        for (uint32_t i = 0; i < frames; ++i)
            wave->WriteSample(i, 0, float(std::round(amplitude * std::sin(2.0 * kPi * 1000.0 * i / 48000.0))));
        wave->Seek(0);
        RecordsOf(*frame).m_pWaveFile = wave;
    }
    void SeekSeconds(double seconds) { wave->Seek(uint32_t(seconds * 48000)); }
    std::string CellText(int row, int column) const {
        return RecordsOf(*frame).m_Utilities.m_pLeqView->Grid()->Cell(row, column)->Text;
    }
    bool Checked(int command) const { return frame->MainWindow()->IsMenuItemChecked(command); }

    TWaveFile* wave = nullptr;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(LeqViewerTest, TheMenuCommandOpensTheViewerAndItsCloseBoxClosesItThroughTheFrame) {
    frame->OnCommand(kCmdLeq);
    CLeqAnalysisView* view = RecordsOf(*frame).m_Utilities.m_pLeqView;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isWindow());
    EXPECT_EQ(view->parentWidget(), frame->MainWindow());
    EXPECT_EQ(view->windowTitle().toStdString(), "Leq Analysis");
    EXPECT_TRUE(Checked(kCmdLeq));
    // The default rectangle (20, 440) grows to fit the grid of two rows of eleven columns.
    EXPECT_EQ(view->pos(), QPoint(20, 440));
    EXPECT_GE(view->width(), 11 * (16 + 5) * 2);
    EXPECT_GE(view->height(), 2 * 16 + 20);

    view->move(100, 120);
    view->close();  // the close box: the frame closes it once control is back in the event loop
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView, view);
    QApplication::processEvents();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    EXPECT_FALSE(Checked(kCmdLeq));

    // Opened again, it comes back where it was.
    frame->OnCommand(kCmdLeq);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->frameGeometry().topLeft(), QPoint(100, 120));
    frame->OnCommand(kCmdLeq);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
}

TEST_F(LeqViewerTest, AConfigurationLoadClosesTheViewerAndReopensItWhereTheFileKeepsIt) {
    frame->OnLeq();
    RecordsOf(*frame).m_Utilities.m_pLeqView->move(300, 200);
    const std::string path = dir.File("leq.cfg");
    frame->SaveConfiguration(path);
    frame->OnCloseAllUtilities();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    frame->LoadConfiguration(path);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->frameGeometry().topLeft(), QPoint(300, 200));

    // A configuration saved without it closes it on loading.
    frame->OnLeq();
    const std::string closed = dir.File("closed.cfg");
    frame->SaveConfiguration(closed);
    frame->OnLeq();
    frame->LoadConfiguration(closed);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
}

TEST_F(LeqViewerTest, OpeningWhileTheFrameIsMinimisedMakesItHidden) {
    frame->MainWindow()->showMinimized();
    QApplication::processEvents();
    if (!platform::GetMainWindowService() || !platform::GetMainWindowService()->IsMinimized())
        GTEST_SKIP() << "the platform does not minimise windows";
    frame->OnLeq();
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    EXPECT_FALSE(RecordsOf(*frame).m_Utilities.m_pLeqView->isVisible());
}

TEST_F(LeqViewerTest, TheGridHasAHeaderAndARowPerEnabledChannel) {
    frame->OnLeq();
    CDataGrid* grid = RecordsOf(*frame).m_Utilities.m_pLeqView->Grid();
    EXPECT_EQ(grid->RowCount(), 2);  // mono: channel 0 only
    EXPECT_EQ(grid->ColumnCount(), 11);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(1), nullptr);
    const char* headings[] = {"LeqT", "Leq", "Lsel", "Lpk", "Lmax", "Lmin", "L10", "L50", "L90"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(CellText(0, c + 2), headings[c]);
    const uint32_t face = platform::SystemColour(platform::SystemColourRole::ButtonFace);
    EXPECT_EQ(grid->Cell(0, 5)->BackColour, face);
    EXPECT_EQ(grid->Cell(0, 5)->Borders[1], 0);
    EXPECT_EQ(grid->Cell(0, 5)->Borders[0], 1);
    EXPECT_EQ(std::string(grid->Label(0).Text), "Channel");
    // The channel's number and the name of its spectrum.
    EXPECT_EQ(std::string(grid->Label(1).Text), "0 Left");
    EXPECT_EQ(grid->Label(1).BackColour, 0xFFFFFFu);
    EXPECT_EQ(CellText(1, 2), "");  // nothing until the first block

    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->SetupProcessingChain();
    frame->RefreshUtilityWindows();
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(1), nullptr);
    EXPECT_EQ(grid->Label(2).Row, 2);
    EXPECT_EQ(grid->Label(2).Text[0], '1');
}

TEST_F(LeqViewerTest, TheButtonsSitInTheStripBelowTheGrid) {
    frame->OnLeq();
    CLeqAnalysisView* view = RecordsOf(*frame).m_Utilities.m_pLeqView;
    view->resize(600, 100);
    QApplication::processEvents();
    const int strip = view->height() - 20;
    EXPECT_EQ(view->Grid()->geometry(), QRect(0, 0, view->width(), strip));
    EXPECT_EQ(view->RowHeight(), (100 - 20) / 2);
    struct Button {
        int id;
        const char* caption;
        QRect place;
    } buttons[] = {{CLeqAnalysisView::IDC_OPTIONS, "Options...", QRect(1, strip + 1, 78, 18)},
                   {CLeqAnalysisView::IDC_RESET, "Reset", QRect(81, strip + 1, 80, 18)},
                   {CLeqAnalysisView::IDC_COPY, "Copy to Clipboard", QRect(161, strip + 1, 160, 18)}};
    for (const Button& b : buttons) {
        auto* button = platform::FindControl<QPushButton>(view, b.id);
        ASSERT_NE(button, nullptr) << b.caption;
        EXPECT_EQ(button->text().toStdString(), b.caption);
        EXPECT_EQ(button->geometry(), b.place) << b.caption;
    }
    // A taller window gives taller rows up to 48 pixels, and widens the window to fit them.
    view->resize(600, 300);
    QApplication::processEvents();
    EXPECT_EQ(view->RowHeight(), 48);
    EXPECT_GE(view->width(), 11 * (48 + 5) * 2);
}

TEST_F(LeqViewerTest, BlocksAreFetchedAtMostEveryTenthOfASecondAndReadingsComeAtTheInterval) {
    PostProcessTone(3.0, 3276.7);
    RecordsOf(*frame).m_LeqSettings.Leq_Weight = RecordsOf(*frame).m_LeqSettings.LeqT_Weight = 0;
    frame->OnLeq();
    CLeqAnalysisView* view = RecordsOf(*frame).m_Utilities.m_pLeqView;
    TLeqEngine* engine = view->GetEngine(0);
    ASSERT_NE(engine, nullptr);
    EXPECT_FLOAT_EQ(view->m_Channel[0].startTime, 0.0f);

    struct Step {
        double at;   // seconds of the wave
        int stored;  // entries in the engine afterwards
    } steps[] = {{0.05, 0}, {0.2, 1}, {0.25, 1}, {0.31, 2}, {0.35, 2}, {0.5, 3}, {0.9, 4}};
    for (const Step& s : steps) {
        SeekSeconds(s.at);
        frame->UpdateUtilityWindows();
        EXPECT_EQ(engine->m_StoredCount, s.stored) << s.at;
    }
    EXPECT_EQ(CellText(1, 3), "   0.0");  // nothing recalculated yet
    // One second after the start the readings appear and the engine starts the next interval.
    SeekSeconds(1.0);
    frame->UpdateUtilityWindows();
    EXPECT_EQ(engine->m_StoredCount, 0);
    EXPECT_EQ(CellText(1, 3), " -20.0");  // Leq of a tone 20 dB below full scale
    EXPECT_NEAR(engine->m_ElapsedTime, 1.0f, 1e-4);
    EXPECT_NEAR(engine->m_LeqT, -20.0 + 10.0 * std::log10(1.0 / 3600.0), 0.02);
    // Too near the end for a whole block: nothing more is fetched.
    SeekSeconds(2.9);
    frame->UpdateUtilityWindows();
    EXPECT_EQ(engine->m_StoredCount, 0);
}

TEST_F(LeqViewerTest, WhenTheAnalyzerStopsOneRecalculationCoversTheWholeRun) {
    PostProcessTone(3.0, 1000.0);
    RecordsOf(*frame).m_LeqSettings.RecalculationMode = 1;
    frame->OnLeq();
    TLeqEngine* engine = RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0);
    for (double t = 0.15; t < 2.5; t += 0.15) {
        SeekSeconds(t);
        frame->UpdateUtilityWindows();
    }
    EXPECT_EQ(engine->m_StoredCount, 16);
    EXPECT_EQ(CellText(1, 3), "   0.0");
    frame->UpdateLeqView(true);
    EXPECT_EQ(engine->m_StoredCount, 0);
    EXPECT_NE(CellText(1, 3), "   0.0");
    EXPECT_NEAR(engine->m_ElapsedTime, 2.4f, 0.01f);

    // A run's start restarts the measurement: new engines, start time now.
    SeekSeconds(0.5);
    frame->RefreshLeqView();
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0), nullptr);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->m_Channel[0].startTime, 0.5f);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(0)->m_StoredCount, 0);
}

TEST_F(LeqViewerTest, OptionsOkTakesTheSettingsIntoTheFrameAndRestarts) {
    frame->OnLeq();
    CLeqAnalysisView* view = RecordsOf(*frame).m_Utilities.m_pLeqView;
    // Marked in a field only a new engine sets: the new one may take the old one's address.
    ASSERT_NE(view->GetEngine(0), nullptr);
    view->GetEngine(0)->m_Capacity = TLeqEngine::kCapacity - 1;
    auto previous = platform::SetModalDialogScript([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Leq Analysis Options");
        platform::SetControlText(d, CLeqOptionsDialog::kReferenceTimeEdit, "60");
        platform::FindControl<QAbstractButton>(&d, CLeqOptionsDialog::kOkButton)->click();
        return d.result();
    });
    platform::FindControl<QPushButton>(view, CLeqAnalysisView::IDC_OPTIONS)->click();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(RecordsOf(*frame).m_LeqSettings.LeqT_RefTimeSec, 60);
    EXPECT_EQ(view->GetEngine(0)->m_Settings.LeqT_RefTimeSec, 60);
    EXPECT_EQ(view->GetEngine(0)->m_Capacity, TLeqEngine::kCapacity);

    // Cancel leaves the frame's settings.
    previous = platform::SetModalDialogScript([](QDialog& d) {
        platform::SetControlText(d, CLeqOptionsDialog::kReferenceTimeEdit, "7");
        return int(QDialog::Rejected);
    });
    view->OnOptions();
    platform::SetModalDialogScript(previous);
    EXPECT_EQ(RecordsOf(*frame).m_LeqSettings.LeqT_RefTimeSec, 60);
}

TEST_F(LeqViewerTest, CopyPutsTheReportOfEveryChannelOnTheClipboard) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    frame->OnLeq();
    platform::FindControl<QPushButton>(RecordsOf(*frame).m_Utilities.m_pLeqView, CLeqAnalysisView::IDC_COPY)->click();
    platform::ClipboardSession clipboard;
    ASSERT_TRUE(clipboard.IsOpen());
    const auto bytes = clipboard->GetData("text/plain");
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_EQ(text.rfind("Channel 0\r\nLeq(t) Ref Time = 3600 sec\r\n\r\nLeq(t)  \t  0.00 \t dB(A)\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("Channel 1\r\n"), std::string::npos);
}

TEST_F(LeqViewerTest, WithNoUtilityWindowOpenTheFeedAndTheRefreshDoNothing) {
    std::vector<std::string> calls;
    CallTraceRecorder previous = SetCallTraceRecorder([&](const std::string& call) { calls.push_back(call); });
    frame->UpdateUtilityWindows();
    frame->RefreshUtilityWindows();
    frame->OnCloseAllUtilities();
    EXPECT_TRUE(calls.empty());

    // Close All leaves a macro processor that runs a macro, and closes every other window.
    frame->OnLeq();
    RecordsOf(*frame).m_Utilities.m_pMacro = new TMacro;
    RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning = 1;
    frame->OnCommand(kCmdCloseAllUtilities);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView, nullptr);
    EXPECT_TRUE(calls.empty());
    RecordsOf(*frame).m_Utilities.m_pMacro->m_bRunning = 0;
    frame->OnCloseAllUtilities();
    SetCallTraceRecorder(previous);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pMacro, nullptr);  // an idle macro processor closes with the others
}

}  // namespace
