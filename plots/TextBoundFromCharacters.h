#pragma once
// Bounds on the advance and the ink of short texts drawn in one font from a small set of
// characters (a time label's digits and separators), without shaping each text: every character
// and every pair of them is measured once. A pair the font kerns moves the glyphs after it by at
// most its kerning, whether or not shaping applies it in a longer text, so each glyph's ink is
// taken at both ends of where it may stand. A live label that changes with every row is then
// bounded by adding up its characters. GUI thread only.
#include <QFont>
#include <QRectF>
#include <array>
#include <optional>
#include <string_view>

class TextBoundFromCharacters {
public:
    // The characters of `characters` (ASCII) measured in `font`.
    TextBoundFromCharacters(const QFont& font, std::string_view characters);

    struct Bound {
        int advance = 0;  // not less than the shaped text's advance
        QRectF ink;       // holds every glyph's ink and the shaped text's box, from the pen's start on the baseline
    };
    // The bound of `text`; none when it is empty or a character is outside the set.
    std::optional<Bound> Measure(std::string_view text) const;

private:
    static constexpr std::size_t kCodes = 128;
    struct Glyph {
        bool known = false;
        double advance = 0.0;
        QRectF ink;
    };
    std::array<Glyph, kCodes> m_Glyphs{};
    double m_Ascent = 0.0, m_Descent = 0.0;
    // What shaping a pair adds to its two advances, by the pair's codes.
    std::array<std::array<double, kCodes>, kCodes> m_Kerning{};
};
