#pragma once
// CSELSetStartLevelDialog: the "cSEL starting value" dialog: a starting level in dB per channel,
// shown from the values entered last in this program run; in mono the right edit shows "0.0"
// and is disabled. OK takes both values, one out of range becoming 0 dB. GUI thread only.
#include <QDialog>

class CSELSetStartLevelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 205;
    enum ControlId : int { kOkButton = 1, kCancelButton = 2, kLeftEdit = 1001, kRightEdit = 1002 };

    CSELSetStartLevelDialog(double left, double right, bool stereo, QWidget* parent);

    int DoModal();
    void OnInitDialog();
    void OnOK();
    double Left() const { return m_Left; }
    double Right() const { return m_Right; }

private:
    double m_Left;
    double m_Right;
    bool m_bStereo;
};
