/*
 * Draws lines, shapes, text and image copies through a QPainter with whole-pixel rules for edges
 * and line ends. Pen, brush and draw mode are only stored in m_State and reach the painter when
 * something is drawn, while font and clip are passed on at once, so Restore has to apply those two
 * again. Shapes set the composition mode they need and put source-over back, on which the plain
 * fills and text rely. The region in m_Limit lies outside the saved state and narrows the clip
 * that is set.
 */
#include "platform/ui/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QVector>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/ui/QtRect.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ThinLines.h"

namespace platform {

namespace {

// The dash patterns of styled one-pixel pens, in pixels on and off.
QVector<qreal> DashPattern(PenStyle style) {
    // Qt counts dash lengths in pen widths, which are pixels for these thin pens. DashDot thus
    // repeats every 24 pixels: 9 on, 6 off, 3 on, 6 off.
    switch (style) {
    case PenStyle::Dash: return {18, 6};
    case PenStyle::Dot: return {3, 3};
    case PenStyle::DashDot: return {9, 6, 3, 6};
    case PenStyle::DashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Used for wide geometric pens, where Qt's own patterns grow with the pen's width.
Qt::PenStyle QtPenStyle(PenStyle style) {
    switch (style) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Null: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The last pixel a line from a to b draws before b: one step back along the major axis.
QPoint PixelBefore(QPoint a, QPoint b) {
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // Equal points would divide by zero below. As an example of the rest, (0,0) to (10,4) has 10
    // steps, so back is 0.9 and the result is (9,4).
    if (steps == 0) return a;
    const double back = double(steps - 1) / steps;
    return QPoint(a.x() + int(std::lround(dx * back)), a.y() + int(std::lround(dy * back)));
}

}  // namespace

// Only this constructor keeps the image pointer, which GetPixel, CopyOut and the direct line
// drawing in Polyline need.
Canvas::Canvas(QImage& image) : m_Painter(&image), m_pImage(&image) { Init(); }

Canvas::Canvas(QPaintDevice& device, bool colour) : m_Painter(&device), m_bColour(colour) {
    const int type = device.devType();
    // Other devices, such as printers, get fonts sized for the device and lines drawn to their
    // very end.
    m_bPixelDevice = type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
    Init();
}

Canvas::~Canvas() = default;

void Canvas::Init() {
    // Leaving out a line's last pixel works only when lines cover whole pixels, so they are not
    // smoothed.
    m_Painter.setRenderHint(QPainter::Antialiasing, false);
    m_Painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_State.font = ResolveFont(m_State.fontSpec);
    m_Painter.setFont(m_State.font);
}

int Canvas::Width() const { return m_Painter.device() ? m_Painter.device()->width() : 0; }
int Canvas::Height() const { return m_Painter.device() ? m_Painter.device()->height() : 0; }

void Canvas::SetPen(const Pen& pen) { m_State.pen = pen; }
void Canvas::SetBrush(const Brush& brush) { m_State.brush = brush; }
void Canvas::SetDrawMode(DrawMode mode) { m_State.mode = mode; }

// The vertical scale from logical units to the device, fixed at 1 on pixel devices. Zero is
// replaced by 1 because TextExtent and Metrics divide by the stored scale.
double Canvas::FontScale() const {
    if (m_bPixelDevice) return 1.0;
    const double scale = std::abs(m_Painter.combinedTransform().m22());
    return scale > 0.0 ? scale : 1.0;
}

void Canvas::SetFont(const FontSpec& font) {
    const double scale = FontScale();
    // The scale is compared too, since the same font needs another device font after the transform
    // has changed. A changed transform takes effect on text only at the next SetFont.
    if (font == m_State.fontSpec && scale == m_State.fontScale) return;
    m_State.fontSpec = font;
    m_State.font = ResolveFont(font);
    m_State.fontScale = scale;
    m_State.deviceFont = QFont();
    if (scale != 1.0) {
        // The same font at its height on the device; Qt draws fonts only in whole pixel sizes,
        // so a small font scaled up by the transform would lose its height.
        FontSpec onDevice = font;
        const int height = font.height != 0 ? font.height : -16;
        // The sign of the height is kept and its size is at least 1: -12 at a scale of 2.5 becomes
        // -30.
        onDevice.height = (height > 0 ? 1 : -1) * std::max(1, int(std::lround(std::abs(height) * scale)));
        m_State.deviceFont = ResolveFont(onDevice);
    }
    // The painter keeps the logical font even when scaled; TextOut switches to the device font for
    // its own drawing.
    m_Painter.setFont(m_State.font);
}

// With a scaled font these metrics are in device pixels, so callers that answer in logical units
// divide by the scale.
QFontMetrics Canvas::TextMetrics() const {
    if (m_State.fontScale != 1.0) return QFontMetrics(m_State.deviceFont, m_Painter.device());
    return m_Painter.fontMetrics();
}

// Without a clip the whole device stands in, which gives IntersectClipRect a region to cut down.
QRegion Canvas::ClipOrDevice() const {
    const QRegion clip = m_State.clip ? *m_State.clip : QRegion(0, 0, Width(), Height());
    return m_Limit ? clip.intersected(*m_Limit) : clip;
}

void Canvas::ApplyClip() {
    if (m_State.clip) {
        m_Painter.setClipRegion(m_Limit ? m_State.clip->intersected(*m_Limit) : *m_State.clip);
    } else if (m_Limit) {
        m_Painter.setClipRegion(*m_Limit);
    } else {
        m_Painter.setClipping(false);
    }
}

// The limit is kept apart from m_State, so neither ClearClip nor Restore lifts it.
void Canvas::LimitTo(const QRegion& region) {
    m_Limit = region;
    ApplyClip();
}

void Canvas::SetClipRect(const PixelRect& rect) {
    // An empty rectangle becomes an empty region, which hides all drawing; no region at all would
    // mean no clip.
    m_State.clip = rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
    ApplyClip();
}

void Canvas::IntersectClipRect(const PixelRect& rect) {
    m_State.clip = ClipOrDevice().intersected(rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect)));
    ApplyClip();
}

void Canvas::ClearClip() {
    m_State.clip.reset();
    ApplyClip();
}

// Copies the drawing state only. The current line position and the limit are not part of it, so
// Restore leaves them as they are.
void Canvas::Save() { m_Saved.push_back(m_State); }

void Canvas::Restore() {
    // A Restore without a matching Save changes nothing.
    if (m_Saved.empty()) return;
    m_State = m_Saved.back();
    m_Saved.pop_back();
    m_Painter.setFont(m_State.font);
    ApplyClip();
}

// Makes the Qt pen for the current state; with `gaps` it takes the background colour and, for a
// thin pen, stays solid, to be laid under the dashes.
QPen Canvas::PenFor(bool gaps) const {
    const Pen& pen = m_State.pen;
    if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
    const bool wide = pen.width > 1;
    QPen qpen(ToQColor(gaps ? m_State.backColour : pen.colour));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
    qpen.setWidth(wide ? pen.width : 0);
    if (wide && pen.geometric && pen.style != PenStyle::Solid) {
        qpen.setStyle(QtPenStyle(pen.style));
        // Flat ends keep the gaps open, where round ones would reach into them.
        qpen.setCapStyle(Qt::FlatCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    } else if (wide) {
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    } else if (!gaps && pen.style != PenStyle::Solid) {
        // A styled pen of more than one pixel draws solid, as window code expects.
        qpen.setDashPattern(DashPattern(pen.style));
    }
    return qpen;
}

// Calls `stroke` once, or twice for a thin styled pen on an opaque background: first solid in the
// background colour, then the dashes over it. The argument tells `stroke` to leave out the end
// pixel. Inverting skips the first pass, because pixels flipped twice would return to their old
// colour.
template <typename Stroke>
void Canvas::StrokeLines(Stroke stroke) {
    if (m_State.pen.style == PenStyle::Null) return;
    const bool invert = m_State.mode == DrawMode::Invert;
    m_Painter.setBrush(Qt::NoBrush);
    m_Painter.setCompositionMode(invert ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    const bool thin = m_State.pen.width <= 1;
    const bool styled = m_State.pen.style != PenStyle::Solid && thin;
    // Wide pens have round ends that cover their end points anyway.
    const bool leaveOutEnd = thin && m_bPixelDevice;
    if (styled && !invert && !m_State.backTransparent) {
        m_Painter.setPen(PenFor(true));
        stroke(leaveOutEnd);
    }
    m_Painter.setPen(PenFor(false));
    stroke(leaveOutEnd);
    m_Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The position moves even when a null pen draws nothing. On a pixel device (0,0) to (5,0) colours
// x from 0 to 4 with a thin pen, and the next segment starts with the pixel at 5, so inverted
// joints are flipped once.
void Canvas::LineTo(int x, int y) {
    const QPoint from = m_Position;
    const QPoint to(x, y);
    m_Position = to;
    StrokeLines([&](bool leaveOutEnd) {
        if (!leaveOutEnd) {
            m_Painter.drawLine(from, to);
        } else if (from != to) {
            const QPoint last = PixelBefore(from, to);
            // A line of one step has only its first pixel left.
            if (last == from) {
                m_Painter.drawPoint(from);
            } else {
                m_Painter.drawLine(from, last);
            }
        }
    });
}

// Gives the clip rectangle when writing straight into the image's memory can replace the painter:
// a thin solid copying pen, 32-bit pixels, and no transform, opacity or smoothing. Otherwise the
// result is empty and the caller uses the painter.
std::optional<QRect> Canvas::PlainPixelClip() const {
    if (!m_pImage || m_State.pen.style != PenStyle::Solid || m_State.pen.width > 1 || m_State.mode != DrawMode::Copy)
        return std::nullopt;
    const QImage::Format format = m_pImage->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // A shared image would be copied by the pixel access, away from the painter's.
    if (!m_pImage->isDetached() || m_pImage->devicePixelRatio() != 1.0 ||
        m_Painter.testRenderHint(QPainter::Antialiasing) || m_Painter.opacity() != 1.0 ||
        m_Painter.worldTransform().type() != QTransform::TxNone)
        return std::nullopt;
    const QRegion clip = ClipOrDevice();
    // The direct path takes a single rectangle, so a region of several parts, or an empty one,
    // goes to the painter.
    if (clip.rectCount() != 1) return std::nullopt;
    return *clip.begin();
}

void Canvas::Polyline(const QPoint* points, int count) {
    if (points == nullptr || count < 2) return;
    StrokeLines([&](bool leaveOutEnd) {
        if (!leaveOutEnd) {
            m_Painter.drawPolyline(points, count);
            return;
        }
        // Repeated last points add nothing; the last real segment ends one pixel short. The
        // shortened copy goes into a buffer kept between calls: live traces come here every frame.
        int kept = count;
        while (kept > 1 && points[kept - 1] == points[kept - 2]) --kept;
        // All points were the same, so no segment is left to draw.
        if (kept < 2) return;
        thread_local std::vector<QPoint> cut;
        cut.assign(points, points + kept);
        // With (0,0), (4,0), (4,3), (4,3) the repeated point is gone by now and the last one
        // becomes (4,2).
        cut.back() = PixelBefore(cut[cut.size() - 2], cut.back());
        if (cut.size() == 2 && cut[0] == cut[1]) {
            m_Painter.drawPoint(cut[0]);
        } else if (const std::optional<QRect> clip = PlainPixelClip()) {
            // The row step is passed in pixels, not bytes: 400 bytes per line make 100. When the
            // function returns false, the painter draws the line.
            if (!StrokeThinPolyline(cut.data(), int(cut.size()), reinterpret_cast<uint32_t*>(m_pImage->bits()),
                                    m_pImage->bytesPerLine() / std::ptrdiff_t(sizeof(uint32_t)), *clip,
                                    ToQRgb(m_State.pen.colour)))
                m_Painter.drawPolyline(cut.data(), int(cut.size()));
        } else {
            m_Painter.drawPolyline(cut.data(), int(cut.size()));
        }
    });
}

void Canvas::Polygon(const QPoint* points, int count) {
    if (points == nullptr || count < 2) return;
    const bool invert = m_State.mode == DrawMode::Invert;
    m_Painter.setCompositionMode(invert ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    m_Painter.setPen(PenFor(false));
    m_Painter.setBrush(m_State.brush.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_State.brush.colour)));
    // Qt closes the outline itself, and the winding rule also fills parts that overlap in the same
    // direction.
    m_Painter.drawPolygon(points, count, Qt::WindingFill);
    m_Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Right and bottom are exclusive. A rectangle from (0,0) to (10,8) gets its one-pixel outline on x
// 0 to 9 and y 0 to 7 and an 8 by 6 fill inside it, so inverting flips each pixel once. With a
// null pen the fill is 9 by 7.
void Canvas::Rectangle(const PixelRect& rect) {
    if (rect.IsEmpty()) return;
    const bool invert = m_State.mode == DrawMode::Invert;
    const bool outlined = m_State.pen.style != PenStyle::Null;
    m_Painter.setCompositionMode(invert ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    if (!m_State.brush.hollow) {
        // Inside the outline; without a pen the fill stops one pixel short of the right and
        // bottom edges, where the outline would have been.
        QRect inside = outlined ? QRect(rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() - 2)
                                : QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
        // A rectangle up to two pixels wide or high has no inside once outlined.
        if (inside.isValid()) m_Painter.fillRect(inside, ToQColor(m_State.brush.colour));
    }
    if (outlined) {
        m_Painter.setPen(PenFor(false));
        m_Painter.setBrush(Qt::NoBrush);
        // Qt's outline reaches one pixel beyond the given size, hence the reduced width and
        // height.
        m_Painter.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    }
    m_Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::Ellipse(const PixelRect& rect) {
    if (rect.IsEmpty()) return;
    const bool invert = m_State.mode == DrawMode::Invert;
    m_Painter.setCompositionMode(invert ? QPainter::RasterOp_NotDestination : QPainter::CompositionMode_SourceOver);
    m_Painter.setPen(PenFor(false));
    m_Painter.setBrush(m_State.brush.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_State.brush.colour)));
    m_Painter.drawEllipse(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    m_Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::FillRect(const PixelRect& rect, uint32_t colour) {
    if (rect.IsEmpty()) return;
    m_Painter.fillRect(ToQRect(rect), ToQColor(colour));
}

// Four one-pixel strips just inside the edges, independent of pen, brush and draw mode.
void Canvas::FrameRect(const PixelRect& rect, uint32_t colour) {
    if (rect.IsEmpty()) return;
    const QColor c = ToQColor(colour);
    m_Painter.fillRect(QRect(rect.left, rect.top, rect.Width(), 1), c);
    m_Painter.fillRect(QRect(rect.left, rect.bottom - 1, rect.Width(), 1), c);
    m_Painter.fillRect(QRect(rect.left, rect.top, 1, rect.Height()), c);
    m_Painter.fillRect(QRect(rect.right - 1, rect.top, 1, rect.Height()), c);
}

namespace {

// One pointer per thread, shared by all canvases drawing on it; null means that nothing is
// recorded.
std::vector<DrawnText>*& RecordedTexts() {
    thread_local std::vector<DrawnText>* texts = nullptr;
    return texts;
}

}  // namespace

// The caller keeps ownership: the list must live until recording is switched off with null or
// moved to another list.
void Canvas::RecordTexts(std::vector<DrawnText>* texts) { RecordedTexts() = texts; }

// Moves the painter's origin to the anchor point and turns it there, so the text box is laid out
// relative to the anchor and rotates about it.
void Canvas::TextOut(int x, int y, std::string_view text, const PixelRect* clip) {
    if (text.empty()) return;
    const QString s = ToQString(text);
    const bool scaled = m_State.fontScale != 1.0;
    const QFontMetrics metrics = TextMetrics();
    const int width = metrics.horizontalAdvance(s);
    const int ascent = metrics.ascent();
    const int descent = metrics.descent();
    // A centred text 41 wide starts at -20. With ascent 12 and descent 3, top alignment puts the
    // baseline at 12, and the remaining case puts it at -3, so the box ends at the anchor.
    const int dx = m_State.hAlign == TextHAlign::Left ? 0 : m_State.hAlign == TextHAlign::Center ? -width / 2 : -width;
    const int baseline = m_State.vAlign == TextVAlign::Top        ? ascent
                         : m_State.vAlign == TextVAlign::Baseline ? 0
                                                                  : -descent;

    // Covers the clip, transform, font and pen changed below, all undone by the restore at the
    // end.
    m_Painter.save();
    if (clip != nullptr)
        m_Painter.setClipRect(ToQRect(*clip), m_Painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (scaled) {
        // Placed through the transform, drawn in device pixels (the clip stays where it was).
        const QPointF at = m_Painter.combinedTransform().map(QPointF(x, y));
        // The device font already has its final size, and leaving the transform in place would
        // scale it a second time.
        m_Painter.resetTransform();
        m_Painter.setFont(m_State.deviceFont);
        m_Painter.translate(at);
    } else {
        m_Painter.translate(x, y);
    }
    // The angle is in tenths of a degree anticlockwise while Qt turns clockwise, so 900 becomes
    // -90 and the text runs upwards.
    if (m_State.fontSpec.escapement != 0) m_Painter.rotate(-m_State.fontSpec.escapement / 10.0);
    if (!m_State.backTransparent) {
        m_Painter.fillRect(QRect(dx, baseline - ascent, width, ascent + descent), ToQColor(m_State.backColour));
    }
    m_Painter.setPen(ToQColor(m_State.textColour));
    m_Painter.drawText(QPoint(dx, baseline), s);
    if (std::vector<DrawnText>* texts = RecordedTexts()) {
        // The cell is the upright device rectangle around the text box, so turned text gets a
        // larger one.
        const QRect cell = m_Painter.combinedTransform()
                               .mapRect(QRectF(dx, baseline - ascent, width, ascent + descent))
                               .toAlignedRect();
        // A clip in logical units, mapped to the device as the cell was.
        const QRegion visible =
            m_Painter.hasClipping() ? m_Painter.combinedTransform().map(m_Painter.clipRegion()) : QRegion(cell);
        const QRegion device(0, 0, Width(), Height());
        // The last value is true when the clip or the device's edge cuts off some of the cell: a
        // cell over x 40 to 60 with a clip ending at 50 counts as cut.
        texts->push_back({std::string(text), cell, !(QRegion(cell) - (visible & device)).isEmpty()});
    }
    m_Painter.restore();
}

// Measures on the device and converts back: 100 device pixels at a scale of 2.5 are 40 units. A
// font's rotation is not taken into account.
TextSize Canvas::TextExtent(std::string_view text) const {
    const QFontMetrics metrics = TextMetrics();
    const double scale = m_State.fontScale;
    const int width = metrics.horizontalAdvance(ToQString(text));
    const int height = metrics.ascent() + metrics.descent();
    if (scale == 1.0) return TextSize{width, height};
    return TextSize{int(std::lround(width / scale)), int(std::lround(height / scale))};
}

FontMetrics Canvas::Metrics() const {
    const QFontMetrics metrics = TextMetrics();
    const double scale = m_State.fontScale;
    // Each value is rounded by itself, so the height can differ from ascent plus descent: 6 and 6
    // at a scale of 4 give a height of 3 but 2 for each part.
    auto units = [scale](int pixels) { return scale == 1.0 ? pixels : int(std::lround(pixels / scale)); };
    return FontMetrics{units(metrics.ascent() + metrics.descent()), units(metrics.ascent()), units(metrics.descent()),
                       units(metrics.averageCharWidth())};
}

void Canvas::SetPixel(int x, int y, uint32_t colour) { m_Painter.fillRect(QRect(x, y, 1, 1), ToQColor(colour)); }

uint32_t Canvas::GetPixel(int x, int y) const {
    // Points outside the image, and canvases without one, give kNoPixel. The clip plays no part in
    // reading.
    if (m_pImage == nullptr || !m_pImage->valid(x, y)) return kNoPixel;
    return FromQRgb(m_pImage->pixel(x, y));
}

void Canvas::CopyFrom(const QImage& source, const PixelRect& from, int x, int y) {
    if (from.IsEmpty() || source.isNull()) return;
    // Source mode replaces the target pixels, transparency included, where BlendImage lays the
    // picture over them.
    m_Painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_Painter.drawImage(QPoint(x, y), source, ToQRect(from));
    m_Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::BlendImage(const QImage& picture, int x, int y) {
    if (picture.isNull()) return;
    m_Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_Painter.drawImage(QPoint(x, y), picture);
}

QImage Canvas::CopyOut(const PixelRect& rect) const {
    if (m_pImage == nullptr) return QImage();
    // The result has its own pixels, so the canvas's image stays unshared, as PlainPixelClip
    // requires.
    return m_pImage->copy(ToQRect(rect));
}

}  // namespace platform
