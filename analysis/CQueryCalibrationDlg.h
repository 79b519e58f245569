#pragma once
// CQueryCalibrationDlg: the modal "Calibration Warning" (190), asked when a wave file without
// calibration data is opened while calibration is on. Button 2261 ("Continue using Current
// Calibration") sets the caller's result to 0, button 2262 ("Disable Calibration") to 1; both
// close the dialog with OK. Any other way of closing leaves the result as the caller set it.
// The text control is 2263. GUI thread only.
#include <QDialog>

class QLabel;

class CQueryCalibrationDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContinueId = 2261;
    static constexpr int kDisableId = 2262;
    static constexpr int kTextId = 2263;

    // `result` is not owned and must outlive the dialog.
    explicit CQueryCalibrationDlg(int* result, QWidget* parent = nullptr);

    // Writes the question into text 2263.
    void OnInitDialog();
    // OnInitDialog, then the dialog modally.
    int DoModal();

private:
    void Answer(int value);

    int* m_pResult;
    QLabel* m_pText = nullptr;
};
