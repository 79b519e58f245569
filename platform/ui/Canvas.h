#pragma once
// The drawing surface of owner-drawn windows, images and printers: pens, brushes, lines,
// polylines, polygons, rectangles, fills, clipping, text in fonts of a given cell height,
// pixel reads and writes, and copies between images.
//
// Pixel conventions, the ones window drawing code is written for:
// - a line or polyline leaves out its last point, so lines drawn end to end meet without
//   overlap, and a figure drawn twice in invert mode leaves the image as it was;
// - rectangles, fills and clip rectangles cover [left, right) × [top, bottom);
// - lines and shapes are never antialiased, so every pixel is exact; only text is smoothed.
// Colours are 0x00BBGGRR values, the form the settings records store.
//
// A canvas holds one QPainter on its device for its lifetime. Use it on the thread that made
// it; a widget canvas only inside that widget's paint event. Pixel reads and copies out work
// on image canvases only.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/PixelRect.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/RgbColour.h"

class QImage;
class QPaintDevice;

namespace platform {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };

struct Pen {
    uint32_t colour = 0;
    int width = 1;  // pixels; 0 and negative widths draw one pixel
    PenStyle style = PenStyle::Solid;
    // A pen wider than one pixel draws solid, whatever its style, unless it is geometric: then
    // its dashes and dots grow with its width, as printed curves are told apart.
    bool geometric = false;
};

struct Brush {
    uint32_t colour = 0;
    bool hollow = false;  // a hollow brush fills nothing
    static Brush Solid(uint32_t colour) { return Brush{colour, false}; }
    static Brush Hollow() { return Brush{0, true}; }
};

// Copy draws the pen's colour; Invert replaces every pixel a line or shape touches by its
// inverse (drawing the same figure again restores it). Fills, text, pixel writes and copies
// always draw plainly.
enum class DrawMode { Copy, Invert };

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Baseline, Bottom };

struct TextSize {
    int width = 0;
    int height = 0;  // ascent + descent of the font
};

// One text a canvas drew, for a check of a layout: the text and the rectangle its cell covers
// on the device (turned text: the bounding box of the turned cell), and whether a clip cut it.
struct DrawnText {
    std::string text;
    QRect rect;
    bool clipped = false;
};

struct FontMetrics {
    int height = 0;  // ascent + descent: the cell height
    int ascent = 0;
    int descent = 0;
    int averageCharWidth = 0;
};

// Returned by GetPixel where there is no pixel to read.
inline constexpr uint32_t kNoPixel = 0xFFFFFFFFu;

class Canvas {
public:
    // A canvas on an image: every operation, pixel reads and copies out included.
    explicit Canvas(QImage& image);
    // A canvas on a widget (inside its paint event) or a printer. `colour` tells the drawing
    // code whether the device shows colour (a printer in grey-scale mode does not).
    Canvas(QPaintDevice& device, bool colour);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool IsColour() const { return m_bColour; }
    int Width() const;
    int Height() const;
    // The painter, for what the canvas does not offer. Its pen, brush and clip belong to the
    // canvas: restore what you change.
    QPainter& Painter() { return m_Painter; }
    // The image of an image canvas; null otherwise.
    QImage* Image() const { return m_pImage; }

    // ---- drawing state
    void SetPen(const Pen& pen);
    void SetBrush(const Brush& brush);
    void SetDrawMode(DrawMode mode);
    void SetFont(const FontSpec& font);
    const FontSpec& Font() const { return m_State.fontSpec; }
    void SetTextColour(uint32_t colour) { m_State.textColour = colour; }
    // The colour behind text and between the dashes of a styled pen, in opaque mode.
    void SetBackColour(uint32_t colour) { m_State.backColour = colour; }
    void SetBackTransparent(bool transparent) { m_State.backTransparent = transparent; }
    void SetTextAlign(TextHAlign h, TextVAlign v) {
        m_State.hAlign = h;
        m_State.vAlign = v;
    }
    // Clipping: everything drawn afterwards stays inside the rectangle (or inside both).
    void SetClipRect(const PixelRect& rect);
    void IntersectClipRect(const PixelRect& rect);
    void ClearClip();
    // Keeps everything drawn from now on inside `region`, whatever clip the drawing code sets
    // or clears afterwards: the part of a window that a paint repairs.
    void LimitTo(const QRegion& region);
    // The font's height is in the canvas's units. On a printer drawing through a scaling
    // transform, text is drawn in the font chosen for its size on the device (and measured
    // in it), so that scaled text keeps the height it asks for; set the transform first.
    // Saves and restores pen, brush, mode, font, text settings and clip, nested.
    void Save();
    void Restore();

