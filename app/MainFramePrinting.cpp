// Printing the active plot view on one page: the framed header with the settings summary, the
// printer's line and the date, the two title lines, the optional comment block, and the view's
// own drawing between the margins; the measurement windows' pages with the same elements.
// Print Setup and the annotations dialog.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "analysis/TSmoothing.h"
#include "app/CMainFrame.h"
#include "app/CPrintAnnotationDialog.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/PrinterSetup.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/TWaveFile.h"

namespace {

using platform::Canvas;
using platform::TextHAlign;
using platform::TextVAlign;

constexpr const char* kNoDefaultPrinter = "There is no default printer to print on.";

// The page's geometry in device pixels: resolution, paint rectangle, margins.
struct PageMetrics {
    int dpiX = 0, dpiY = 0;
    int horzRes = 0, vertRes = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    int fontHeight = 0;  // 9 points
    int lineStep = 0;    // 1.1 font heights
};

// Margins are stored in inches and become pixels by multiplying with the device's resolution, the
// fraction cut off: 0.5 at 600 dpi gives 300. Each printing method calls this anew with the
// current options, so a bottom margin raised during the page is seen by whatever measures after
// it.
PageMetrics Metrics(Canvas& dc, const PrintOptions& options) {
    PageMetrics m;
    const QPaintDevice* device = dc.Painter().device();
    // Without a paint device there is no resolution to ask for, so 96 dpi stands in and the sizes
    // below stay above zero.
    m.dpiX = device ? device->logicalDpiX() : 96;
    m.dpiY = device ? device->logicalDpiY() : 96;
    m.horzRes = dc.Width();
    m.vertRes = dc.Height();
    m.left = int(options.MarginLeft * m.dpiX);
    m.right = int(options.MarginRight * m.dpiX);
    m.top = int(options.MarginTop * m.dpiY);
    m.bottom = int(options.MarginBottom * m.dpiY);
    // A point is 1/72 inch. The multiplication comes first because 9 / 72 alone is 0 in integers.
    // At 600 dpi the height is 75 pixels and the line step 82 (82.5 cut off).
    m.fontHeight = m.dpiY * 9 / 72;
    m.lineStep = int(m.fontHeight * 1.1);
    return m;
}

// Sets the font, colour, background and alignment together, so that no printing method depends on
// what the one before it left in the canvas. The alignment decides whether the x of later TextOut
// calls is the left edge, the middle or the right edge of the text.
void SelectPageFont(Canvas& dc, const PageMetrics& m, bool italic, TextHAlign align) {
    platform::FontSpec font{"Arial", -m.fontHeight};
    font.italic = italic;
    dc.SetFont(font);
    dc.SetTextColour(0x000000);
    dc.SetBackTransparent(true);
    dc.SetTextAlign(align, TextVAlign::Top);
}

// The brush is hollow because callers draw the frame after their text; a filled rectangle would
// cover it.
void FrameBox(Canvas& dc, const platform::PixelRect& rect) {
    dc.SetPen(platform::Pen{0x000000, 1});
    dc.SetBrush(platform::Brush::Hollow());
    dc.Rectangle(rect);
}

// A fixed-size field that is completely filled has no terminating null, so the search for one
// stops at the field's size.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The C library's fixed 24-character date ("Fri Jan  2 03:04:05 2026"), in English whatever
// the locale, of the frame's clock.
std::string PrintDate() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const platform::LocalTime t = platform::LocalTimeNow();
    char text[64];
    // The day is padded to width 3, which gives the two blanks before a one-digit day. The
    // remainders keep the indexes inside the tables: month 1 becomes 0 and month 12 becomes 11 (23
    // % 12), while a weekday of 7 becomes 0 and one of -1 becomes 6.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[(t.dayOfWeek % 7 + 7) % 7],
                  kMonths[(t.month + 11) % 12], t.day, t.hour, t.minute, t.second, t.year);
    return text;
}

