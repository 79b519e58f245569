/*
 * Carries the behaviour that plot views share: the MDI child window, the layout of one or two
 * panes, the scroll bar, the held measurement cursor and zoom box, painting, printing and picture
 * export. Window events arrive at WindowEvents, which passes them to the view's handlers;
 * RefreshPlot then recomputes layout and visible range, and PaintPlot draws from them. Cursor
 * marks are drawn by inverting pixels, so drawing them twice at the same place removes them;
 * m_CursorMarks, m_LastCursor and m_MarkedRect record what is on the picture. OnCreatePlot must
 * follow CreatePlotWindow, since it supplies the pointer shapes, readout font and readout bitmaps.
 */
#include "plots/TPlotBase.h"

#include <strings.h>
#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/core/ClipboardService.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/FramePacer.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/WidgetPlacement.h"
#include "plots/FrameActions.h"
#include "plots/FrequencyLabels.h"
#include "plots/SpectrumViewLayout.h"
#include "wavedata/SharedUtilities.h"

using platform::Canvas;
using platform::PixelRect;

namespace {

constexpr const char* kWatermarkName = "WATERMARK_LOGO";
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// The program's watermark, loaded once.
const QImage& WatermarkLogo() {
    // The function-local static is loaded at the first call and kept until the program ends; a
    // failed load stays a null image, which PlaceWatermark answers with an empty rectangle.
    static const QImage logo = platform::LoadResourcePicture(kWatermarkName);
    return logo;
}

PixelRect Inflated(PixelRect r, int by) { return PixelRect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Orders the edges, because a box dragged left or up has right below left or bottom below top. For
// example left 200, right 150 becomes left 150, right 200.
PixelRect Normalised(const PixelRect& r) {
    return PixelRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom)};
}

// The point kept inside `r` (its last column and row included).
QPoint ClampedInto(QPoint p, const PixelRect& r) {
    // An empty rectangle would give std::clamp a lower bound above its upper one, which is
    // undefined, so the point is returned unchanged. With left 50 and right 450 the x results run
    // from 50 to 449, since right and bottom are exclusive.
    if (r.IsEmpty()) return p;
    return QPoint(std::clamp(p.x(), r.left, r.right - 1), std::clamp(p.y(), r.top, r.bottom - 1));
}

// Formats in two passes: the first call writes nothing and returns the length, the second fills a
// string of exactly that size. A va_list is used up by the first pass, so the second needs its own
// copy. The terminator lands on the string's own closing zero, hence size() + 1. A formatting
// error (negative length) gives an empty string.
std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The image format a file name's extension names ("bmp", "png", ...); empty when none.
QByteArray ImageFormatOf(const std::string& path) {
    // Qt lists its formats in lower case, so the suffix is lowered before the lookup: "plot.PNG"
    // yields "png". The empty result makes WriteBitmapFile report failure without writing.
    const QString suffix = QFileInfo(platform::ToQString(path)).suffix().toLower();
    const QByteArray format = suffix.toLatin1();
    return QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray();
}

// One line from (x0, y0) to (x1, y1) of each end, in the canvas's draw mode.
void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

}  // namespace

// ---- the window's events, passed on to the view's handlers

class TPlotBase::WindowEvents : public platform::PlotWindowHandler {
public:
    // Holds a plain reference to the view, which owns this object through m_pWindowEvents; the
    // window gets a raw pointer to it in CreatePlotWindow, so it has to outlive the window.
    explicit WindowEvents(TPlotBase& view) : m_View(view) {}
    void OnWindowPaint(Canvas& canvas, const PixelRect&) override { m_View.OnPaint(canvas); }
    void OnWindowSize(int type, int width, int height) override { m_View.OnSize(type, width, height); }
    void OnWindowMouseMove(unsigned flags, int x, int y) override { m_View.OnPlotMouseMove(flags, x, y); }
    void OnWindowLeftButtonDown(unsigned flags, int x, int y) override { m_View.OnLButtonDown(flags, x, y); }
    void OnWindowLeftButtonUp(unsigned flags, int x, int y) override { m_View.OnLButtonUp(flags, x, y); }
    void OnWindowLeftButtonDoubleClick(unsigned flags, int x, int y) override { m_View.OnLButtonDblClk(flags, x, y); }
    void OnWindowRightButtonDown(unsigned flags, int x, int y) override { m_View.OnRButtonDown(flags, x, y); }
    void OnWindowRightButtonUp(unsigned flags, int x, int y) override { m_View.OnRButtonUp(flags, x, y); }
    void OnWindowScroll(int code, int position) override { m_View.OnHScroll(code, position); }
    void OnWindowKeyUp(unsigned key, unsigned repeat, unsigned flags) override { m_View.OnKeyUp(key, repeat, flags); }
    void OnWindowClose() override { m_View.OnClose(); }
    void OnWindowActivate() override { m_View.OnMDIActivate(); }

private:
    TPlotBase& m_View;
};

// ---- construction and the window

TPlotBase::TPlotBase() : m_pWindowEvents(std::make_unique<WindowEvents>(*this)) {}

// The window is destroyed here, in the body, because members such as m_pWindowEvents go only
// afterwards and the window still points to that handler. The derived part of the view is already
// gone, so virtual calls made from here on reach the base versions.
TPlotBase::~TPlotBase() { DestroyPlotWindow(); }

void TPlotBase::SetReadoutFormats(const PlotReadoutFormats& formats) {
    m_XFormat = formats.xFormat;
    m_YFormat = formats.yFormat;
    m_XUnit = formats.xUnit;
    m_YUnit = formats.yUnit;
}

PlotReadoutFormats TPlotBase::ReadoutFormats() const { return {m_XFormat, m_YFormat, m_XUnit, m_YUnit}; }

// Stores the values without laying anything out. Margins and pane gap take effect at the next
// LayoutPlotArea, the box sizes at the next CreateReadoutBitmaps, which runs in OnCreatePlot and
// at each left press.
void TPlotBase::SetMargins(const PlotMargins& m) {
    m_ControlStripHeight = m.controlStrip;
    m_TopMargin = m.top;
    m_BottomMargin = m.bottom;
    m_LeftMargin = m.left;
    m_RightMargin = m.right;
    m_PaneGap = m.paneGap;
    m_XBoxWidth = m.xBoxWidth;
    m_XBoxHeight = m.xBoxHeight;
    m_YBoxWidth = m.yBoxWidth;
    m_YBoxHeight = m.yBoxHeight;
}

PlotMargins TPlotBase::Margins() const {
    PlotMargins m;
    m.controlStrip = m_ControlStripHeight;
    m.top = m_TopMargin;
    m.bottom = m_BottomMargin;
    m.left = m_LeftMargin;
    m.right = m_RightMargin;
    m.paneGap = m_PaneGap;
    m.xBoxWidth = m_XBoxWidth;
    m.xBoxHeight = m_XBoxHeight;
    m.yBoxWidth = m_YBoxWidth;
    m.yBoxHeight = m_YBoxHeight;
    return m;
}

void TPlotBase::ShowLogo(bool shown) {
    m_bShowLogo = shown ? 1 : 0;
    InvalidateRect(m_WatermarkRect, true);
}

// ZoomToRect receives a reference to m_MarkedRect itself, so an override that calls ClearSelection
// also empties its own argument; it should take the edges it needs first.
void TPlotBase::ApplyMarkedRect(const PixelRect& rect) {
    m_MarkedRect = rect;
    ZoomToRect(m_MarkedRect);
}

// Does in one step what a drag across the whole plot would do. The old selection is cleared first,
// and the mode is set before the new rectangle is handed to ZoomToRect.
void TPlotBase::SelectWholePlot() {
    ClearSelection();
    SetSelectionMode();
    ApplyMarkedRect(m_PlotArea);
}

bool TPlotBase::CreatePlotWindow(QMdiArea& area, const std::string& title, const platform::ScreenRect& rect,
                                 const QIcon& icon) {
    // A view has one window at a time: a second call leaves the existing one as it is and returns
    // false.
    if (m_pWindow) return false;
    m_BackgroundColour = platform::SystemColour(platform::SystemColourRole::ButtonFace);
    platform::PlotWindow* window = platform::PlotWindow::CreateMdiChild(area, m_pWindowEvents.get(), title, rect, icon);
    m_pWindow = window;
    window->SetBackgroundColour(m_BackgroundColour);
    window->setCursor(platform::ResourceCursor(platform::kPlotCursor));
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(window->OuterWindow(), this);
    // Shown once the view holds its window: the first size and activation come at once.
    window->OuterWindow()->show();
    return true;
}

void TPlotBase::ApplyMinimumSize() {
    if (m_pWindow) m_pWindow->SetLeastClientSize(MinimumClientSize());
}

void TPlotBase::DestroyPlotWindow() {
    // The pacer goes first so that no waiting live drawing can run against a window being
    // destroyed. Calling this again does no harm, as each step is skipped or has no effect once
    // its object is gone.
    m_pLivePacer.reset();
    m_pPlacement.reset();
    if (m_pWindow) m_pWindow->Destroy();
    m_pWindow = nullptr;
}

platform::PlotWindow* TPlotBase::Window() const { return m_pWindow.data(); }

void TPlotBase::SetWindowTitle(const std::string& title) {
    if (m_pWindow) m_pWindow->OuterWindow()->setWindowTitle(platform::ToQString(title));
}

