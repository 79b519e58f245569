#pragma once
// CPhaseScopeOptionsDialog: the "Phase Scope Display Options" dialog over a copy of
// PhaseScopeSettings: the line, background and grid colours (each a button with its swatch) and
// the display format. GUI thread only.
#include <QDialog>

#include "utilities/PhaseScopeSettings.h"

class CPhaseScopeOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 188;
    static constexpr int kHelpTopic = 947;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kDefaultsButton = 1002,
        kLineButton = 1010,
        kBackgroundButton = 1011,
        kGridButton = 1012,
        kBackgroundSwatch = 1028,
        kLineSwatch = 1029,
        kGridSwatch = 1030,
        kStereoImageRadio = 2254,
        kLeftVsRightRadio = 2255,
        kRightVsLeftRadio = 2256,
    };

    CPhaseScopeOptionsDialog(QWidget* parent, const PhaseScopeSettings& copy);

    int DoModal();
    const PhaseScopeSettings& Settings() const { return m_Settings; }

    void OnInitDialog();
    void OnOK();
    void OnDefaults();
    void OnColourButton(int button);

private:
    void PaintSwatches();

    PhaseScopeSettings m_Settings;
};
