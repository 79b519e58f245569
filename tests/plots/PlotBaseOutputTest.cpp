// The plot base's printing, clipboard copy and picture files, checked with programs that no
// one here wrote: the PDF through poppler's renderer, text and image lists, the picture files
// through ImageMagick.
#include <gtest/gtest.h>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/PrintOptions.h"
#include "app/TestFiles.h"
#include "platform/core/ClipboardService.h"
#include "platform/ui/Canvas.h"
#include "plots/TestPlotView.h"
#include "support/RunProgram.h"
#include "support/SaveDialogAnswer.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestPalette.h"

namespace {

using platform::PixelRect;
using plot_test::TestPlotView;

constexpr int kDpi = 600;

class PlotBaseOutputTest : public plot_test::PlotViewTest {
protected:
    void SetUp() override {
        PlotViewTest::SetUp();
        // A page at 600 dpi is more than Qt reads by default.
        QImageReader::setAllocationLimit(256);
    }
    void TearDown() override {
        QImageReader::setAllocationLimit(128);
        PlotViewTest::TearDown();
    }
    // Prints the view on a Letter page with half-inch printer margins into a PDF at 600 dpi.
    std::string Print(TPlotBase& view, const std::string& name, bool selfLayout) {
        const std::string pdf = dir.File(name + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setResolution(kDpi);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
        EXPECT_EQ(printer.width(), 7 * kDpi + kDpi / 2);
        EXPECT_EQ(printer.height(), 10 * kDpi);
        PrintOptions options;
        options.MarginLeft = 0.5f;
        options.MarginRight = 0.5f;
        options.MarginTop = 1.0f;
        options.MarginBottom = 0.5f;
        platform::Canvas dc(printer, printer.colorMode() == QPrinter::Color);
        view.PrintPlot(dc, options, selfLayout, 0);
        return pdf;
    }
    // The page rendered by pdftoppm: in grey at 600 dpi, or in colour at a lower resolution.
    QImage Render(const std::string& pdf, int dpi = kDpi) {
        const std::string prefix = pdf + "-" + std::to_string(dpi);
        std::vector<std::string> arguments = {"/usr/bin/pdftoppm", "-r", std::to_string(dpi), "-png", "-singlefile"};
        if (dpi == kDpi) arguments.push_back("-gray");
        arguments.insert(arguments.end(), {pdf, prefix});
        EXPECT_EQ(testing_support::RunProgram(arguments), 0);
        return QImage(QString::fromStdString(prefix + ".png"));
    }
    std::string Output(const std::vector<std::string>& arguments, const std::string& name) {
        const std::string out = dir.File(name);
        EXPECT_EQ(testing_support::RunProgram(arguments, out), 0) << arguments[0];
        return ReadAll(out);
    }
    // Height in points of the first word `word` that pdftotext finds; -1 when none.
    double WordHeight(const std::string& pdf, const std::string& word) {
        const std::string html = Output({"/usr/bin/pdftotext", "-bbox", pdf, "-"}, "words.html");
        const std::regex pattern("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" + word + "<");
        std::smatch m;
        if (!std::regex_search(html, m, pattern)) return -1.0;
        return std::stod(m[2]) - std::stod(m[1]);
    }
    static bool Dark(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 128; }
};

TEST_F(PlotBaseOutputTest, APrintedPlotIsVectorsWithTheBorderBelowTheHeaderBandAndNoScreenItems) {
    // A face colour that is not grey, so that a printed strip would show.
    testing_support::ButtonColours colours;
    testing_support::ButtonColours::Set(QColor(210, 205, 195), QColor(250, 248, 240), QColor(100, 100, 110), Qt::black);
    TestPlotView view;
    Open(view, 500, 330);
    view.ShowPlotScrollBar();
    const PixelRect lower = view.LowerPaneRect();
    const int paints = view.paints;
    const std::string pdf = Print(view, "scaled", false);
    EXPECT_EQ(view.paints, paints + 1);
    EXPECT_FALSE(view.IsPrinting());
    EXPECT_EQ(view.ReadoutFont().height, 15);

    // The page's printable area starts half an inch in; the border lies 1.0 + 0.75 inch below
    // its top (1050 pixels) and half an inch inside its other edges.
    const QImage page = Render(pdf);
    ASSERT_EQ(page.size(), QSize(8 * kDpi + kDpi / 2, 11 * kDpi));
    const int origin = kDpi / 2;
    auto darkRows = [&](int x, int from, int to) {
        std::vector<int> rows;
        for (int y = from; y < to; ++y)
            if (Dark(page, x, y)) rows.push_back(y);
        return rows;
    };
    EXPECT_EQ(darkRows(origin + 2000, origin, origin + 1200), std::vector<int>{origin + 1050});
    std::vector<int> columns;
    for (int x = origin; x < origin + 400; ++x)
        if (Dark(page, x, origin + 3000)) columns.push_back(x);
    EXPECT_EQ(columns, std::vector<int>{origin + 300});

    // The lower pane's frame hugs the pane: no room is left for the scroll bar.
    const double scaleY = double(10 * kDpi - 300 - 1050) / 330;
    const double scaleX = double(7 * kDpi + kDpi / 2 - 600) / 500;
    const int x = origin + 300 + int((lower.left + 50) * scaleX);
    const int frameRow = origin + 1050 + int((lower.bottom + 1) * scaleY);
    const std::vector<int> rows = darkRows(x, origin + 1050 + int(lower.bottom * scaleY) - 20, page.height());
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), frameRow, 2);
    EXPECT_EQ(rows.back(), origin + 10 * kDpi - 300);  // the border
    EXPECT_EQ(rows.size(), 2u);