TPlotBase::WindowCanvas::WindowCanvas(TPlotBase& view) : m_View(view) {
    // While a canvas is open on the window's picture, a nested WindowCanvas borrows it instead of
    // starting a second painter on the same image, which Qt does not allow. Save here and Restore
    // in the destructor keep the nested user's pen, clip and draw mode from leaking into the outer
    // drawing.
    if (view.m_pOpenCanvas) {
        m_pCanvas = view.m_pOpenCanvas;
        m_pCanvas->Save();
        return;
    }
    // Without a window the canvas stays null and the object tests false, so users check it before
    // drawing.
    if (!view.m_pWindow) return;
    m_pOwn = std::make_unique<Canvas>(view.m_pWindow->Image());
    m_pCanvas = m_pOwn.get();
    view.m_pOpenCanvas = m_pCanvas;
}

TPlotBase::WindowCanvas::~WindowCanvas() {
    if (!m_pOwn) {
        if (m_pCanvas) m_pCanvas->Restore();
        return;
    }
    // Only the outermost canvas gets here. It is unregistered and its painter ended before the
    // picture is shown. Then either the noted rectangles are shown or, when none were noted and
    // m_bOnlyTouched is not set, the whole window. The list of separate rectangles lives in the
    // view, so entries made through a nested canvas are shown here too; it is emptied even when
    // there is no window, so nothing stale carries over.
    m_View.m_pOpenCanvas = nullptr;
    m_pOwn.reset();
    std::vector<PixelRect>& apart = m_View.m_TouchedApart;
    if (m_View.m_pWindow) {
        if (!m_Touched.IsEmpty()) apart.push_back(m_Touched);
        if (apart.empty() && !m_bOnlyTouched)
            m_View.m_pWindow->ShowAll();
        else
            m_View.m_pWindow->Show(apart);
    }
    apart.clear();
}

void TPlotBase::WindowCanvas::TouchedApart(const PixelRect& rect) {
    // Kept as a rectangle of its own, unlike Touched, which merges. Two small areas far apart are
    // then shown without the space between them.
    if (!rect.IsEmpty()) m_View.m_TouchedApart.push_back(rect);
}

void TPlotBase::WindowCanvas::Touched(const PixelRect& rect) {
    if (rect.IsEmpty()) return;
    if (m_Touched.IsEmpty()) {
        m_Touched = rect;
        return;
    }
    // Grows one bounding rectangle. Touching {10, 10, 20, 20} and then {100, 10, 110, 20} gives
    // {10, 10, 110, 20}, the gap included.
    m_Touched = PixelRect{std::min(m_Touched.left, rect.left), std::min(m_Touched.top, rect.top),
                          std::max(m_Touched.right, rect.right), std::max(m_Touched.bottom, rect.bottom)};
}

// Without a window the result is an empty rectangle, which makes LayoutPlotArea keep the areas it
// had.
PixelRect TPlotBase::GetClientRect() const { return m_pWindow ? m_pWindow->ClientRect() : PixelRect{}; }

void TPlotBase::InvalidateRect(const PixelRect& rect, bool erase) {
    if (m_pWindow) m_pWindow->Invalidate(rect, erase);
}

void TPlotBase::Invalidate(bool erase) {
    if (m_pWindow) m_pWindow->InvalidateAll(erase);
}

void TPlotBase::UpdateWindow() {
    // A repaint draws on the picture too, which the open canvas is drawing on; it waits for
    // the event loop then.
    if (!m_pWindow || m_pOpenCanvas) return;
    // Inside a live drawing the frame pacer started, the repaints are left to the event loop,
    // which carries them out in the same pass, in one paint with the other views' drawing.
    if (m_pLivePacer && m_pLivePacer->InPacedRun()) return;
    // A waiting live drawing is carried out before the invalidated parts are painted, so both
    // appear together. It runs the view's own code, so m_pWindow is tested again afterwards.
    FlushLiveDraw();
    if (m_pWindow) m_pWindow->UpdateNow();
}

void TPlotBase::RequestLiveDraw() {
    if (!m_pWindow) return;
    // The pacer is made at the first request, so views that never draw live carry none;
    // DestroyPlotWindow drops it, and a later request makes a new one.
    if (!m_pLivePacer) m_pLivePacer = std::make_unique<platform::FramePacer>([this] { RunLiveDraw(); });
    m_pLivePacer->Request();
}

bool TPlotBase::IsLiveDrawPending() const { return m_pLivePacer && m_pLivePacer->Pending(); }

void TPlotBase::FlushLiveDraw() {
    // With a canvas open the request is left waiting: drawing now would mix into whatever is being
    // drawn, with that canvas's state.
    if (m_pLivePacer && !m_pOpenCanvas) m_pLivePacer->RunNow();
}

void TPlotBase::RunLiveDraw() {
    if (m_CursorMarks == CursorMarks::None) {
        DrawLive();
        return;
    }
    // The held marks are inverted away before the view redraws and inverted back afterwards;
    // otherwise the new drawing would cover them and the later removal would paint them in
    // instead. m_bCursorMarksLifted tells OnPaint, should a paint happen during DrawLive, not to
    // add them in between.
    InvertCursorMarksOnWindow();
    m_bCursorMarksLifted = true;
    DrawLive();
    m_bCursorMarksLifted = false;
    InvertCursorMarksOnWindow();
}

void TPlotBase::SetPlotCursor(const QCursor* cursor) {
    if (cursor && m_pWindow) m_pWindow->setCursor(*cursor);
}

std::string TPlotBase::ProgramIniPath() const { return m_pActions ? m_pActions->ProgramIniPath() : std::string(); }

// ---- layout and scrolling

void TPlotBase::LayoutPlotArea() {
    // Cuts the plot area out of the client area by the margins and, when it is shown, the scroll
    // bar's height. The panes are derived from the plot area, so a change of margins, pane count
    // or scroll bar needs this call before painting.
    const PixelRect client = GetClientRect();
    const int scrollBar = GetScrollBarHeight();
    // Too small a window keeps the area it had, so no rectangle is ever turned inside out.
    if (client.Width() <= m_LeftMargin + m_RightMargin || client.Height() <= m_TopMargin + m_BottomMargin + scrollBar)
        return;
    m_PlotArea = PixelRect{client.left + m_LeftMargin, client.top + m_TopMargin, client.right - m_RightMargin,
                           client.bottom - m_BottomMargin - scrollBar};
    // With one pane m_LowerPaneRect keeps its former value, so users of it must check m_PaneCount
    // first.
    if (m_PaneCount == 1) {
        m_UpperPaneRect = m_PlotArea;
        return;
    }
    // Both panes get the same height and an odd row comes off the gap. For a plot area from 50 to
    // 451 and a gap of 20: half height 200, half gap 10, upper pane 50 to 241 and lower pane 260
    // to 451, each 191 high with 19 rows between them.
    const int halfHeight = m_PlotArea.Height() / 2;
    const int halfGap = m_PaneGap / 2;
    m_UpperPaneRect = m_PlotArea;
    m_UpperPaneRect.bottom = m_PlotArea.bottom - halfHeight - halfGap;
    m_LowerPaneRect = m_PlotArea;
    m_LowerPaneRect.top = m_PlotArea.bottom - m_UpperPaneRect.Height();
}

void TPlotBase::UpdateScrollBar() {
    // The limit is refreshed even without a window, as m_ScrollLimit does not depend on the bar's
    // existence.
    UpdateScrollLimit();
    if (!m_pWindow) return;
    const PixelRect place{m_PlotArea.left, m_PlotArea.bottom, m_PlotArea.right, m_PlotArea.bottom + kScrollBarHeight};
    QScrollBar* bar = m_pWindow->ScrollBar();
    if (!bar) {
        m_pWindow->CreateScrollBar(place);
        bar = m_pWindow->ScrollBar();
        bar->setVisible(m_bScrollBarShown != 0);
    } else {
        // The thumb's position is noted before setRange below, which may pull the bar's value into
        // a smaller range.
        m_ScrollPos = bar->sliderPosition();
        bar->setGeometry(place.left, place.top, std::max(place.Width(), 0), kScrollBarHeight);
    }
    bar->setRange(0, std::max(m_ScrollLimit, 0));
    bar->setEnabled(true);
}

namespace {
constexpr int kPaperUnitsDpi = 600;
// Converts lengths given in 1/600 inch to device pixels, rounding towards zero: 20 units are 10
// pixels at 300 dpi and 3 at 96 dpi. The product is formed in 64 bits so that it cannot overflow.
// Without a device the units come back unchanged.
int PaperUnits(const QPaintDevice* device, bool across, int units) {
    const int dpi = device ? (across ? device->logicalDpiX() : device->logicalDpiY()) : kPaperUnitsDpi;
    return int(int64_t(units) * dpi / kPaperUnitsDpi);
}
}  // namespace

int TPlotBase::PaperX(Canvas& dc, int units) { return PaperUnits(dc.Painter().device(), true, units); }
int TPlotBase::PaperY(Canvas& dc, int units) { return PaperUnits(dc.Painter().device(), false, units); }

int TPlotBase::AxisTitleX(Canvas& dc, int paneLeft, int labelRight, const std::vector<AxisLabel>& ticks) const {
    // On screen the title has a fixed place. On paper it stands 0.65 inch left of the pane, or
    // further left when the widest tick label reaches that far. At 300 dpi with pane left 400,
    // label right 380, widest label 150 and line height 40: 400 - 195 = 205 against 380 - 150 - 10
    // - 40 = 180, so 180. The widths are measured in the canvas's current font, so the label font
    // must be selected before the call.
    if (!m_bPrinting) return 4;
    int widestLabel = 0;
    for (const AxisLabel& tick : ticks) widestLabel = std::max(widestLabel, dc.TextExtent(tick.Text).width);
    const QPaintDevice* device = dc.Painter().device();
    const int dpiX = device ? device->logicalDpiX() : kPaperUnitsDpi;
    // The turned title's cell reaches one line height right of its x.
    const int clear = labelRight - widestLabel - PaperX(dc, 20) - dc.TextExtent("0").height;
    return std::min(paneLeft - int(0.65 * dpiX), clear);
}

