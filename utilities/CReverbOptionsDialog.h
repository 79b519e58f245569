#pragma once
// CReverbOptionsDialog: "Reverberation Options", the reverberation-time window's options over a
// copy of ReverbSettings: the band width and maximum decay time of the next measurement, the
// decay start offset and its reset, the prompt to save, the extrapolation and smoothing methods,
// the five colours and the level axis. OK checks Plot Top, Plot Range, the maximum decay time
// and the offset in that order, storing each as it is read; the first that is wrong is told and
// keeps the dialog open. Cancel leaves the caller's record as it was. GUI thread only.
#include <QDialog>

#include "utilities/ReverbSettings.h"

class CReverbOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 177;
    static constexpr int kHelpContext = 650;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kDefaultsButton = 1002,
        kBackgroundButton = 1011,
        kGridButton = 1012,
        kBackgroundSwatch = 1028,
        kBarSwatch = 1029,
        kDecaySwatch = 1030,
        kGridSwatch = 1031,
        kSurfaceSwatch = 1032,
        kThirdOctaveRadio = 2124,
        kPlotTopEdit = 2127,
        kPromptCheck = 2142,
        kBarButton = 2143,
        kDecayButton = 2144,
        kSurfaceButton = 2145,
        kPlotRangeEdit = 2146,
        kMaxDecayEdit = 2147,
        kFromRt10Radio = 2148,
        kFromRt20Radio = 2149,
        kFromRt30Radio = 2150,
        kNoSmoothingRadio = 2152,
        kAveragingRadio = 2153,
        kSchroederRadio = 2154,
        kOffsetEdit = 2161,
        kAutoResetCheck = 2162,
        kOctaveRadio = 2268,
    };

    // Edits `record` (the caller's copy): OK writes the fields into it, Cancel leaves it.
    CReverbOptionsDialog(ReverbSettings& record, QWidget* parent);

    // Fills the controls, then runs the dialog modally (platform::RunModalDialog); 1 for OK.
    int DoModal();
    void OnInitDialog();
    void OnOK();
    void OnDefaults();
    // A colour button: the colour dialog on its colour, which its swatch then shows.
    void OnColourButton(int button);
    const ReverbSettings& Settings() const { return m_Settings; }

private:
    void ShowSettings();
    void PaintSwatches();
    uint32_t* ColourOfButton(int button);

    ReverbSettings& m_Record;
    ReverbSettings m_Settings;  // the dialog's working copy
};
