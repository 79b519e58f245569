/*
 * Asks for one offset value and hands it back through the caller's pointer. DoModal fills the
 * field and the prompt before the modal loop starts; OnOK parses the field, and either reports a
 * refused value and leaves the dialog running or stores the value and closes. The calibration
 * affects only the wording of the prompt: the number is stored as typed, with no conversion here.
 */
#include "wavedata/CEnterDCOffsetDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <cmath>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

using platform::DialogControlKind;

namespace {

constexpr const char* kPercentPrompt = "Enter offset value in \"Percent Full Scale\"";
constexpr const char* kZeroRefused = "DC Offset cannot be zero";
constexpr const char* kNotANumber = "DC Offset must be a finite number";

}  // namespace

// Several RefUnits codes share one unit, for instance 0, 5 and 7 give "Volts". A code without an
// entry gets the percent prompt, just as a disabled calibration does, so `unit` is set whenever
// the last line is reached.
std::string CEnterDCOffsetDlg::Prompt(const CalibrationSettings& calibration) {
    if (!calibration.IsEnabled) return kPercentPrompt;
    const char* unit = nullptr;
    switch (calibration.RefUnits) {
    case 0:
    case 5:
    case 7: unit = "Volts"; break;
    case 1:
    case 6: unit = "Millivolts"; break;
    case 3: unit = "Acceleration (G)"; break;
    case 18: unit = "Acceleration (m/s^2)"; break;
    case 12: unit = "Force (N)"; break;
    case 19: unit = "Force (lb-ft)"; break;
    case 9: unit = "Pressure (psi)"; break;
    case 2:
    case 8:
    case 10:
    case 11: unit = "Pascals (Pa)"; break;
    default: return kPercentPrompt;
    }
    return std::string("Enter DC offset value in \"") + unit + "\"";
}

// The calibration is copied, but the offset is kept as a pointer and must outlive the dialog.
CEnterDCOffsetDlg::CEnterDCOffsetDlg(float* offset, const CalibrationSettings& calibration, const TWaveFormat& format,
                                     QWidget* parent)
    : QDialog(parent), m_pOffset(offset), m_Calibration(calibration), m_Format(format) {
    setWindowTitle(QStringLiteral("Enter DC Offset value"));
    setFixedSize(480, 130);
    // The controls must exist before the lookups by id below, which align the prompt and connect
    // the buttons.
    platform::BuildDialogControls(*this, {{DialogControlKind::Text, kPromptText, "", 10, 22, 340, 20},
                                          {DialogControlKind::Edit, kOffsetEdit, "", 360, 18, 100, 26},
                                          {DialogControlKind::DefaultButton, kOkButton, "OK", 270, 84, 90, 28},
                                          {DialogControlKind::Button, kCancelButton, "Cancel", 370, 84, 90, 28}});
    if (auto* prompt = platform::FindControl<QLabel>(this, kPromptText))
        prompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
}

int CEnterDCOffsetDlg::DoModal() {
    // Reloads the field from the caller's value on each run, so text left from a cancelled run
    // does not reappear.
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CEnterDCOffsetDlg::OnInitDialog() {
    platform::SetControlText(*this, kOffsetEdit, FormatConfigFixed(*m_pOffset, 6, 3));
    platform::SetControlText(*this, kPromptText, Prompt(m_Calibration));
}

void CEnterDCOffsetDlg::OnOK() {
    const float value = float(ConfigToReal(platform::GetControlText(*this, kOffsetEdit)));
    // The test is made on the float, the very value that would be stored. NaN is not equal to 0,
    // so it needs the isfinite test and gets the second message.
    if (value == 0.0f || !std::isfinite(value)) {
        platform::ShowMessageBox(value == 0.0f ? kZeroRefused : kNotANumber, platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        // Leaves without accept, so the caller's value is unchanged and the typed text can be
        // corrected.
        return;
    }
    *m_pOffset = value;
    // Closes only after the value is stored, so the caller can read it as soon as DoModal returns.
    accept();
}