void TPlotBase::DrawTurnedTitle(Canvas& dc, const platform::FontSpec& font, int x, int centre, int low, int high,
                                const std::string& text) {
    // Measures the text unturned, because its width becomes the height it takes once turned. If it
    // is longer than high - low it is shrunk, then shortened, and at last the centre is moved so
    // that both ends stay inside. A 101 pixel text between 0 and 200 may have its centre from 51
    // to 150.
    platform::FontSpec turned = font;
    turned.escapement = 0;
    dc.SetFont(turned);
    int length = dc.TextExtent(text).width;
    const int room = std::max(high - low, 1);
    if (length > room && font.height != 0) {
        // Smaller in proportion (and a step further where glyphs do not shrink in proportion),
        // but never below a readable 8 pixels.
        const int height = std::abs(font.height);
        // The first guess scales the height: 15 with 100 pixels of room for a 150 pixel text gives
        // 10. The loop then steps down one at a time until the text fits or the least height is
        // reached. The sign of font.height is kept throughout.
        int smaller = std::max(kLeastTitleHeight, int(int64_t(height) * room / length));
        for (;;) {
            turned.height = font.height < 0 ? -smaller : smaller;
            dc.SetFont(turned);
            length = dc.TextExtent(text).width;
            if (length <= room || smaller <= kLeastTitleHeight) break;
            --smaller;
        }
    }
    // Longer than the room even at that size: the end gives way to an ellipsis, so that the
    // title stays clear of what lies beyond its room.
    std::string shown = text;
    if (length > room) {
        const std::string ellipsis = "\u2026";
        // Letters are removed as whole code points, so a character outside the basic plane is
        // never cut in half. Blanks left at the end are trimmed before the ellipsis. The loop ends
        // with the ellipsis alone if nothing else fits; text cannot be empty here, as its length
        // exceeded a room of at least 1.
        std::u32string letters = QString::fromStdString(text).toStdU32String();
        do {
            letters.pop_back();
            shown = QString::fromStdU32String(letters).trimmed().toStdString() + ellipsis;
            length = dc.TextExtent(shown).width;
        } while (length > room && !letters.empty());
    }
    // Turned upwards, the text's cell reaches length - length / 2 rows above the centre and
    // length / 2 below it.
    centre = length <= room ? std::clamp(centre, low + (length - length / 2), high - length / 2) : (low + high) / 2;
    // The turn of 900 tenths of a degree is set only now, after all measuring, and the font
    // selected again with it.
    turned.escapement = 900;
    dc.SetFont(turned);
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    dc.TextOut(x, centre, shown);
}

void TPlotBase::DrawColourBarUnits(Canvas& dc, const std::string& units) {
    // Turned, its top a font height and 4 pixels inside the right margin's outer edge, so that
    // it never leaves the window.
    const int x = m_PlotArea.right + m_RightMargin - m_ReadoutFontHeight - 4;
    const int centre = (m_PlotArea.top + m_PlotArea.bottom) / 2;
    if (!m_bPrinting) {
        DrawTurnedTitle(dc, m_ReadoutFont, x, centre, m_PlotArea.top, m_PlotArea.bottom, units);
        return;
    }
    // On paper the units keep the readout font's size and are cut with an ellipsis to the plot
    // area's height, instead of being shrunk as on screen. The metrics come from the unturned
    // font, since the text's width is what runs along the plot.
    platform::FontSpec rotated = m_ReadoutFont;
    rotated.escapement = 900;
    dc.SetFont(rotated);
    dc.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
    const QFontMetrics metrics(platform::ResolveFont(m_ReadoutFont));
    const QString shown =
        metrics.elidedText(platform::ToQString(units), Qt::ElideRight, std::max(m_PlotArea.Height(), 0));
    dc.TextOut(x, centre, shown.toStdString());
}

// Gives the length of the text at the smallest height DrawTurnedTitle shrinks to, so that a view
// can ask for that much room in its minimum size. A font already at or below that height is
// measured as it is.
int TPlotBase::LeastTurnedTitleLength(const platform::FontSpec& font, const std::string& text) {
    platform::FontSpec smallest = font;
    smallest.escapement = 0;
    if (std::abs(font.height) > kLeastTitleHeight) smallest.height = font.height < 0 ? -kLeastTitleHeight : kLeastTitleHeight;
    return QFontMetrics(platform::ResolveFont(smallest)).horizontalAdvance(platform::ToQString(text));
}

// Paper has no scroll bar, so during printing no room is taken for it even when the window shows
// one.
int TPlotBase::GetScrollBarHeight() { return m_bScrollBarShown && !m_bPrinting ? kScrollBarHeight : 0; }

void TPlotBase::ShowPlotScrollBar() {
    if (m_bScrollBarShown) return;
    // The flag changes before the layout, because LayoutPlotArea reads it through
    // GetScrollBarHeight and shortens the panes by the bar's height. The early return above spares
    // an unchanged bar the relayout and repaint.
    m_bScrollBarShown = 1;
    if (m_pWindow && m_pWindow->ScrollBar()) m_pWindow->ScrollBar()->show();
    LayoutPlotArea();
    UpdateScrollBar();
    InvalidatePlotAndFrames();
}

void TPlotBase::HidePlotScrollBar() {
    if (!m_bScrollBarShown) return;
    // Same order as in ShowPlotScrollBar. The repaint comes after the layout, so it covers the
    // plot area in its new, taller form.
    m_bScrollBarShown = 0;
    if (m_pWindow && m_pWindow->ScrollBar()) m_pWindow->ScrollBar()->hide();
    LayoutPlotArea();
    UpdateScrollBar();
    InvalidatePlotAndFrames();
}

void TPlotBase::InvalidatePlotAndFrames() {
    // The pane frames lie outside the plot area and move with the panes, so they are repainted
    // with it.
    InvalidateRect(PixelRect{m_PlotArea.left - 2, m_PlotArea.top - 2, m_PlotArea.right + 2,
                             m_PlotArea.bottom + GetScrollBarHeight() + 2},
                   true);
}

void TPlotBase::ResetVisibleRange() {
    m_FirstVisible = 0;
    m_LastVisible = 100;
}

void TPlotBase::UpdateScrollLimit() { m_ScrollLimit = 100; }

void TPlotBase::SetPaneLayout(int paneCount) {
    // Counts other than 1 and 2 are ignored. The pane rectangles stay as they are until the next
    // LayoutPlotArea, normally through RefreshPlot.
    if ((paneCount == 1 || paneCount == 2) && paneCount != m_PaneCount) m_PaneCount = paneCount;
}

void TPlotBase::OnHScroll(int code, int position) {
    QScrollBar* bar = m_pWindow ? m_pWindow->ScrollBar() : nullptr;
    if (!bar) return;
    // The bins are unsigned, so they are converted before subtracting; a reversed range then gives
    // a negative span instead of a huge one, and the page step becomes 0.
    const int span = int(m_LastVisible) - int(m_FirstVisible);
    const int page = std::max(span, 0) / 4;
    int target = bar->value();
    switch (code) {
    case platform::kScrollLineLeft: target -= 1; break;
    case platform::kScrollLineRight: target += 1; break;
    case platform::kScrollPageLeft: target -= page; break;
    case platform::kScrollPageRight: target += page; break;
    case platform::kScrollThumbPosition: target = position; break;
    case platform::kScrollThumbTrack: return;  // the view follows only when the thumb is let go
    default: break;
    }
    // The bar limits the value to its range, and the limited value is read back. With 900 to 1300
    // visible, a value of 950 and a limit of 1000, a page to the right asks for 950 + 100 and gets
    // 1000; adding the span of 400 gives 1000 to 1400, so scrolling keeps the width.
    bar->setValue(target);
    m_FirstVisible = uint32_t(std::max(bar->value(), 0));
    m_LastVisible = uint32_t(std::max(int(m_FirstVisible) + span, 0));
    RefreshPlot();
}

// ---- selection and zoom

void TPlotBase::ExtendSelection(int x, int y) {
    // An all-zero rectangle means that no box has been started. The first call makes one a single
    // pixel wide (or high) across the whole plot, kept inside it by the clamp; its upper bound is
    // guarded so that it never lies below the lower one.
    if (m_MarkedRect == PixelRect{}) {
        if (m_SelectionAxis == 0) {
            x = std::clamp(x, m_PlotArea.left, std::max(m_PlotArea.left, m_PlotArea.right));
            m_MarkedRect = PixelRect{x, m_PlotArea.top, x + 1, m_PlotArea.bottom};
        } else {
            y = std::clamp(y, m_PlotArea.top, std::max(m_PlotArea.top, m_PlotArea.bottom));
            m_MarkedRect = PixelRect{m_PlotArea.left, y, m_PlotArea.right, y + 1};
        }
        return;
    }
    // Later calls move only the far edge and may leave it left of or above the start. A press at x
    // 200 gives left 200, right 201; dragging to 150 gives right 150. The edges are put in order
    // where the box is drawn and when the button is released.
    if (m_SelectionAxis == 0)
        m_MarkedRect.right = x;
    else
        m_MarkedRect.bottom = y;
}

