#pragma once
// CFileDecimateOptionsDlg: the modal "Decimate Wave File" dialog (181) of File › Decimate. It
// edits the command's decimation ratio and low-pass flag and shows the rate before and after:
// the decimated rate follows each change of the ratio that is a whole number from 2 to 50. OK
// refuses other ratios with a message and stays open. Controls carry their dialog ids. GUI
// thread only.
#include <QDialog>

class CFileDecimateOptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 181;
    static constexpr int kHelpContext = 1210;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kLowPassCheck = 2156,
        kRatioEdit = 2178,
        kOriginalRateText = 2179,
        kDecimatedRateText = 2180,
    };

    // `ratio` and `lowPass` are the command's, written on OK; `rate` is the analyzer's.
    CFileDecimateOptionsDlg(int* ratio, bool* lowPass, unsigned rate, QWidget* parent);

    int DoModal();
    void OnInitDialog();
    // The ratio's text changed: the decimated rate, when the text is a ratio of 2 to 50.
    void OnRatioChanged();
    void OnOK();

private:
    int* m_pRatio;
    bool* m_pLowPass;
    unsigned m_Rate;
};
