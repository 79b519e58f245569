/*
 * Drives the Leq options dialog through its control ids while it runs modally, then checks the
 * text of the Leq report built from the same settings record. A script installed before DoModal
 * gets the live dialog, types into it and presses a button. What OK stored is read afterwards
 * through Settings(). The message box presenter in the fixture collects the warnings, so a refusal
 * can be checked without a user. The report tests need no dialog: they format readings directly
 * and compare the text exactly.
 */
#include "utilities/CLeqOptionsDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/LeqReportText.h"

namespace {

using Ids = CLeqOptionsDialog;

// The weightings and averagings follow one group order, LeqT, Leq, Lsel, Lpk, Lmaxmin, Lstats, and
// the tests add that index, 0 to 5, to the first list id. Changing a value here also changes the
// texts and selections expected below.
LeqSettings Sample() {
    LeqSettings s;
    s.LeqT_RefTimeSec = 60;
    s.LeqT_Weight = 0;
    s.Leq_Weight = 2;
    s.Lsel_Weight = 3;
    s.Lpk_Weight = 1;
    s.Lmaxmin_Weight = 2;
    s.Lstats_Weight = 3;
    s.LeqT_Avg = 1;
    s.Leq_Avg = 2;
    s.Lsel_Avg = 4;
    s.Lpk_Avg = 0;
    s.Lmaxmin_Avg = 0;
    s.Lstats_Avg = 3;
    s.UpdateIntervalSec = 2.5f;
    s.RecalculationMode = 1;
    return s;
}

// Runs the dialog over `settings` with `fill` working on it, then presses OK; the result.
template <class Fill>
int RunWithOk(CLeqOptionsDialog& dialog, Fill fill) {
    // The script runs inside DoModal, so it has to be installed first. It captures `dialog` and
    // `fill` by reference and must not outlive this call, which is why the previous script is put
    // back afterwards.
    auto previous = platform::SetModalDialogScript([&](QDialog& d) {
        fill(d);
        platform::FindControl<QAbstractButton>(&d, Ids::kOkButton)->click();
        // When OK refuses the input, the dialog's result is still not Accepted here, and callers
        // tell a refusal from a success by that.
        return d.result();
    });
    const int result = dialog.DoModal();
    platform::SetModalDialogScript(previous);
    return result;
}

class LeqOptionsDialogTest : public ::testing::Test {
protected:
    // Qt allows no widget before the application object exists, and each test body constructs its
    // dialog only after SetUp.
    void SetUp() override { testing_support::QtTestApp(); }
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(LeqOptionsDialogTest, ShowsTheRecordAndOkTakesEveryFieldBack) {
    CLeqOptionsDialog dialog(Sample(), nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Leq Analysis Options");
    LeqSettings changed;
    const int result = RunWithOk(dialog, [&](QDialog& d) {
        EXPECT_EQ(platform::GetControlText(d, Ids::kReferenceTimeEdit), "60");
        EXPECT_EQ(platform::GetControlText(d, Ids::kIntervalEdit), "  2.50");
        EXPECT_TRUE(platform::IsControlChecked(d, Ids::kWhenStopsRadio));
        // RecalculationMode 1 selects the "when stops" radio, and the interval can be edited only
        // while the interval radio is chosen.
        EXPECT_FALSE(platform::FindControl(&d, Ids::kIntervalEdit)->isEnabled());
        // List selections are compared by the data of the item, which is the value held in the
        // record: group 2 is Lsel, whose averaging is 4.
        EXPECT_EQ(platform::GetDropListSelection(d, Ids::kAveragingList + 2), 4);
        EXPECT_EQ(platform::GetDropListSelection(d, Ids::kWeightingList + 5), 3);
        // Lpk has no averaging choice.
        EXPECT_EQ(platform::FindControl(&d, Ids::kAveragingList + 3), nullptr);
        EXPECT_EQ(platform::GetControlText(d, Ids::kAveragingList + 0), "Fast");
        EXPECT_EQ(platform::GetControlText(d, Ids::kWeightingList + 1), "B");

        platform::SetControlChecked(d, Ids::kIntervalRadio, true);
        EXPECT_TRUE(platform::FindControl(&d, Ids::kIntervalEdit)->isEnabled());
        platform::SetControlText(d, Ids::kReferenceTimeEdit, "900");
        platform::SetControlText(d, Ids::kIntervalEdit, "1");
        platform::SelectDropListData(d, Ids::kAveragingList + 5, 0);
        // Group 3 is Lpk, which has a weighting list although it has no averaging list, so only
        // its weighting can change.
        platform::SelectDropListData(d, Ids::kWeightingList + 3, 0);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(boxes.Count(), 0u);
    // Starting from the sample means that the fields left alone in the dialog must come back
    // unchanged as well as the five edited ones.
    LeqSettings expected = Sample();
    expected.LeqT_RefTimeSec = 900;
    expected.UpdateIntervalSec = 1.0f;
    expected.RecalculationMode = 0;
    expected.Lstats_Avg = 0;
    expected.Lpk_Weight = 0;
    EXPECT_TRUE(dialog.Settings() == expected);
}

TEST_F(LeqOptionsDialogTest, RefusesAReferenceTimeOrIntervalOutOfRangeWithItsWarning) {
    // The reference time must be above zero, and empty text is refused like zero. The interval
    // must be at least 1, so 0.99 fails and 1.00 passes, and "nan" is refused too. The row with
    // both fields at zero shows that the reference time is checked first and that only one warning
    // appears.
    struct Case {
        const char* referenceTime;
        const char* interval;
        const char* warning;  // nullptr: accepted
    } cases[] = {
        {"0", "1.0", "LeqT Reference Time must be greater than zero"},
        {"-5", "1.0", "LeqT Reference Time must be greater than zero"},
        {"", "1.0", "LeqT Reference Time must be greater than zero"},
        {"3600", "0.99", "Leq Recalculation Interval must be at least one second"},
        {"3600", "-2", "Leq Recalculation Interval must be at least one second"},
        {"3600", "nan", "Leq Recalculation Interval must be at least one second"},
        {"0", "0", "LeqT Reference Time must be greater than zero"},
        {"1", "1.00", nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        // A new dialog for each case keeps text typed in one row from reaching the next.
        CLeqOptionsDialog dialog(Sample(), nullptr);
        const int result = RunWithOk(dialog, [&](QDialog& d) {
            platform::SetControlText(d, Ids::kReferenceTimeEdit, c.referenceTime);
            platform::SetControlText(d, Ids::kIntervalEdit, c.interval);
        });
        if (!c.warning) {
            EXPECT_EQ(result, QDialog::Accepted) << c.referenceTime;
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        // The dialog stays open and the record keeps its values.
        EXPECT_NE(result, QDialog::Accepted) << c.referenceTime << " " << c.interval;
        // Stops the test unless exactly one box was shown, because the next line reads element 0.
        ASSERT_EQ(boxes.Count(), 1u) << c.referenceTime << " " << c.interval;
        const platform::MessageBoxRequest box = boxes.Boxes()[0];
        EXPECT_EQ(box.text, c.warning);
        EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(box.icon, platform::MessageBoxIcon::Warning);
        EXPECT_TRUE(dialog.Settings() == Sample());
    }
}

TEST_F(LeqOptionsDialogTest, DefaultsFillTheControlsButOnlyOkKeepsThem) {
    CLeqOptionsDialog dialog(Sample(), nullptr);
    // Installs its own script instead of using RunWithOk, since that helper ends with OK and this
    // test has to end with Cancel.
    auto previous = platform::SetModalDialogScript([&](QDialog& d) {
        platform::FindControl<QAbstractButton>(&d, Ids::kDefaultsButton)->click();
        EXPECT_EQ(platform::GetControlText(d, Ids::kReferenceTimeEdit), "3600");
        EXPECT_EQ(platform::GetControlText(d, Ids::kIntervalEdit), "  1.00");
        EXPECT_TRUE(platform::IsControlChecked(d, Ids::kIntervalRadio));
        // Group 3 is left out because Lpk has no averaging list to query. The weighting loop below
        // covers all six groups.
        for (int g : {0, 1, 2}) EXPECT_EQ(platform::GetDropListSelection(d, Ids::kAveragingList + g), 3) << g;
        for (int g : {4, 5}) EXPECT_EQ(platform::GetDropListSelection(d, Ids::kAveragingList + g), 1) << g;
        for (int g = 0; g < 6; ++g) EXPECT_EQ(platform::GetDropListSelection(d, Ids::kWeightingList + g), 1) << g;
        platform::FindControl<QAbstractButton>(&d, Ids::kCancelButton)->click();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    platform::SetModalDialogScript(previous);
    EXPECT_TRUE(dialog.Settings() == Sample());
}

// The nine readings are, in order, Leq(t), Leq, Lsel, Lpk, Lmax, Lmin, L10, L50 and L90. Lmax and
// Lmin share one weighting, and so do the three L values. Weighting 0 prints plain "dB", and 1, 2
// and 3 print dB(A), dB(B) and dB(C). The reading 80.125 is an exact tie in binary and is expected
// as 80.12, not 80.13. The uneven spaces around the tabs are part of the expected text.
TEST(LeqReportTextTest, EachChannelBlockListsTheReadingsWithTheirWeightingUnits) {
    LeqSettings s = Sample();
    LeqReportChannel left{0, {61.25f, 60.0f, 95.5f, 80.125f, 70.0f, 40.0f, 65.0f, 55.0f, 45.0f}};
    LeqReportChannel right{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const std::string text = FormatLeqReport({left, right}, s);
    const std::string expectedLeft =
        "Channel 0\r\nLeq(t) Ref Time = 60 sec\r\n\r\n"
        "Leq(t)  \t 61.25 \t dB\r\nLeq  \t 60.00 \t dB(B)\r\nLsel  \t 95.50  \t dB(C)\r\n"
        "Lpk  \t 80.12  \t dB(A)\r\nLmax  \t 70.00  \t dB(B)\r\nLmin   \t 40.00  \t dB(B)\r\n"
        "L10  \t 65.00  \t dB(C)\r\nL50   \t 55.00  \t dB(C)\r\nL90  \t 45.00 \t dB(C)\r\n\r\n";
    ASSERT_GT(text.size(), expectedLeft.size());
    EXPECT_EQ(text.substr(0, expectedLeft.size()), expectedLeft);
    EXPECT_NE(text.find("Channel 1\r\nLeq(t) Ref Time = 60 sec"), std::string::npos);
    // Each channel block ends with a blank line and the report adds one more line break, hence
    // three at the end. With no channels only that last line break remains.
    EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");
    EXPECT_EQ(FormatLeqReport({}, s), "\r\n");
}

}  // namespace
