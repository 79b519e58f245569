// The "Marker Options" dialog: what its rows show, the enable rule of a row, and OK's store with
// its frequency check, on the pure form and on the dialog itself.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cstring>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "plots/MarkerOptionsForm.h"
#include "plots/TMarkerOptionsDialog.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using I = MarkerOptionsIds;

// Frequencies run 100, 200, 300 and so on, and label types cycle through 0 to 4, so row 7 shows
// 800.00 and row 4 has type 4. Marker 1 is the one enabled here, and the tests count on the others
// being off.
MarkerSettings Markers() {
    MarkerSettings m;
    for (int i = 0; i < kMarkerCount; ++i) {
        m.MarkerFreq[i] = 100.0f * float(i + 1);
        m.LabelType[i] = i % 5;
    }
    m.MarkerEnable[1] = 1;
    std::strcpy(m.CustomLabel[1], "Hum");
    m.PeakHoldFlag = 1;
    return m;
}

}  // namespace

TEST(MarkerOptionsForm, ShowsEachRowAndItsEnableRule) {
    const DialogForm form = MarkerOptionsForm::Fill(Markers());
    // A row's control id is the base id of its column plus the marker index.
    EXPECT_EQ(form.Text(I::kFrequency + 0), "100.00");
    EXPECT_EQ(form.Text(I::kFrequency + 7), "800.00");
    EXPECT_TRUE(form.Checked(I::kEnable + 1));
    EXPECT_FALSE(form.Checked(I::kEnable + 0));
    EXPECT_EQ(form.Selection(I::kLabelType + 4), 4);
    EXPECT_EQ(form.Text(I::kCustom + 1), "Hum");
    EXPECT_TRUE(form.Checked(I::kPeakHold));

    struct Case {
        bool checked;
        int type;
        bool fields, custom;
    };
    // The custom edit needs both the check and type 4: type 3 turns off that edit alone, a cleared
    // check the whole row.
    for (const Case& c : {Case{true, 4, true, true}, Case{true, 3, true, false}, Case{false, 4, false, false}}) {
        const auto enables = MarkerOptionsForm::RowEnables(2, c.checked, c.type);
        EXPECT_EQ(enables.at(I::kFrequency + 2), c.fields);
        EXPECT_EQ(enables.at(I::kLabelType + 2), c.fields);
        EXPECT_EQ(enables.at(I::kCustom + 2), c.custom);
    }
    // This rule takes no check state, so the type alone decides.
    EXPECT_TRUE(MarkerOptionsForm::LabelTypeEnables(5, 4).at(I::kCustom + 5));
    EXPECT_FALSE(MarkerOptionsForm::LabelTypeEnables(5, 1).at(I::kCustom + 5));
}

TEST(MarkerOptionsForm, OkStoresEnabledMarkersAndRefusesAFrequencyNotAboveZero) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    MarkerSettings m = Markers();
    DialogForm form = MarkerOptionsForm::Fill(m);
    // Marker 0 disabled with an empty field keeps its frequency; marker 1 takes new values.
    form.texts[I::kFrequency + 0] = "";
    // Marker 1 is already enabled by Markers(), so its row is stored without touching its check.
    form.texts[I::kFrequency + 1] = "1234.5";
    form.selections[I::kLabelType + 1] = 4;
    form.texts[I::kCustom + 1] = std::string(40, 'x');
    form.checks[I::kPeakHold] = false;
    ASSERT_TRUE(MarkerOptionsForm::Store(form, m));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(m.MarkerFreq[0], 100.0f);
    EXPECT_EQ(m.MarkerFreq[1], 1234.5f);
    EXPECT_EQ(m.LabelType[1], 4);
    // Forty characters are cut to 29, followed by the terminating zero that this conversion relies
    // on.
    EXPECT_EQ(std::string(m.CustomLabel[1]), std::string(29, 'x'));
    EXPECT_EQ(m.PeakHoldFlag, 0);

    // An empty text is refused here because the row is enabled, unlike marker 0 above. NaN
    // compares false with everything, so a test for "zero or less" would let it through; the check
    // has to ask for "above zero".
    for (const char* bad : {"0", "-5", "", "nan"}) {
        SCOPED_TRACE(bad);
        boxes.Clear();
        MarkerSettings r = Markers();
        DialogForm f = MarkerOptionsForm::Fill(r);
        // Enabled rows on both sides of the bad one show where the store stops: 0 is written, 3 is
        // refused and 5 is never reached.
        f.checks[I::kEnable + 0] = true;
        f.texts[I::kFrequency + 0] = "55";
        f.checks[I::kEnable + 3] = true;
        f.texts[I::kFrequency + 3] = bad;
        f.checks[I::kEnable + 5] = true;
        f.checks[I::kPeakHold] = false;
        EXPECT_FALSE(MarkerOptionsForm::Store(f, r));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Marker Frequency must be greater than zero");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_EQ(r.MarkerFreq[0], 55.0f) << "markers before the refused one are stored";
        // Marker 3 keeps its starting value, 100 * (3 + 1).
        EXPECT_EQ(r.MarkerFreq[3], 400.0f);
        EXPECT_EQ(r.MarkerEnable[5], 0) << "markers after it are not";
        // The peak hold flag is still 1 although the form cleared it, so a refusal must return
        // before that flag is stored.
        EXPECT_EQ(r.PeakHoldFlag, 1);
    }
}

