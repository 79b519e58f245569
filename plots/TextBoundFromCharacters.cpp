#include "plots/TextBoundFromCharacters.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

TextBoundFromCharacters::TextBoundFromCharacters(const QFont& font, std::string_view characters) {
    const QFontMetricsF metrics(font);
    m_Ascent = metrics.ascent();
    m_Descent = metrics.descent();
    for (const char c : characters) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= kCodes) continue;
        m_Glyphs[code] = Glyph{true, metrics.horizontalAdvance(QChar(c)), metrics.boundingRect(QChar(c))};
    }
    for (const char a : characters)
        for (const char b : characters) {
            const auto ca = static_cast<unsigned char>(a), cb = static_cast<unsigned char>(b);
            if (ca >= kCodes || cb >= kCodes) continue;
            const QString pair = QString(QChar(a)) + QChar(b);
            m_Kerning[ca][cb] = metrics.horizontalAdvance(pair) - m_Glyphs[ca].advance - m_Glyphs[cb].advance;
        }
}

std::optional<TextBoundFromCharacters::Bound> TextBoundFromCharacters::Measure(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    // The pen's least and greatest place: every pair's kerning taken where it narrows, or where it widens.
    double least = 0.0, greatest = 0.0;
    QRectF ink;
    unsigned char previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code >= kCodes || !m_Glyphs[code].known) return std::nullopt;
        if (i > 0) {
            const double kerning = m_Kerning[previous][code];
            least += std::min(kerning, 0.0);
            greatest += std::max(kerning, 0.0);
        }
        // A glyph may be placed up to a pixel off its pen, rounded to the pixel grid.
        const Glyph& g = m_Glyphs[code];
        ink = ink.united(g.ink.translated(least - 1.0, 0.0)).united(g.ink.translated(greatest + 1.0, 0.0));
        least += g.advance;
        greatest += g.advance;
        previous = code;
    }
    // The shaped text's box holds its advance and the font's ascent and descent.
    ink = ink.united(QRectF(0.0, -m_Ascent, greatest, m_Ascent + m_Descent));
    return Bound{int(std::ceil(greatest)), ink};
}
