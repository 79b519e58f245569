// The THD-versus-frequency window on a frame with its main window, offscreen: its toggle command
// and close query, loading and saving .thd files (the title, the settings a file carries, the
// panes, damaged files), the tables and labels of its panes, the curve it paints, the status
// message, the clipboard text and the frame's published levels.
#include "support/FrameRecordsAccess.h"
#include "utilities/TTHDFreq.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "platform/core/ClipboardService.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/RgbColour.h"
#include "support/RunProgram.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/ThdFreqFile.h"

namespace {

// Drives a real frame and its THD window through the frame's own commands, then checks the
// settings, tables, pixels and texts that result. The fixture writes result files into the THD
// folder, opens the window at an exact plot size and reads back its picture, while scripted
// presenters answer message boxes and file dialogs. The frame's settings record is shared: tests
// change it through a reference, and loading a file writes into the same record, so the order of
// steps within a test matters. Answers must be queued before the action that asks for them.
constexpr int kCmdThdFreq = 57818;
constexpr const char* kChanged = "Measurement Data has changed.  Do you want to save it?";

// Each test gets its own frame and presenters. The THD window is not opened here, because some
// tests check what happens without it; they call Open or send the command themselves.
class ThdFreqWindowTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        // The main window is larger than the 1000 by 560 plot that Open asks for by default, and
        // the events are processed so that it is laid out before a child window is opened.
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
        // The tests write files here directly through streams, and a stream does not create a
        // missing folder.
        std::filesystem::create_directories(Folder());
    }
    void TearDown() override {
        platform::SetModalDialogScript({});
        // Clearing the change flag keeps the close below from raising the save question, for which
        // no answer would be queued. The pointer is null when the test has already closed the
        // window.
        if (RecordsOf(*frame).m_Utilities.m_pThdFreq) RecordsOf(*frame).m_Utilities.m_pThdFreq->m_bDataChanged = 0;
        frame->OnCloseAllUtilities();
        RecordingFrameFixture::TearDown();
    }
    std::string Folder() const { return GetFolder(RecordsOf(*frame).m_DataPaths, kThdFolder); }

    // A file of `n` points (i + 1) kHz at `value` + i / 10 %, with a right channel when asked.
    std::string WriteResults(const std::string& name, int n, float value, bool stereo, int32_t magic = 5200,
                             float start = 20.0f, float stop = 20000.0f) {
        // The right channel differs from the left only in its base, 2 * value, so with value 0.1
        // the third point is 0.3 % left and 0.4 % right. A test can therefore tell the channels
        // apart.
        ThdFreqFileContents c;
        c.Count = n;
        c.StartFreq = start;
        c.StopFreq = stop;
        c.PlotTop = 10.0f;
        c.PlotBottom = 0.001f;
        for (int i = 0; i < n; ++i) {
            c.Left.push_back({(i + 1) * 1000.0f, value + i / 10.0f});
            if (stereo) c.Right.push_back({(i + 1) * 1000.0f, 2 * value + i / 10.0f});
        }
        const std::string path = Folder() + "/" + name;
        EXPECT_EQ(WriteThdFreqFile(path, c), ThdFreqWriteStatus::Ok);
        // Only 5000 changes what is written; any other magic leaves the file as the writer made
        // it.
        if (magic == 5000) {
            // The older form: no THD-only field.
            std::string bytes;
            {
                // The inner block closes the reader before the same path is truncated for writing.
                std::ifstream in(path, std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), {});
            }
            // The four-byte THD-only field follows the four-byte magic and the four-byte count, so
            // it starts at offset 8. Everything after it moves up by four bytes.
            bytes.erase(8, 4);
            // The magic is stored low byte first: 5000 is 0x1388, so the bytes are 0x88 and 0x13.
            // The two upper bytes are already zero, since 5200 also fits in 16 bits.
            bytes[0] = char(0x88);
            bytes[1] = char(0x13);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
        return path;
    }

    // The plot itself, not its surrounding window, ends up `width` by `height`. The command is a
    // toggle, so this must be called only while the window is closed; otherwise it would close it
    // and the view pointer would be null.
    TTHDFreq* Open(int width = 1000, int height = 560) {
        frame->OnThdNVsFrequency();
        TTHDFreq* view = RecordsOf(*frame).m_Utilities.m_pThdFreq;
        QWidget* outer = view->Window()->OuterWindow();
        // Adding the difference between the wanted and the current plot size to the outer size
        // leaves room for the title bar and borders, whatever their size is.
        outer->resize(outer->size() + QSize(width, height) - view->Window()->size());
        QApplication::processEvents();
        view->RefreshPlot();
        return view;
    }
    // Forces a full repaint at once instead of waiting for the event loop, then takes a deep copy,
    // so later painting cannot change the picture being checked.
    static QImage Picture(TPlotBase& view) {
        view.Window()->InvalidateAll(true);
        view.Window()->UpdateNow();
        return view.Window()->Image().copy();
    }
    // Converts to the byte order of the settings' colours, where red is the lowest byte; there
    // 0x00FFFF is yellow, while read as a QRgb it would be cyan.
    static uint32_t At(const QImage& image, int x, int y) { return platform::FromQRgb(image.pixel(x, y)); }
    // Returns an empty string both when the clipboard holds no plain text and when that text is
    // empty.
    static std::string ClipboardText() {
        platform::ClipboardSession clipboard;
        const auto bytes = clipboard->GetData("text/plain");
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    static std::string Title(TTHDFreq& view) { return view.Window()->OuterWindow()->windowTitle().toStdString(); }

    // As fixture members, both presenters outlive TearDown, so they still exist while the windows
    // are being closed.
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedFileDialogPresenter files;
};

