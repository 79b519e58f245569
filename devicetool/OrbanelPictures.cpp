/*
 * Paints two pictures with Qt's painter, so no image files are loaded. Both entry points clear a
 * transparent image, let DrawModule paint the case, sockets and light scaled to its width and
 * height, and convert the result to a pixmap. The icon leaves out the port, while the larger
 * picture includes it. Pixmaps need a running GUI application, so call these after it is
 * constructed.
 */
#include "devicetool/OrbanelPictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// One input socket: a metal ring around a dark centre with its pin.
void DrawSocket(QPainter& p, QPointF centre, qreal radius) {
    QRadialGradient ring(centre, radius);
    ring.setColorAt(0.0, QColor(235, 235, 240));
    ring.setColorAt(1.0, QColor(140, 145, 155));
    p.setPen(QPen(QColor(70, 72, 78), radius * 0.08));
    p.setBrush(ring);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(centre, radius * 0.55, radius * 0.55);
    p.setBrush(QColor(210, 180, 90));
    p.drawEllipse(centre, radius * 0.14, radius * 0.14);
}

// The module's case with two sockets and a status light, filling `size` x `size` * 2/3.
void DrawModule(QPainter& p, qreal width, qreal height, bool withPort) {
    p.setRenderHint(QPainter::Antialiasing);
    // Sizes below are fractions of this box. At 112 x 72 it is 103.04 wide and 54.72 high.
    const QRectF box(width * 0.04, height * 0.12, width * 0.92, height * 0.76);
    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0.0, QColor(62, 84, 120));
    face.setColorAt(1.0, QColor(28, 38, 58));
    // The outline is at least one pixel wide: at 48 pixels 2% would be 0.96, so 1 is used.
    p.setPen(QPen(QColor(15, 20, 30), qMax<qreal>(1.0, width * 0.02)));
    p.setBrush(face);
    p.drawRoundedRect(box, width * 0.06, width * 0.06);
    // The smaller limit keeps the sockets inside the case: at 112 x 72 that is min(16.416, 15.456)
    // = 15.456.
    const qreal radius = qMin(box.height() * 0.30, box.width() * 0.15);
    DrawSocket(p, QPointF(box.left() + box.width() * 0.24, box.center().y()), radius);
    DrawSocket(p, QPointF(box.left() + box.width() * 0.56, box.center().y()), radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 220, 110));
    p.drawEllipse(QPointF(box.right() - box.width() * 0.12, box.top() + box.height() * 0.22), radius * 0.22,
                  radius * 0.22);
    if (withPort) {
        const QRectF port(box.right() - box.width() * 0.20, box.center().y() + radius * 0.1, box.width() * 0.14,
                          radius * 0.55);
        p.setBrush(QColor(200, 205, 212));
        p.drawRect(port);
        p.setBrush(QColor(40, 44, 52));
        p.drawRect(
            port.adjusted(port.width() * 0.15, port.height() * 0.25, -port.width() * 0.15, -port.height() * 0.25));
    }
}

QPixmap IconPixmap(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawModule(p, size, size, false);
    // Painting must end before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon OrbanelIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(IconPixmap(size));
    return icon;
}

QPixmap OrbanelModulePicture() {
    QImage image(112, 72, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawModule(p, image.width(), image.height(), true);
    p.end();
    return QPixmap::fromImage(image);
}