const char* SeriesChannelText(int plotChannel) {
    static const char* const kTexts[] = {"Left Channel",        "Right Channel",      "Both Left & Right",
                                         "Left minus Right",    "Right minus Left",   "Left plus Right",
                                         "Left vs Right (X/Y)", "Right vs Left (Y/X)"};
    // A channel choice outside 0 to 7 prints as the left channel instead of reading past the
    // table.
    return plotChannel >= 0 && plotChannel < 8 ? kTexts[plotChannel] : kTexts[0];
}

// Modes 4 and 8 share one text, as do 5 and 9. Mode 0 and every number without a case of its own,
// such as 10, print as the left channel.
const char* ProcessingText(int mode) {
    switch (mode) {
    case 1: return "Right Channel";
    case 2: return "Both Left and Right Channels";
    case 3: return "Average of Left and Right Channels";
    case 4:
    case 8: return "Transfer Function - Left versus Right Channel";
    case 5:
    case 9: return "Transfer Function - Right versus Left Channel";
    case 6: return "Cross Spectrum of Left and Right Channels";
    case 7: return "Cross Spectrum of Right and Left Channels";
    case 11: return "Transfer Function - Left versus Right Channel and Coherence";
    case 12: return "Transfer Function - Right versus Left Channel and Coherence";
    case 13: return "Sum of Left and Right Channels";
    default: return "Left Channel";
    }
}

std::string WindowName(unsigned short type) {
    // Zeroed first, so the result is an empty string if nothing is written to it. The longest
    // window name must fit in 31 characters and its null.
    char name[32] = {};
    GetWindowName(type, name);
    return name;
}

}  // namespace

// Any channel other than 1 counts as the left one. The series plot has a single view, so the
// channel plays no part there. The result is null for an unknown kind and for a view that does not
// exist, and callers must check it.
TPlotBase* CMainFrame::PlotViewOf(int kind, int channel) const {
    const int c = channel == 1 ? 1 : 0;
    switch (kind) {
    case 1: return m_Views.m_pSeriesPlot;
    case 2: return m_Views.m_pSpectraPlot[c];
    case 3: return m_Views.m_pPhasePlot[c];
    case 4: return m_Views.m_pSpectrogram[c];
    case 5: return m_Views.m_pSurfacePlot[c];
    default: return nullptr;
    }
}

// Made at first use and then kept, so the print dialog, the page setup and PrintPage all work on
// the same printer object and its settings.
platform::PrinterSetup& CMainFrame::PrinterSetupHeld() {
    if (!m_pPrinterSetup) m_pPrinterSetup = new platform::PrinterSetup;
    return *m_pPrinterSetup;
}

std::string CMainFrame::CurrentWaveMetadata() const {
    if (!m_pWaveFile || !m_pWaveFile->m_bHasMetadata) return "";
    return FieldText(m_pWaveFile->m_Metadata, sizeof m_pWaveFile->m_Metadata);
}

// Cancelling either dialog gives false, and the caller then prints nothing. The annotations are
// asked for only after the printer has been accepted.
bool CMainFrame::AskPrintAndAnnotations() {
    if (!PrinterSetupHeld().AskPrint(m_pFrameWindow)) return false;
    CPrintAnnotationDialog annotations(m_pFrameWindow, &m_PrintOptions, CurrentWaveMetadata());
    return annotations.DoModal() == QDialog::Accepted;
}

