#pragma once
// CExportPeakLevelsDlg: the modal "Export Peak Values" (192) that asks for the threshold of the
// peak export, as a linear value (2298) and in dB (2302), the two kept in step as either is
// edited, and the hold-off time in milliseconds (2300). "Start..." (1) checks that both are above
// zero and stores them in the caller's values; Cancel (2) leaves them. GUI thread only.
#include <QDialog>

#include "wavedata/CalibrationSettings.h"

class QLabel;
class QLineEdit;

class CExportPeakLevelsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLinearId = 2298;
    static constexpr int kDbId = 2302;
    static constexpr int kHoldOffId = 2300;
    static constexpr int kLinearCaptionId = 2303;
    static constexpr int kDbCaptionId = 2304;
    static constexpr int kStartId = 1;
    static constexpr int kCancelId = 2;

    // The values are the caller's and must outlive the dialog; the record is copied.
    CExportPeakLevelsDlg(QWidget* parent, float* threshold, float* holdOffMs, const CalibrationSettings& calibration);

    void OnInitDialog();
    void OnLinearThresholdChange();
    void OnDbThresholdChange();
    void OnOK();
    int DoModal();

private:
    float* m_pThreshold;
    float* m_pHoldOff;
    CalibrationSettings m_Calibration;
    bool m_bGuard = false;
    QLabel* m_pLinearCaption = nullptr;
    QLabel* m_pDbCaption = nullptr;
    QLineEdit* m_pLinear = nullptr;
    QLineEdit* m_pDb = nullptr;
    QLineEdit* m_pHoldOffEdit = nullptr;
};
