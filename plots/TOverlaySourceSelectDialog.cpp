/*
 * Offers two radio buttons for the data source: OnInitDialog turns the caller's byte into their
 * checks before the modal loop runs, and OnOK turns the checks back into the byte.
 */
#include "plots/TOverlaySourceSelectDialog.h"

#include <QAbstractButton>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"

namespace {
using K = platform::DialogControlKind;
}  // namespace

TOverlaySourceSelectDialog::TOverlaySourceSelectDialog(QWidget* parent, uint8_t* choice)
    : QDialog(parent), m_pChoice(choice) {
    setWindowTitle(QStringLiteral("Select Data Source"));
    setFixedSize(300, 130);
    platform::BuildDialogControls(*this, {{K::GroupBox, 0, "Select Data Source", 12, 10, 170, 86},
                                          {K::RadioButton, kPeakHoldData, "Peak Hold Data", 24, 34, 150, 22, true},
                                          {K::RadioButton, kSpectralData, "Spectral Data", 24, 62, 150, 22},
                                          {K::DefaultButton, 1, "OK", 200, 16, 86, 26},
                                          {K::Button, 2, "Cancel", 200, 50, 86, 26}});
    connect(platform::FindControl<QAbstractButton>(this, 1), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(platform::FindControl<QAbstractButton>(this, 2), &QAbstractButton::clicked, this, &QDialog::reject);
}

int TOverlaySourceSelectDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void TOverlaySourceSelectDialog::OnInitDialog() {
    // Only 1 selects peak hold; every other value, not just 0, checks the spectral button, so one
    // of the two is set in each case.
    const bool peakHold = *m_pChoice == 1;
    platform::SetControlChecked(*this, kPeakHoldData, peakHold);
    platform::SetControlChecked(*this, kSpectralData, !peakHold);
}

void TOverlaySourceSelectDialog::OnOK() {
    *m_pChoice = platform::IsControlChecked(*this, kPeakHoldData) ? 1 : 0;
    // The byte is written before this ends the modal loop, so the caller finds the new choice when
    // DoModal returns.
    accept();
}