    // ---- lines and shapes (pen and draw mode)
    void MoveTo(int x, int y) { m_Position = QPoint(x, y); }
    QPoint Position() const { return m_Position; }
    // A line from the current position to (x, y), without (x, y), which becomes the position.
    void LineTo(int x, int y);
    // Lines through the points, without the last point. Fewer than two points draw nothing.
    void Polyline(const QPoint* points, int count);
    // A closed polygon: filled by the brush (non-zero winding), outlined by the pen.
    void Polygon(const QPoint* points, int count);
    // Outline in the pen along the rectangle's inside edge, inside filled by the brush.
    void Rectangle(const PixelRect& rect);
    void Ellipse(const PixelRect& rect);

    // ---- fills (no pen, plain copy)
    void FillRect(const PixelRect& rect, uint32_t colour);
    // One pixel each along the four inside edges.
    void FrameRect(const PixelRect& rect, uint32_t colour);

    // ---- text (font, text colour, back mode, alignment)
    // The reference point (x, y) is placed by the alignment: left, centre or right of the
    // text, and its top, baseline or bottom. A font with an escapement turns the text about
    // that point. With `clip` the text is cut to that rectangle.
    void TextOut(int x, int y, std::string_view text, const PixelRect* clip = nullptr);
    TextSize TextExtent(std::string_view text) const;
    FontMetrics Metrics() const;
    // From now on every text that a canvas of the calling thread draws is added to `texts`
    // (null: none is), so that a test can see whether a layout keeps its texts apart.
    static void RecordTexts(std::vector<DrawnText>* texts);

    // ---- pixels and copies
    void SetPixel(int x, int y, uint32_t colour);
    // The colour at (x, y) of an image canvas; kNoPixel outside it or on other devices.
    uint32_t GetPixel(int x, int y) const;
    // Copies `from` of `source` with its top left corner at (x, y), pixel for pixel.
    void CopyFrom(const QImage& source, const PixelRect& from, int x, int y);
    // The pixels of `rect` of an image canvas (a null image on other devices).
    QImage CopyOut(const PixelRect& rect) const;
    // Draws `picture` with its top left corner at (x, y), blended over what is there by the
    // picture's own transparency.
    void BlendImage(const QImage& picture, int x, int y);

private:
    struct State {
        Pen pen;
        Brush brush = Brush::Solid(0xFFFFFF);
        DrawMode mode = DrawMode::Copy;
        FontSpec fontSpec;
        QFont font;
        QFont deviceFont;        // the font at its size on a scaled printer
        double fontScale = 1.0;  // the scale `deviceFont` was chosen for; 1: none
        uint32_t textColour = 0;
        uint32_t backColour = 0xFFFFFF;
        bool backTransparent = false;
        TextHAlign hAlign = TextHAlign::Left;
        TextVAlign vAlign = TextVAlign::Top;
        std::optional<QRegion> clip;  // none: the whole device
    };
    void Init();
    void ApplyClip();
    // The scale from the canvas's units to the device's pixels that text is drawn at: 1 on
    // pixel devices.
    double FontScale() const;
    QFontMetrics TextMetrics() const;
    // The device's pixels, or the clip, as a region.
    QRegion ClipOrDevice() const;
    // Runs stroke(leaveOutEnd) with the pen (twice for a styled pen over an opaque back, the
    // back colour first); leaveOutEnd is set for one-pixel pens on pixel devices.
    template <typename Stroke>
    void StrokeLines(Stroke stroke);
    // The clip, when a thin solid pen in copy mode on this canvas sets plain pixels of an
    // untransformed 32-bit image and the clip is one rectangle; none otherwise.
    std::optional<QRect> PlainPixelClip() const;
    // The painter's pen for the current pen; `gaps` gives the back colour's solid pen that
    // fills the gaps of a styled pen in opaque mode.
    QPen PenFor(bool gaps) const;

    QPainter m_Painter;
    QImage* m_pImage = nullptr;
    bool m_bColour = true;
    bool m_bPixelDevice = true;  // images and widgets, where a pixel is the drawing unit
    State m_State;
    std::vector<State> m_Saved;
    std::optional<QRegion> m_Limit;  // LimitTo's region; none: the whole device
    QPoint m_Position;
};

}  // namespace platform
