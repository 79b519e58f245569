#pragma once
// The program's bitmaps and icons, compiled into it from resources/ (drawn by our own program,
// resources/draw). Bitmaps are found by the names window code gives them ("RunUp",
// "FileNewGr"); each comes back as a 32-bit RGB image, or a null image for an unknown name.
// Pictures drawn with transparency (the plot watermark, "WATERMARK_LOGO") keep it, and the
// plot cursors are found by their resource numbers.
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <string_view>

namespace platform {

QImage LoadResourceBitmap(std::string_view name);
// A picture with its transparency (premultiplied 32-bit ARGB), or a null image.
QImage LoadResourcePicture(std::string_view name);
QIcon ProgramIcon();
// The icon of a plot view's window: 106 spectrum, 107 time series, 108 phase, 109 spectrogram,
// 110 3-D surface; a null icon for other numbers and for icons not drawn.
QIcon ResourceIcon(int id);

// The plot cursors: 103 over a plot, 104 while a cursor is dragged, 105 in zoom mode; any other
// number gives the standard arrow. Loaded once and shared for the process's lifetime; needs
// the Qt application.
const QCursor& ResourceCursor(int id);
inline constexpr int kPlotCursor = 103;
inline constexpr int kTrackingCursor = 104;
inline constexpr int kZoomCursor = 105;

}  // namespace platform
