/*
 * Builds a small modal dialog that edits one float owned by the caller. DoModal fills the controls
 * from that float and then runs the dialog. OK parses the typed text, checks it against the fixed
 * lower limit and the headroom, and writes it back through the pointer if it passes. Cancel goes
 * straight to reject, so the caller's value is then left alone.
 */
#include "wavedata/CEnterGainAdjustDlg.h"

#include <QAbstractButton>
#include <string>

#include "platform/core/ConfigNumbers.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

using platform::DialogControlKind;

CEnterGainAdjustDlg::CEnterGainAdjustDlg(float* gainDb, float headroomDb, QWidget* parent)
    : QDialog(parent), m_pGain(gainDb), m_Headroom(headroomDb) {
    setWindowTitle(QStringLiteral("Enter Gain Adjustment"));
    setFixedSize(420, 150);
    platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, "Gain (dB)", 20, 22, 100, 20},
                                          {DialogControlKind::Edit, kGainEdit, "", 130, 18, 100, 26},
                                          {DialogControlKind::Text, kHeadroomText, "", 20, 62, 380, 20},
                                          {DialogControlKind::DefaultButton, kOkButton, "OK", 210, 106, 90, 28},
                                          {DialogControlKind::Button, kCancelButton, "Cancel", 310, 106, 90, 28}});
    // The lookups come after BuildDialogControls because the buttons must exist before they can be
    // connected.
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
}

int CEnterGainAdjustDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

// The gain makes a round trip through text: OnOK parses what is put in the edit here, so pressing
// OK untouched stores the parsed text, not the original float.
void CEnterGainAdjustDlg::OnInitDialog() {
    platform::SetControlText(
        *this, kHeadroomText,
        "Available Gain before overloading/clipping = " + FormatConfigFixed(m_Headroom, 6, 2) + " dB");
    platform::SetControlText(*this, kGainEdit, FormatConfigFixed(*m_pGain, 6, 2));
}

void CEnterGainAdjustDlg::OnOK() {
    // With a headroom of 6.5, a typed 6.5 passes because both limits are inclusive, while 6.6 and
    // -60.5 are refused.
    const float gain = float(ConfigToReal(platform::GetControlText(*this, kGainEdit)));
    // "nan" passes no comparison: it is refused with the gains out of range.
    if (!(gain >= kMinGainDb && gain <= m_Headroom)) {
        platform::ShowMessageBox("Gain must be between -60 and " + FormatConfigFixed(m_Headroom, 6, 1) + " dB",
                                 platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    *m_pGain = gain;
    accept();
}