// The base only leaves zoom mode; turning the rectangle into a visible range is left to the views.
void TPlotBase::ZoomToRect(const PixelRect&) { m_bZoomMode = 0; }

void TPlotBase::ClearSelection() {
    m_MarkedRect = PixelRect{};
    m_bZoomMode = 0;
}

void TPlotBase::UpdateColors() {
    m_BackgroundColour = platform::SystemColour(platform::SystemColourRole::ButtonFace);
    if (m_pWindow) m_pWindow->SetBackgroundColour(m_BackgroundColour);
}

// ---- readouts and cursor lines

void TPlotBase::CreateReadoutBitmaps() {
    // A box size of 0 or less gives a null image, which the draw and erase functions take as "no
    // readout". New images hold undefined pixels, so the save-unders are meaningful only after a
    // box has been drawn.
    auto make = [](int w, int h) { return w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB32) : QImage(); };
    m_XBoxBitmap = make(m_XBoxWidth, m_XBoxHeight);
    m_XSaveUnder = make(m_XBoxWidth, m_XBoxHeight);
    m_YBoxBitmap = make(m_YBoxWidth, m_YBoxHeight);
    m_YSaveUnder = make(m_YBoxWidth, m_YBoxHeight);
}

namespace {

// Draws a readout box at `box`: the pixels under it go into `saveUnder`, then the box with the
// text centred near its top.
void DrawReadoutBox(Canvas& dc, const PixelRect& box, QImage& boxBitmap, QImage& saveUnder,
                    const platform::FontSpec& font, const std::string& text) {
    // The picture under the box is taken before anything is drawn, as the matching erase function
    // puts exactly these pixels back.
    QImage under = dc.CopyOut(box);
    if (under.isNull()) return;  // a device without pixels to keep cannot show the box either
    saveUnder = under;
    {
        // The inner scope ends the painting on boxBitmap before the bitmap is copied to the
        // canvas.
        Canvas b(boxBitmap);
        b.SetPen(platform::Pen{kBlack, 1});
        b.SetBrush(platform::Brush::Solid(kWhite));
        b.Rectangle(PixelRect{0, 0, boxBitmap.width(), boxBitmap.height()});
        b.SetFont(font);
        b.SetTextColour(kBlack);
        b.SetBackColour(kWhite);
        b.SetTextAlign(platform::TextHAlign::Center, platform::TextVAlign::Top);
        b.TextOut(boxBitmap.width() / 2, 1, text);
    }
    dc.CopyFrom(boxBitmap, PixelRect{0, 0, boxBitmap.width(), boxBitmap.height()}, box.left, box.top);
}

}  // namespace

void TPlotBase::DrawXReadout(Canvas& dc, const PixelRect& pane, int x, int y, double value) {
    // A coordinate of 0 stands for "no cursor". The box lies above the pane, one pixel clear of it
    // and centred on x: with a width of 61 and x 300 it spans 270 to 331. EraseXReadout repeats
    // this arithmetic and must stay in step with it.
    if (x == 0 || y == 0 || m_XBoxBitmap.isNull() || m_XSaveUnder.isNull()) return;
    const int w = m_XBoxBitmap.width();
    const int h = m_XBoxBitmap.height();
    const PixelRect box{x - w / 2, pane.top - h - 1, x - w / 2 + w, pane.top - 1};
    std::string text;
    FormatValue(text, value, m_XFormat, m_XUnit);
    DrawReadoutBox(dc, box, m_XBoxBitmap, m_XSaveUnder, m_ReadoutFont, text);
}

void TPlotBase::EraseXReadout(Canvas& dc, const PixelRect& pane, int x, int y) {
    // A box that was not drawn (x or y 0) has nothing under it to put back.
    if (x == 0 || y == 0 || m_XSaveUnder.isNull()) return;
    const int w = m_XSaveUnder.width();
    const int h = m_XSaveUnder.height();
    dc.CopyFrom(m_XSaveUnder, PixelRect{0, 0, w, h}, x - w / 2, pane.top - h - 1);
}

void TPlotBase::DrawYReadout(Canvas& dc, const PixelRect& pane, int x, int y, double value) {
    // Placed like the x readout, but left of the pane and centred on y. EraseYReadout computes the
    // same corner.
    if (x == 0 || y == 0 || m_YBoxBitmap.isNull() || m_YSaveUnder.isNull()) return;
    const int w = m_YBoxBitmap.width();
    const int h = m_YBoxBitmap.height();
    const PixelRect box{pane.left - w - 1, y - h / 2, pane.left - 1, y - h / 2 + h};
    std::string text;
    FormatValue(text, value, m_YFormat, m_YUnit);
    DrawReadoutBox(dc, box, m_YBoxBitmap, m_YSaveUnder, m_ReadoutFont, text);
}

void TPlotBase::EraseYReadout(Canvas& dc, const PixelRect& pane, int x, int y) {
    if (x == 0 || y == 0 || m_YSaveUnder.isNull()) return;
    const int w = m_YSaveUnder.width();
    const int h = m_YSaveUnder.height();
    dc.CopyFrom(m_YSaveUnder, PixelRect{0, 0, w, h}, pane.left - w - 1, y - h / 2);
}

void TPlotBase::DrawCrosshair(Canvas& dc, const PixelRect& pane, int x, int y) {
    dc.Save();
    dc.SetClipRect(pane);
    Line(dc, pane.left, y, pane.right, y);
    Line(dc, x, pane.top, x, pane.bottom);
    dc.Restore();
}

void TPlotBase::DrawHarmonicCursor(Canvas& dc, const PixelRect& pane, int x, int y) {
    // The count and positions depend only on the point passed in as far as the drawing goes, so a
    // repeat with the same point has to produce the same lines for inversion to remove them. The
    // loop starts at 2 because the crosshair already marks the cursor itself, and it is capped at
    // kMaxHarmonicLines.
    const int count = GetHarmonicCount(x, y);
    if (count <= 1) return;
    const int axis = GetFrequencyAxis();
    dc.Save();
    dc.SetClipRect(pane);
    for (int k = 2; k <= std::min(count, kMaxHarmonicLines); ++k) {
        QPoint p;
        GetHarmonicPosition(p, k, x, y);
        // Harmonic positions are offsets into the pane: x from its left edge, y upwards from its
        // bottom edge.
        if (axis == 0)
            Line(dc, pane.left + p.x(), pane.top, pane.left + p.x(), pane.bottom);
        else if (axis == 1)
            Line(dc, pane.left, pane.bottom - p.y(), pane.right, pane.bottom - p.y());
    }
    dc.Restore();
}

void TPlotBase::DrawSidebandCursor(Canvas& dc, const PixelRect& pane, int x, int y) {
    const int axis = GetFrequencyAxis();
    dc.Save();
    dc.SetClipRect(pane);
    // One line stays at the anchor and one across it follows the cursor. The sideband pairs below
    // are computed from both points; they come back as offsets from the pane's left or bottom
    // edge, while the anchor and cursor are in window coordinates.
    if (axis == 0) {
        Line(dc, m_Anchor.x(), pane.top, m_Anchor.x(), pane.bottom);
        Line(dc, pane.left, y, pane.right, y);
    } else if (axis == 1) {
        Line(dc, pane.left, m_Anchor.y(), pane.right, m_Anchor.y());
        Line(dc, x, pane.top, x, pane.bottom);
    }
    for (int k = 1; k <= kSidebandLines; ++k) {
        QPoint upper;
        QPoint lower;
        GetUpperSidebandPosition(upper, k, m_Anchor.x(), m_Anchor.y(), x, y);
        GetLowerSidebandPosition(lower, k, m_Anchor.x(), m_Anchor.y(), x, y);
        if (axis == 0) {
            Line(dc, pane.left + upper.x(), pane.top, pane.left + upper.x(), pane.bottom);
            Line(dc, pane.left + lower.x(), pane.top, pane.left + lower.x(), pane.bottom);
        } else if (axis == 1) {
            Line(dc, pane.left, pane.bottom - upper.y(), pane.right, pane.bottom - upper.y());
            Line(dc, pane.left, pane.bottom - lower.y(), pane.right, pane.bottom - lower.y());
        }
    }
    dc.Restore();
}

