#pragma once
// CSaveSignalLengthDlg: the "Signal Length Options" dialog (174) of Save Signal To Wave File: it
// shows the generator signal's length in seconds, lets the user choose a multiplier of 1 to 20
// and shows the length of the file that makes. OK stores the multiplier. GUI thread only.
#include <cstdint>

#include "audio/CGeneratorDialog.h"

class CSaveSignalLengthDlg : public CGeneratorDialog {
public:
    enum ControlId { kDialog = 174, kDefaultLength = 2098, kMultiplierList = 2099, kTotalLength = 2100 };
    static constexpr int kMaxMultiplier = 20;

    // For a signal of `frames` frames at `rate` Hz (0 seconds when the rate is 0); `multiplier`
    // (not owned) is shown first and takes the choice on OK.
    CSaveSignalLengthDlg(uint32_t frames, uint32_t rate, int* multiplier, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    // The total length for the multiplier chosen, "%6.2f".
    void UpdateTotalLength();

private:
    double m_Seconds;
    int* m_pMultiplier;
};
