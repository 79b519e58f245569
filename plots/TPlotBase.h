#pragma once
// TPlotBase: the base of every plot window (time series, spectrum, phase, spectrogram, 3-D
// surface, and the measurement windows that draw plots). It owns what they share: the division
// of the client area into a control strip, margins and one or two panes; a scroll bar under the
// plot; the sunken pane frames; the watermark logo; the mouse cursors, readout boxes, zoom box
// and selection; printing, copying and saving the picture; and the notices to the frame when
// the window is closed or activated. It has no data of its own: the views draw inside the
// panes through the virtual operations below, each of which the views override as they need.
//
// The frame creates a view before its window and hands it raw pointers into its own objects; a
// view owns none of the data it draws. The class is plain: without a window (no Qt application
// needed) it lays nothing out and draws nothing. CreatePlotWindow gives it its window, a
// platform::PlotWindow in an MDI sub-window, whose events come to the message handlers below.
// Painting goes into the window's picture: a repaint runs PaintPlot, while cursors and live
// redraws draw into the picture through a WindowCanvas and only show what they drew. Cursor
// lines, zoom boxes and selections invert the pixels, so drawing twice erases.
//
// The frame gives a view its actions, title, readout formats and margins through the setters
// below; the state is the views' own (protected for the derived views and windows). GUI thread
// only.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PrintOptions.h"
#include "platform/core/PixelRect.h"
#include "platform/core/WindowGeometry.h"
#include "platform/ui/CanvasFont.h"
#include "plots/PlotMenu.h"

struct AxisLabel;

class FrameActions;
class QCursor;
class QIcon;
class QMdiArea;
class QWidget;
namespace platform {
class Canvas;
class FramePacer;
class PlotWindow;
class WidgetPlacement;
}  // namespace platform

// The readout boxes' formats (TPlotBase::FormatValue codes) and units.
struct PlotReadoutFormats {
    int xFormat = 101;
    int yFormat = 101;
    std::string xUnit;
    std::string yUnit;
};

// The strip's height, the margins round the plot area, the gap between two panes and the
// readout boxes' sizes, in pixels.
struct PlotMargins {
    int controlStrip = 30;
    int top = 50;
    int bottom = 30;
    int left = 20;
    int right = 20;
    int paneGap = 20;
    int xBoxWidth = 60;
    int xBoxHeight = 17;
    int yBoxWidth = 60;
    int yBoxHeight = 17;
};

// The times of an analysed block as the views take it, in seconds: the live redraw's time, and
// the run time and the label that a history (spectrogram, 3-D surface) records it under.
struct AnalysedBlockTimes {
    float redraw = 0.0f;
    float history = 0.0f;
    float historyLabel = 0.0f;
};

class TPlotBase {
public:
    static constexpr int kScrollBarHeight = 12;
    static constexpr int kMaxHarmonicLines = 1000;
    static constexpr int kSidebandLines = 12;  // on each side of the anchor

    TPlotBase();
    // Ends the window (later, when inside one of its handlers), the readout bitmaps and the
    // scroll bar. The data the view points to is not touched.
    virtual ~TPlotBase();
    TPlotBase(const TPlotBase&) = delete;
    TPlotBase& operator=(const TPlotBase&) = delete;

    // ---- the window
    // Makes the view's window in a new sub-window of `area`: the title, the view's icon, the
    // outer rectangle `rect` in the area's coordinates, the plot cursor and the background in
    // the button face colour; shown, and registered as the view's placed window. The frame
    // then calls OnCreatePlot. False when the view has a window already.
    bool CreatePlotWindow(QMdiArea& area, const std::string& title, const platform::ScreenRect& rect,
                          const QIcon& icon);
    // Hides the window and deletes it once control is back in the event loop; safe inside the
    // window's own handlers. Nothing without a window.
    void DestroyPlotWindow();
    platform::PlotWindow* Window() const;
    void SetWindowTitle(const std::string& title);

