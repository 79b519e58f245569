#pragma once
// The program's bitmaps and icon, compiled into it from resources/ (drawn by our own program,
// resources/draw). Bitmaps are found by the names window code gives them ("RunUp",
// "FileNewGr"); each comes back as a 32-bit RGB image, or a null image for an unknown name.
#include <QIcon>
#include <QImage>
#include <string_view>

namespace platform {

QImage LoadResourceBitmap(std::string_view name);
QIcon ProgramIcon();

}  // namespace platform