// Draws one page in a fixed order: the caller's elements, the comment block, then the view. The
// view comes last because the comment block raises the bottom margin that PrintPlot is given.
void CMainFrame::PrintPage(TPlotBase& view, const char* document, bool selfLayout,
                           const std::function<void(Canvas&)>& draw) {
    if (m_pFrameWindow) m_pFrameWindow->setEnabled(false);
    // PrintCommentBlock adds 1.4 to this margin. Were it not put back below, every print would
    // shorten the plot further: 0.5, then 1.9, then 3.3.
    const float bottomMargin = m_PrintOptions.MarginBottom;
    QPrinter& printer = PrinterSetupHeld().Printer();
    printer.setDocName(QString::fromUtf8(document));
    {
        // The canvas lives only inside this block, so it is gone before the margin is restored and
        // the window takes input again.
        Canvas dc(printer, printer.colorMode() == QPrinter::Color);
        if (dc.Painter().isActive()) {
            draw(dc);
            if (m_PrintOptions.EnableCommentBlock) PrintCommentBlock(dc);
            view.PrintPlot(dc, m_PrintOptions, selfLayout, 0);
        }
    }
    m_PrintOptions.MarginBottom = bottomMargin;
    if (m_pFrameWindow) m_pFrameWindow->setEnabled(true);
}