    // A canvas on the window's picture for drawing outside a paint: cursor lines, readout
    // boxes, live redraws. What it drew is shown (not repainted) when it goes. Canvases opened
    // while one is open share it (with its drawing state saved and restored). False without a
    // window.
    class WindowCanvas {
    public:
        explicit WindowCanvas(TPlotBase& view);
        ~WindowCanvas();
        WindowCanvas(const WindowCanvas&) = delete;
        WindowCanvas& operator=(const WindowCanvas&) = delete;
        explicit operator bool() const { return m_pCanvas != nullptr; }
        platform::Canvas& operator*() const { return *m_pCanvas; }
        platform::Canvas* operator->() const { return m_pCanvas; }
        // Only the rectangles named here (their union) are shown when the canvas goes, instead
        // of the whole window.
        void Touched(const platform::PixelRect& rect);
        // A rectangle shown on its own, not joined into the box of what Touched names.
        void TouchedApart(const platform::PixelRect& rect);
        // Nothing is shown when Touched and TouchedApart named nothing, instead of everything.
        void ShowsOnlyTouched() { m_bOnlyTouched = true; }

    private:
        TPlotBase& m_View;
        platform::PixelRect m_Touched;  // empty: show everything, unless m_bOnlyTouched
        bool m_bOnlyTouched = false;
        std::unique_ptr<platform::Canvas> m_pOwn;
        platform::Canvas* m_pCanvas = nullptr;
    };

    // The window's client rectangle (0, 0, width, height); empty without a window.
    platform::PixelRect GetClientRect() const;
    // Asks for `rect` to be repainted by PaintPlot, `erase` filling it with the background
    // colour first; carried out in the event loop or by UpdateWindow.
    void InvalidateRect(const platform::PixelRect& rect, bool erase);
    void Invalidate(bool erase);  // the whole client area
    // Carries out the pending live drawing and repaints now (later while a WindowCanvas is open).
    void UpdateWindow();
    // ---- live drawing at the display's pace
    // Asks for DrawLive to run once control is back in the event loop, at most once a display
    // frame: the views' live redraws record their new data and ask, and any number of asks
    // before the run give one drawing of the newest data. Nothing without a window.
    void RequestLiveDraw();
    bool IsLiveDrawPending() const;
    // Runs a pending DrawLive now (nothing while a WindowCanvas is open; the pacer runs it then).
    void FlushLiveDraw();
    // Draws what the live redraws recorded since the last drawing; the base draws nothing.
    virtual void DrawLive() {}
    // Shows a cursor over the window (one of the four cursor members); nothing for null.
    void SetPlotCursor(const QCursor* cursor);