    // No strip, no logo, no face colour anywhere: only black lines and text on white.
    const QImage colour = Render(pdf, 100).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(colour.width(), 850);
    int coloured = 0;
    for (int yy = 0; yy < colour.height(); ++yy)
        for (int xx = 0; xx < colour.width(); ++xx) {
            const QRgb p = colour.pixel(xx, yy);
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    EXPECT_EQ(coloured, 0);
    const std::string images = Output({"/usr/bin/pdfimages", "-list", pdf}, "images.txt");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;  // the header only
    EXPECT_GT(WordHeight(pdf, "View"), 0.0);
}

TEST_F(PlotBaseOutputTest, PrintedTextIsAnEighthOfAnInchHighWhateverTheWindowHeight) {
    // Windows of 310 and 620 rows scale the layout by 15 and 7.5 onto the 4650 rows between the
    // margins: print fonts of 5 and 10 units.
    std::vector<double> heights;
    for (int height : {310, 620}) {
        TestPlotView view;
        Open(view, 500, height);
        heights.push_back(WordHeight(Print(view, "scaled" + std::to_string(height), false), "View"));
        view.DestroyPlotWindow();
    }
    TestPlotView view;
    Open(view, 500, 330);
    heights.push_back(WordHeight(Print(view, "self", true), "View"));
    EXPECT_EQ(view.ReadoutFont().height, 15);
    // pdftotext measures a word by its font's ascent and descent.
    for (double h : heights) EXPECT_NEAR(h, heights.back(), heights.back() * 0.02) << heights[0] << " " << heights[1];
    EXPECT_NEAR(heights.back(), 72.0 / 8, 72.0 / 8 * 0.05);
}

TEST_F(PlotBaseOutputTest, CopyPutsTheWindowBelowTheStripWithABlackBorderOnTheClipboard) {
    TestPlotView view;
    Open(view, 500, 330);
    view.ShowPlotScrollBar();
    platform::InMemoryClipboard& clipboard = platform::DefaultClipboard();
    ASSERT_TRUE(view.CopyBitmapToClipboard());
    QImage copied;
    {
        platform::ClipboardSession session;
        ASSERT_TRUE(session.IsOpen());
        const auto bytes = session->GetData(platform::kClipboardImage);
        ASSERT_TRUE(bytes.has_value());
        copied = QImage::fromData(bytes->data(), int(bytes->size())).convertToFormat(QImage::Format_RGB32);
    }
    ASSERT_EQ(copied.size(), QSize(500, 300));
    for (int x = 0; x < 500; ++x) {
        EXPECT_EQ(copied.pixel(x, 0), qRgb(0, 0, 0));
        EXPECT_EQ(copied.pixel(x, 299), qRgb(0, 0, 0));
    }
    for (int y = 0; y < 300; ++y) {
        EXPECT_EQ(copied.pixel(0, y), qRgb(0, 0, 0));
        EXPECT_EQ(copied.pixel(499, y), qRgb(0, 0, 0));
    }
    // Inside the border the picture is the window's, 30 rows up, its scroll bar included.
    const QImage picture = Picture(view);
    const PixelRect upper = view.UpperPaneRect();
    for (const QPoint p : {QPoint(upper.left, upper.top), QPoint(upper.right + 1, upper.bottom), QPoint(250, 31)})
        EXPECT_EQ(copied.pixel(p.x(), p.y() - 30), picture.pixel(p)) << p.x() << "," << p.y();
    const QRect bar = view.Window()->ScrollBar()->geometry();
    const QImage barPicture = view.Window()->ScrollBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.copy(bar.translated(0, -30)), barPicture);