// With ask false no dialog appears: the page goes to the default printer with the annotations
// already held in the options. The result is false when there is no active plot or view, the user
// cancels, or no default printer exists.
bool CMainFrame::PrintActivePlot(bool ask) {
    if (m_Run.m_bRunning) OnStop();
    int kind = 0;
    int channel = 0;
    if (!GetActivePlotKind(&kind, &channel)) return false;
    TPlotBase* view = PlotViewOf(kind, channel);
    if (!view) return false;
    if (platform::PlotWindow* window = view->Window()) {
        // This happens before the dialogs, so a minimized view stays restored and active even if
        // the user then cancels.
        if (window->OuterWindow()->isMinimized()) {
            window->OuterWindow()->showNormal();
            if (m_pFrameWindow && window->SubWindow())
                m_pFrameWindow->MdiArea()->setActiveSubWindow(window->SubWindow());
        }
    }
    if (ask) {
        if (!AskPrintAndAnnotations()) return false;
    } else if (!PrinterSetupHeld().TakeDefaultPrinter()) {
        // Nothing to draw on: say so rather than print nowhere.
        platform::ShowMessageBox(kNoDefaultPrinter, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }
    // The lambda captures local variables by reference, which holds because PrintPage calls it
    // before returning. Only the series and spectra plots (kinds 1 and 2) are printed with
    // selfLayout set.
    PrintPage(*view, platform::kProductTitle, kind == 1 || kind == 2, [&](Canvas& dc) {
        PrintHeader(dc);
        PrintSettingsSummary(dc, kind, channel);
        PrintAnnotations(dc);
    });
    return true;
}

// These pages carry no settings summary. The extras may be an empty function; when present they
// are drawn before the comment block, so the bottom margin they receive is not yet raised.
void CMainFrame::PrintUtilityWindow(TPlotBase& view, const char* document,
                                    const std::function<void(Canvas&, const PrintOptions&)>& extras, bool ask) {
    if (ask && !AskPrintAndAnnotations()) return;
    PrintPage(view, document, false, [&](Canvas& dc) {
        PrintHeader(dc);
        PrintAnnotations(dc);
        if (extras) extras(dc, m_PrintOptions);
    });
}

void CMainFrame::OnPrint() { PrintActivePlot(true); }

void CMainFrame::OnPrintSetup() {
    if (m_Run.m_bRunning) OnStop();
    PrinterSetupHeld().AskPageSetup(m_pFrameWindow);
}

void CMainFrame::OnPrintAnnotations() {
    if (m_Run.m_bRunning) OnStop();
    CPrintAnnotationDialog dialog(m_pFrameWindow, &m_PrintOptions, CurrentWaveMetadata());
    dialog.DoModal();
}

void CMainFrame::PrintHeader(Canvas& dc) {
    const PageMetrics m = Metrics(dc, m_PrintOptions);
    SelectPageFont(dc, m, true, TextHAlign::Right);
    // The text is right-aligned, so this is where both lines end, 10 pixels inside the frame's
    // right side.
    const int x = m.horzRes - m.right - 10;
    dc.TextOut(x, m.top + 6, std::string("Printed By: ") + platform::kProductTitle);
    dc.TextOut(x, m.top + 6 + m.lineStep, PrintDate());
}

void CMainFrame::PrintSettingsSummary(Canvas& dc, int kind, int channel) {
    const PageMetrics m = Metrics(dc, m_PrintOptions);
    SelectPageFont(dc, m, false, TextHAlign::Left);
    const FftSettings& fft = m_FftSettings;
    const bool mono = fft.Format.NumChannels == 1;
    std::string lines[5];
    // The series plot names its own channel choice. For the others the view's channel matters only
    // in mode 2 with independent scaling, where channel 1 prints "Right Channel"; without
    // independent scaling both views print "Both Left and Right Channels".
    if (kind == 1) {
        lines[0] = SeriesChannelText(m_SeriesOpts.PlotChannel);
    } else if (mono) {
        lines[0] = "Left Channel";
    } else if (fft.ChannelProcessing == 2 && fft.IndependentScalingAndCalibration) {
        lines[0] = channel == 1 ? "Right Channel" : "Left Channel";
    } else {
        lines[0] = ProcessingText(fft.ChannelProcessing);
    }
    lines[1] = "Sampling Rate: " + std::to_string(fft.Format.SamplingRate);
    lines[2] = "FFT size: " + std::to_string(fft.FFTsize);
    // A count of 10000 is still printed as a number; 10001 and above read as infinite.
    lines[3] = fft.AverageBlocks > 10000 ? std::string("Averaging: Infinite")
                                         : "Averaging: " + std::to_string(fft.AverageBlocks);
    if (mono || fft.SmoothingWindow == fft.SmoothingWindowR)
        lines[4] = "Window: " + WindowName(fft.SmoothingWindow);
    else
        lines[4] = "Window L: " + WindowName(fft.SmoothingWindow) + ", R: " + WindowName(fft.SmoothingWindowR);
    for (int i = 0; i < 5; ++i) dc.TextOut(m.left + 10, m.top + 6 + i * m.lineStep, lines[i]);
    // The frame is 0.75 inch high and must hold five lines. At 600 dpi that is 450 pixels, and the
    // last line ends at 6 + 4 * 82 + 75 = 409. A further line or a larger font needs a higher
    // frame.
    FrameBox(dc, {m.left, m.top, m.horzRes - m.right, m.top + int(0.75 * m.dpiY)});
}

void CMainFrame::PrintAnnotations(Canvas& dc) {
    const PageMetrics m = Metrics(dc, m_PrintOptions);
    SelectPageFont(dc, m, false, TextHAlign::Center);
    // The middle between the margins, not of the paper, so unequal margins shift the titles. They
    // share the rows of the summary's first two lines.
    const int x = (m.left + m.horzRes - m.right) / 2;
    dc.TextOut(x, m.top + 6, FieldText(m_PrintOptions.Annotation1, sizeof m_PrintOptions.Annotation1));
    dc.TextOut(x, m.top + 6 + m.lineStep, FieldText(m_PrintOptions.Annotation2, sizeof m_PrintOptions.Annotation2));
}

void CMainFrame::PrintCommentBlock(Canvas& dc) {
    const PageMetrics m = Metrics(dc, m_PrintOptions);
    SelectPageFont(dc, m, false, TextHAlign::Left);
    // The block is 1.4 inches high and stands on the bottom margin. With 6600 pixels at 600 dpi
    // and a margin of 300 it starts at 5460. The same 1.4 is added to the margin below, so the two
    // must change together.
    const int blockTop = m.vertRes - m.bottom - int(1.4 * m.dpiY);
    for (int i = 0; i < kPrintCommentLines; ++i)
        dc.TextOut(m.left + 10, blockTop + 10 + i * m.lineStep,
                   FieldText(m_PrintOptions.Comment[i], sizeof m_PrintOptions.Comment[i]));
    FrameBox(dc, {m.left, blockTop, m.horzRes - m.right, m.vertRes - m.bottom});
    // The view's plot ends above the block; PrintActivePlot puts the margin back.
    m_PrintOptions.MarginBottom += 1.4f;
}
