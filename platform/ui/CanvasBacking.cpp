#include "platform/ui/CanvasBacking.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace platform {

QImage& CanvasBacking::Image(const QWidget& widget) {
    const QSize size = widget.size().expandedTo(QSize(1, 1));
    if (m_Image.size() != size) m_Image = QImage(size, QImage::Format_RGB32);
    return m_Image;
}

void CanvasBacking::Paint(QWidget& widget, const QPaintEvent& event, const Draw& draw) {
    QImage& image = Image(widget);
    const QRect bounds = event.region().boundingRect();
    {
        // Drawing is clipped to the damaged area's bounding rectangle; whatever lies in it
        // outside the region is drawn again as it was.
        const PixelRect update{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
        Canvas canvas(image);
        canvas.SetClipRect(update);
        draw(canvas, update);
    }
    QPainter screen(&widget);
    screen.setClipRegion(event.region());
    screen.drawImage(bounds.topLeft(), image, bounds);
}

}  // namespace platform
