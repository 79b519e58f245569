// The "Advanced Smoothing Window Parameters" dialog offscreen, driven by its control ids: what
// it shows, the checks of OK in their order with their exact texts, Defaults, Cancel and Help,
// and the run on an FFT settings record as the FFT Settings page makes it.
#include <gtest/gtest.h>
#include <QDialog>
#include <string>

#include "analysis/CSmoothingParametersDlg.h"
#include "app/ScriptedDialogs.h"
#include "app/SettingsPageFixture.h"
#include "support/HelpRecorder.h"

namespace {

using D = CSmoothingParametersDlg;
using testing_support::ScriptedDialogs;

// Checks how three floats travel from the caller through the dialog's edits and back. Two tests
// build the dialog on a caller-owned array and call OnInitDialog themselves before they read or
// type; then they look at the edits, or at the array, the dialog's result and the recorded message
// boxes. The last test goes through the static Run on a whole settings record, so its clicks must
// be queued in ScriptedDialogs before Run is called.
class SmoothingParametersDialogTest : public SettingsPageFixture {
protected:
    // Order is Kaiser alpha, force width in percent, exponential constant. 33.333 has more
    // decimals than the edit shows, so it proves the rounding: " 33.33", two decimals padded to
    // six characters.
    float params[3] = {7.5f, 33.333f, 2.0f};
};

TEST_F(SmoothingParametersDialogTest, ShowsTheThreeParameters) {
    D dialog(nullptr, params);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Advanced Smoothing Window Parameters");
    EXPECT_EQ(Text(dialog, D::kKaiserAlphaId), "  7.50");
    EXPECT_EQ(Text(dialog, D::kForceWidthId), " 33.33");
    EXPECT_EQ(Text(dialog, D::kExponentialId), "  2.00");
}

// The first value out of its range is reported, and nothing is stored.
TEST_F(SmoothingParametersDialogTest, OkChecksEachValueInOrder) {
    const std::string alpha = "Kaiser Alpha value must be between 0 and 100";
    const std::string width = "Force Window width must be between 1 and 99 percent";
    const std::string constant = "Exponential Time Constant must be between 0 and 100";
    // An empty message marks a row that OK must accept. The accepted rows pin the inclusive ends:
    // 100 for alpha and the constant, 1 and 99 for the width; 0 is refused for all three. Text
    // that is no number, "nan" and an empty edit get the same range message. The last two rows
    // hold several bad values, so only the check order decides which message appears.
    const struct {
        const char *a, *w, *c;
        std::string message;
    } cases[] = {
        {"100", "1", "100", ""},      {"0.01", "99", "0.001", ""},  {"0", "50", "10", alpha},
        {"100.5", "50", "10", alpha}, {"x", "50", "10", alpha},     {"nan", "50", "10", alpha},
        {"5", "0.5", "10", width},    {"5", "99.5", "10", width},   {"5", "abc", "10", width},
        {"5", "50", "0", constant},   {"5", "50", "101", constant}, {"5", "50", "", constant},
        {"0", "0", "0", alpha},       {"5", "0", "0", width},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.w << " / " << c.c);
        // The recorder is shared by all rows, and each row counts its own boxes.
        boxes.Clear();
        // No row types these start values, so a stored value can't pass for an untouched one, even
        // where "5" and "50" are valid and only the constant fails.
        float values[3] = {7.5f, 33.0f, 2.0f};
        D dialog(nullptr, values);
        dialog.OnInitDialog();
        Type(dialog, D::kKaiserAlphaId, c.a);
        Type(dialog, D::kForceWidthId, c.w);
        Type(dialog, D::kExponentialId, c.c);
        Click(dialog, D::kOkId);
        if (c.message.empty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_FLOAT_EQ(values[0], std::stof(c.a));
            EXPECT_FLOAT_EQ(values[1], std::stof(c.w));
            EXPECT_FLOAT_EQ(values[2], std::stof(c.c));
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // Stops here if no box was recorded, since Boxes()[0] is read next.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
            EXPECT_FLOAT_EQ(values[0], 7.5f);
            EXPECT_FLOAT_EQ(values[1], 33.0f);
            EXPECT_FLOAT_EQ(values[2], 2.0f);
        }
    }
}

TEST_F(SmoothingParametersDialogTest, RunsOnTheRecordsWindowParameters) {
    FftSettings fft;
    fft.KaiserWindowAlpha = 8.0f;
    fft.ForceWindowWidth = 20.0f;
    fft.ExponentialWindowTimeConstant = 4.0f;
    const FftSettings before = fft;
    ScriptedDialogs dialogs;
    testing_support::HelpRecorder help;

    // Defaults fill the edits only: Cancel afterwards changes nothing.
    dialogs.Queue([&](QDialog& dialog) {
        EXPECT_EQ(Text(dialog, D::kKaiserAlphaId), "  8.00");
        Click(dialog, D::kDefaultsId);
        // Defaults writes fixed texts with one decimal and no padding, unlike the initial "
        // 8.00".
        EXPECT_EQ(Text(dialog, D::kKaiserAlphaId), "5.0");
        EXPECT_EQ(Text(dialog, D::kForceWidthId), "50.0");
        EXPECT_EQ(Text(dialog, D::kExponentialId), "10.0");
        Click(dialog, D::kHelpId);
        Click(dialog, D::kCancelId);
        return dialog.result();
    });
    EXPECT_FALSE(D::Run(nullptr, fft));
    EXPECT_EQ(fft, before);
    EXPECT_EQ(help.topics, std::vector<int>{280});

    // Defaults then OK store them, and only them.
    dialogs.Queue([](QDialog& dialog) {
        Click(dialog, D::kDefaultsId);
        Click(dialog, D::kOkId);
        return dialog.result();
    });
    EXPECT_TRUE(D::Run(nullptr, fft));
    // Starting from the old record makes the comparison fail if Run touches any other compared
    // field.
    FftSettings expected = before;
    expected.KaiserWindowAlpha = 5.0f;
    expected.ForceWindowWidth = 50.0f;
    expected.ExponentialWindowTimeConstant = 10.0f;
    EXPECT_EQ(fft, expected);
    EXPECT_EQ(dialogs.titles.size(), 2u);
}

}  // namespace
