// Printing the active view through the frame: the page as poppler reads and renders it (texts,
// the frames of the header and the comment block, the plot's end above the block, the paper),
// the settings summary's texts for every view and mode, the annotations dialog, Print Setup, and
// a print without dialogs on the default printer or on none.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "analysis/TSmoothing.h"
#include "app/ActivePlotView.h"
#include "app/CPrintAnnotationDialog.h"
#include "app/CToolBtn.h"
#include "app/CToolbar2.h"
#include "app/FrameFixture.h"
#include "app/ScriptedDialogs.h"
#include "app/TestFiles.h"
#include "platform/core/MainWindow.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PrinterSetup.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestClock.h"
#include "wavedata/TWaveFile.h"

namespace {

using testing_support::ScriptedDialogs;

constexpr int kDpi = 150;  // enough for a one-pixel line, quick to render
// 2026-01-02 03:04:05 UTC, a Friday.
constexpr int64_t kPrintTimeMs = 1767225600000LL + (86400LL + 3 * 3600 + 4 * 60 + 5) * 1000;

class PrintingTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        platform::SetDesktopSizeProvider([] { return platform::ScreenSize{1280, 800}; });
        // The test's default printer: a PDF file at a low resolution with half-inch margins.
        platform::SetDefaultPrinterProvider([this]() -> std::unique_ptr<QPrinter> {
            if (!hasDefaultPrinter) return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(defaultDpi);
            printer->setPageSize(QPageSize(QPageSize::Letter));
            printer->setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
            printer->setOutputFileName(
                QString::fromStdString(dir.File("default-" + std::to_string(++defaultPrints) + ".pdf")));
            return printer;
        });
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->CreateFrameWindow());
        frame->MainWindow()->resize(1000, 700);
        frame->MainWindow()->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SetDefaultPrinterProvider({});
        platform::SetDesktopSizeProvider({});
        FrameFixture::TearDown();
    }

    // Stereo cross spectrum at 48 kHz, 8192 points, "infinite" averaging, Hanning and Flattop,
    // with the left spectrum view active.
    void SetUpCrossSpectrumView() {
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.Format.NumChannels = 2;
        fft.Format.SamplingRate = 48000;
        fft.FFTsize = 8192;
        fft.AverageBlocks = 10001;
        fft.ChannelProcessing = 6;
        fft.SmoothingWindow = kWindowHanning;
        fft.SmoothingWindowR = kWindowFlattop;
        frame->ApplySettings();
        if (!RecordsOf(*frame).m_Views.m_pSpectraPlot[0]) frame->OpenSpectrumView(0);
        ASSERT_NE(RecordsOf(*frame).m_Views.m_pSpectraPlot[0], nullptr);
        ActivatePlot(*frame, RecordsOf(*frame).m_Views.m_pSpectraPlot[0]);
    }
    // Answers the print dialog: the page goes to `pdf`.
    void QueuePrintTo(ScriptedDialogs& dialogs, const std::string& pdf) {
        dialogs.Queue([pdf](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            EXPECT_NE(print, nullptr) << dialog.windowTitle().toStdString();
            if (!print) return int(QDialog::Rejected);
            print->printer()->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
    }
    std::string Output(const std::vector<std::string>& arguments) {
        const std::string out = dir.File("program-output.txt");
        EXPECT_EQ(testing_support::RunProgram(arguments, out), 0) << arguments[0];
        return ReadAll(out);
    }
    // The page's width and height in points, as pdfinfo gives them.
    std::pair<double, double> PageSize(const std::string& pdf) {
        const std::string info = Output({"/usr/bin/pdfinfo", pdf});
        std::smatch m;
        if (!std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) return {0, 0};
        return {std::stod(m[1]), std::stod(m[2])};
    }
    QImage Render(const std::string& pdf) {
        const std::string prefix = pdf + "-page";
        // Without antialiasing, so that a line is whole pixels.
        EXPECT_EQ(testing_support::RunProgram({"/usr/bin/pdftoppm", "-r", std::to_string(kDpi), "-gray", "-png", "-aa",
                                               "no", "-aaVector", "no", "-singlefile", pdf, prefix}),
                  0);
        // QUORVEX_KEEP_SCREENSHOT names a file to keep the page in, to look at it.
        if (const char* keep = std::getenv("QUORVEX_KEEP_SCREENSHOT")) {
            std::error_code ignored;
            std::filesystem::copy_file(prefix + ".png", keep, std::filesystem::copy_options::overwrite_existing,
                                       ignored);
        }
        return QImage(QString::fromStdString(prefix + ".png"));
    }

    bool hasDefaultPrinter = true;
    int defaultDpi = kDpi;
    int defaultPrints = 0;
    std::unique_ptr<CMainFrame> frame;
};

// The rows of `page` that are dark over all of [x0, x1): lines drawn across it.
std::vector<int> FullWidthLines(const QImage& page, int x0, int x1) {
    std::vector<int> rows;
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = x0; x < x1; ++x) dark += qGray(page.pixel(x, y)) < 128;
        if (dark == x1 - x0) rows.push_back(y);
    }
    return rows;
}

