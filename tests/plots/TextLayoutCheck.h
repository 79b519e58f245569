#pragma once
// A check of a view's layout at a given size: every text it draws lies whole inside the client
// area, no clip cuts it, and no two texts overlap. Header only.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"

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
    // On a real display a repaint also paints whatever else of the top window is due (the
    // status bar, another view): that is painted first, so that only this window's texts count.
    QCoreApplication::processEvents();
    if (QWidget* top = view.Window()->window()) top->repaint();
    platform::Canvas::RecordTexts(&texts);
    view.Window()->InvalidateAll(true);
    view.Window()->UpdateNow();
    platform::Canvas::RecordTexts(nullptr);
    return texts;
}

// The window's shown child controls (buttons, fields, lists, the scroll bar), each as a text
// named by its control id, so that the drawn texts are kept off them too.
inline std::vector<platform::DrawnText> ShownControls(QWidget& window) {
    std::vector<platform::DrawnText> controls;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&window))
            controls.push_back({"control " + child->objectName().toStdString(), child->geometry(), false});
    return controls;
}

// Asks for a window smaller than the view allows and gives the size it got, which must be the
// smallest client size the view asks for.
template <class View>
QSize ShrinkToLeast(View& view) {
    const platform::ScreenSize least = view.MinimumClientSize();
    EXPECT_GT(least.width, 0);
    EXPECT_GT(least.height, 0);
    view.Window()->OuterWindow()->resize(QSize(60, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Window()->size(), QSize(least.width, least.height));
    return view.Window()->size();
}

// Every text of a paint of the whole window and every shown control stand apart inside it; with
// `logo`, the watermark logo too, where the view shows it.
template <class View>
void ExpectLayoutApart(View& view, bool logo = false) {
    std::vector<platform::DrawnText> items = TextsOfAPaint(view);
    for (platform::DrawnText& control : ShownControls(*view.Window())) items.push_back(std::move(control));
    const platform::PixelRect& mark = view.WatermarkRect();
    if (logo && view.LogoShown() && !mark.IsEmpty())
        items.push_back({"logo", QRect(mark.left, mark.top, mark.Width(), mark.Height()), false});
    ExpectTextsApart(items, QRect(QPoint(0, 0), view.Window()->size()));
}

// The window's client area made `size`, as far as the view allows.
template <class View>
void ResizeClient(View& view, const QSize& size) {
    QWidget* outer = view.Window()->OuterWindow();
    outer->resize(outer->size() + size - view.Window()->size());
    QCoreApplication::processEvents();
}

// ExpectLayoutApart with the window's client area made each of `sizes` in turn.
template <class View>
void ExpectLayoutApartAtSizes(View& view, const std::vector<QSize>& sizes, bool logo = false) {
    for (const QSize& size : sizes) {
        ResizeClient(view, size);
        SCOPED_TRACE(std::to_string(view.Window()->width()) + "x" + std::to_string(view.Window()->height()));
        ExpectLayoutApart(view, logo);
    }
}

// The colour bar's turned units in a paint's `texts` (the turned text right of the bar, which
// stands 10 to 18 pixels right of `plot`) lie within the bar's height and inside `client`, in a
// font no smaller than 8 pixels, and read `units` whole where they fit the bar at that size,
// else a start of them ending in an ellipsis.
inline void ExpectColourBarUnits(const std::vector<platform::DrawnText>& texts, const platform::PixelRect& plot,
                                 const QRect& client, const std::string& units) {
    const platform::DrawnText* shown = nullptr;
    for (const platform::DrawnText& t : texts)
        if (t.rect.left() > plot.right + 18 && t.rect.height() > t.rect.width()) shown = &t;
    ASSERT_NE(shown, nullptr) << "no turned units right of the bar";
    EXPECT_TRUE(client.contains(shown->rect)) << Describe(*shown) << " leaves the window";
    EXPECT_GE(shown->rect.top(), plot.top) << Describe(*shown) << " rises above the bar";
    EXPECT_LE(shown->rect.bottom() + 1, plot.bottom) << Describe(*shown) << " runs below the bar";
    const QFontMetrics least(platform::ResolveFont(platform::FontSpec{"Arial", 8}));
    EXPECT_GE(shown->rect.width(), least.ascent() + least.descent()) << Describe(*shown) << " is below 8 pixels";
    if (least.horizontalAdvance(QString::fromStdString(units)) <= plot.Height()) {
        EXPECT_EQ(shown->text, units) << Describe(*shown);
    } else {
        const std::string ellipsis = "\u2026";
        ASSERT_GT(shown->text.size(), ellipsis.size()) << Describe(*shown);
        const std::string start = shown->text.substr(0, shown->text.size() - ellipsis.size());
        EXPECT_EQ(shown->text.substr(start.size()), ellipsis) << Describe(*shown);
        EXPECT_EQ(units.substr(0, start.size()), start) << Describe(*shown);
    }
}

}  // namespace plot_test
