#pragma once
// CConvertToRMSdurationDlg: the modal "Convert To RMS" (197) that asks for the running rms's
// duration, in seconds (radio 2331, edit 2333) or in samples (radio 2332, edit 2334), the value
// carried over when the mode changes, and whether the wave itself is changed (2156). OK checks
// the duration against the segment's N samples and stores the caller's values. GUI thread only.
#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CConvertToRMSdurationDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSecondsRadioId = 2331;
    static constexpr int kSamplesRadioId = 2332;
    static constexpr int kSecondsId = 2333;
    static constexpr int kSamplesId = 2334;
    static constexpr int kApplyId = 2156;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    // The values are the caller's and must outlive the dialog.
    CConvertToRMSdurationDlg(QWidget* parent, float* seconds, uint32_t* samples, int* mode, bool* apply, uint32_t rate,
                             uint32_t segmentSamples);

    void OnInitDialog();
    void OnModeChange();
    void UpdateModeControls();
    void OnOK();
    int DoModal();

    // The title of the dialog's messages: the program's name.
    std::string m_ApplicationName = "quorvex";

private:
    float* m_pSeconds;
    uint32_t* m_pSamples;
    int* m_pMode;
    bool* m_pApply;
    uint32_t m_Rate;
    uint32_t m_SegmentSamples;
    QRadioButton* m_pSecondsRadio = nullptr;
    QRadioButton* m_pSamplesRadio = nullptr;
    QLineEdit* m_pSecondsEdit = nullptr;
    QLineEdit* m_pSamplesEdit = nullptr;
    QCheckBox* m_pApplyBox = nullptr;
};