TEST(MarkerOptionsDialog, ListAndCheckBoxFollowTheirRulesAndOnlyOkWrites) {
    testing_support::QtTestApp();
    MarkerSettings m = Markers();
    const MarkerSettings before = m;
    {
        TMarkerOptionsDialog dialog(nullptr, &m);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Marker Options");
        // Called by hand because this dialog is never run modally; the enable states checked below
        // depend on it.
        dialog.OnInitDialog();
        auto* custom = platform::FindControl(&dialog, I::kCustom + 0);
        auto* list = platform::FindControl<QComboBox>(&dialog, I::kLabelType + 0);
        ASSERT_TRUE(custom && list);
        EXPECT_EQ(list->count(), 5);
        EXPECT_EQ(list->itemText(3).toStdString(), "Frequency and Amplitude");
        EXPECT_FALSE(custom->isEnabled());
        EXPECT_FALSE(platform::FindControl(&dialog, I::kFrequency + 0)->isEnabled());
        // "Custom" in the list of a cleared row enables its custom edit all the same.
        list->setCurrentIndex(4);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // signal is sent explicitly.
        emit list->activated(4);
        EXPECT_TRUE(custom->isEnabled());
        // The check box off and on applies its own rule.
        auto* check = platform::FindControl<QAbstractButton>(&dialog, I::kEnable + 0);
        // Row 0 starts cleared. The first click checks it, and with "Custom" selected the edit
        // stays enabled; the second clears it and disables the edit.
        check->click();
        EXPECT_TRUE(custom->isEnabled());
        check->click();
        EXPECT_FALSE(custom->isEnabled());
        // Marker 1 is enabled, so its zero makes OK, control 1, show the error box. Control 2 then
        // closes the dialog without storing.
        platform::SetControlText(dialog, I::kFrequency + 1, "0");
        testing_support::ScriptedMessageBoxPresenter boxes;
        platform::FindControl<QAbstractButton>(&dialog, 1)->click();
        EXPECT_EQ(boxes.Count(), 1u);
        // A QDialog's result starts as Rejected, so this value means that OK did not accept.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
        platform::FindControl<QAbstractButton>(&dialog, 2)->click();
    }
    EXPECT_EQ(m.MarkerEnable[0], 0);
    // Still 200: neither the typed zero nor the refused OK reached the settings.
    EXPECT_EQ(m.MarkerFreq[1], before.MarkerFreq[1]);

    TMarkerOptionsDialog dialog(nullptr, &m);
    // The script acts as the user during DoModal: it enables row 6, types a frequency and presses
    // OK.
    platform::SetModalDialogScript([](QDialog& d) {
        platform::SetControlChecked(d, I::kEnable + 6, true);
        platform::SetControlText(d, I::kFrequency + 6, "8000");
        platform::FindControl<QAbstractButton>(&d, 1)->click();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    // The script is set through a free function, not on this dialog, so it is cleared before
    // another dialog can meet it.
    platform::SetModalDialogScript({});
    EXPECT_EQ(m.MarkerEnable[6], 1);
    EXPECT_EQ(m.MarkerFreq[6], 8000.0f);
}
