/*
 * Asks for one starting level per channel and returns them through Left() and Right(). The two
 * members serve as input and output: OnInitDialog formats them into the edits, and OnOK parses the
 * edits back into them. DoModal must be used to open the dialog, since it fills the edits before
 * the modal loop starts.
 */
#include "utilities/CSELSetStartLevelDialog.h"

#include <QAbstractButton>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "utilities/CselRules.h"

using platform::DialogControlKind;

// The stereo flag is fixed here for the dialog's lifetime and decides both whether the right edit
// can be used and whether OnOK reads it.
CSELSetStartLevelDialog::CSELSetStartLevelDialog(double left, double right, bool stereo, QWidget* parent)
    : QDialog(parent), m_Left(left), m_Right(right), m_bStereo(stereo) {
    setWindowTitle(QStringLiteral("cSEL starting value"));
    setFixedSize(300, 130);
    platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, "Left Channel", 16, 15, 120, 18},
                                          {DialogControlKind::Edit, kLeftEdit, "", 140, 12, 100, 24},
                                          {DialogControlKind::Text, 0, "Right Channel", 16, 45, 120, 18},
                                          {DialogControlKind::Edit, kRightEdit, "", 140, 42, 100, 24},
                                          {DialogControlKind::Text, 0, "dB", 248, 15, 30, 18},
                                          {DialogControlKind::Text, 0, "dB", 248, 45, 30, 18},
                                          {DialogControlKind::DefaultButton, kOkButton, "OK", 110, 90, 80, 26},
                                          {DialogControlKind::Button, kCancelButton, "Cancel", 200, 90, 80, 26}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
}

int CSELSetStartLevelDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CSELSetStartLevelDialog::OnInitDialog() {
    platform::SetControlText(*this, kLeftEdit, FormatCselDecibels(m_Left));
    if (m_bStereo) {
        platform::SetControlText(*this, kRightEdit, FormatCselDecibels(m_Right));
    } else {
        platform::SetControlText(*this, kRightEdit, "0.0");
        if (QWidget* edit = platform::FindControl(this, kRightEdit)) edit->setEnabled(false);
    }
}

void CSELSetStartLevelDialog::OnOK() {
    // Each text is parsed first and then passed through the range rule, so the members receive
    // only values that rule returns. After Cancel they still hold the constructor's values.
    m_Left = CselStartLevelOrDefault(ParseCselDecibels(platform::GetControlText(*this, kLeftEdit)));
    // In mono the right level becomes 0.0 without reading the edit, whatever value was passed to
    // the constructor.
    m_Right = m_bStereo ? CselStartLevelOrDefault(ParseCselDecibels(platform::GetControlText(*this, kRightEdit))) : 0.0;
    accept();
}