    // ---- the plot operations, in the order the views know them
    // The plot area and panes from the client rectangle and the margins.
    virtual void LayoutPlotArea();
    // The smallest client area the view allows with its current options: at that size its
    // texts still stand apart. A zero extent sets no limit.
    virtual platform::ScreenSize MinimumClientSize() const { return {0, 0}; }
    // Keeps the window's client area from being made smaller than MinimumClientSize.
    void ApplyMinimumSize();
    // The scroll limit, then the scroll bar under the plot (made the first time), its range
    // 0 .. limit; the position is read back into m_ScrollPos.
    virtual void UpdateScrollBar();
    // 12 while the scroll bar is shown and the view is not printing, else 0.
    virtual int GetScrollBarHeight();
    virtual void ShowPlotScrollBar();
    virtual void HidePlotScrollBar();
    // Grows the marked rectangle to the point along the selection axis.
    virtual void ExtendSelection(int x, int y);
    // Applies a marked (normalised) rectangle: a zoom in zoom mode; in selection mode its time
    // span becomes the selection (time views). The base leaves zoom mode.
    virtual void ZoomToRect(const platform::PixelRect& rect);
    virtual void ResetVisibleRange();
    virtual void UpdateScrollLimit();
    // 1 or 2 panes; other values are ignored.
    virtual void SetPaneLayout(int paneCount);
    // Empties the marked rectangle and leaves zoom mode; the time views also erase the drawn
    // selection.
    virtual void ClearSelection();
    // The background in the button face colour again (after a system colour change).
    virtual void UpdateColors();
    // The readout boxes: the x value above the pane at column x, the y value left of the pane
    // at row y. Nothing when x or y is 0 or the bitmaps are missing; an erase puts back the
    // pixels the box covered.
    virtual void DrawXReadout(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y, double value);
    virtual void EraseXReadout(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y);
    virtual void DrawYReadout(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y, double value);
    virtual void EraseYReadout(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y);
    // Cursor lines, in the canvas's draw mode, clipped to the pane.
    virtual void DrawCrosshair(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y);
    virtual void DrawHarmonicCursor(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y);
    virtual void DrawSidebandCursor(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y);
    // The outline of the marked rectangle (normalised for drawing), clipped to the plot area.
    virtual void DrawZoomBox(platform::Canvas& dc, const platform::PixelRect& plotArea,
                             const platform::PixelRect& marked);
    // A readout text: the value in the format `code`, followed by `unit` (see the .cpp table).
    virtual void FormatValue(std::string& text, double value, int code, const std::string& unit);
    // A sunken edge one pixel outside the pane: the bottom and right side light, the top and
    // left side dark. On screen the lines are 2 pixels wide (the pixels on either side of the
    // frame rectangle's edge, outwards from the pane); on paper thin and black.
    void DrawPaneFrame(platform::Canvas& dc, const platform::PixelRect& frame);
    virtual void PaintPaneFrames(platform::Canvas& dc, int flag, const platform::PixelRect& update);
    virtual void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update);
    // The logo in `rect`, unless printing, the show-logo flag is clear or the program ini's
    // [FileIO] HideLogo reads "TRUE" in any letter case.
    virtual void DrawWatermark(platform::Canvas& dc, const platform::PixelRect& rect,
                               const platform::PixelRect& update);
    // The logo again over `copied`, where a live drawing put a picture without it: clipped to
    // that rectangle, so that the logo is blended once, as a full repaint draws it.
    void DrawWatermarkOverCopy(platform::Canvas& dc, const platform::PixelRect& copied);
    // Where the logo stands, what a full repaint draws, the logo last: a live drawing draws the
    // traces over it.
    void RepaintUnderLogo(platform::Canvas& dc);
    // The views' answers to the cursors; the base gives 0 and the point (0, 0).
    virtual double GetXValueAt(int x, int y);
    virtual double GetYValueAt(int x, int y);
    virtual int GetHarmonicCount(int x, int y);
    virtual void GetHarmonicPosition(QPoint& point, int k, int x, int y);
    virtual void GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y);
    virtual void GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y);
    // 0: frequency runs along x (positions are columns from the pane's left); 1: along y
    // (rows up from the pane's bottom).
    virtual int GetFrequencyAxis();
    virtual void SnapCursorToTrace(QPoint& point);
    virtual void BeginCursorDrawing(platform::Canvas& dc);
    virtual void EndCursorDrawing(platform::Canvas& dc);
    // Right after the window exists: cursors, readout font and bitmaps, watermark, refresh.
    virtual void OnCreatePlot();
    // The base paints the pane frames and the control strip.
    virtual void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update);
    // Layout, scroll bar and visible range again, and the frame's title; the frame calls it
    // after it has handed the view new data.
    virtual void RefreshPlot();
    // The live redraw after a block analysed at `time` (seconds): the base repaints the panes
    // at once.
    virtual void RedrawPlot(float time);
    // A block the processing chain has just analysed, for the view to show: the base redraws
    // at the block's time (RedrawPlot).
    virtual void ShowAnalysedBlock(const AnalysedBlockTimes& times);
    // Lets go of every object of the processing chain the view shows, without a repaint: the
    // chain is about to free them. The frame binds the view anew afterwards. The base holds none.
    virtual void DetachFromChain() {}
    // Empties the view's history of analysed blocks (the spectrogram's and 3-D surface's), as
    // when the chain whose spectra it recorded is rebuilt. The base keeps none.
    virtual void ResetHistory() {}
    // Prints the view on `dc` (a printer canvas) between the margins of `options`. With
    // `selfLayout` the view lays itself out in printer pixels (LayoutPrintPage); without, the
    // screen layout is scaled onto the page. `pagePosition` 1 prints on the upper half, 2 on
    // the lower half, anything else on the whole page.
    virtual void PrintPlot(platform::Canvas& dc, const PrintOptions& options, bool selfLayout, int pagePosition);
    virtual void LayoutPrintPage(platform::Canvas& dc, PrintOptions options);
    // The views' common page layout: the plot rectangle and panes in printer pixels between the
    // margins of `options`, `rightInches` kept free on the right (LayoutSpectrumPrintPage).
    // False, and nothing changed, when the canvas has no device.
    bool LayOutPrintedPlot(platform::Canvas& dc, const PrintOptions& options, double rightInches);
    // Whether a title above `pane` is drawn: on screen when the update reaches the pane's top,
    // on paper unless the program ini's [FileIO] PrintPlotTitle reads "FALSE" in any case.
    bool PlotTitleShown(const platform::PixelRect& pane, const platform::PixelRect& update) const;
    // Whether the Cut and Mute, and the Copy, Gain Adjust and DC Offset commands may act on the
    // view: the time views while a selection exists, the spectrum and phase views for Copy.
    virtual bool CanCut();
    virtual bool CanCopy();
    virtual bool IsTimeView();
    virtual bool HasMarkedRect();
    virtual bool CanPlaySelection();
    // The selection's start and end in seconds; both 0 when there is none.
    virtual void GetSelectedSampleRange(float* start, float* end);
    virtual void OnPlotMouseMove(unsigned flags, int x, int y);

    // ---- helpers of the views
    // The update-interval rule of a live redraw at acquisition `time`: true when it is to be
    // drawn. With the interval on and a time above 0 only once `intervalSecs` have passed since
    // the last drawn update (which then moves to `time`); a time below it starts over from 0.
    bool AcceptRedrawTime(bool intervalFlag, float intervalSecs, float time);
    // Moves the mouse pointer to a client point (a snap onto the trace); the move this causes is
    // not taken as the user's. Nothing without a window.
    void MovePointerTo(const QPoint& point);
    // Shows or hides the scroll bar, and sets its range (the scroll limit) and position.
    void ShowScrollPosition(bool shown, int position);
    // The window's child with control id `id` (its object name); null without one.
    QWidget* ChildControl(int id) const;
    // Puts a child widget at a client rectangle (an empty one makes it 0 wide or high).
    static void PlaceChild(QWidget* widget, const platform::PixelRect& rect);

    // ---- pop-up menus
    // Shows a pop-up menu at the client point and returns the chosen command, 0 for none (and
    // without a window). Tests answer it.
    virtual int TrackPopupMenu(const std::vector<PlotMenuItem>& items, QPoint at);
    // The window becomes the active MDI child (before a pop-up menu).
    void ActivatePlotWindow();
    // The menu of a held measurement cursor at (x, y) (PlotCursorMenu): the window made active
    // and a chosen command handed to `run`; then the measurement ends as if the button were let
    // go there.
    void RunCursorMenu(bool annotate, int x, int y, const std::function<void(int)>& run);
    // The clipboard emptied and given `text`; false when it could not be opened.
    static bool PutTextOnClipboard(const std::string& text);

    // Puts the view into selection mode, as its Select button does: selection mode on, zoom mode
    // off, Select shown pressed and Zoom released. The next ZoomToRect makes a selection.
    virtual void SetSelectionMode();

    // ---- window messages (flags are platform::MouseFlags)
    virtual void OnPaint(platform::Canvas& dc);
    virtual void OnSize(int type, int cx, int cy);
    virtual void OnLButtonDown(unsigned flags, int x, int y);
    virtual void OnLButtonUp(unsigned flags, int x, int y);
    virtual void OnLButtonDblClk(unsigned flags, int x, int y);
    virtual void OnRButtonDown(unsigned flags, int x, int y);
    virtual void OnRButtonUp(unsigned flags, int x, int y);
    // The plot scroll bar (platform::ScrollCode).
    virtual void OnHScroll(int code, int position);
    // The close box: the frame is told and destroys the view; the window does not close itself.
    // The view may be gone when this returns.
    virtual void OnClose();
    // The window became the active MDI child: the frame refreshes its bars.
    virtual void OnMDIActivate();
    // A released key goes to the frame's plot keyboard handler.
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);

    // ---- shared operations
    // The program ini file of the frame that made the view; empty without a frame.
    std::string ProgramIniPath() const;
    // The watermark rectangle in the plot area's top right corner (empty without the logo).
    void PlaceWatermark();
    // One pane: the plot area, wherever the point is; two: the pane holding the point, or empty.
    platform::PixelRect GetPaneRectAt(int x, int y) const;
    // The window below the control strip as shown, its child controls included, with a black
    // one-pixel border, the pending live drawing drawn first; a null image without a window or
    // with nothing below the strip.
    QImage GetPlotPicture();
    // Puts the picture on the clipboard as an image; false when there is no picture or the
    // clipboard cannot be opened (then nothing is reported).
    bool CopyBitmapToClipboard();
    // Writes the picture to `name`, in the image format its extension names (".bmp" a Windows
    // bitmap, ".png" ...). The file is written beside the target and renamed over it only when
    // complete. Without a name the save dialog asks for one (a cancel writes nothing), and a
    // failure is then reported by an error box naming the file. False when nothing was written.
    bool WriteBitmapFile(const char* name);

    // ---- what the frame gives a view when it makes it, before CreatePlotWindow
    // What the view asks of the frame; null for a view on its own.
    void SetActions(FrameActions* actions) { m_pActions = actions; }
    FrameActions* Actions() const { return m_pActions; }
    // The window title ("Spectrum", "Spectrum - Left", ...); shown at the next refresh.
    void SetTitle(const std::string& title) { m_Title = title; }
    const std::string& Title() const { return m_Title; }
    void SetReadoutFormats(const PlotReadoutFormats& formats);
    PlotReadoutFormats ReadoutFormats() const;
    void SetMargins(const PlotMargins& margins);
    PlotMargins Margins() const;
    // The logo shown or hidden; its place is repainted.
    void ShowLogo(bool shown);
    bool LogoShown() const { return m_bShowLogo != 0; }

    // ---- the layout and the cursor as they stand
    int PaneCount() const { return m_PaneCount; }
    const platform::PixelRect& PlotArea() const { return m_PlotArea; }
    const platform::PixelRect& UpperPaneRect() const { return m_UpperPaneRect; }
    const platform::PixelRect& LowerPaneRect() const { return m_LowerPaneRect; }
    const platform::PixelRect& WatermarkRect() const { return m_WatermarkRect; }
    const platform::FontSpec& ReadoutFont() const { return m_ReadoutFont; }
    int ReadoutFontHeight() const { return m_ReadoutFontHeight; }
    bool IsPrinting() const { return m_bPrinting != 0; }
    uint32_t BackgroundColour() const { return m_BackgroundColour; }
    bool IsZoomMode() const { return m_bZoomMode != 0; }
    bool IsDeltaMode() const { return m_bDeltaMode != 0; }
    bool IsHarmonicMode() const { return m_bHarmonicMode != 0; }
    bool IsSidebandMode() const { return m_bSidebandMode != 0; }
    bool IsTracking() const { return m_bTracking != 0; }
    // Where the cursor was last drawn; the axis a zoom box or selection is marked along (0 x).
    const QPoint& LastCursor() const { return m_LastCursor; }
    int SelectionAxis() const { return m_SelectionAxis; }
    // The zoom box or selection being marked; empty: none.
    const platform::PixelRect& MarkedRect() const { return m_MarkedRect; }
    // The visible range: the first and last index shown, and the scroll bar.
    uint32_t FirstVisible() const { return m_FirstVisible; }
    uint32_t LastVisible() const { return m_LastVisible; }
    bool IsScrollBarShown() const { return m_bScrollBarShown != 0; }
    int ScrollPosition() const { return m_ScrollPos; }
    int ScrollLimit() const { return m_ScrollLimit; }
    // The values the cursor readouts last showed.
    double XValue() const { return m_XValue; }
    double YValue() const { return m_YValue; }
    double LevelValue() const { return m_LevelValue; }
    // The acquisition time of the last live redraw drawn, seconds.
    float LastRedrawTime() const { return m_LastRedrawTime; }
    // A rectangle marked as a drag marks it and let go there: the zoom box or the selection it
    // makes (ZoomToRect).
    void ApplyMarkedRect(const platform::PixelRect& rect);
    // The selection made of the whole plot area, as Select All does on a time view.
    void SelectWholePlot();

