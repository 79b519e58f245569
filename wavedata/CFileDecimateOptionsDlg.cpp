/*
 * Runs a modal dialog on two values owned by the caller, a ratio and a flag, and previews the
 * sampling rate that the ratio gives. DoModal loads the controls and starts the dialog. Each
 * change of the ratio text is parsed to refresh the preview, and OK parses it again with the same
 * two helpers before anything is written back. Preview and acceptance therefore agree on which
 * texts count as a ratio.
 */
#include "wavedata/CFileDecimateOptionsDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <string>

#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "wavedata/FileDecimationPass.h"

namespace {

using platform::DialogControlKind;

// The limits are spelled out in this text, while IsRatio takes them from constants, so a change of
// the range has to be made in both places.
constexpr const char* kRatioRefused = "The decimation ratio must be between 2 and 50";

// The edit's text as a whole number, as a dialog reads an integer field: blanks around it, a
// sign and digits; false for an empty text or any other character.
bool ReadWholeNumber(const std::string& text, long long* value) {
    size_t i = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    // A text that is empty or all blanks has no first character to start from.
    if (i == std::string::npos) return false;
    bool negative = false;
    // The increment steps over either sign, and the comparison sets negative for a minus: "+7" and
    // "-7" both go on at the 7.
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    // Catches a sign with nothing after it: for "-" the index is now 1 and end is 0.
    if (i > end) return false;
    long long magnitude = 0;
    for (; i <= end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // The cap at 2^40 keeps the next multiplication by ten far from overflow however many
        // digits follow. A capped value is still well above the largest ratio, so IsRatio refuses
        // it.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), 1LL << 40);
    }
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool IsRatio(long long value) { return value >= kMinDecimationRatio && value <= kMaxDecimationRatio; }

}  // namespace

CFileDecimateOptionsDlg::CFileDecimateOptionsDlg(int* ratio, bool* lowPass, unsigned rate, QWidget* parent)
    : QDialog(parent), m_pRatio(ratio), m_pLowPass(lowPass), m_Rate(rate) {
    setWindowTitle(QStringLiteral("Decimate Wave File"));
    setFixedSize(340, 220);
    platform::BuildDialogControls(*this, {{DialogControlKind::Text, 0, "Decimation Ratio", 20, 24, 130, 20},
                                          {DialogControlKind::Edit, kRatioEdit, "", 160, 20, 70, 26},
                                          {DialogControlKind::Text, kOriginalRateText, "", 20, 66, 300, 20},
                                          {DialogControlKind::Text, kDecimatedRateText, "", 20, 92, 300, 20},
                                          {DialogControlKind::CheckBox, kLowPassCheck,
                                           "Apply Low Pass Filter prior to decimating", 20, 128, 300, 24},
                                          {DialogControlKind::DefaultButton, kOkButton, "OK", 20, 174, 90, 28},
                                          {DialogControlKind::Button, kCancelButton, "Cancel", 125, 174, 90, 28},
                                          {DialogControlKind::Button, kHelpButton, "Help", 230, 174, 90, 28}});
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancelButton), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(button(kHelpButton), &QAbstractButton::clicked, this, [] { platform::ShowHelpTopic(kHelpContext); });
    // Unlike textEdited, textChanged also fires when the program sets the text, so filling the
    // edit can run this handler too.
    connect(platform::FindControl<QLineEdit>(this, kRatioEdit), &QLineEdit::textChanged, this,
            [this] { OnRatioChanged(); });
}

int CFileDecimateOptionsDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CFileDecimateOptionsDlg::OnInitDialog() {
    platform::SetControlText(*this, kRatioEdit, std::to_string(*m_pRatio));
    platform::SetControlText(*this, kOriginalRateText, "Original Sampling Rate: " + std::to_string(m_Rate));
    // A kept ratio of zero or less counts as 1 here, which prevents a division by zero: a rate of
    // 44100 is then shown unchanged.
    const unsigned ratio = unsigned(*m_pRatio > 0 ? *m_pRatio : 1);
    platform::SetControlText(*this, kDecimatedRateText, "Decimated Sampling Rate: " + std::to_string(m_Rate / ratio));
    platform::SetControlChecked(*this, kLowPassCheck, *m_pLowPass);
}

void CFileDecimateOptionsDlg::OnRatioChanged() {
    long long ratio = 0;
    // A text that is not yet a ratio leaves the last preview standing. While 12 is typed for a
    // rate of 48000, the "1" is passed over and "12" then shows 4000.
    if (!ReadWholeNumber(platform::GetControlText(*this, kRatioEdit), &ratio) || !IsRatio(ratio)) return;
    // The division drops any fraction: 44100 with a ratio of 8 shows 5512.
    platform::SetControlText(*this, kDecimatedRateText,
                             "Decimated Sampling Rate: " + std::to_string(m_Rate / unsigned(ratio)));
}

// Neither the ratio nor the flag is written until the ratio has passed, so a refusal leaves both
// of the caller's values as they were.
void CFileDecimateOptionsDlg::OnOK() {
    long long ratio = 0;
    if (!ReadWholeNumber(platform::GetControlText(*this, kRatioEdit), &ratio) || !IsRatio(ratio)) {
        platform::ShowMessageBox(kRatioRefused, platform::kProductTitle, platform::MessageBoxIcon::Error);
        return;
    }
    *m_pRatio = int(ratio);
    *m_pLowPass = platform::IsControlChecked(*this, kLowPassCheck);
    accept();
}
