#pragma once
// Colours as the settings records store them: 0x00BBGGRR values. Conversions to and from Qt's
// colours for the UI code.
#include <QColor>
#include <cstdint>

namespace platform {

constexpr uint32_t MakeRgb(int r, int g, int b) {
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
constexpr int RedOf(uint32_t colour) { return int(colour & 0xFF); }
constexpr int GreenOf(uint32_t colour) { return int((colour >> 8) & 0xFF); }
constexpr int BlueOf(uint32_t colour) { return int((colour >> 16) & 0xFF); }

inline QColor ToQColor(uint32_t colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }
inline uint32_t FromQColor(const QColor& colour) { return MakeRgb(colour.red(), colour.green(), colour.blue()); }
inline uint32_t FromQRgb(QRgb rgb) { return MakeRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)); }
inline QRgb ToQRgb(uint32_t colour) { return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

}  // namespace platform