protected:
    // ---- distances on paper
    // The views' printed offsets are given in the units of a 600-dpi printer; on any other
    // printer they keep their length, so that the texts they hold apart stay apart.
    static int PaperX(platform::Canvas& dc, int units);
    static int PaperY(platform::Canvas& dc, int units);
    // Where the turned amplitude title stands: 4 on screen; on paper 0.65 inch left of the pane,
    // or further left when the axis numbers (`ticks` in the current font, right-aligned at
    // `labelRight`) would reach it.
    int AxisTitleX(platform::Canvas& dc, int paneLeft, int labelRight, const std::vector<AxisLabel>& ticks) const;

    // Draws `text` in `font` turned to read upwards, its top at x, centred on row `centre` but
    // kept between rows `low` and `high`: moved towards the middle when it would pass them, in
    // a smaller font when it is longer than the room between them, and ending in an ellipsis
    // when it is longer even at the smallest size.
    static void DrawTurnedTitle(platform::Canvas& dc, const platform::FontSpec& font, int x, int centre, int low,
                                int high, const std::string& text);
    static constexpr int kLeastTitleHeight = 8;  // pixels, the smallest a turned title is drawn
    // The colour bar's units, turned, along the plot's height right of the bar's labels: on
    // screen as DrawTurnedTitle draws a title; on paper in the readout font, shortened with an
    // ellipsis to the plot's height.
    void DrawColourBarUnits(platform::Canvas& dc, const std::string& units);
    // The least room DrawTurnedTitle needs for `text` in `font`: its length in the smallest
    // font it is drawn in.
    static int LeastTurnedTitleLength(const platform::FontSpec& font, const std::string& text);
    // The least height of `panes` panes one above another: each holds a label at its top and
    // one at its bottom apart, with the gap between the panes.
    int LeastPanesHeight(int panes) const { return panes * 2 * (m_ReadoutFontHeight + 1) + (panes - 1) * m_PaneGap; }

    // ---- what the view asks of the frame that made it (null for a view on its own)
    FrameActions* m_pActions = nullptr;
    // The window title the frame gives the view ("Spectrum", "Spectrum - Left", ...).
    std::string m_Title;

    // ---- drawing
    platform::FontSpec m_ReadoutFont;  // "Arial" 15 from OnCreatePlot; the print font while printing
    int m_ReadoutFontHeight = 0;
    uint32_t m_BackgroundColour = 0xC0C0C0;  // the button face colour once the window exists
    uint8_t m_bPrinting = 0;
    uint8_t m_bShowLogo = 1;
    uint8_t m_bLogoHidden = 0;  // by the ini, as the last paint of the logo found it
    // ---- cursors (shared, never freed): plot 103, tracking 104, arrow, zoom 105
    const QCursor* m_pPlotCursor = nullptr;
    const QCursor* m_pTrackingCursor = nullptr;
    const QCursor* m_pArrowCursor = nullptr;
    const QCursor* m_pZoomCursor = nullptr;
    // ---- layout
    int32_t m_PaneCount = 2;
    platform::PixelRect m_PlotArea;  // the panes and the gap between them
    platform::PixelRect m_UpperPaneRect;
    platform::PixelRect m_LowerPaneRect;
    platform::PixelRect m_WatermarkRect;
    int m_ControlStripHeight = 30;
    int m_TopMargin = 50;
    int m_BottomMargin = 30;
    int m_LeftMargin = 20;
    int m_RightMargin = 20;
    int m_PaneGap = 20;
    int m_XBoxWidth = 60;
    int m_XBoxHeight = 17;
    int m_YBoxWidth = 60;
    int m_YBoxHeight = 17;
    // ---- readout boxes and the pixels under them, made anew at each button press
    QImage m_XBoxBitmap;
    QImage m_XSaveUnder;
    QImage m_YBoxBitmap;
    QImage m_YSaveUnder;
    // ---- cursor state
    double m_XValue = 0.0;
    double m_YValue = 0.0;
    double m_LevelValue = 0.0;  // the spectrogram's and the 3-D surface's level readout
    uint8_t m_bDeltaMode = 0;
    uint8_t m_bHarmonicMode = 0;
    uint8_t m_bSidebandMode = 0;
    uint8_t m_bTracking = 0;  // the left button is held
    QPoint m_LastCursor;
    QPoint m_Anchor;
    double m_AnchorXValue = 0.0;
    double m_AnchorYValue = 0.0;
    // The pane the held cursor stays in (the tracked point is kept inside); empty when free.
    platform::PixelRect m_CursorClip;
    // ---- zoom and selection
    uint8_t m_bZoomMode = 0;
    int32_t m_SelectionAxis = 0;       // 0 along x, 1 along y
    platform::PixelRect m_MarkedRect;  // the zoom box or selection being marked; empty: none
    // ---- scrolling (the scroll bar itself belongs to the window)
    uint8_t m_bScrollBarShown = 0;
    int m_ScrollPos = 0;
    uint32_t m_FirstVisible = 0;  // the visible range: first and last index shown
    uint32_t m_LastVisible = 0;
    int m_ScrollLimit = 0;
    // ---- live redraw
    float m_LastRedrawTime = 0.0f;  // acquisition time of the last drawn update, seconds
    // ---- readout formats (FormatValue codes) and units
    int m_XFormat = 101;
    int m_YFormat = 101;
    std::string m_XUnit;
    std::string m_YUnit;

