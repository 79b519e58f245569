/*
 * Asks for the length of a running RMS computation and hands it back through the caller's
 * pointers. DoModal fills the edits and runs the dialog; a click on a radio stores the new mode
 * and converts the other edit's value into the newly enabled one. OK checks the edit of the chosen
 * mode against the selected segment and derives the other unit from it, so the caller gets seconds
 * and samples that match.
 */
#include "analysis/CConvertToRMSdurationDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/MessageBoxService.h"
#include "platform/ui/ModalDialog.h"

namespace {

// Text that does not start with a number reads as 0, which OnOK refuses in either mode.
double Number(const QLineEdit* edit) { return std::atof(edit->text().toLatin1().constData()); }

QString Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

}  // namespace

CConvertToRMSdurationDlg::CConvertToRMSdurationDlg(QWidget* parent, float* seconds, uint32_t* samples, int* mode,
                                                   bool* apply, uint32_t rate, uint32_t segmentSamples)
    : QDialog(parent),
      m_pSeconds(seconds),
      m_pSamples(samples),
      m_pMode(mode),
      m_pApply(apply),
      m_Rate(rate),
      m_SegmentSamples(segmentSamples) {
    setWindowTitle(QStringLiteral("Convert To RMS"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("This will convert the selected time segment to RMS values.  Enter the time "
                                           "duration to be used for the RMS computation:"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    // Both radios have the dialog as parent, so Qt makes them exclusive and checking one unchecks
    // the other.
    m_pSecondsRadio = new QRadioButton(QStringLiteral("RMS duration in Seconds"), this);
    m_pSamplesRadio = new QRadioButton(QStringLiteral("RMS duration in Samples"), this);
    m_pSecondsEdit = new QLineEdit(this);
    m_pSamplesEdit = new QLineEdit(this);
    m_pApplyBox = new QCheckBox(QStringLiteral("Apply changes to wave file"), this);
    platform::SetControlId(m_pSecondsRadio, kSecondsRadioId);
    platform::SetControlId(m_pSamplesRadio, kSamplesRadioId);
    platform::SetControlId(m_pSecondsEdit, kSecondsId);
    platform::SetControlId(m_pSamplesEdit, kSamplesId);
    platform::SetControlId(m_pApplyBox, kApplyId);
    grid->addWidget(m_pSecondsRadio, 0, 0);
    grid->addWidget(m_pSecondsEdit, 0, 1);
    grid->addWidget(m_pSamplesRadio, 1, 0);
    grid->addWidget(m_pSamplesEdit, 1, 1);
    layout->addLayout(grid);
    layout->addWidget(m_pApplyBox);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    platform::SetControlId(ok, kOkId);
    platform::SetControlId(cancel, kCancelId);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // The clicked signal does not come from setChecked, so UpdateModeControls can set the radios
    // without calling OnModeChange again.
    connect(m_pSecondsRadio, &QRadioButton::clicked, this, [this] { OnModeChange(); });
    connect(m_pSamplesRadio, &QRadioButton::clicked, this, [this] { OnModeChange(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // As wide as the texts were written for, and as tall as the wrapped texts need at that width.
    resize(460, heightForWidth(460) > 0 ? heightForWidth(460) : sizeHint().height());
}

void CConvertToRMSdurationDlg::OnInitDialog() {
    m_pSecondsEdit->setText(Printed("%6f", *m_pSeconds));
    m_pSamplesEdit->setText(QString::number(*m_pSamples));
    m_pApplyBox->setChecked(*m_pApply);
    // Runs after both edits are filled, because it recomputes the enabled edit from the other one:
    // in seconds mode the text shown is the sample count divided by the rate.
    UpdateModeControls();
}

// Takes the mode from the caller's value, so OnModeChange must store it first. With a rate of
// 48000, 24000 samples show as 0.500000 seconds, and 0.5 seconds turn back into 24000 samples; a
// fraction of a sample is dropped.
void CConvertToRMSdurationDlg::UpdateModeControls() {
    const bool seconds = *m_pMode == 0;
    m_pSecondsRadio->setChecked(seconds);
    m_pSamplesRadio->setChecked(!seconds);
    m_pSecondsEdit->setEnabled(seconds);
    m_pSamplesEdit->setEnabled(!seconds);
    // The value carries over into the mode's own edit.
    if (seconds)
        m_pSecondsEdit->setText(Printed("%f", m_Rate ? Number(m_pSamplesEdit) / m_Rate : 0.0));
    else
        m_pSamplesEdit->setText(QString::number(uint32_t(float(m_Rate) * float(Number(m_pSecondsEdit)))));
}

void CConvertToRMSdurationDlg::OnModeChange() {
    *m_pMode = m_pSamplesRadio->isChecked() ? 1 : 0;
    UpdateModeControls();
}

void CConvertToRMSdurationDlg::OnOK() {
    if (m_pSecondsRadio->isChecked()) {
        *m_pMode = 0;
        // The whole segment is the longest duration: 96000 samples at a rate of 48000 give 2
        // seconds. A rate of zero gives 0 here, so the test below then refuses each entry.
        const double longest = m_Rate ? double(m_SegmentSamples) / m_Rate : 0.0;
        const double seconds = Number(m_pSecondsEdit);
        // Written as a negated comparison so that NaN is refused as well; a duration equal to the
        // segment's passes.
        if (!(seconds > 0.0) || seconds > longest) {
            char text[160];
            std::snprintf(text, sizeof text, "The RMS time duration must be greater than zero and less than %f seconds",
                          longest);
            platform::ShowMessageBox(text, m_ApplicationName, platform::MessageBoxIcon::Error,
                                     platform::MessageBoxButtons::Ok);
            return;
        }
        *m_pSeconds = float(seconds);
        *m_pSamples = uint32_t(float(m_Rate) * float(seconds));
    } else {
        *m_pMode = 1;
        const double samples = Number(m_pSamplesEdit);
        // Compared as double, so that a negative or huge entry is refused before the cast to
        // uint32_t, which could not hold it.
        if (samples < 2.0 || samples > double(m_SegmentSamples)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "The RMS samples duration must be greater than zero and less than %d samples",
                          int(m_SegmentSamples));
            platform::ShowMessageBox(text, m_ApplicationName, platform::MessageBoxIcon::Error,
                                     platform::MessageBoxButtons::Ok);
            return;
        }
        *m_pSamples = uint32_t(samples);
        *m_pSeconds = m_Rate ? float(*m_pSamples) / float(m_Rate) : 0.0f;
    }
    *m_pApply = m_pApplyBox->isChecked();
    accept();
}

// OnInitDialog has to come first, since the constructor leaves the edits empty.
int CConvertToRMSdurationDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}
