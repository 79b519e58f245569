/*
 * Turns a font request into a QFont: the face is mapped to a family, the style is applied, and the
 * height becomes a pixel size. Only positive heights need a search, which measures candidate sizes
 * from the requested one downwards. Its results are remembered for the life of the process, shared
 * by all threads.
 */
#include "platform/ui/CanvasFont.h"

#include <strings.h>
#include <QFontMetrics>
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

constexpr int kDefaultEmPixels = 16;

QFont BaseFont(const FontSpec& spec) {
    QFont font(FontFamilyFor(spec.face));
    // Weights of 0 or below mean normal; others are clamped, so 50 becomes 100 and 950 becomes
    // 900.
    font.setWeight(spec.weight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(spec.weight, 100, 900)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Qt's own fallback must not swap the face for one of different metrics behind our back.
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

int CellHeight(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

// The largest pixel size whose cell fits the height (1 when none does).
int PixelSizeForCell(const QFont& font, int cellHeight) {
    // A height of 20 tries 20, 19, 18 and so on, stopping at the first size whose ascent plus
    // descent is at most 20.
    int size = cellHeight;
    while (size > 1 && CellHeight(font, size) > cellHeight) --size;
    return size;
}

}  // namespace

QString FontFamilyFor(const std::string& face) {
    if (strcasecmp(face.c_str(), "Arial") == 0) return QStringLiteral("Liberation Sans");
    if (strcasecmp(face.c_str(), "MS Sans Serif") == 0 || face.empty()) return QStringLiteral("DejaVu Sans");
    return QString::fromStdString(face);
}

QFont ResolveFont(const FontSpec& spec) {
    QFont font = BaseFont(spec);
    if (spec.height < 0) {
        font.setPixelSize(-spec.height);
        return font;
    }
    if (spec.height == 0) {
        font.setPixelSize(kDefaultEmPixels);
        return font;
    }
    using Key = std::tuple<QString, int, int, bool>;
    static std::mutex lock;
    static std::map<Key, int> sizes;
    Key key{font.family(), spec.height, spec.weight, spec.italic};
    int size = 0;
    {
        std::lock_guard guard(lock);
        auto found = sizes.find(key);
        if (found != sizes.end()) size = found->second;
    }
    // 0 marks a miss, since the search never returns less than 1. Measuring runs outside the lock,
    // so two threads may both work out the same entry and store it twice.
    if (size == 0) {
        size = PixelSizeForCell(font, spec.height);
        std::lock_guard guard(lock);
        sizes[key] = size;
    }
    font.setPixelSize(size);
    return font;
}

}  // namespace platform
