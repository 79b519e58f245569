/*
 * Builds Qt resource paths from names and numbers and loads the PNG found there. Bitmaps, pictures
 * and cursors share one loader and differ in folder and pixel format, while icons are read
 * directly. A cursor also needs the hot spot stored as text in its picture, and is the only kind
 * kept here after loading.
 */
#include "platform/ui/ResourceBitmaps.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <iterator>
#include <map>

namespace platform {

namespace {

// The picture `name` of a resource folder, in `format`; null when there is none.
QImage LoadResourcePng(const char* folder, std::string_view name, QImage::Format format) {
    // An empty name would otherwise ask for ":/bitmaps/.png".
    if (name.empty()) return QImage();
    const QString path = QStringLiteral(":/") + QLatin1String(folder) + QLatin1Char('/') +
                         QString::fromLatin1(name.data(), qsizetype(name.size())) + QStringLiteral(".png");
    QImage image(path);
    if (image.isNull()) return image;
    return image.convertToFormat(format);
}

}  // namespace

QImage LoadResourceBitmap(std::string_view name) { return LoadResourcePng("bitmaps", name, QImage::Format_RGB32); }

QImage LoadResourcePicture(std::string_view name) {
    return LoadResourcePng("pictures", name, QImage::Format_ARGB32_Premultiplied);
}

const QCursor& ResourceCursor(int id) {
    // Kept for the whole process: cursors are shared by every window that shows them.
    static auto* cursors = new std::map<int, QCursor>();
    auto it = cursors->find(id);
    if (it != cursors->end()) return it->second;
    const char* name = id == kPlotCursor       ? "PlotCursor"
                       : id == kTrackingCursor ? "TrackingCursor"
                       : id == kZoomCursor     ? "ZoomCursor"
                                               : nullptr;
    // The arrow remains for an unknown id, a missing picture or a hot spot that is not two parts.
    // It is stored under the id too, so a failed load is not tried again.
    QCursor cursor(Qt::ArrowCursor);
    if (name != nullptr) {
        const QImage image = LoadResourcePng("cursors", name, QImage::Format_ARGB32);
        // The hot spot is stored in the picture as "x,y".
        const QStringList hot = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
        // "7,9" gives x 7 and y 9; a part that is not a number counts as 0.
        if (!image.isNull() && hot.size() == 2)
            cursor = QCursor(QPixmap::fromImage(image), hot[0].toInt(), hot[1].toInt());
    }
    // Map elements stay in place as others are added, so references returned earlier remain valid.
    return cursors->emplace(id, cursor).first->second;
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/icons/quorvex.png")); }

QIcon ResourceIcon(int id) {
    static constexpr const char* kViewIcons[] = {"SpectrumView", "TimeSeriesView", "PhaseView", "SpectrogramView",
                                                 "SurfaceView"};
    constexpr int kFirst = 106;
    if (id < kFirst || id >= kFirst + int(std::size(kViewIcons))) return QIcon();
    // Here 108 gives index 2, PhaseView.
    const QString path = QStringLiteral(":/icons/") + QLatin1String(kViewIcons[id - kFirst]) + QStringLiteral(".png");
    const QPixmap picture(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

}  // namespace platform