TEST_F(PrintingTest, APrintedSpectrumPageCarriesHeaderSummaryTitlesCommentsAndThePlotAboveTheBlock) {
    testing_support::TestClock clock(1000000, kPrintTimeMs);
    SetUpCrossSpectrumView();
    RecordsOf(*frame).m_PrintOptions = PrintOptions::Defaults();  // one-inch margins
    const std::string pdf = dir.File("page.pdf");
    ScriptedDialogs dialogs;
    QueuePrintTo(dialogs, pdf);
    dialogs.Queue([](QDialog& dialog) {
        platform::SetControlText(dialog, CPrintAnnotationDialog::kTitle1Edit, "Loudspeaker A");
        platform::SetControlText(dialog, CPrintAnnotationDialog::kTitle2Edit, "Room 4, 1 m");
        platform::SetControlChecked(dialog, CPrintAnnotationDialog::kCommentCheck, true);
        platform::FindControl<QPlainTextEdit>(&dialog, CPrintAnnotationDialog::kCommentEdit)
            ->setPlainText(QStringLiteral("first remark\nsecond remark"));
        return ScriptedDialogs::Press(CPrintAnnotationDialog::kOkButton)(dialog);
    });
    // The secondary toolbar's print button, as a user presses it.
    RecordsOf(*frame).m_pToolbar2->Button(204)->click();
    ASSERT_EQ(dialogs.titles, (std::vector<std::string>{"Print", "Print Annotations and Margins"}));
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_PrintOptions.MarginBottom, 1.0f) << "the block's raise is undone";
    EXPECT_TRUE(frame->MainWindow()->isEnabled());

    const std::string text = Output({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    // (pdftotext gives the date's two blanks as one; the header's texts are checked exactly below)
    for (const char* expected :
         {"Printed By: Quorvia-KV Tesmara", "Fri Jan 2 03:04:05 2026", "Cross Spectrum of Left and Right Channels",
          "Sampling Rate: 48000", "FFT size: 8192", "Averaging: Infinite", "Window L: Hanning, R: Flattop",
          "Loudspeaker A", "Room 4, 1 m", "first remark", "second remark"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

    // The first print is landscape: Letter turned, 11 by 8.5 inches.
    const auto [width, height] = PageSize(pdf);
    EXPECT_NEAR(width, 792, 1);
    EXPECT_NEAR(height, 612, 1);

    // Printable area from half an inch; one-inch margins inside it. Lines across the whole
    // width: the header frame from the top margin down 0.75 inch (its last row; the plot's
    // border starts on the next), the plot's end together with the comment block's top 2.4
    // inches above the printable bottom, and the block's bottom row above the bottom margin.
    const QImage page = Render(pdf);
    ASSERT_EQ(page.size(), QSize(11 * kDpi, 8 * kDpi + kDpi / 2));
    const int origin = kDpi / 2;
    const int printableBottom = origin + (7 * kDpi + kDpi / 2);
    const int headerEnd = origin + kDpi + int(0.75 * kDpi);
    std::vector<int> expected = {origin + kDpi, headerEnd - 1, headerEnd, printableBottom - int(2.4 * kDpi),
                                 printableBottom - kDpi - 1};
    EXPECT_EQ(FullWidthLines(page, origin + kDpi + 2, page.width() - origin - kDpi - 2), expected);
}

// The words pdftotext finds on the first page, with their boxes in points.
struct PageWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
std::vector<PageWord> PageWords(const std::string& html) {
    std::vector<PageWord> words;
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return words;
}

// The plot's axis texts on paper, at a coarse and a fine printer resolution, for the spectrum
// view with one and two panes and for the time series: every text is there, none is drawn over
// another (the turned amplitude titles beside the axis numbers), none crosses the page's frame
// and none runs into the comment block under the plot.
TEST_F(PrintingTest, PrintedAxisTextsStandApartAndAboveTheCommentBlockAtEveryResolution) {
    struct Case {
        const char* name;
        int kind;  // 1 time series, 2 spectrum
        int channels;
        std::vector<std::string> words;  // the axis texts that must be on the page
    };
    const std::vector<Case> cases = {
        {"spectrum, one pane", 2, 1, {"Frequency", "(Hz)", "-40.00", "(dBFS)", "first", "remark"}},
        {"spectrum, two panes", 2, 2, {"Frequency", "(Hz)", "(dBFS)", "first", "remark"}},
        {"time series", 1, 1, {"Time", "first", "remark"}},
    };
    for (const Case& c : cases) {
        for (int dpi : {150, 300, 600}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi");
            defaultDpi = dpi;
            FftSettings& fft = RecordsOf(*frame).m_FftSettings;
            fft.Format.Set(48000, uint16_t(c.channels), 2, false);
            fft.ChannelProcessing = c.channels == 2 ? 2 : 0;
            fft.IndependentScalingAndCalibration = 0;
            frame->ApplySettings();
            TPlotBase* view = nullptr;
            if (c.kind == 2) {
                if (!RecordsOf(*frame).m_Views.m_pSpectraPlot[0]) frame->OpenSpectrumView(0);
                view = RecordsOf(*frame).m_Views.m_pSpectraPlot[0];
            } else {
                if (!RecordsOf(*frame).m_Views.m_pSeriesPlot) frame->OpenTimeSeriesView();
                view = RecordsOf(*frame).m_Views.m_pSeriesPlot;
            }
            ASSERT_NE(view, nullptr);
            ActivatePlot(*frame, view);
            RecordsOf(*frame).m_PrintOptions = PrintOptions::Defaults();  // one-inch margins
            RecordsOf(*frame).m_PrintOptions.EnableCommentBlock = 1;
            snprintf(RecordsOf(*frame).m_PrintOptions.Comment[0], sizeof RecordsOf(*frame).m_PrintOptions.Comment[0],
                     "first remark");
            ASSERT_TRUE(frame->PrintActivePlot(false));
            const std::string pdf = dir.File("default-" + std::to_string(defaultPrints) + ".pdf");
            if (const char* keep = std::getenv("QUORVEX_KEEP_PAGES"))
                std::filesystem::copy_file(pdf, std::string(keep) + "-" + std::to_string(defaultPrints) + ".pdf",
                                           std::filesystem::copy_options::overwrite_existing);
            const std::vector<PageWord> words = PageWords(Output({"/usr/bin/pdftotext", "-bbox", pdf, "-"}));
            for (const std::string& expected : c.words) {
                EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                        [&](const PageWord& w) { return w.text == expected; }))
                    << expected;
            }
            // Portrait Letter, printable from half an inch: the block's top line stands 1.4
            // inches above the one-inch bottom margin.
            const auto [width, height] = PageSize(pdf);
            const double blockTop = height - 36 - 72 - 1.4 * 72;
            // pdftotext's boxes reach the font's ascent and descent, a little more than the
            // line step of the header's lines: a box is taken 0.4 point in on each side.
            constexpr double kIn = 0.4;
            // Every text stands inside the frame the page draws one inch in (the header box's and
            // the plot border's outer edges): none crosses its line.
            const double frame = 36 + 72;
            for (size_t i = 0; i < words.size(); ++i) {
                const PageWord& a = words[i];
                EXPECT_TRUE(a.xMin + kIn > frame && a.yMin + kIn > frame && a.xMax - kIn < width - frame &&
                            a.yMax - kIn < height - frame)
                    << "\"" << a.text << "\" (" << a.xMin << ", " << a.yMin << ", " << a.xMax << ", " << a.yMax
                    << ") leaves the page's frame";
                if (a.text == "Frequency" || a.text == "(Hz)" || a.text == "Time") {
                    EXPECT_LT(a.yMax - kIn, blockTop) << a.text << " crosses the comment block's top line";
                }
                for (size_t j = i + 1; j < words.size(); ++j) {
                    const PageWord& b = words[j];
                    const bool overlap = a.xMin + kIn < b.xMax - kIn && b.xMin + kIn < a.xMax - kIn &&
                                         a.yMin + kIn < b.yMax - kIn && b.yMin + kIn < a.yMax - kIn;
                    EXPECT_FALSE(overlap) << "\"" << a.text << "\" (" << a.xMin << ", " << a.yMin << ", " << a.xMax
                                          << ", " << a.yMax << ") and \"" << b.text << "\" (" << b.xMin << ", "
                                          << b.yMin << ", " << b.xMax << ", " << b.yMax << ")";
                }
            }
        }
    }
}

TEST_F(PrintingTest, TheHeaderNamesTheProgramAndTheClocksDateRightAlignedAtTheRightMargin) {
    testing_support::TestClock clock(1000000, kPrintTimeMs);
    RecordsOf(*frame).m_PrintOptions = PrintOptions::Defaults();
    QImage image(1056, 816, QImage::Format_RGB32);  // Letter turned, 96 pixels an inch
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    std::vector<platform::DrawnText> texts;
    platform::Canvas::RecordTexts(&texts);
    {
        platform::Canvas dc(image);
        frame->PrintHeader(dc);
    }
    platform::Canvas::RecordTexts(nullptr);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Printed By: Quorvia-KV Tesmara");
    EXPECT_EQ(texts[1].text, "Fri Jan  2 03:04:05 2026");
    for (const auto& t : texts) EXPECT_NEAR(t.rect.right() + 1, 1056 - 96 - 10, 1) << t.text;
    EXPECT_EQ(texts[0].rect.top(), 96 + 6);
    EXPECT_GT(texts[1].rect.top(), texts[0].rect.bottom() - 2);
}

TEST_F(PrintingTest, TheSummaryNamesTheChannelsOfEachViewAndModeAndTheAveragingAndWindows) {
    std::vector<platform::DrawnText> texts;
    auto summary = [&](int kind, int channel) {
        QImage image(1200, 600, QImage::Format_RGB32);
        texts.clear();
        platform::Canvas::RecordTexts(&texts);
        {
            platform::Canvas dc(image);
            frame->PrintSettingsSummary(dc, kind, channel);
        }
        platform::Canvas::RecordTexts(nullptr);
        std::vector<std::string> lines;
        for (const auto& t : texts) lines.push_back(t.text);
        return lines;
    };
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.Format.SamplingRate = 44100;
    fft.FFTsize = 1024;
    fft.SmoothingWindow = kWindowHanning;
    fft.SmoothingWindowR = kWindowHanning;

    // The time series by its plotted channels, in mono as in stereo.
    const char* const kSeries[] = {"Left Channel",     "Right Channel",   "Both Left & Right",   "Left minus Right",
                                   "Right minus Left", "Left plus Right", "Left vs Right (X/Y)", "Right vs Left (Y/X)"};
    fft.Format.NumChannels = 1;
    for (int c = 0; c < 8; ++c) {
        RecordsOf(*frame).m_SeriesOpts.PlotChannel = int16_t(c);
        EXPECT_EQ(summary(1, 0).at(0), kSeries[c]) << c;
    }
    // Other views: mono is the left channel whatever the mode.
    fft.ChannelProcessing = 6;
    for (int kind = 2; kind <= 5; ++kind) EXPECT_EQ(summary(kind, 0).at(0), "Left Channel") << kind;

    struct Row {
        int mode;
        bool independent;
        int channel;
        const char* text;
    };
    const Row kRows[] = {
        {0, false, 0, "Left Channel"},
        {1, false, 0, "Right Channel"},
        {2, false, 1, "Both Left and Right Channels"},
        {2, true, 0, "Left Channel"},
        {2, true, 1, "Right Channel"},
        {3, false, 0, "Average of Left and Right Channels"},
        {4, false, 0, "Transfer Function - Left versus Right Channel"},
        {8, false, 0, "Transfer Function - Left versus Right Channel"},
        {5, false, 0, "Transfer Function - Right versus Left Channel"},
        {9, false, 0, "Transfer Function - Right versus Left Channel"},
        {6, false, 0, "Cross Spectrum of Left and Right Channels"},
        {7, false, 0, "Cross Spectrum of Right and Left Channels"},
        {10, false, 0, "Left Channel"},
        {11, false, 0, "Transfer Function - Left versus Right Channel and Coherence"},
        {12, false, 0, "Transfer Function - Right versus Left Channel and Coherence"},
        {13, false, 0, "Sum of Left and Right Channels"},
    };
    fft.Format.NumChannels = 2;
    for (const Row& row : kRows) {
        fft.ChannelProcessing = uint16_t(row.mode);
        fft.IndependentScalingAndCalibration = row.independent;
        EXPECT_EQ(summary(3, row.channel).at(0), row.text) << row.mode << " " << row.independent;
    }

    // The other four lines: a finite average, one window name for both channels.
    fft.AverageBlocks = 10000;
    EXPECT_EQ(summary(2, 0), (std::vector<std::string>{"Sum of Left and Right Channels", "Sampling Rate: 44100",
                                                       "FFT size: 1024", "Averaging: 10000", "Window: Hanning"}));
}

TEST_F(PrintingTest, TheAnnotationsDialogShowsMarginsKeepsTenCommentLinesAndTakesMetadata) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    PrintOptions options = PrintOptions::Defaults();
    options.MarginLeft = 0.5f;
    options.MarginTop = 1.25f;
    snprintf(options.Comment[0], sizeof options.Comment[0], "kept");
    CPrintAnnotationDialog dialog(nullptr, &options);
    dialog.OnInitDialog();
    EXPECT_EQ(platform::GetControlText(dialog, CPrintAnnotationDialog::kLeftEdit), "0.50");
    EXPECT_EQ(platform::GetControlText(dialog, CPrintAnnotationDialog::kTopEdit), "1.25");
    EXPECT_EQ(platform::GetControlText(dialog, CPrintAnnotationDialog::kRightEdit), "1.00");
    auto* comments = platform::FindControl<QPlainTextEdit>(&dialog, CPrintAnnotationDialog::kCommentEdit);
    EXPECT_TRUE(comments->toPlainText().startsWith(QStringLiteral("kept\n")));

    // Without metadata the comments stay and the user is told.
    dialog.OnUseMetadata();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No Metadata found in wave file."});
    EXPECT_TRUE(comments->toPlainText().startsWith(QStringLiteral("kept")));

    // Twelve lines: the first ten are kept, in order; a margin that is no number reads 0.
    QString twelve;
    for (int i = 1; i <= 12; ++i) twelve += QStringLiteral("line %1\n").arg(i);
    comments->setPlainText(twelve.chopped(1));
    platform::SetControlText(dialog, CPrintAnnotationDialog::kBottomEdit, "abc");
    dialog.OnOK();
    for (int i = 0; i < kPrintCommentLines; ++i)
        EXPECT_EQ(std::string(options.Comment[i]), "line " + std::to_string(i + 1));
    EXPECT_FLOAT_EQ(options.MarginBottom, 0.0f);

    // With a wave's metadata the button puts its text into the comments.
    CPrintAnnotationDialog withMetadata(nullptr, &options, "Take 3\nMic B");
    withMetadata.OnInitDialog();
    withMetadata.OnUseMetadata();
    EXPECT_EQ(platform::FindControl<QPlainTextEdit>(&withMetadata, CPrintAnnotationDialog::kCommentEdit)->toPlainText(),
              QStringLiteral("Take 3\nMic B"));
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(PrintingTest, PrintSetupChoosesTheNextPagesPaperAndAPrintWithoutDialogsUsesTheDefaultPrinter) {
    SetUpCrossSpectrumView();
    ScriptedDialogs dialogs;
    // Print Setup answered with A5 portrait.
    dialogs.Queue([](QDialog& dialog) {
        // The test's printer is a PDF file, which the print dialog sets up.
        auto* setup = qobject_cast<QPrintDialog*>(&dialog);
        EXPECT_NE(setup, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Print Setup");
        if (!setup) return int(QDialog::Rejected);
        setup->printer()->setPageSize(QPageSize(QPageSize::A5));
        setup->printer()->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Accepted);
    });
    frame->OnCommand(57783);
    const std::string pdf = dir.File("a5.pdf");
    QueuePrintTo(dialogs, pdf);
    dialogs.Queue(ScriptedDialogs::Press(CPrintAnnotationDialog::kOkButton));
    frame->OnCommand(57782);
    const auto [width, height] = PageSize(pdf);
    EXPECT_NEAR(width, 419.5, 1);
    EXPECT_NEAR(height, 595.3, 1);

    // A cancelled print dialog prints nothing, and neither does a cancelled annotations dialog.
    const std::string cancelled = dir.File("cancelled.pdf");
    dialogs.Queue([](QDialog&) { return int(QDialog::Rejected); });
    frame->OnCommand(57782);
    QueuePrintTo(dialogs, cancelled);
    dialogs.Queue(ScriptedDialogs::Press(CPrintAnnotationDialog::kCancelButton));
    frame->OnCommand(57782);
    EXPECT_FALSE(std::filesystem::exists(cancelled));

    // Without dialogs: the default printer, the page in its own (portrait Letter) layout.
    dialogs.titles.clear();
    frame->PrintActivePlot(false);
    EXPECT_TRUE(dialogs.titles.empty());
    const std::string printed = dir.File("default-" + std::to_string(defaultPrints) + ".pdf");
    const std::string text = Output({"/usr/bin/pdftotext", printed, "-"});
    EXPECT_NE(text.find("Printed By: Quorvia-KV Tesmara"), std::string::npos) << text;
    EXPECT_NEAR(PageSize(printed).first, 612, 1);

    // No default printer: the user is told and nothing is printed.
    testing_support::ScriptedMessageBoxPresenter boxes;
    hasDefaultPrinter = false;
    const int before = defaultPrints;
    frame->PrintActivePlot(false);
    EXPECT_EQ(defaultPrints, before);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "There is no default printer to print on.");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);

    // No active plot view: nothing at all.
    ActivatePlot(*frame, nullptr);
    frame->OnCommand(57782);
    EXPECT_TRUE(dialogs.titles.empty());
}

}  // namespace
