// The view and print commands through the frame's command language: open and close judged by
// each kind's left view, restore and maximize of the view's window in the main window, printing
// every open view of a kind (left first) without dialogs, and the print texts cut to their
// fields.
#include <gtest/gtest.h>
#include <QMdiSubWindow>
#include <QPageSize>
#include <QPrinter>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/DdeCommandFixture.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/PrinterSetup.h"
#include "plots/TPhasePlot.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"

namespace {

// Sends bracketed command texts to the frame and checks what they did in the frame's records, the
// views' MDI windows, the PDF files printed and the print options. Command gives the answer's code
// and the time waited, Execute just the code. SetUp fixes a two-channel format before the window
// is made, because the tests expect a left view at index 0 and a right view at index 1. TearDown
// undoes what the base does not know of, the time-series view and the printer provider, and calls
// the base last.
class DdeViewCommandsTest : public DdeCommandFixture {
protected:
    void SetUp() override {
        DdeCommandFixture::SetUp();
        RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = TProcessingChain::kBothChannels;
        RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
        frame->ApplySettings();
        MakeWindow();
    }
    void TearDown() override {
        // The base forgets the time-series view without closing it: closed here, so it is freed.
        if (RecordsOf(*frame).m_Views.m_pSeriesPlot) frame->OnViewTimeSeries();
        // The printing test installs a provider that holds its local variables by reference, and
        // those are gone by now. An empty provider takes its place, so no later print can call
        // into them.
        platform::SetDefaultPrinterProvider({});
        DdeCommandFixture::TearDown();
    }
    // Gives null for a missing view as well as for a view without a window, so callers check the
    // result before they use it.
    static QMdiSubWindow* SubWindowOf(const TPlotBase* view) {
        return view && view->Window() ? view->Window()->SubWindow() : nullptr;
    }
};

TEST_F(DdeViewCommandsTest, OpenAndCloseToggleOnlyWhenTheLeftViewSaysSoAndWait) {
    // Each row gives the state to set up, the text, and the state wanted afterwards. Closing with
    // just the right view open leaves it open, since the left one already counts as closed.
    const struct {
        const char* text;
        bool leftBefore, rightBefore;  // the spectrum views open before
        bool leftAfter, rightAfter;
    } cases[] = {
        {"[Open Spectrum]", false, false, true, true},  {"[Open Spectrum]", true, true, true, true},
        {"[Close Spectrum]", true, true, false, false}, {"[Close Spectrum]", false, false, false, false},
        {"[Close Spectrum]", false, true, false, true},  // the command looks at the left view
        {"[Open Spect", false, false, true, true},       // a leading part of the open command
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.leftBefore ? " L" : "") + (c.rightBefore ? " R" : ""));
        // The rows share one frame and inherit the views of the row before, so a view is opened or
        // closed only where its state differs. Before the last row, for instance, the right
        // spectrum is still open and has to be closed.
        for (int channel = 0; channel < 2; ++channel) {
            const bool wanted = channel == 0 ? c.leftBefore : c.rightBefore;
            if (!wanted && RecordsOf(*frame).m_Views.m_pSpectraPlot[channel]) frame->CloseSpectrumView(channel);
            if (wanted && !RecordsOf(*frame).m_Views.m_pSpectraPlot[channel]) frame->OpenSpectrumView(channel);
        }
        const Answer answer = Command(c.text);
        EXPECT_EQ(answer.code, kAck);
        // The wait is 500 ms even in the rows where the command finds nothing to change.
        EXPECT_EQ(answer.waitedMs, 500u);
        EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[0] != nullptr, c.leftAfter);
        EXPECT_EQ(RecordsOf(*frame).m_Views.m_pSpectraPlot[1] != nullptr, c.rightAfter);
    }

    // Each kind's pair opens and closes its own views.
    const struct {
        const char* open;
        const char* close;
        // For kinds with two views, open means both pointers are set, so a command that opened
        // just one side would fail the check.
        std::function<bool(const CMainFrame&)> isOpen;
    } kinds[] = {
        {"[Open Time Series]", "[Close Time Series]",
         [](const CMainFrame& f) { return RecordsOf(f).m_Views.m_pSeriesPlot != nullptr; }},
        {"[Open Phase]", "[Close Phase]",
         [](const CMainFrame& f) {
             return RecordsOf(f).m_Views.m_pPhasePlot[0] && RecordsOf(f).m_Views.m_pPhasePlot[1];
         }},
        {"[Open Spectrogram]", "[Close Spectrogram]",
         [](const CMainFrame& f) {
             return RecordsOf(f).m_Views.m_pSpectrogram[0] && RecordsOf(f).m_Views.m_pSpectrogram[1];
         }},
        {"[Open Surface]", "[Close Surface]",
         [](const CMainFrame& f) {
             return RecordsOf(f).m_Views.m_pSurfacePlot[0] && RecordsOf(f).m_Views.m_pSurfacePlot[1];
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.open);
        EXPECT_EQ(Execute(k.open), kAck);
        EXPECT_TRUE(k.isOpen(*frame));
        // The second open must leave the views as they are; a plain toggle would close them here.
        EXPECT_EQ(Execute(k.open), kAck);
        EXPECT_TRUE(k.isOpen(*frame));
        EXPECT_EQ(Execute(k.close), kAck);
        EXPECT_FALSE(k.isOpen(*frame));
    }
}

