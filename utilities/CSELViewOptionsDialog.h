#pragma once
// CSELViewOptionsDialog: the "cSEL options" dialog over a copy of CselSettings: whether the sums
// restart at every run or accumulate until "Reset", the two thresholds, and the beep. OK takes
// every field into the copy, a threshold out of range becoming 100 dB. GUI thread only.
#include <QDialog>

#include "utilities/CselSettings.h"

class CSELViewOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 203;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kResetEachRunRadio = 1001,
        kCumulateRadio = 1002,
        kLeftThresholdEdit = 1003,
        kRightThresholdEdit = 1004,
        kBeepCheck = 1005,
    };

    CSELViewOptionsDialog(const CselSettings& settings, QWidget* parent);

    // Fills the controls from the copy, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    const CselSettings& Settings() const { return m_Settings; }

    void OnInitDialog();
    void OnOK();

private:
    CselSettings m_Settings;
};
