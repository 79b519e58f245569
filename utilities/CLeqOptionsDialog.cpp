/*
 * Edits a private copy of the Leq settings: an averaging speed and a weighting for each group of
 * readings, the reference time and when to recalculate. One group index ties together the names,
 * the record's fields and the control ids, so building, showing and reading can all loop over the
 * groups. ShowSettings fills the controls from a record, for the first display and for Defaults
 * alike. OnOK checks the numbers, then writes the controls back to the copy, which the caller can
 * read after acceptance.
 */
#include "utilities/CLeqOptionsDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {

using platform::DialogControlKind;

// The order must match the tables in AveragingField and WeightingField, since all three are
// indexed by the same group.
constexpr const char* kGroupNames[6] = {"Leq (T)*", "Leq", "Lsel", "Lpk", "Lmax, Lmin", "L10, L50, L90"};
// This group has no averaging list, so each loop over the groups leaves out control kAveragingList
// + 3.
constexpr int kLpkGroup = 3;

// Returns a pointer into the record passed in, valid as long as that record lives. The group must
// be 0 to 5; it isn't checked.
int16_t* AveragingField(LeqSettings& s, int group) {
    int16_t* fields[6] = {&s.LeqT_Avg, &s.Leq_Avg, &s.Lsel_Avg, &s.Lpk_Avg, &s.Lmaxmin_Avg, &s.Lstats_Avg};
    return fields[group];
}

int16_t* WeightingField(LeqSettings& s, int group) {
    int16_t* fields[6] = {&s.LeqT_Weight, &s.Leq_Weight,     &s.Lsel_Weight,
                          &s.Lpk_Weight,  &s.Lmaxmin_Weight, &s.Lstats_Weight};
    return fields[group];
}

// A whole number as the edit holds it; "" and text that is no number read as 0.
long ReadWhole(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }
// Leading blanks are skipped and reading stops where the number ends, so "2.5 s" gives 2.5. Text
// without a number gives 0, which OnOK refuses as an interval.
double ReadNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

