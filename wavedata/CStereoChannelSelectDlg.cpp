/*
 * Asks a two-way question and writes the answer through the caller's pointer, which must stay
 * valid until the dialog closes. DoModal resets the choice before showing it, and only OnOK writes
 * the result, so leaving with Esc keeps the caller's value unchanged.
 */
#include "wavedata/CStereoChannelSelectDlg.h"

#include <QAbstractButton>
#include <QLabel>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

using platform::DialogControlKind;

CStereoChannelSelectDlg::CStereoChannelSelectDlg(int16_t* channel, QWidget* parent)
    : QDialog(parent), m_pChannel(channel) {
    setWindowTitle(QStringLiteral("Stereo Wave File"));
    setFixedSize(360, 180);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::Text, 0,
                 "The wave file contains stereo data.  Which channel do you want to process?", 20, 14, 320, 40},
                {DialogControlKind::RadioButton, kLeftRadio, "Left Channel", 40, 64, 200, 24, true},
                {DialogControlKind::RadioButton, kRightRadio, "Right Channel", 40, 94, 200, 24},
                {DialogControlKind::DefaultButton, kOkButton, "OK", 135, 136, 90, 28}});
    // The question is too long for one line of its 320-pixel label; wrapping uses the label's
    // 40-pixel height.
    for (QLabel* label : findChildren<QLabel*>()) label->setWordWrap(true);
    connect(platform::FindControl<QAbstractButton>(this, kOkButton), &QAbstractButton::clicked, this,
            [this] { OnOK(); });
}

int CStereoChannelSelectDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

// Ignores the value already behind the pointer.
void CStereoChannelSelectDlg::OnInitDialog() {
    platform::SetControlChecked(*this, kLeftRadio, true);
    platform::SetControlChecked(*this, kRightRadio, false);
}

void CStereoChannelSelectDlg::OnOK() {
    *m_pChannel = platform::IsControlChecked(*this, kRightRadio) ? 1 : 0;
    accept();
}
