#pragma once
// CEnterDCOffsetDlg: the modal "Enter DC Offset value" dialog (172) of Edit › DC Offset: the
// offset in the channel's calibrated unit, or in percent of full scale without calibration, as
// the prompt says; shown from the value kept for the program run. OK refuses 0 (and a value that
// is no finite number) with a message and stays open; otherwise it stores the value. GUI thread
// only.
#include <QDialog>
#include <string>

#include "wavedata/CalibrationSettings.h"
#include "wavedata/TWaveFormat.h"

class CEnterDCOffsetDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 172;
    enum ControlId : int { kOkButton = 1, kCancelButton = 2, kOffsetEdit = 2077, kPromptText = 2078 };

    CEnterDCOffsetDlg(float* offset, const CalibrationSettings& calibration, const TWaveFormat& format,
                      QWidget* parent);

    // The prompt for a channel's calibration: its unit, or percent of full scale.
    static std::string Prompt(const CalibrationSettings& calibration);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    float* m_pOffset;
    CalibrationSettings m_Calibration;
    TWaveFormat m_Format;
};
