/*
 * Asks for one playback rate in a small modal dialog and writes it through the caller's pointer.
 * DoModal loads the edit, and OnOK parses it and changes the rate only when the number is in
 * range.
 */
#include "audio/CEnterPlaybackRateDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>

#include "platform/core/MessageBoxService.h"
#include "platform/ui/ModalDialog.h"

namespace {
constexpr int kMaxTextChars = 256;
}  // namespace

CEnterPlaybackRateDlg::CEnterPlaybackRateDlg(uint32_t* rate, QWidget* parent) : QDialog(parent), m_pRate(rate) {
    setWindowTitle(QStringLiteral("Sampling Rate for Playback"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Playback Sampling Rate"), this));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setMaxLength(kMaxTextChars);
    platform::SetControlId(m_pEdit, kRateId);
    layout->addWidget(m_pEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    platform::SetControlId(buttons->button(QDialogButtonBox::Ok), QDialogButtonBox::Ok);
    // OK goes to OnOK rather than straight to accept, so that a bad number can keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CEnterPlaybackRateDlg::OnInitDialog() { m_pEdit->setText(QString::number(int(*m_pRate))); }

void CEnterPlaybackRateDlg::OnOK() {
    const std::string text = m_pEdit->text().left(kMaxTextChars).toStdString();
    // "48000 Hz" reads as 48000; an empty text or "abc" gives 0 and is refused below.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The upper bound keeps the rate within int, the type OnInitDialog converts it to for display.
    if (value < 1 || value > INT32_MAX) {
        platform::ShowErrorMessage("Sampling Rate must be greater than zero.");
        return;
    }
    *m_pRate = uint32_t(value);
    accept();
}

int CEnterPlaybackRateDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}
