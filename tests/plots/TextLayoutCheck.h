#pragma once
// A check of a view's layout at a given size: every text it draws lies whole inside the client
// area, no clip cuts it, and no two texts overlap. Header only.
#include <gtest/gtest.h>
#include <QRect>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"

namespace plot_test {

inline std::string Describe(const platform::DrawnText& t) {
    return "\"" + t.text + "\" at " + std::to_string(t.rect.left()) + "," + std::to_string(t.rect.top()) + " " +
           std::to_string(t.rect.width()) + "x" + std::to_string(t.rect.height());
}

inline void ExpectTextsApart(const std::vector<platform::DrawnText>& texts, const QRect& client) {
    EXPECT_FALSE(texts.empty());
    for (size_t i = 0; i < texts.size(); ++i) {
        const platform::DrawnText& a = texts[i];
        EXPECT_TRUE(client.contains(a.rect)) << Describe(a) << " leaves the client area";
        EXPECT_FALSE(a.clipped) << Describe(a) << " is cut by a clip";
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const platform::DrawnText& b = texts[j];
            if (a.rect == b.rect && a.text == b.text) continue;  // the same text drawn again
            EXPECT_FALSE(a.rect.intersects(b.rect)) << Describe(a) << " overlaps " << Describe(b);
        }
    }
}

// The texts a paint of the whole window draws.
template <class View>
std::vector<platform::DrawnText> TextsOfAPaint(View& view) {
    std::vector<platform::DrawnText> texts;
    platform::Canvas::RecordTexts(&texts);
    view.Window()->InvalidateAll(true);
    view.Window()->UpdateNow();
    platform::Canvas::RecordTexts(nullptr);
    return texts;
}

}  // namespace plot_test
