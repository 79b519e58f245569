#pragma once
// CEnterPlaybackRateDlg: the modal "Sampling Rate for Playback" (170) of Arbitrary Speed. Edit
// 2075, under the label "Playback Sampling Rate", shows the caller's rate; OK takes the number
// typed when it is 1 or more and closes, and otherwise says so and stays open. Cancel leaves the
// rate as it was. GUI thread only.
#include <QDialog>
#include <cstdint>

class QLineEdit;

class CEnterPlaybackRateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRateId = 2075;

    // `rate` is not owned and must outlive the dialog.
    explicit CEnterPlaybackRateDlg(uint32_t* rate, QWidget* parent = nullptr);

    // Writes the rate into edit 2075.
    void OnInitDialog();
    // Takes the rate typed (as a C number: leading digits, 0 for none) when it is at least 1.
    void OnOK();
    // OnInitDialog, then the dialog modally.
    int DoModal();

private:
    uint32_t* m_pRate;
    QLineEdit* m_pEdit = nullptr;
};
