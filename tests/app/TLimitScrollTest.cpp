/*
 * Drives a scroll bar tied to a line edit and checks the text that each step leaves in the edit.
 * The fixture builds fresh widgets for each test, which then sets the control's fields directly or
 * clicks its arrows. The number lives in the edit's text: a step reads it, changes it, applies the
 * limit and writes it back in the current format.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/TLimitScroll.h"
#include "support/QtTestApp.h"

namespace {

class LimitScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is built, so this comes first.
        testing_support::QtTestApp();
        parent = std::make_unique<QWidget>();
        parent->resize(200, 100);
        edit = new QLineEdit(parent.get());
        edit->setGeometry(10, 10, 56, 20);
        spin = new TLimitScroll(parent.get(), 451, edit, 100.0f, -100.0f, 10.0f);
        spin->setGeometry(68, 10, 12, 20);
    }

    std::string Text() const { return edit->text().toStdString(); }

    // Owns the edit and the spin as Qt children, so those two raw pointers are never deleted by
    // hand.
    std::unique_ptr<QWidget> parent;
    QLineEdit* edit = nullptr;
    TLimitScroll* spin = nullptr;
};

// A step checks only the limit it moves towards: from 150 with a maximum of 100, up gives 100 but
// down gives 140. Multiplying needs a rule for 0, which no factor could leave: up gives 1, and
// down gives the minimum.
TEST_F(LimitScrollTest, StepsAddOrMultiplyAndStopAtTheLimitsAfterTheStep) {
    struct Case {
        const char* name;
        int32_t mode;
        float step, maximum, minimum;
        const char* start;
        std::vector<char> steps;  // 'u' up, 'd' down
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"add up to the maximum, then stays", kLimitScrollAdd, 10, 100, -100, "95", {'u', 'u'}, {"100", "100"}},
        {"add down to the minimum", kLimitScrollAdd, 10, 100, -100, "-85", {'d', 'd'}, {"-95", "-100"}},
        {"multiply from 0 starts at 1", kLimitScrollMultiply, 2, 100, 0.25f, "0", {'u', 'u', 'u'}, {"1", "2", "4"}},
        {"multiply down from 0 gives the minimum", kLimitScrollMultiply, 2, 100, -3, "0", {'d'}, {"-3"}},
        {"multiply down halves", kLimitScrollMultiply, 2, 100, 1, "8", {'d', 'd', 'd', 'd'}, {"4", "2", "1", "1"}},
        {"text that is no number counts as 0", kLimitScrollAdd, 10, 100, -100, "abc", {'u'}, {"10"}},
        {"a number with text after it reads the number", kLimitScrollAdd, 10, 100, -100, "  40 dB", {'u'}, {"50"}},
        {"above the maximum: the maximum at the next step up", kLimitScrollAdd, 10, 100, -100, "150", {'u'}, {"100"}},
        {"above the maximum a step down only subtracts", kLimitScrollAdd, 10, 100, -100, "150", {'d'}, {"140"}},
        {"below the minimum: the minimum at the next step down",
         kLimitScrollAdd,
         10,
         100,
         -100,
         "-250",
         {'d'},
         {"-100"}},
        {"only the first 20 characters count", kLimitScrollAdd, 1, 1e30f, -100, "000000000000000000009", {'u'}, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one spin, so each sets all four values; otherwise it would inherit those
        // of the row before.
        spin->m_Mode = c.mode;
        spin->m_Step = c.step;
        spin->m_Maximum = c.maximum;
        spin->m_Minimum = c.minimum;
        edit->setText(c.start);
        std::vector<std::string> texts;
        for (char s : c.steps) {
            if (s == 'u')
                spin->StepUp();
            else
                spin->StepDown();
            texts.push_back(Text());
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// A count below 0 acts as 0, and 10 switches to exponent form, so 12345 becomes 1.2e+04. The value
// 0.25 lies exactly between two one-decimal results and rounds to the even digit, 0.2.
TEST_F(LimitScrollTest, PrecisionChoosesTheFormatItWritesWith) {
    struct Case {
        int decimals;
        const char* format;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {-1, "%1.0f", 2.4f, "2"},          {0, "%1.0f", 2.6f, "3"},
        {1, "%1.1f", 0.25f, "0.2"},        {6, "%1.6f", 0.5f, "0.500000"},
        {7, "%9.7f", 0.5f, "0.5000000"},   {8, "%9.8f", 0.5f, "0.50000000"},
        {9, "%9.9f", 0.5f, "0.500000000"}, {10, "%1.1e", 12345.0f, "1.2e+04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        spin->SetPrecision(c.decimals);
        EXPECT_STREQ(spin->GetFormat(), c.format);
        // The step lands on the value: the field holds value − step.
        spin->m_Mode = kLimitScrollAdd;
        spin->m_Step = 1.0f;
        // 12345 has to come out unclamped, so the maximum is set far above it.
        spin->m_Maximum = 1e30f;
        // Nine significant digits are enough to carry a float through text. For 0.5 the field
        // starts at -0.5, and the step of 1 brings it to 0.5.
        edit->setText(QString::number(double(c.value) - 1.0, 'g', 9));
        spin->StepUp();
        EXPECT_EQ(Text(), c.text);
    }
    // The field takes the text whole: eight decimals fill the nine places without a blank.
    EXPECT_EQ(FormatLimitScrollValue("%9.8f", 0.5f).size(), 10u);
}

TEST_F(LimitScrollTest, TheRealArrowsStepTheFieldAndTheBarKeepsNoPosition) {
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    EXPECT_FALSE(spin->isVisible()) << "made hidden, for its owner to place and show";
    spin->show();
    EXPECT_EQ(spin->orientation(), Qt::Vertical);
    EXPECT_EQ(spin->objectName(), "451");
    edit->setText("20");
    std::vector<std::string> changes;
    // Connected after the field is set to 20, so only the clicks are recorded. textChanged also
    // fires for text set by code, which textEdited does not. The lambda refers to a local, so the
    // edit's text must not change once this test body ends.
    QObject::connect(edit, &QLineEdit::textChanged, [&](const QString& t) { changes.push_back(t.toStdString()); });

    // The style decides where the arrows are drawn, so the option copies the bar's current state
    // and the style returns the rectangle in the bar's own coordinates.
    auto arrowCentre = [&](QStyle::SubControl arrow) {
        QStyleOptionSlider option;
        option.initFrom(spin);
        option.orientation = spin->orientation();
        option.minimum = spin->minimum();
        option.maximum = spin->maximum();
        option.sliderPosition = spin->sliderPosition();
        option.sliderValue = spin->value();
        option.singleStep = spin->singleStep();
        option.pageStep = spin->pageStep();
        return spin->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, spin).center();
    };
    // The bar must be back at this value after the clicks. If it moved along with the steps, it
    // would reach an end of its range and further clicks that way would do nothing.
    const int rest = spin->value();
    // The upper arrow is a step up, every time; the lower one a step down.
    QTest::mouseClick(spin, Qt::LeftButton, {}, arrowCentre(QStyle::SC_ScrollBarSubLine));
    QTest::mouseClick(spin, Qt::LeftButton, {}, arrowCentre(QStyle::SC_ScrollBarSubLine));
    EXPECT_EQ(spin->value(), rest);
    QTest::mouseClick(spin, Qt::LeftButton, {}, arrowCentre(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(changes, (std::vector<std::string>{"30", "40", "30"}));
    EXPECT_EQ(spin->value(), rest);
}

}  // namespace