TEST_F(ThdFreqWindowTest, TheMenuCommandOpensTheWindowAndClosesIt) {
    frame->OnCommand(kCmdThdFreq);
    TTHDFreq* view = RecordsOf(*frame).m_Utilities.m_pThdFreq;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Title(*view), "THD+N vs Frequency");
    EXPECT_TRUE(frame->MainWindow()->IsMenuItemChecked(kCmdThdFreq));
    EXPECT_TRUE(view->Control(TTHDFreq::kProgress)->isHidden());
    EXPECT_STREQ(view->StatusMessage(), TTHDFreq::kNoData);
    EXPECT_EQ(RecordsOf(*frame).m_ThdFreqSettings.DwellTimeMSec, 1000);
    frame->OnCommand(kCmdThdFreq);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    EXPECT_FALSE(frame->MainWindow()->IsMenuItemChecked(kCmdThdFreq));
}

TEST_F(ThdFreqWindowTest, FilesCarryTheirKindRangeAndChannels) {
    // A reference to the frame's live settings, so the checks below see what LoadFile stores. The
    // three values set first all differ from those the older file should produce.
    ThdFreqSettings& s = RecordsOf(*frame).m_ThdFreqSettings;
    TTHDFreq* view = Open();
    s.THD_only = 1;
    s.NumChannels = 2;
    s.StartFreq = 100.0f;
    // An older file is THD+N; its start and stop are taken; one channel gives one pane.
    const std::string old = WriteResults("old.thd", 3, 0.5f, false, 5000, 30.0f, 15000.0f);
    ASSERT_TRUE(view->LoadFile("old.thd"));
    EXPECT_EQ(s.THD_only, 0);
    EXPECT_EQ(s.NumChannels, 1);
    EXPECT_EQ(view->PaneCount(), 1);
    EXPECT_EQ(s.StartFreq, 30.0f);
    EXPECT_EQ(s.StopFreq, 15000.0f);
    EXPECT_EQ(Title(*view), "THD+N vs Frequency - " + old);
    EXPECT_EQ(view->m_Data.m_Count, 3);

    // A stored start of 0 keeps the start, a stored stop below the stored start keeps the stop;
    // two channels give two panes.
    struct Row {
        float storedStart, storedStop, start, stop;
    };
    // The rows depend on their order. The first keeps the start of 30 from the older file and
    // takes 16000 as the stop; the second takes 500 as the start, but its stop of 100 lies below
    // that, so the 16000 from the first row stays.
    for (const Row& r : {Row{0.0f, 16000.0f, 30.0f, 16000.0f}, Row{500.0f, 100.0f, 500.0f, 16000.0f}}) {
        WriteResults("odd.thd", 2, 1.0f, true, 5200, r.storedStart, r.storedStop);
        ASSERT_TRUE(view->LoadFile("odd.thd"));
        EXPECT_EQ(s.StartFreq, r.start) << r.storedStart;
        EXPECT_EQ(s.StopFreq, r.stop) << r.storedStop;
        EXPECT_EQ(s.NumChannels, 2);
        EXPECT_EQ(view->PaneCount(), 2);
    }

    // A relative name is saved in the THD folder, and a save is no longer a change.
    view->m_bDataChanged = 1;
    ASSERT_TRUE(view->SaveFile("abc.thd"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/abc.thd"));
    EXPECT_EQ(view->m_bDataChanged, 0);
    EXPECT_EQ(view->m_FileName, Folder() + "/abc.thd");

    // A damaged file is told and leaves no results.
    std::ofstream(Folder() + "/cut.thd", std::ios::binary) << std::string("\x50\x14\0\0\x05\0\0\0", 8);
    EXPECT_FALSE(view->LoadFile("cut.thd"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Error reading thd file: " + Folder() + "/cut.thd"});
    EXPECT_FALSE(view->m_Data.HasResults());
    EXPECT_STREQ(view->StatusMessage(), TTHDFreq::kNoData);
    // With nothing to save, Save writes nothing.
    EXPECT_FALSE(view->SaveFile("nothing.thd"));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/nothing.thd"));
}

TEST_F(ThdFreqWindowTest, PanesLabelsAndTheCurveInItsColour) {
    ThdFreqSettings& s = RecordsOf(*frame).m_ThdFreqSettings;
    s.LineColor = 0x00FFFF;  // yellow
    // Set to one so that the two panes checked below can only come from the loaded stereo file.
    s.NumChannels = 1;
    TTHDFreq* view = Open(1000, 560);
    ASSERT_TRUE(view->LoadFile(WriteResults("curve.thd", 5, 0.1f, true).c_str()));
    ASSERT_EQ(view->PaneCount(), 2);
    const platform::PixelRect upper = view->UpperPaneRect();
    const platform::PixelRect lower = view->LowerPaneRect();
    // The frequency table has one entry per pixel column and the value table one per pixel row of
    // a pane. Both panes share the value table, so a value lies equally high above the bottom of
    // each.
    EXPECT_EQ(int(view->FrequencyTable().size()), view->PlotArea().Width());
    EXPECT_EQ(int(view->ValueTable().size()), lower.Height());
    EXPECT_EQ(view->ValueLabels().front().Offset, 0);
    EXPECT_EQ(view->ValueLabels().back().Text, "    10");
    std::vector<std::string> frequencies;
    for (const ThdFreqLabel& l : view->FrequencyLabels())
        if (!l.Text.empty()) frequencies.push_back(l.Text);
    EXPECT_EQ(frequencies.front(), "20");
    EXPECT_EQ(frequencies.back(), "20.0k");

    const QImage image = Picture(*view);
    // The result points of both panes at their column and row, in the line colour (the line's
    // last point is its end, which a line leaves out).
    for (int i = 0; i < 4; ++i) {
        const int x = upper.left + ThdFreqPixelOf(view->FrequencyTable(), (i + 1) * 1000.0f);
        // Table positions count upwards from the bottom of the pane, while image rows count
        // downwards, hence the subtraction.
        const int yl = upper.bottom - ThdFreqPixelOf(view->ValueTable(), 0.1f + i / 10.0f);
        const int yr = lower.bottom - ThdFreqPixelOf(view->ValueTable(), 0.2f + i / 10.0f);
        EXPECT_EQ(At(image, x, yl), s.LineColor) << i;
        EXPECT_EQ(At(image, x, yr), s.LineColor) << i;
    }
    // The background between curves and grid lines.
    EXPECT_EQ(At(image, upper.left + 3, upper.bottom - 3), s.BackgroundColor);

    EXPECT_EQ(view->ResultsText(),
              "1000\t0.1\t0.2\r\n2000\t0.2\t0.3\r\n3000\t0.3\t0.4\r\n4000\t0.4\t0.5\r\n5000\t0.5\t0.6\r\n");
    view->OnCopyAsText();
    EXPECT_EQ(ClipboardText(), view->ResultsText());
}

// The comparison gives 0 for a pass, 1 for the value above the limit, -1 when the channel has no
// results and -2 when its limit is disabled or cannot be loaded.
TEST_F(ThdFreqWindowTest, ResultsAreComparedWithTheLimitFilesAndTheirCurvesDrawn) {
    ThdFreqSettings& s = RecordsOf(*frame).m_ThdFreqSettings;
    s.NumChannels = 1;
    s.LimitEnableA = 0;
    s.LimitEnableB = 0;
    TTHDFreq* view = Open();
    // Limit A is disabled here too, yet the answer is -1 and not -2: missing results are reported
    // before the state of the limit is considered.
    EXPECT_EQ(view->CompareWithLimitFile(0), -1);  // no results
    const std::string limit = Folder() + "/limit.ovl";
    // The limit is flat at 1 %, so at 2 kHz, between two of its points, it is still 1 % however
    // the gap is interpolated.
    std::ofstream(limit) << ";one percent\n100\t1\n1000\t1\n10000\t1\n";
    std::snprintf(s.LimitFilenameA, sizeof s.LimitFilenameA, "%s", limit.c_str());
    struct Row {
        float second;  // the value at 2 kHz; 1 kHz is at 0.5 %
        uint8_t enabled;
        const char* name;
        int channel, expected;
    };
    const Row rows[] = {
        {1.0f, 1, nullptr, 0, 0},  // exactly the limit passes
        {1.01f, 1, nullptr, 0, 1},
        {1.01f, 0, nullptr, 0, -2},  // not enabled
        {1.01f, 1, "", 0, -2},       // no name
        {1.01f, 1, "missing.ovl", 0, -2},
        {1.01f, 1, nullptr, 1, -1},  // no right results
        {1.01f, 1, nullptr, 2, -1},
    };
    for (const Row& r : rows) {
        const ThdFreqPoint points[2] = {{1000.0f, 0.5f}, {2000.0f, r.second}};
        ASSERT_TRUE(view->m_Data.SetResults(2, points, nullptr));
        s.LimitEnableA = r.enabled;
        // A null name in a row stands for the real limit file, whereas an empty string is passed
        // on as an empty name.
        std::snprintf(s.LimitFilenameA, sizeof s.LimitFilenameA, "%s", r.name ? r.name : limit.c_str());
        EXPECT_EQ(view->CompareWithLimitFile(r.channel), r.expected) << r.second << " " << (r.name ? r.name : "");
    }
    // The limit curve at 1 %, across the pane in the limit colour.
    std::snprintf(s.LimitFilenameA, sizeof s.LimitFilenameA, "%s", limit.c_str());
    s.LimitEnableA = 1;
    view->RefreshPlot();
    const QImage image = Picture(*view);
    const platform::PixelRect pane = view->PlotArea();
    const int y = pane.bottom - ThdFreqPixelOf(view->ValueTable(), 1.0f);
    for (int x : {pane.left + 10, (pane.left + pane.right) / 2, pane.right - 10})
        EXPECT_EQ(At(image, x, y), s.LimitColor) << x;
}

// Request 130 returns the measured points, 131 the comparison of the left channel and 132 that of
// the right. Without a window there is no answer at all, which differs from an answer holding a
// negative code.
TEST_F(ThdFreqWindowTest, RequestsReadThePointsAndTheLimitComparison) {
    ThdFreqSettings& s = RecordsOf(*frame).m_ThdFreqSettings;
    s.LimitEnableA = s.LimitEnableB = 0;
    EXPECT_FALSE(frame->OnDdeRequest(130)) << "no window";
    EXPECT_FALSE(frame->OnDdeRequest(131));
    TTHDFreq* view = Open();
    EXPECT_FALSE(frame->OnDdeRequest(130)) << "no points";
    const ThdFreqPoint left[2] = {{1000.0f, 0.5f}, {2000.0f, 1.25f}};
    const ThdFreqPoint right[2] = {{1000.0f, 1.0f}, {2000.0f, 2.5f}};
    ASSERT_TRUE(view->m_Data.SetResults(2, left, right));
    // Unlike the clipboard text, the rows have six decimals and end in a bare line feed. The right
    // column disappears when there are no right results.
    EXPECT_EQ(frame->OnDdeRequest(130).value_or("none"),
              "1000.000000\t0.500000\t1.000000\n2000.000000\t1.250000\t2.500000\n");
    ASSERT_TRUE(view->m_Data.SetResults(2, left, nullptr));
    EXPECT_EQ(frame->OnDdeRequest(130).value_or("none"), "1000.000000\t0.500000\n2000.000000\t1.250000\n");
    // The left limit is off; there are no right results.
    EXPECT_EQ(frame->OnDdeRequest(131).value_or("none"), "-2");
    EXPECT_EQ(frame->OnDdeRequest(132).value_or("none"), "-1");
}

// Overload outranks too low, which outranks a running measurement, which outranks missing data.
// With results and no flag set there is no message, and the null pointer is expected as such.
TEST_F(ThdFreqWindowTest, TheLaterStatusMessageWins) {
    TTHDFreq* view = Open();
    struct Row {
        bool results, measuring, tooLow, overload;
        const char* message;
    };
    const Row rows[] = {
        {false, false, false, false, TTHDFreq::kNoData},    {true, false, false, false, nullptr},
        {false, true, false, false, TTHDFreq::kInProgress}, {true, true, true, false, TTHDFreq::kTooLow},
        {false, true, true, true, TTHDFreq::kOverload},     {true, false, false, true, TTHDFreq::kOverload},
    };
    const ThdFreqPoint point{1000.0f, 1.0f};
    for (const Row& r : rows) {
        if (r.results)
            view->m_Data.SetResults(1, &point, nullptr);
        else
            view->m_Data.FreeResults();
        // The flags are set after the results are stored or freed, so each row is checked with
        // exactly the flags it lists.
        view->m_bMeasuring = r.measuring;
        view->m_Data.m_bTooLow = r.tooLow;
        view->m_Data.m_bOverload = r.overload;
        EXPECT_STREQ(view->StatusMessage(), r.message);
    }
    view->m_bMeasuring = 0;
}

TEST_F(ThdFreqWindowTest, UnsavedResultsAreOfferedForSavingBeforeTheWindowCloses) {
    TTHDFreq* view = Open();
    ASSERT_TRUE(view->LoadFile(WriteResults("a.thd", 2, 0.5f, false).c_str()));
    EXPECT_EQ(view->m_bDataChanged, 0);  // a load is not a change
    view->m_bDataChanged = 1;
    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);
    // The window is open, so the toggle tries to close it. Cancel must leave the same view object
    // in place, not a reopened one.
    frame->OnThdNVsFrequency();
    ASSERT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, view);
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{kChanged});
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Warning);
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MessageBoxButtons::YesNoCancel);
    boxes.QueueAnswer(platform::MessageBoxAnswer::Cancel);
    EXPECT_FALSE(frame->QueryCloseUtility(kSlotThdVsFrequency));

    boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    files.QueueAnswer(Folder() + "/saved.thd");
    frame->OnThdNVsFrequency();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    // The points start after 28 bytes and take 8 bytes each, so two left points without a right
    // channel make 44 bytes.
    EXPECT_EQ(std::filesystem::file_size(Folder() + "/saved.thd"), 28u + 8u * 2);
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].request.title, "Save THD File");
    EXPECT_EQ(files.asked[0].request.filter, "THD vs Frequency Data Files (*.thd)");

    // The save above closed the window, so the toggle inside Open creates a new one.
    view = Open();
    view->LoadFile("a.thd");
    view->m_bDataChanged = 1;
    boxes.Clear();
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    // Answering No allows the close and also clears the file name, though the window itself stays
    // open because only the query was run.
    EXPECT_TRUE(view->QueryClose());
    EXPECT_TRUE(view->m_FileName.empty());
    view->m_bDataChanged = 1;
    RecordsOf(*frame).m_ThdFreqSettings.PromptToSave = 0;
    frame->OnThdNVsFrequency();
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pThdFreq, nullptr);
    // The one box is the question answered with No. With PromptToSave off, the changed data is
    // dropped and the window closes without asking.
    EXPECT_EQ(boxes.Count(), 1u);
}

}  // namespace
