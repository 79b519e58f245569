#pragma once
// TOverlaySourceSelectDialog: "Select Data Source", which asks whether a stored overlay or an
// exported spectrum takes the peak-hold trace ("Peak Hold Data") or the live one ("Spectral
// Data"). It starts from the choice byte and OK writes 1 (peak hold) or 0 into it; Cancel leaves
// it as it was, and callers take Cancel as "do nothing". GUI thread only.
#include <QDialog>
#include <cstdint>

class TOverlaySourceSelectDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { kDialog = 131, kPeakHoldData = 1531, kSpectralData = 1532 };

    // `choice` (not owned) holds the choice before and after.
    TOverlaySourceSelectDialog(QWidget* parent, uint8_t* choice);

    // Checks the radio of the choice, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    uint8_t* m_pChoice;
};