private:
    class WindowEvents;
    // The readout bitmaps at the current box sizes.
    void CreateReadoutBitmaps();
    // The line from the anchor to the point (delta mode).
    void DrawAnchorLine(platform::Canvas& dc, const QPoint& point);
    // The held cursor's inverted marks (its lines, or the zoom box) drawn once more in invert
    // mode: put on where they are off, taken off where they are on. Readout boxes are not marks.
    void InvertCursorMarks(platform::Canvas& dc);
    void InvertCursorMarksOnWindow();
    // DrawLive, with the cursor's marks lifted before and put back after: a live drawing paints
    // over them, and the release's invert would then flip what it painted.
    void RunLiveDraw();
    // Repaints, with erase, the plot area and the pane frames round it.
    void InvalidatePlotAndFrames();
    // Repaints, with erase, the strips around a pane where the readout boxes were.
    void InvalidateReadoutStrips(const platform::PixelRect& pane);

    std::unique_ptr<WindowEvents> m_pWindowEvents;
    QPointer<platform::PlotWindow> m_pWindow;
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
    std::unique_ptr<platform::FramePacer> m_pLivePacer;  // made with the first request
    platform::Canvas* m_pOpenCanvas = nullptr;           // the open WindowCanvas's canvas
    std::vector<platform::PixelRect> m_TouchedApart;     // the open WindowCanvas's, kept for its capacity
    // The inverted marks a held button left in the picture; a paint puts them back where it
    // painted over them, except while a live drawing has them lifted.
    enum class CursorMarks : uint8_t { None, Cursor, ZoomBox };
    CursorMarks m_CursorMarks = CursorMarks::None;
    bool m_bCursorMarksLifted = false;
    // Where MovePointerTo last put the mouse pointer: its own move there is dropped.
    std::optional<QPoint> m_PointerMovedTo;
};
