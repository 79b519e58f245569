// A time label's bound from its characters holds what shaping the whole label gives, its
// advance and its ink, in the readout font at several sizes and weights, kerned pairs ("11")
// and runs of them included, and is no wider than as many digits unkerned; a character outside
// the set gives no bound.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <string>
#include <vector>

#include "platform/ui/CanvasFont.h"
#include "plots/TextBoundFromCharacters.h"
#include "support/QtTestApp.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr const char* kLabelCharacters = "0123456789:.-";

std::vector<std::string> Labels() {
    std::vector<std::string> labels{"1",      "11",  "-0.001",   "00:00:00.000", "88:88:88.888", "1.1.1.1",
                                    "::..--", "111", "11111111", "-1",           "1-1"};
    for (double s : {0.0, 0.5, 9.95, 10.05, 59.999, 61.0, 600.5, 3599.9, 3600.1, 35999.0, 36001.7, -12.345})
        for (int precision : {0, 1, 3}) labels.emplace_back(FormatSeconds(true, false, s, precision));
    return labels;
}

TEST(TextBoundFromCharactersTest, TheBoundHoldsTheShapedLabelsAdvanceAndInk) {
    testing_support::QtTestApp();
    int measured = 0;
    for (int height : {9, 11, 13, 15, 17, 24})
        for (int weight : {0, 700}) {
            const QFont font = platform::ResolveFont(platform::FontSpec{"Arial", height, weight});
            const TextBoundFromCharacters measure(font, kLabelCharacters);
            const QFontMetrics metrics(font);
            const QFontMetricsF exact(font);
            for (const std::string& label : Labels()) {
                SCOPED_TRACE(label + " at " + std::to_string(height) + (weight ? " bold" : ""));
                const std::optional<TextBoundFromCharacters::Bound> bound = measure.Measure(label);
                if (!bound) continue;
                ++measured;
                const QString text = QString::fromStdString(label);
                const int advance = metrics.horizontalAdvance(text);
                EXPECT_GE(bound->advance, advance);
                // No wider than as many of the widest character, unkerned.
                EXPECT_LE(bound->advance, metrics.horizontalAdvance(QString(int(label.size()), QChar('0'))) + 1);
                // The shaped text's box, and its glyphs' ink.
                const QRectF ink = exact.boundingRect(text).united(exact.tightBoundingRect(text));
                EXPECT_LE(bound->ink.left(), ink.left() + 1e-9);
                EXPECT_LE(bound->ink.top(), ink.top() + 1e-9);
                EXPECT_GE(bound->ink.right(), ink.right() - 1e-9);
                EXPECT_GE(bound->ink.bottom(), ink.bottom() - 1e-9);
            }
        }
    EXPECT_EQ(measured, 12 * int(Labels().size()));  // every label bounded
}

TEST(TextBoundFromCharactersTest, ACharacterOutsideTheSetGivesNoBound) {
    testing_support::QtTestApp();
    const TextBoundFromCharacters measure(platform::ResolveFont(platform::FontSpec{"Arial", 15, 0}), kLabelCharacters);
    EXPECT_FALSE(measure.Measure("12 s"));
    EXPECT_FALSE(measure.Measure("1\xC3\xA9"));
    EXPECT_FALSE(measure.Measure(""));
    EXPECT_TRUE(measure.Measure("12:34"));
}

}  // namespace