CLeqOptionsDialog::CLeqOptionsDialog(const LeqSettings& settings, QWidget* parent)
    : QDialog(parent), m_Settings(settings) {
    setWindowTitle(QStringLiteral("Leq Analysis Options"));
    constexpr int kRowTop = 34, kRowStep = 28;
    setFixedSize(430, 372);
    platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, "Averaging", 130, 12, 130, 18},
                                          {DialogControlKind::Text, 0, "Weighting", 280, 12, 130, 18}});
    for (int g = 0; g < 6; ++g) {
        // Group 2, for example, gets y = 34 + 2 * 28 = 90.
        const int y = kRowTop + g * kRowStep;
        platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, kGroupNames[g], 16, y + 3, 110, 18}});
        if (g == kLpkGroup) {
            platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, "Not applicable", 130, y + 3, 130, 18}});
        } else {
            platform::BuildDialogControls(*this,
                                          {{DialogControlKind::DropList, kAveragingList + g, "", 130, y, 130, 24}});
            // The numbers beside the names are the codes stored in the record, which
            // SelectDropListData and GetDropListSelection work with.
            platform::FillDropList(*this, kAveragingList + g,
                                   {{"Off", 0}, {"Fast", 1}, {"Medium", 2}, {"Slow", 3}, {"Forever", 4}});
        }
        platform::BuildDialogControls(*this, {{DialogControlKind::DropList, kWeightingList + g, "", 280, y, 130, 24}});
        platform::FillDropList(*this, kWeightingList + g, {{"Flat", 0}, {"A", 1}, {"B", 2}, {"C", 3}});
    }
    // This comes to 34 + 168 + 8 = 210, so the buttons start at 334 and end at 360, inside the
    // height of 372. Another group would need a taller dialog.
    const int y = kRowTop + 6 * kRowStep + 8;
    platform::BuildDialogControls(
        *this,
        {{DialogControlKind::Text, 0, "* Leq (T) Reference Time Period (seconds)", 16, y + 3, 300, 18},
         {DialogControlKind::Edit, kReferenceTimeEdit, "", 320, y, 90, 24},
         {DialogControlKind::GroupBox, 0, "Calculation Interval", 10, y + 34, 410, 78},
         {DialogControlKind::RadioButton, kIntervalRadio, "Specific Intervals (seconds)", 24, y + 56, 250, 22, true},
         {DialogControlKind::Edit, kIntervalEdit, "", 320, y + 55, 90, 24},
         {DialogControlKind::RadioButton, kWhenStopsRadio, "When analyzer stops", 24, y + 82, 250, 22},
         {DialogControlKind::Button, kDefaultsButton, "Defaults", 10, y + 124, 80, 26},
         {DialogControlKind::DefaultButton, kOkButton, "OK", 160, y + 124, 80, 26},
         {DialogControlKind::Button, kCancelButton, "Cancel", 250, y + 124, 80, 26},
         {DialogControlKind::Button, kHelpButton, "Help", 340, y + 124, 80, 26}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    connect(button(kDefaultsButton), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
    // Both radio buttons are connected, so the edit follows the choice whichever button reports
    // the change.
    connect(button(kIntervalRadio), &QAbstractButton::toggled, this, [this] { UpdateIntervalEdit(); });
    connect(button(kWhenStopsRadio), &QAbstractButton::toggled, this, [this] { UpdateIntervalEdit(); });
}

int CLeqOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CLeqOptionsDialog::OnInitDialog() { ShowSettings(m_Settings); }

void CLeqOptionsDialog::ShowSettings(const LeqSettings& settings) {
    // The field helpers need a record they can change, so a const argument has to be copied first.
    LeqSettings s = settings;
    for (int g = 0; g < 6; ++g) {
        if (g != kLpkGroup) platform::SelectDropListData(*this, kAveragingList + g, *AveragingField(s, g));
        platform::SelectDropListData(*this, kWeightingList + g, *WeightingField(s, g));
    }
    platform::SetControlText(*this, kReferenceTimeEdit, std::to_string(s.LeqT_RefTimeSec));
    char interval[32];
    // The edit shows two decimals, and OnOK reads that text back: a stored 1.234 appears as 1.23
    // and becomes 1.23 on OK, even if the user didn't touch it.
    std::snprintf(interval, sizeof interval, "%6.2f", double(s.UpdateIntervalSec));
    platform::SetControlText(*this, kIntervalEdit, interval);
    // A mode other than 0 is shown as "When analyzer stops", and OnOK then stores it as 1.
    const bool intervals = s.RecalculationMode == 0;
    platform::SetControlChecked(*this, kIntervalRadio, intervals);
    platform::SetControlChecked(*this, kWhenStopsRadio, !intervals);
    UpdateIntervalEdit();
}

void CLeqOptionsDialog::UpdateIntervalEdit() {
    if (QWidget* edit = platform::FindControl(this, kIntervalEdit))
        edit->setEnabled(platform::IsControlChecked(*this, kIntervalRadio));
}

// Starts from the copy so that fields not set here keep their values. The result is only shown;
// m_Settings changes when OnOK runs, so Cancel still drops the defaults.
void CLeqOptionsDialog::OnDefaults() {
    LeqSettings d = m_Settings;
    // Code 3 is Slow and code 1 is Fast in the averaging lists; weighting code 1 below is A.
    d.LeqT_Avg = d.Leq_Avg = d.Lsel_Avg = 3;
    d.Lmaxmin_Avg = d.Lstats_Avg = 1;
    d.LeqT_Weight = d.Leq_Weight = d.Lsel_Weight = d.Lpk_Weight = d.Lmaxmin_Weight = d.Lstats_Weight = 1;
    d.LeqT_RefTimeSec = 3600;
    d.UpdateIntervalSec = 1.0f;
    d.RecalculationMode = 0;
    ShowSettings(d);
}

// Both numbers are checked before the first field is written, so a refused entry leaves the copy
// unchanged and the dialog open.
void CLeqOptionsDialog::OnOK() {
    const long referenceTime = ReadWhole(platform::GetControlText(*this, kReferenceTimeEdit));
    if (referenceTime <= 0) {
        platform::ShowMessageBox("LeqT Reference Time must be greater than zero", platform::kProductTitle,
                                 platform::MessageBoxIcon::Warning);
        return;
    }
    const double interval = ReadNumber(platform::GetControlText(*this, kIntervalEdit));
    // "nan" reads as a number that no comparison passes: it is refused as well.
    if (!(interval >= 1.0)) {
        platform::ShowMessageBox("Leq Recalculation Interval must be at least one second", platform::kProductTitle,
                                 platform::MessageBoxIcon::Warning);
        return;
    }
    // A reference time beyond the record's range is kept at its largest value.
    m_Settings.LeqT_RefTimeSec = int32_t(referenceTime > 2147483647L ? 2147483647L : referenceTime);
    m_Settings.UpdateIntervalSec = float(interval);
    for (int g = 0; g < 6; ++g) {
        // A list that shows no choice (the record held an unknown code) keeps the record's value.
        const int speed = g != kLpkGroup ? platform::GetDropListSelection(*this, kAveragingList + g) : -1;
        if (speed >= 0) *AveragingField(m_Settings, g) = int16_t(speed);
        const int weighting = platform::GetDropListSelection(*this, kWeightingList + g);
        if (weighting >= 0) *WeightingField(m_Settings, g) = int16_t(weighting);
    }
    // The interval is stored even when this picks mode 1, so it must be valid although its edit is
    // then disabled.
    m_Settings.RecalculationMode = platform::IsControlChecked(*this, kIntervalRadio) ? 0 : 1;
    accept();
}
