#pragma once
// CAskZeroPadDlg: the modal "Zero Padding Option" (180), asked when the stretch to average is
// shorter than one FFT block. Button 2176 (pad with zeros) and 2177 (take the neighbouring
// frames) write their number into the caller's result and close with OK; button 2 ("Cancel the
// operation"), Esc or closing the window write 2 and close with Cancel. The caller presets the
// result to 2. GUI thread only.
#include <QDialog>

class CAskZeroPadDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kZeroPadId = 2176;
    static constexpr int kNeighboursId = 2177;
    static constexpr int kCancelId = 2;
    static constexpr int kTextId = 2178;

    // `result` is not owned and must outlive the dialog.
    explicit CAskZeroPadDlg(int* result, QWidget* parent = nullptr);
    int DoModal();

    void reject() override;

private:
    void Answer(int value);

    int* m_pResult;
};
