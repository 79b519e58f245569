#pragma once
// What a widget shows: its part of its window's backing store, which the window system is
// given. A paint that copies too little leaves older pixels there, whatever the widget's own
// picture holds. Header only.
#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWidget>

namespace testing_support {

// Null when the widget has no backing store yet or the store is not an image.
inline QImage ShownPixels(QWidget& widget) {
    QBackingStore* store = widget.backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image) return QImage();
    const auto* image = static_cast<const QImage*>(store->paintDevice());
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    return image->copy(QRect(at, widget.size())).convertToFormat(QImage::Format_RGB32);
}

// Pixels of `picture` that the widget does not show, leaving out what its visible child widgets
// cover; -1 when the sizes differ or nothing is shown.
inline int NotShown(QWidget& widget, const QImage& picture) {
    const QImage shown = ShownPixels(widget);
    if (shown.isNull() || shown.size() != picture.size()) return -1;
    QRegion children;
    for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) children += child->geometry();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != picture.pixel(x, y) && !children.contains(QPoint(x, y))) ++n;
    return n;
}

}  // namespace testing_support