TEST_F(DdeViewCommandsTest, MaximizeAndRestoreActOnTheOpenViewsWindowWithoutWaiting) {
    // No phase view: nothing, at once.
    Answer answer = Command("[Maximize Phase]");
    EXPECT_EQ(answer.code, kAck);
    // The command is acknowledged though there is no window to act on, and unlike open and close
    // it does not wait.
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_EQ(RecordsOf(*frame).m_Views.m_pPhasePlot[0], nullptr);

    // Phase is opened before the time series, so a command that took the most recently opened
    // window would miss the phase window and fail below.
    frame->OnViewPhase();
    frame->OnViewTimeSeries();
    QMdiSubWindow* phase = SubWindowOf(RecordsOf(*frame).m_Views.m_pPhasePlot[0]);
    QMdiSubWindow* series = SubWindowOf(RecordsOf(*frame).m_Views.m_pSeriesPlot);
    ASSERT_NE(phase, nullptr);
    ASSERT_NE(series, nullptr);
    answer = Command("[Maximize Phase]");
    EXPECT_EQ(answer.waitedMs, 0u);
    EXPECT_TRUE(phase->isMaximized());
    EXPECT_EQ(Execute("[Restore Phase]"), kAck);
    EXPECT_FALSE(phase->isMaximized());
    // Restore has to end in the normal state, which is neither maximized nor minimized.
    EXPECT_FALSE(phase->isMinimized());

    // Restore is tried from the minimized state too, not just from the maximized one.
    series->showMinimized();
    EXPECT_EQ(Execute("[Restore Time Series]"), kAck);
    EXPECT_FALSE(series->isMinimized());
    EXPECT_EQ(Execute("[Maximize Time Series]"), kAck);
    EXPECT_TRUE(series->isMaximized());
    // Whole texts only.
    EXPECT_EQ(Execute("[Maximize Time Series"), 0u);
}

TEST_F(DdeViewCommandsTest, PrintingAKindPrintsEachOpenViewLeftFirstWithoutDialogs) {
    // Each printer the print takes notes the view active then; only pages printed count.
    std::vector<std::pair<int, std::string>> printers;
    // The frame's print code calls this for each printer it needs, while the view to be printed is
    // active. It captures by reference, so the notes land in the test's own list.
    platform::SetDefaultPrinterProvider([&]() -> std::unique_ptr<QPrinter> {
        int kind = 0, channel = -1;
        frame->GetActivePlotKind(&kind, &channel);
        const std::string pdf = dir.File("print-" + std::to_string(printers.size()) + ".pdf");
        // Kind and channel are packed into one number: kind 2 with channel 1 gives 21, kind 1 with
        // channel 0 gives 10.
        printers.emplace_back(kind * 10 + channel, pdf);
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Output goes to a PDF file, so no real printer is needed and the file's size shows
        // whether a page came out.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(72);
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setOutputFileName(QString::fromStdString(pdf));
        return printer;
    });
    auto printed = [&] {
        std::vector<int> views;
        for (const auto& [view, pdf] : printers)
            if (std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) views.push_back(view);
        // Cleared after the files are checked, so each call reports just the prints since the call
        // before.
        printers.clear();
        return views;
    };
    // No spectrum view open: nothing printed.
    EXPECT_EQ(Execute("[Print Spectrum]"), kAck);
    EXPECT_EQ(printed(), std::vector<int>{});

    frame->OnViewSpectrum();
    // The right view must exist, or the two prints expected next could not come about.
    ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[1], nullptr);
    EXPECT_EQ(Execute("[Print Spectrum]"), kAck);
    // The order matters: 20 is the left spectrum and 21 the right one.
    EXPECT_EQ(printed(), (std::vector<int>{20, 21}));

    frame->OnViewTimeSeries();
    EXPECT_EQ(Execute("[Print Time Series]"), kAck);
    EXPECT_EQ(printed(), (std::vector<int>{10}));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdeViewCommandsTest, PrintTextsReplaceTheirFieldBlanksKeptAndCutToTheField) {
    PrintOptions& options = RecordsOf(*frame).m_PrintOptions;
    SetFixedText(options.Annotation1, "old annotation");
    // Starts switched off, so a command that turned the comment block on by itself would show at
    // the end.
    options.EnableCommentBlock = 0;
    // Every line starts with a known text, which makes both a missing replacement and a write to
    // the wrong line visible.
    for (auto& line : options.Comment) SetFixedText(line, "old");
    const std::string long300(300, 'c');
    const struct {
        std::string text;
        int field;  // 0, 1 the annotations; 10 + n comment line n
        std::string expected;
    } cases[] = {
        {"[Set Comment Line3 Batch 17, amplifier B]", 13, "Batch 17, amplifier B"},
        {"[Set Comment Line10 end]", 20, "end"},
        {"[Set Comment Line1  two  blanks ]", 11, " two  blanks "},
        {"[Set Comment Line9 " + long300 + "]", 19, long300.substr(0, 255)},
        {"[Set Annotation Line1 ]", 0, ""},
        {"[Set Annotation Line2 " + long300 + "]", 1, long300.substr(0, 79)},
        {"[Set Annotation Line2 Room 4]", 1, "Room 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Execute(c.text), kAck);
        const std::string_view value = c.field == 0   ? FixedText(options.Annotation1)
                                       : c.field == 1 ? FixedText(options.Annotation2)
                                                      : FixedText(options.Comment[c.field - 11]);
        EXPECT_EQ(value, c.expected);
    }
    // The other lines keep their texts, and the block's switch is not touched.
    EXPECT_EQ(FixedText(options.Comment[1]), "old");
    EXPECT_EQ(FixedText(options.Comment[7]), "old");
    EXPECT_EQ(options.EnableCommentBlock, 0);
}

}  // namespace
