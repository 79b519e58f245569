#include "platform/ui/ResourceBitmaps.h"

#include <QString>

namespace platform {

QImage LoadResourceBitmap(std::string_view name) {
    if (name.empty()) return QImage();
    const QString path = QStringLiteral(":/bitmaps/") + QString::fromLatin1(name.data(), qsizetype(name.size())) +
                         QStringLiteral(".png");
    QImage image(path);
    if (image.isNull()) return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/icons/quorvex.png")); }

}  // namespace platform
