#pragma once
// CSmoothingParametersDlg: the modal "Advanced Smoothing Window Parameters" dialog (194), opened
// by the FFT Settings page's "Advanced Settings..." button on the sheet's copy of FftSettings.
// It edits the three window parameters: the Kaiser window's alpha, the force window's width in
// percent of the FFT block and the exponential window's time constant. OK checks the three in
// that order and stores them only when all pass; Defaults only fills the edits. GUI thread only.
#include <QDialog>
#include <string>

#include "analysis/FftSettings.h"

class CSmoothingParametersDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 194;
    static constexpr int kKaiserAlphaId = 2328;
    static constexpr int kForceWidthId = 2329;
    static constexpr int kExponentialId = 2330;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kHelpId = 2327;
    static constexpr int kDefaultsId = 2331;
    static constexpr int kHelpTopic = 280;

    // `windowParams`: three consecutive floats of the caller's record (Kaiser alpha, force
    // width, exponential time constant), not owned; written only by an accepted OK.
    CSmoothingParametersDlg(QWidget* parent, float* windowParams);

    // Runs the dialog modally on `fft`'s window parameters: true after OK (the values stored),
    // false after Cancel (nothing changed).
    static bool Run(QWidget* parent, FftSettings& fft);

    // The three floats into the edits.
    void OnInitDialog();
    // OnInitDialog, then the dialog modally (platform::RunModalDialog).
    int DoModal();

    // The three texts as the dialog reads them: "" with the three values stored in `values`, or
    // the message of the first value out of its range, with `values` untouched.
    static std::string CheckParameters(const std::string texts[3], float values[3]);

private:
    float* m_pWindowParams;

    void OnDefaults();
    void OnOK();
};