void TPlotBase::DrawZoomBox(Canvas& dc, const PixelRect& plotArea, const PixelRect& marked) {
    // The outline touches each of its pixels once, so that a second drawing in invert mode
    // takes it away whichever way the box was dragged.
    const PixelRect r = Normalised(marked);
    if (r.IsEmpty()) return;
    dc.Save();
    dc.SetClipRect(plotArea);
    Line(dc, r.left, r.top, r.right, r.top);
    // A box one row high consists of the top line alone; drawing the bottom line as well would
    // invert the same pixels back.
    if (r.bottom - 1 > r.top) Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    // The sides start below the top row and stop before the bottom row, so the corners are not
    // inverted twice. In a box one pixel wide, as ExtendSelection starts it, left and right
    // columns coincide and only one is drawn.
    if (r.bottom - 2 > r.top) {
        Line(dc, r.left, r.top + 1, r.left, r.bottom - 1);
        if (r.right - 1 > r.left) Line(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    dc.Restore();
}

void TPlotBase::DrawAnchorLine(Canvas& dc, const QPoint& point) {
    Line(dc, m_Anchor.x(), m_Anchor.y(), point.x(), point.y());
}

// Toggles the marks: one call puts them on, the next with unchanged state takes them off. Until
// they are removed, the mode flags, m_LastCursor, m_CursorClip, m_Anchor and m_MarkedRect must
// therefore still describe what was drawn. The readout boxes are not part of it; they are restored
// from their save-unders.
void TPlotBase::InvertCursorMarks(Canvas& dc) {
    if (m_CursorMarks == CursorMarks::None) return;
    dc.Save();
    dc.ClearClip();
    dc.SetPen(platform::Pen{});
    dc.SetDrawMode(platform::DrawMode::Invert);
    BeginCursorDrawing(dc);
    if (m_CursorMarks == CursorMarks::ZoomBox) {
        DrawZoomBox(dc, m_PlotArea, m_MarkedRect);
    } else {
        const PixelRect& pane = m_CursorClip;
        const QPoint at = m_LastCursor;
        // The choice of marks has to match what OnLButtonDown and OnPlotMouseMove draw in each
        // mode, or an inversion would leave lines behind.
        if (!m_bSidebandMode) DrawCrosshair(dc, pane, at.x(), at.y());
        if (m_bHarmonicMode) DrawHarmonicCursor(dc, pane, at.x(), at.y());
        if (m_bSidebandMode) DrawSidebandCursor(dc, pane, at.x(), at.y());
        if (m_bDeltaMode) DrawAnchorLine(dc, at);
    }
    EndCursorDrawing(dc);
    dc.Restore();
}

void TPlotBase::InvertCursorMarksOnWindow() {
    WindowCanvas dc(*this);
    if (!dc) return;
    InvertCursorMarks(*dc);
    // The marks lie within the plot area, so showing that part of the picture is enough.
    dc.Touched(m_PlotArea);
}

// Readout formats: 0 the integer part; 1, 2, 4, 5, 6 that many decimals; 100 exponent form;
// 101 decimals by magnitude (3 below 1, 2 below 10, 1 below 100, none from 100); 201 and 202
// a time of day from seconds with milli- or microseconds (no unit); any other 3 decimals.
void TPlotBase::FormatValue(std::string& text, double value, int code, const std::string& unit) {
    const char* u = unit.c_str();
    switch (code) {
    case 0: {
        constexpr double kLongMax = double(std::numeric_limits<long>::max());
        // The fraction is cut off, not rounded: 3.9 shows as 3 and -3.9 as -3. A NaN shows as 0.
        const double whole = std::isnan(value) ? 0.0 : std::clamp(std::trunc(value), -kLongMax, kLongMax);
        text = Printf("%ld%s", static_cast<long>(whole), u);
        break;
    }
    case 1: text = Printf("%4.1f%s", value, u); break;
    case 2: text = Printf("%4.2f%s", value, u); break;
    case 4: text = Printf("%4.4f%s", value, u); break;
    case 5: text = Printf("%4.5f%s", value, u); break;
    case 6: text = Printf("%4.6f%s", value, u); break;
    case 100: text = Printf("%4.1e%s", value, u); break;
    case 101: {
        // The magnitude decides, so signs do not matter: 0.5 gives "0.500", 5 gives "5.00" and 50
        // gives "50.0". The choice is made before rounding, so 9.999 still gets two decimals and
        // reads "10.00".
        const double m = std::fabs(value);
        const char* format = m < 1.0 ? "%4.3f%s" : m < 10.0 ? "%4.2f%s" : m < 100.0 ? "%4.1f%s" : "%4.0f%s";
        text = Printf(format, value, u);
        break;
    }
    case 201: text = FormatSeconds(true, false, value, 0); break;
    case 202: text = FormatSeconds(true, false, value, 1); break;
    default: text = Printf("%4.3f%s", value, u); break;
    }
}

// ---- painting

void TPlotBase::DrawPaneFrame(Canvas& dc, const PixelRect& r) {
    if (m_bPrinting) {
        dc.Save();
        dc.SetPen(platform::Pen{kBlack, 0});
        dc.SetDrawMode(platform::DrawMode::Copy);
        dc.MoveTo(r.left, r.bottom);
        dc.LineTo(r.right, r.bottom);
        dc.LineTo(r.right, r.top);
        dc.LineTo(r.left, r.top);
        dc.LineTo(r.left, r.bottom);
        dc.Restore();
        return;
    }
    const uint32_t light = platform::SystemColour(platform::SystemColourRole::ButtonHighlight);
    const uint32_t dark = platform::SystemColour(platform::SystemColourRole::ButtonShadow);
    // Two pixel wide bands, light at the bottom and right, dark at the top and left, make the pane
    // look sunken. The dark bands are filled last and so own the corners they share with the light
    // ones.
    dc.FillRect(PixelRect{r.left - 1, r.bottom - 1, r.right + 1, r.bottom + 1}, light);
    dc.FillRect(PixelRect{r.right - 1, r.top - 1, r.right + 1, r.bottom + 1}, light);
    dc.FillRect(PixelRect{r.left - 1, r.top - 1, r.right + 1, r.top + 1}, dark);
    dc.FillRect(PixelRect{r.left - 1, r.top - 1, r.left + 1, r.bottom + 1}, dark);
}

void TPlotBase::PaintPaneFrames(Canvas& dc, int, const PixelRect& update) {
    const int scrollBar = GetScrollBarHeight();
    auto frame = [&](const PixelRect& r) { DrawPaneFrame(dc, r); };
    if (m_PaneCount == 1) {
        // In printing the update test is passed over: PrintPlot hands on the client rectangle,
        // while the panes may have been laid out in paper coordinates. The frame also encloses the
        // scroll bar below the plot.
        if (m_PlotArea.Intersects(update) || m_bPrinting) {
            PixelRect r = m_PlotArea;
            r.bottom += scrollBar;
            frame(Inflated(r, 1));
        }
        return;
    }
    if (m_UpperPaneRect.Intersects(update) || m_bPrinting) frame(Inflated(m_UpperPaneRect, 1));
    if (m_LowerPaneRect.Intersects(update) || m_bPrinting) {
        PixelRect r = m_LowerPaneRect;
        r.bottom += scrollBar;
        frame(Inflated(r, 1));
    }
}

void TPlotBase::PaintControlStrip(Canvas& dc, int, const PixelRect& update) {
    if (m_bPrinting) return;
    const PixelRect client = GetClientRect();
    const PixelRect strip{0, 0, client.right, m_ControlStripHeight};
    if (!strip.Intersects(update)) return;
    dc.FillRect(strip, platform::SystemColour(platform::SystemColourRole::ButtonFace));
    dc.FillRect(PixelRect{0, 0, strip.right, 1}, kWhite);
    dc.FillRect(PixelRect{0, strip.bottom - 1, strip.right, strip.bottom}, kBlack);
}

void TPlotBase::PlaceWatermark() {
    // Places the logo in the plot's top right corner, one pixel inside. It depends on m_PlotArea,
    // so it has to be called again after the layout changes, as OnSize does.
    const QImage& logo = WatermarkLogo();
    if (logo.isNull()) {
        m_WatermarkRect = PixelRect{};
        return;
    }
    m_WatermarkRect = PixelRect{m_PlotArea.right - logo.width() - 1, m_PlotArea.top + 1, m_PlotArea.right - 1,
                                m_PlotArea.top + logo.height() + 1};
}

void TPlotBase::DrawWatermark(Canvas& dc, const PixelRect& rect, const PixelRect& update) {
    if (!rect.Intersects(update) || m_bPrinting || !m_bShowLogo) return;
    // The ini file is read at each paint that reaches the logo, so a changed setting shows without
    // a restart. The answer is kept in m_bLogoHidden for the live drawings.
    const std::string hide = platform::IniFile(ProgramIniPath()).ReadString("FileIO", "HideLogo", "FALSE");
    m_bLogoHidden = strcasecmp(hide.c_str(), "TRUE") == 0 ? 1 : 0;
    if (m_bLogoHidden) return;
    // The logo's own transparency lets the plot show round it.
    dc.BlendImage(WatermarkLogo(), rect.left, rect.top);
}

void TPlotBase::DrawWatermarkOverCopy(Canvas& dc, const PixelRect& copied) {
    // The ini's choice as the last paint read it: a live drawing reads no file.
    if (!m_WatermarkRect.Intersects(copied) || m_bPrinting || !m_bShowLogo || m_bLogoHidden) return;
    // Clipped to the freshly copied part: outside it the logo is still on the picture, and
    // blending its half-transparent pixels a second time would make them stronger.
    dc.Save();
    dc.IntersectClipRect(copied);
    dc.BlendImage(WatermarkLogo(), m_WatermarkRect.left, m_WatermarkRect.top);
    dc.Restore();
}

void TPlotBase::RepaintUnderLogo(Canvas& dc) {
    if (!m_bShowLogo || m_bLogoHidden || m_WatermarkRect.IsEmpty()) return;
    dc.Save();
    dc.IntersectClipRect(m_WatermarkRect);
    // The paint without its logo, which then goes on once as the last paint found it: a live
    // redraw reads no file.
    m_bShowLogo = 0;
    // Blending cannot be undone, so the plot under the logo is painted afresh first. The flag must
    // be 1 again before DrawWatermarkOverCopy, which draws nothing while it is 0.
    PaintPlot(dc, 0, m_WatermarkRect);
    m_bShowLogo = 1;
    dc.Restore();
    DrawWatermarkOverCopy(dc, m_WatermarkRect);
}

void TPlotBase::PaintPlot(Canvas& dc, int flag, const PixelRect& update) {
    // The base paints only the frames and the strip; a view's override adds its axes and traces.
    PaintPaneFrames(dc, flag, update);
    PaintControlStrip(dc, flag, update);
}

// ---- the views' answers (none in the base)

double TPlotBase::GetXValueAt(int, int) { return 0.0; }
double TPlotBase::GetYValueAt(int, int) { return 0.0; }
// With no harmonics, DrawHarmonicCursor draws nothing for a view that does not override this.
int TPlotBase::GetHarmonicCount(int, int) { return 0; }
void TPlotBase::GetHarmonicPosition(QPoint& point, int, int, int) { point = QPoint(0, 0); }
void TPlotBase::GetUpperSidebandPosition(QPoint& point, int, int, int, int, int) { point = QPoint(0, 0); }
void TPlotBase::GetLowerSidebandPosition(QPoint& point, int, int, int, int, int) { point = QPoint(0, 0); }
// 0 means that frequency runs along x, 1 along y; the harmonic and sideband lines are drawn across
// that axis, and other values draw none.
int TPlotBase::GetFrequencyAxis() { return 0; }
void TPlotBase::SnapCursorToTrace(QPoint&) {}
// Called in a pair with EndCursorDrawing round the drawing of inverted marks, so a view can adjust
// the canvas for them.
void TPlotBase::BeginCursorDrawing(Canvas&) {}
void TPlotBase::EndCursorDrawing(Canvas&) {}
bool TPlotBase::CanCut() { return false; }
bool TPlotBase::CanCopy() { return false; }
bool TPlotBase::IsTimeView() { return false; }
bool TPlotBase::HasMarkedRect() { return false; }
bool TPlotBase::CanPlaySelection() { return false; }

void TPlotBase::GetSelectedSampleRange(float* start, float* end) {
    *start = 0.0f;
    *end = 0.0f;
}

void TPlotBase::SetSelectionMode() { m_bZoomMode = 0; }

namespace {

// Id 0 is reserved: without text the item is a separator, with text it heads a submenu, filled by
// recursion. It cannot serve as a command, because TrackPopupMenu returns 0 when nothing was
// chosen.
void FillMenu(QMenu& menu, const std::vector<PlotMenuItem>& items) {
    for (const PlotMenuItem& item : items) {
        if (item.id == 0 && item.text.empty()) {
            menu.addSeparator();
        } else if (item.id == 0) {
            FillMenu(*menu.addMenu(platform::ToQString(item.text)), item.submenu);
        } else {
            QAction* action = menu.addAction(platform::ToQString(item.text));
            action->setData(item.id);
            action->setEnabled(item.enabled);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

}  // namespace

// Blocks until the menu closes, with events still being handled meanwhile. `at` is in window
// coordinates; 0 comes back when the menu is dismissed or there is no window.
int TPlotBase::TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint at) {
    platform::PlotWindow* window = Window();
    if (!window) return 0;
    QMenu menu(window);
    FillMenu(menu, items);
    const QAction* chosen = menu.exec(window->mapToGlobal(at));
    return chosen ? chosen->data().toInt() : 0;
}

void TPlotBase::ActivatePlotWindow() {
    platform::PlotWindow* window = Window();
    QMdiSubWindow* sub = window ? window->SubWindow() : nullptr;
    if (sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
}

void TPlotBase::RunCursorMenu(bool annotate, int x, int y, const std::function<void(int)>& run) {
    // Opened while the left button holds a cursor. The command runs first, while the cursor and
    // its values still stand; then the release is carried out by hand, since the menu takes over
    // the mouse and the view may not receive the real one.
    ActivatePlotWindow();
    if (const int chosen = TrackPopupMenu(PlotCursorMenu(annotate), QPoint(x, y))) run(chosen);
    OnLButtonUp(0, x, y);
}

bool TPlotBase::PutTextOnClipboard(const std::string& text) {
    // The session is released on leaving the function. The text is stored as its bytes without a
    // closing zero, and the old contents are dropped only once the clipboard is known to be open.
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return false;
    clipboard->Empty();
    clipboard->SetData(platform::kClipboardText, std::vector<uint8_t>(text.begin(), text.end()));
    return true;
}

// ---- helpers of the views

bool TPlotBase::AcceptRedrawTime(bool intervalFlag, float intervalSecs, float time) {
    // Without an interval, or at a time of 0 or less, a redraw is accepted and the stored time
    // left alone. Otherwise one interval must have passed: with 0.5 s and a last redraw at 2.0, a
    // block at 2.3 is refused and one at 2.5 accepted and remembered.
    if (!intervalFlag || time <= 0.0f) return true;
    if (time >= m_LastRedrawTime + intervalSecs) {
        m_LastRedrawTime = time;
        return true;
    }
    // Data time running backwards resets the reference, but the block itself is still refused:
    // after 2.5, a block at 0.1 sets it to 0, and with 0.5 s the next one from 0.5 on is drawn.
    if (time < m_LastRedrawTime) m_LastRedrawTime = 0.0f;  // a new run
    return false;
}

void TPlotBase::MovePointerTo(const QPoint& point) {
    if (!m_pWindow) return;
    // Stored before the pointer moves, because the move produces a mouse event that
    // OnPlotMouseMove has to recognise and skip; otherwise snapping would answer its own movement.
    m_PointerMovedTo = point;
    QCursor::setPos(m_pWindow->mapToGlobal(point));
}

void TPlotBase::ShowScrollPosition(bool shown, int position) {
    if (shown)
        ShowPlotScrollBar();
    else
        HidePlotScrollBar();
    // The range may have changed the span the scroll bar was set up for.
    UpdateScrollLimit();
    // Assigned after the bar was shown or hidden, since UpdateScrollBar overwrites m_ScrollPos
    // with the old thumb position. The range is set before the value, which the bar would
    // otherwise limit to the previous range.
    m_ScrollPos = position;
    if (QScrollBar* bar = m_pWindow ? m_pWindow->ScrollBar() : nullptr) {
        bar->setRange(0, std::max(m_ScrollLimit, 0));
        bar->setValue(position);
    }
}

QWidget* TPlotBase::ChildControl(int id) const {
    // Finds a control by its object name, which must be its id in decimal, such as "401". Only
    // direct children of the window are searched.
    return m_pWindow ? m_pWindow->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly) : nullptr;
}

void TPlotBase::PlaceChild(QWidget* widget, const PixelRect& r) {
    if (widget) widget->setGeometry(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

void TPlotBase::LayoutPrintPage(Canvas&, PrintOptions) {}

bool TPlotBase::PlotTitleShown(const PixelRect& pane, const PixelRect& update) const {
    // On screen the name is drawn only when the update starts at or above the pane's top, as an
    // update beginning lower does not touch the space above the pane. On paper the ini setting
    // decides; anything but "FALSE", in either case of letters, prints it.
    if (!m_bPrinting) return pane.top >= update.top;
    const std::string print = platform::IniFile(ProgramIniPath()).ReadString("FileIO", "PrintPlotTitle", "TRUE");
    return strcasecmp(print.c_str(), "FALSE") != 0;
}

bool TPlotBase::LayOutPrintedPlot(Canvas& dc, const PrintOptions& options, double rightInches) {
    const QPaintDevice* device = dc.Painter().device();
    if (!device) return false;
    const SpectrumPaneGeometry page = LayoutSpectrumPrintPage(
        device->logicalDpiX(), device->logicalDpiY(), dc.Width(), dc.Height(), options.MarginLeft, options.MarginRight,
        options.MarginTop, options.MarginBottom, m_PaneCount, rightInches);
    // Overwrites the screen layout with paper coordinates. PrintPlot brings the screen layout back
    // with RefreshPlot when it was called with selfLayout.
    m_PlotArea = page.PlotArea;
    m_UpperPaneRect = page.UpperPane;
    if (m_PaneCount == 2) m_LowerPaneRect = page.LowerPane;
    return true;
}

// ---- creation, refresh, redraw

void TPlotBase::OnCreatePlot() {
    // The pointers refer to shared cursor resources and are not owned. The font and bitmaps are
    // set before RefreshPlot, because a view's override may already lay out or draw with them.
    m_pPlotCursor = &platform::ResourceCursor(platform::kPlotCursor);
    m_pTrackingCursor = &platform::ResourceCursor(platform::kTrackingCursor);
    m_pZoomCursor = &platform::ResourceCursor(platform::kZoomCursor);
    m_pArrowCursor = &platform::ResourceCursor(0);
    m_ReadoutFont = platform::FontSpec{"Arial", 15};
    m_ReadoutFontHeight = 15;
    SetPlotCursor(m_pArrowCursor);
    CreateReadoutBitmaps();
    PlaceWatermark();
    RefreshPlot();
}

void TPlotBase::RefreshPlot() {
    // Layout comes before the scroll bar, which is placed from m_PlotArea, and the visible range
    // comes last, when the plot's width is known. Clearing the redraw time lets AcceptRedrawTime
    // count its interval from 0 again.
    m_LastRedrawTime = 0.0f;
    ApplyMinimumSize();
    LayoutPlotArea();
    UpdateScrollBar();
    ResetVisibleRange();
    if (m_pActions) m_pActions->UpdateTitle();
}

void TPlotBase::RedrawPlot(float) {
    // The panes are invalidated without erasing, which avoids a flash of background, and painted
    // at once through UpdateWindow unless that leaves them to the event loop.
    if (m_PaneCount == 1) {
        InvalidateRect(m_PlotArea, false);
    } else {
        InvalidateRect(m_LowerPaneRect, false);
        InvalidateRect(m_UpperPaneRect, false);
    }
    UpdateWindow();
}

void TPlotBase::ShowAnalysedBlock(const AnalysedBlockTimes& times) { RedrawPlot(times.redraw); }

// ---- window messages

void TPlotBase::OnPaint(Canvas& dc) {
    PaintPlot(dc, 1, GetClientRect());
    // The paint drew over the held cursor's marks where it painted (the canvas is limited to
    // that): they go back there, so that the release takes them off again.
    if (!m_bCursorMarksLifted) InvertCursorMarks(dc);
}

void TPlotBase::OnSize(int, int, int) {
    // The watermark is placed after the refresh, as it hangs on the new plot area.
    RefreshPlot();
    PlaceWatermark();
    Invalidate(true);
}

void TPlotBase::OnLButtonDblClk(unsigned, int, int) {}
void TPlotBase::OnRButtonDown(unsigned, int, int) {}
void TPlotBase::OnRButtonUp(unsigned, int, int) {}

void TPlotBase::OnClose() {
    if (m_pActions) m_pActions->OnClosingView(this);
}

void TPlotBase::OnMDIActivate() {
    if (m_pActions) m_pActions->OnRefreshBars(this);
}

void TPlotBase::OnKeyUp(unsigned key, unsigned repeat, unsigned flags) {
    if (m_pActions) m_pActions->OnKeyUp(key, repeat, flags);
}

// ---- the mouse

PixelRect TPlotBase::GetPaneRectAt(int x, int y) const {
    // With one pane the plot area is returned even for a point outside it, so callers test
    // Contains themselves. With two panes a point in the gap or margins gives an empty rectangle,
    // which contains nothing.
    if (m_PaneCount == 1) return m_PlotArea;
    if (m_UpperPaneRect.Contains(x, y)) return m_UpperPaneRect;
    if (m_LowerPaneRect.Contains(x, y)) return m_LowerPaneRect;
    return PixelRect{};
}

void TPlotBase::OnLButtonDown(unsigned flags, int x, int y) {
    // All cursor state is cleared before the point is tested, so a press outside the panes leaves
    // no tracking from an earlier press behind.
    m_bDeltaMode = 0;
    m_bHarmonicMode = 0;
    m_bSidebandMode = 0;
    m_bTracking = 0;
    m_CursorMarks = CursorMarks::None;
    m_LastCursor = QPoint(0, 0);
    m_CursorClip = PixelRect{};
    CreateReadoutBitmaps();
    const PixelRect pane = GetPaneRectAt(x, y);
    if (!pane.Contains(x, y)) return;

    if (m_bZoomMode) {
        // The rectangle must be all zero for ExtendSelection to start a new box at this point. The
        // inner block closes the canvas, and so shows the box, before the pointer shape changes.
        m_MarkedRect = PixelRect{};
        m_CursorClip = pane;
        {
            WindowCanvas dc(*this);
            if (dc) {
                dc->SetDrawMode(platform::DrawMode::Invert);
                BeginCursorDrawing(*dc);
            }
            ExtendSelection(x, y);
            if (dc) DrawZoomBox(*dc, m_PlotArea, m_MarkedRect);
            m_bTracking = 1;
            if (dc) {
                EndCursorDrawing(*dc);
                m_CursorMarks = CursorMarks::ZoomBox;
            }
        }
        SetPlotCursor(m_pZoomCursor);
        return;
    }

    m_bTracking = 1;
    const bool control = flags & platform::kMouseControl;
    const bool shift = flags & platform::kMouseShift;
    // Control and shift together must be tested first; either of the single tests would also match
    // that combination.
    if (control && shift)
        m_bSidebandMode = 1;
    else if (control)
        m_bDeltaMode = 1;
    else if (shift)
        m_bHarmonicMode = 1;
    ClearSelection();
    SetPlotCursor(m_pTrackingCursor);
    m_CursorClip = pane;
    QPoint point(x, y);
    SnapCursorToTrace(point);
    // Snapping may move the point out of the pane, for a trace beyond the shown scale, so it is
    // brought back before values are read and lines drawn.
    point = ClampedInto(point, m_CursorClip);

    m_XValue = GetXValueAt(point.x(), point.y());
    m_YValue = GetYValueAt(point.x(), point.y());
    const bool relative = m_bDeltaMode || m_bSidebandMode;
    // In delta and sideband mode the press point becomes the reference: its absolute values are
    // kept in the anchor, and the readouts start at 0.
    if (relative) {
        m_Anchor = point;
        m_AnchorXValue = m_XValue;
        m_AnchorYValue = m_YValue;
    }
    WindowCanvas dc(*this);
    if (dc) {
        dc->SetDrawMode(platform::DrawMode::Invert);
        BeginCursorDrawing(*dc);
        if (!m_bSidebandMode) {
            DrawCrosshair(*dc, pane, point.x(), point.y());
            if (m_bHarmonicMode) DrawHarmonicCursor(*dc, pane, point.x(), point.y());
        }
        // The x box is drawn before the y box; the erasing elsewhere goes the other way round.
        DrawXReadout(*dc, pane, point.x(), point.y(), relative ? 0.0 : m_XValue);
        DrawYReadout(*dc, pane, point.x(), point.y(), relative ? 0.0 : m_YValue);
        if (m_bSidebandMode) DrawSidebandCursor(*dc, pane, point.x(), point.y());
        EndCursorDrawing(*dc);
        m_CursorMarks = CursorMarks::Cursor;
    }
    m_LastCursor = point;
}

void TPlotBase::OnPlotMouseMove(unsigned, int x, int y) {
    if (m_PointerMovedTo) {
        const QPoint moved = *m_PointerMovedTo;
        m_PointerMovedTo.reset();
        if (moved == QPoint(x, y)) return;  // the pointer's own move onto the trace
    }
    QPoint point(x, y);
    // While the button is held the point stays in the pane where the press began, even when the
    // pointer leaves it or the window.
    if (m_bTracking) point = ClampedInto(point, m_CursorClip);

    if (m_bZoomMode && m_bTracking) {
        SetPlotCursor(m_pZoomCursor);
        WindowCanvas dc(*this);
        if (dc) {
            dc->SetDrawMode(platform::DrawMode::Invert);
            BeginCursorDrawing(*dc);
            // Drawing the old box again removes it; only then may ExtendSelection change
            // m_MarkedRect. Both drawings share one canvas, so the window shows the change in one
            // step.
            DrawZoomBox(*dc, m_PlotArea, m_MarkedRect);
        }
        ExtendSelection(point.x(), point.y());
        if (dc) {
            DrawZoomBox(*dc, m_PlotArea, m_MarkedRect);
            EndCursorDrawing(*dc);
        }
        return;
    }

    const PixelRect pane = GetPaneRectAt(point.x(), point.y());
    if (m_bTracking && pane.Contains(point.x(), point.y())) {
        SetPlotCursor(m_pTrackingCursor);
        SnapCursorToTrace(point);
        point = ClampedInto(point, m_CursorClip);
        const QPoint last = m_LastCursor;
        WindowCanvas dc(*this);
        if (dc) {
            dc->SetDrawMode(platform::DrawMode::Invert);
            BeginCursorDrawing(*dc);
            // Each mark is drawn twice: at the last point to remove it and at the new one to show
            // it. m_LastCursor is therefore updated only after both, at the end of the branch.
            if (!m_bSidebandMode) {
                DrawCrosshair(*dc, pane, last.x(), last.y());
                DrawCrosshair(*dc, pane, point.x(), point.y());
            }
            if (m_bHarmonicMode) {
                DrawHarmonicCursor(*dc, pane, last.x(), last.y());
                DrawHarmonicCursor(*dc, pane, point.x(), point.y());
            }
            if (m_bSidebandMode) {
                DrawSidebandCursor(*dc, pane, last.x(), last.y());
                DrawSidebandCursor(*dc, pane, point.x(), point.y());
            }
            if (m_bDeltaMode) {
                DrawAnchorLine(*dc, last);
                DrawAnchorLine(*dc, point);
            }
            // The boxes go in the reverse order of their drawing, so that where they overlap
            // each puts back exactly what it covered.
            EraseYReadout(*dc, pane, last.x(), last.y());
            EraseXReadout(*dc, pane, last.x(), last.y());
        }
        const bool relative = m_bDeltaMode || m_bSidebandMode;
        // In the relative modes the readouts show the distance from the anchor: with the anchor at
        // 50 and the cursor at 62.5, 12.5 is shown. The anchor's values stay absolute, so the
        // differences do not add up from move to move.
        m_XValue = GetXValueAt(point.x(), point.y()) - (relative ? m_AnchorXValue : 0.0);
        m_YValue = GetYValueAt(point.x(), point.y()) - (relative ? m_AnchorYValue : 0.0);
        if (dc) {
            DrawXReadout(*dc, pane, point.x(), point.y(), m_XValue);
            DrawYReadout(*dc, pane, point.x(), point.y(), m_YValue);
            EndCursorDrawing(*dc);
        }
        m_LastCursor = point;
        return;
    }

    if (m_bZoomMode)
        SetPlotCursor(m_pZoomCursor);
    else
        SetPlotCursor(pane.Contains(point.x(), point.y()) ? m_pPlotCursor : m_pArrowCursor);
}

void TPlotBase::OnLButtonUp(unsigned, int x, int y) {
    QPoint point(x, y);
    if (m_bTracking) point = ClampedInto(point, m_CursorClip);

    if (m_bZoomMode) {
        // Only a box that a press started ends in a zoom.
        if (m_bTracking) {
            // The box is inverted away while m_MarkedRect still holds the drawn edges.
            // m_CursorMarks is cleared before the zoom, so that a repaint it causes does not put
            // the box back.
            InvertCursorMarksOnWindow();
            m_CursorMarks = CursorMarks::None;
            ExtendSelection(point.x(), point.y());
            m_MarkedRect = Normalised(m_MarkedRect);
            ZoomToRect(m_MarkedRect);
            m_bTracking = 0;
            m_CursorClip = PixelRect{};
            SetPlotCursor(m_pPlotCursor);
        }
    } else {
        const PixelRect pane = GetPaneRectAt(point.x(), point.y());
        if (m_bTracking && pane.Contains(point.x(), point.y())) {
            // Every line goes where it was drawn: at the last (snapped) cursor point.
            const QPoint last = m_LastCursor;
            {
                WindowCanvas dc(*this);
                if (dc) {
                    // The readout boxes are restored from their save-unders and the lines inverted
                    // away at the last cursor point, not at the release point, which may differ.
                    // The marks are cleared before the canvas closes and shows the picture.
                    EraseYReadout(*dc, pane, last.x(), last.y());
                    EraseXReadout(*dc, pane, last.x(), last.y());
                    InvertCursorMarks(*dc);
                }
                m_CursorMarks = CursorMarks::None;
            }
            m_CursorClip = PixelRect{};
            SetPlotCursor(m_pPlotCursor);
            m_bTracking = 0;
            auto corner = [&](const PixelRect& p) {
                InvalidateRect(PixelRect{p.left - m_XBoxWidth / 2, p.top - m_YBoxHeight / 2, p.left - 1, p.top - 1},
                               true);
            };
            corner(m_UpperPaneRect);
            if (m_PaneCount == 2) corner(m_LowerPaneRect);
        }
    }

    // The mode flags are cleared only now, as InvertCursorMarks needed them to know which lines to
    // remove.
    m_bDeltaMode = 0;
    m_bHarmonicMode = 0;
    m_bSidebandMode = 0;
    InvalidateReadoutStrips(m_UpperPaneRect);
    if (m_PaneCount == 2) InvalidateReadoutStrips(m_LowerPaneRect);
}

void TPlotBase::InvalidateReadoutStrips(const PixelRect& p) {
    // Repaints the bands left of, above and right of the pane, where readout boxes may have
    // covered labels or titles; the pane itself is left out.
    InvalidateRect(PixelRect{p.left - m_XBoxWidth, p.top - m_YBoxHeight, p.left - 1, p.bottom + m_YBoxHeight}, true);
    InvalidateRect(PixelRect{p.left - m_XBoxWidth, p.top - m_YBoxHeight - 1, p.right + m_XBoxWidth, p.top - 1}, true);
    InvalidateRect(PixelRect{p.right + 1, p.top - m_YBoxHeight - 1, p.right + 200, p.bottom + m_YBoxHeight + 1}, true);
}

// ---- printing

void TPlotBase::PrintPlot(Canvas& dc, const PrintOptions& options, bool selfLayout, int pagePosition) {
    const PixelRect client = GetClientRect();
    QPainter& painter = dc.Painter();
    const QPaintDevice* device = painter.device();
    if (!device) return;
    const int horzRes = dc.Width();
    const int vertRes = dc.Height();
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    const int left = int(options.MarginLeft * dpiX);
    const int right = int(options.MarginRight * dpiX);
    const int bottom = int(options.MarginBottom * dpiY);
    // The extra 0.75 inch at the top is the band of the header that the frame prints.
    const int top = int(options.MarginTop * dpiY) + int(0.75 * dpiY);

    // The page border is drawn in plain device coordinates, before the scaling below is set up.
    dc.MoveTo(left, top);
    dc.LineTo(horzRes - right, top);
    dc.LineTo(horzRes - right, vertRes - bottom);
    dc.LineTo(left, vertRes - bottom);
    dc.LineTo(left, top);

    const bool viewWasOn = painter.viewTransformEnabled();
    const QRect oldWindow = painter.window();
    const QRect oldViewport = painter.viewport();
    // Without selfLayout the screen layout is kept and the painter maps the client area onto the
    // page. With it, no mapping is set and the view lays itself out for the paper in
    // LayoutPrintPage.
    const bool scaled = !selfLayout && client.Width() > 0 && client.Height() > 0;
    if (scaled) {
        painter.setWindow(0, 0, client.right, client.bottom);
        // Position 1 is the upper half of the page, 2 the lower half, anything else the whole.
        // With 6600 rows, top 750 and bottom 300, each half is 3300 - 300 - 750 = 2250 rows high,
        // starting at row 750 or 4050.
        if (pagePosition == 1)
            painter.setViewport(left, top, horzRes - right - left, vertRes / 2 - bottom - top);
        else if (pagePosition == 2)
            painter.setViewport(left, vertRes / 2 + top, horzRes - right - left, vertRes / 2 - bottom - top);
        else
            painter.setViewport(left, top, horzRes - right - left, vertRes - bottom - top);
    }

    // Text keeps its printed size, an eighth of an inch, however the screen layout is scaled.
    int fontHeight = dpiY / 8;
    // The painter enlarges the font along with the layout, so the height is divided by that scale
    // first. At 600 dpi the target is 75; 5550 printable rows for a client height of 555 give a
    // scale of 10, and 7.5 rounds to 8.
    if (scaled && vertRes - bottom - top > 0) {
        const double scale = double(vertRes - bottom - top) / client.Height();
        fontHeight = int(fontHeight / scale + 0.5);
    }
    const platform::FontSpec screenFont = m_ReadoutFont;
    const int screenFontHeight = m_ReadoutFontHeight;
    m_ReadoutFont = platform::FontSpec{"Arial", fontHeight};
    m_ReadoutFontHeight = fontHeight;
    // Many helpers read this flag for paper sizes, frames, logo and scroll bar, so it is set
    // before the layout and cleared before any screen repaint. The screen font was saved above and
    // is put back below.
    m_bPrinting = 1;
    LayoutPrintPage(dc, options);
    PaintPlot(dc, 1, client);
    m_bPrinting = 0;
    // setWindow and setViewport switch the view transform on by themselves, so its former state is
    // restored last.
    if (scaled) {
        painter.setWindow(oldWindow);
        painter.setViewport(oldViewport);
        painter.setViewTransformEnabled(viewWasOn);
    }
    m_ReadoutFont = screenFont;
    m_ReadoutFontHeight = screenFontHeight;

    Invalidate(true);
    // A self-laid-out print has left paper coordinates in the pane rectangles; the refresh
    // computes them for the window again.
    if (selfLayout) RefreshPlot();
}

// ---- copying and saving the picture

QImage TPlotBase::GetPlotPicture() {
    if (!m_pWindow) return QImage();
    // The picture shows the newest data: a live drawing still waiting for its frame is drawn
    // first.
    FlushLiveDraw();
    // The control strip is left out: a client of 800 by 600 with a strip of 30 gives a picture of
    // 800 by 570 taken from row 30 down. A null image tells the callers that there is nothing to
    // copy or save.
    const PixelRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height() - m_ControlStripHeight;
    if (width <= 0 || height <= 0) return QImage();
    QImage picture = m_pWindow->Grab(PixelRect{0, m_ControlStripHeight, width, m_ControlStripHeight + height});
    if (picture.isNull()) return picture;
    // The black border replaces the outermost pixels of the picture, so its size does not change.
    Canvas border(picture);
    border.SetPen(platform::Pen{kBlack, 1});
    border.MoveTo(0, 0);
    border.LineTo(width - 1, 0);
    border.LineTo(width - 1, height - 1);
    border.LineTo(0, height - 1);
    border.LineTo(0, 0);
    return picture;
}

bool TPlotBase::CopyBitmapToClipboard() {
    const QImage picture = GetPlotPicture();
    if (picture.isNull()) return false;
    // The picture is encoded before the clipboard is opened and emptied, so a failure up to there
    // leaves the clipboard's contents alone.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) return false;
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return false;
    clipboard->Empty();
    return clipboard->SetData(platform::kClipboardImage, std::vector<uint8_t>(png.begin(), png.end()));
}

bool TPlotBase::WriteBitmapFile(const char* name) {
    // Taken before the file dialog opens, so the saved picture is the plot as it stood when the
    // command was given.
    const QImage picture = GetPlotPicture();
    const bool asked = name == nullptr;
    std::string path;
    if (name) {
        // The name is used whole: cut short it could name another file.
        path = name;
    } else {
        platform::FileDialogRequest request;
        request.title = "Select Bitmap File";
        request.filter = "Bitmap Files (*.bmp)";
        request.initialName = "*.bmp";
        request.defaultExtension = "bmp";
        request.promptOverwrite = true;
        path = platform::AskSaveFileName(request);
        if (path.empty()) return false;
    }
    // The format comes from the chosen path, and is passed to the writer explicitly, because the
    // name ReplaceFileSafely hands to the callback need not carry the same extension. A name
    // without a supported extension counts as a failed write.
    const QByteArray format = ImageFormatOf(path);
    const bool written =
        !picture.isNull() && !format.isEmpty() && platform::ReplaceFileSafely(path, [&](const std::string& file) {
            QImageWriter writer(platform::ToQString(file), format);
            return writer.write(picture);
        });
    // The message is shown only when the user picked the file here; a caller that passed a name
    // gets just the result and reports it itself if need be.
    if (!written && asked) platform::ShowErrorMessage("The bitmap file could not be written: " + path);
    return written;
}