    // A clipboard that cannot be opened takes nothing, and nothing is reported.
    clipboard.SetOpenFails(true);
    {
        testing_support::ScriptedMessageBoxPresenter boxes;
        EXPECT_FALSE(view.CopyBitmapToClipboard());
        EXPECT_EQ(boxes.Count(), 0u);
    }
    clipboard.SetOpenFails(false);
}

using SaveDialog = testing_support::SaveDialogAnswer;

TEST_F(PlotBaseOutputTest, SavedPicturesReadBackInTheFormatOfTheirExtension) {
    TestPlotView view;
    Open(view, 500, 330);
    ASSERT_TRUE(view.CopyBitmapToClipboard());
    QImage copied;
    {
        platform::ClipboardSession session;
        const auto bytes = session->GetData(platform::kClipboardImage);
        ASSERT_TRUE(bytes.has_value());
        copied = QImage::fromData(bytes->data(), int(bytes->size())).convertToFormat(QImage::Format_RGB32);
    }
    SaveDialog dialog("");
    testing_support::ScriptedMessageBoxPresenter boxes;
    struct Case {
        const char* name;
        const char* type;  // as identify names it
    };
    for (const Case& c : {Case{"plot.png", "PNG"}, Case{"plot.bmp", "BMP"}, Case{"Plot.BMP", "BMP"}}) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(view.WriteBitmapFile(path.c_str())) << c.name;
        EXPECT_EQ(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32), copied) << c.name;
        const std::string info = Output({"/usr/bin/identify-im6.q16", path}, "identify.txt");
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string(" ") + c.type + "[0-9]? 500x300 "))) << info;
    }
    EXPECT_TRUE(dialog.requests.empty());
    EXPECT_EQ(boxes.Count(), 0u);
    // No file written on the way is left beside them.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST_F(PlotBaseOutputTest, AFailedSaveLeavesNoFileAndWhatWasThereAsItWas) {
    TestPlotView view;
    Open(view, 500, 330);
    testing_support::ScriptedMessageBoxPresenter boxes;
    SaveDialog dialog("");

    const std::string missing = dir.File("missing/plot.bmp");
    EXPECT_FALSE(view.WriteBitmapFile(missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

    // A name the encoders do not know, and a folder where the file would go.
    const std::string unknown = dir.File("plot.xyz");
    WriteAll(unknown, "earlier");
    EXPECT_FALSE(view.WriteBitmapFile(unknown.c_str()));
    EXPECT_EQ(ReadAll(unknown), "earlier");
    const std::string folder = dir.File("shots/plot.png");
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(view.WriteBitmapFile(folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("shots")), {}), 1);
    // A given name reports nothing: the caller has the result.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(dialog.requests.empty());
}

TEST_F(PlotBaseOutputTest, WithoutANameTheSaveDialogAsksAndAFailureIsReportedWithTheName) {
    TestPlotView view;
    Open(view, 500, 330);
    testing_support::ScriptedMessageBoxPresenter boxes;
    {
        SaveDialog cancelled("");
        EXPECT_FALSE(view.WriteBitmapFile(nullptr));
        ASSERT_EQ(cancelled.requests.size(), 1u);
        const platform::FileDialogRequest& r = cancelled.requests[0];
        EXPECT_EQ(r.title, "Select Bitmap File");
        EXPECT_EQ(r.filter, "Bitmap Files (*.bmp)");
        EXPECT_EQ(r.initialName, "*.bmp");
        EXPECT_EQ(r.defaultExtension, "bmp");
        EXPECT_TRUE(r.promptOverwrite);
    }
    EXPECT_EQ(boxes.Count(), 0u);
    {
        const std::string chosen = dir.File("chosen.bmp");
        SaveDialog answer(chosen);
        EXPECT_TRUE(view.WriteBitmapFile(nullptr));
        EXPECT_EQ(QImage(QString::fromStdString(chosen)).size(), QSize(500, 300));
    }
    {
        const std::string missing = dir.File("missing/chosen.bmp");
        SaveDialog answer(missing);
        EXPECT_FALSE(view.WriteBitmapFile(nullptr));
        ASSERT_EQ(boxes.Count(), 1u);
        const platform::MessageBoxRequest box = boxes.Boxes()[0];
        EXPECT_NE(box.text.find(missing), std::string::npos) << box.text;
        EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(box.icon, platform::MessageBoxIcon::Error);
    }
}

}  // namespace
