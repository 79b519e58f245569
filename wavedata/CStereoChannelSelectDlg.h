#pragma once
// CStereoChannelSelectDlg: the modal "Stereo Wave File" dialog (168) that asks which channel of a
// stereo wave Gain Adjust or DC Offset is to process. It opens with "Left Channel" chosen and
// has an OK button only; OK writes 1 for the right channel, else 0. GUI thread only.
#include <QDialog>
#include <cstdint>

class CStereoChannelSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 168;
    enum ControlId : int { kOkButton = 1, kLeftRadio = 2040, kRightRadio = 2041 };

    CStereoChannelSelectDlg(int16_t* channel, QWidget* parent);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    int16_t* m_pChannel;
};
