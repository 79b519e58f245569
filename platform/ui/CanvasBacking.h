#pragma once
// The image behind an owner-drawn widget. The widget's paint event draws the damaged part into
// the image through a canvas clipped to it, then shows that part of the image, so painting
// code reads back what it drew (pixel reads, save-under copies) exactly as on an image. The
// image follows the widget's size; after a resize its contents are undefined until painted.
// GUI thread only.
#include <QImage>
#include <functional>

#include "platform/core/PixelRect.h"
#include "platform/ui/Canvas.h"

class QPaintEvent;
class QWidget;

namespace platform {

class CanvasBacking {
public:
    using Draw = std::function<void(Canvas& canvas, const PixelRect& update)>;

    // For a widget's paintEvent: `draw` gets the canvas, clipped to the bounding rectangle of
    // the event's region, and that rectangle.
    void Paint(QWidget& widget, const QPaintEvent& event, const Draw& draw);
    // The image, sized to the widget.
    QImage& Image(const QWidget& widget);

private:
    QImage m_Image;
};

}  // namespace platform
