#pragma once
// CEnterGainAdjustDlg: the modal "Enter Gain Adjustment" dialog (171) of Edit › Gain Adjust: the
// gain in dB, shown from the value kept for the program run, with the headroom of the selection
// as a note. OK refuses a gain below −60 dB or above the headroom (and one that is no number)
// with a message and stays open; otherwise it stores the gain. GUI thread only.
#include <QDialog>

class CEnterGainAdjustDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 171;
    static constexpr float kMinGainDb = -60.0f;
    enum ControlId : int { kOkButton = 1, kCancelButton = 2, kGainEdit = 2076, kHeadroomText = 2309 };

    CEnterGainAdjustDlg(float* gainDb, float headroomDb, QWidget* parent);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    float* m_pGain;
    float m_Headroom;
};
