/*
 * Shows the cSEL options held in a private copy of the settings, and reads the controls back into
 * that copy when OK is pressed. The caller's settings are not touched here, so the caller has to
 * fetch the result through Settings() after DoModal.
 */
#include "utilities/CSELViewOptionsDialog.h"

#include <QAbstractButton>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/CselRules.h"

using platform::DialogControlKind;

CSELViewOptionsDialog::CSELViewOptionsDialog(const CselSettings& settings, QWidget* parent)
    : QDialog(parent), m_Settings(settings) {
    setWindowTitle(QStringLiteral("cSEL options"));
    setFixedSize(390, 250);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::RadioButton, kResetEachRunRadio, "Reset cSEL value each time analyer runs", 16, 12,
                 360, 22, true},
                {DialogControlKind::RadioButton, kCumulateRadio, "Cumulate cSEL until Reset button is pressed", 16, 38,
                 360, 22},
                {DialogControlKind::GroupBox, 0, "Threshold (dB)", 10, 70, 370, 84},
                {DialogControlKind::Text, 0, "Left Channel", 24, 95, 150, 18},
                {DialogControlKind::Edit, kLeftThresholdEdit, "", 190, 92, 100, 24},
                {DialogControlKind::Text, 0, "Right Channel", 24, 123, 150, 18},
                {DialogControlKind::Edit, kRightThresholdEdit, "", 190, 120, 100, 24},
                {DialogControlKind::CheckBox, kBeepCheck, "Beep if threshold exceeded", 16, 164, 300, 22},
                {DialogControlKind::DefaultButton, kOkButton, "OK", 200, 210, 80, 26},
                {DialogControlKind::Button, kCancelButton, "Cancel", 290, 210, 80, 26}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
}

// The controls are built empty, so they are filled here before the modal loop starts.
int CSELViewOptionsDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

// The two radio buttons show one flag, so exactly one of them is set. Thresholds appear with one
// decimal and OK reads that text back: 94.26 shows as 94.3 and is then stored as 94.3 even if
// untouched.
void CSELViewOptionsDialog::OnInitDialog() {
    platform::SetControlChecked(*this, kResetEachRunRadio, m_Settings.bResetOnStart != 0);
    platform::SetControlChecked(*this, kCumulateRadio, m_Settings.bResetOnStart == 0);
    platform::SetControlText(*this, kLeftThresholdEdit, FormatCselDecibels(m_Settings.ThresholdLimitDB_L));
    platform::SetControlText(*this, kRightThresholdEdit, FormatCselDecibels(m_Settings.ThresholdLimitDB_R));
    platform::SetControlChecked(*this, kBeepCheck, m_Settings.bEnableAlertBeep != 0);
}

// Nothing is refused here. A typed 20000 is out of range and becomes 100, while text that is no
// number parses as 0, which is in range and stays 0.
void CSELViewOptionsDialog::OnOK() {
    m_Settings.bResetOnStart = platform::IsControlChecked(*this, kResetEachRunRadio) ? 1 : 0;
    m_Settings.ThresholdLimitDB_L =
        CselThresholdOrDefault(ParseCselDecibels(platform::GetControlText(*this, kLeftThresholdEdit)));
    m_Settings.ThresholdLimitDB_R =
        CselThresholdOrDefault(ParseCselDecibels(platform::GetControlText(*this, kRightThresholdEdit)));
    m_Settings.bEnableAlertBeep = platform::IsControlChecked(*this, kBeepCheck) ? 1 : 0;
    accept();
}
