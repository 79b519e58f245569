#pragma once
// Fonts as window code asks for them: a face name and a cell height, with weight, italics,
// underline and an escapement. ResolveFont turns one into the QFont that draws it here.
//
// - Faces: "Arial" draws in Liberation Sans and "MS Sans Serif" in DejaVu Sans, the metric and
//   the look-alike fonts the setup installs; other names go to the font system as they are.
// - Height: a positive height is the cell height, the pixel size whose ascent plus descent
//   comes nearest to it without passing it (within a pixel); a negative height is the
//   character (em) height in pixels; 0 is 16 pixels of em height.
// Thread-safe: the sizes found are kept in a shared table behind a lock.
#include <QFont>
#include <string>

namespace platform {

struct FontSpec {
    std::string face;
    int height = 0;
    int weight = 0;  // 0 normal, else 100 (thin) to 900 (black); 700 is bold
    bool italic = false;
    bool underline = false;
    int escapement = 0;  // text direction in tenths of a degree, counter-clockwise; 900 reads upwards

    bool operator==(const FontSpec&) const = default;
};

QFont ResolveFont(const FontSpec& spec);
// The family a face name draws in.
QString FontFamilyFor(const std::string& face);

}  // namespace platform
