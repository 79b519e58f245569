/*
 * Asks whether to keep or switch off calibration and passes the choice back as a number through
 * the caller's pointer. Both buttons go through Answer; the dialog's own return code tells only
 * that an answer was given, not which.
 */
#include "analysis/CQueryCalibrationDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/ModalDialog.h"

CQueryCalibrationDlg::CQueryCalibrationDlg(int* result, QWidget* parent) : QDialog(parent), m_pResult(result) {
    setWindowTitle(QStringLiteral("Calibration Warning"));
    auto* layout = new QVBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    platform::SetControlId(m_pText, kTextId);
    layout->addWidget(m_pText);
    auto* row = new QHBoxLayout;
    auto* keep = new QPushButton(QStringLiteral("Continue using Current Calibration"), this);
    auto* disable = new QPushButton(QStringLiteral("Disable Calibration"), this);
    platform::SetControlId(keep, kContinueId);
    platform::SetControlId(disable, kDisableId);
    // As the default button this is what Enter picks, so a quick confirmation stores 0 and not 1.
    keep->setDefault(true);
    connect(keep, &QPushButton::clicked, this, [this] { Answer(0); });
    connect(disable, &QPushButton::clicked, this, [this] { Answer(1); });
    row->addWidget(keep);
    row->addWidget(disable);
    layout->addLayout(row);
}

void CQueryCalibrationDlg::OnInitDialog() {
    m_pText->setText(QStringLiteral("The wave file does not contain calibration data. What do you want to do?"));
}

int CQueryCalibrationDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

// The result is written first, so it is in place when accept ends the modal loop and DoModal
// returns.
void CQueryCalibrationDlg::Answer(int value) {
    *m_pResult = value;
    accept();
}
