#pragma once
// CDelayFinderOptionsDialog: the "Delay Finder Options" dialog over a copy of
// DelayFinderSettings: the display units, the speed of sound and the largest delay searched.
// OK refuses a speed outside 10..100,000 ft/s or a delay outside 10..10,000 ms with a message
// and stays open; above 1000 ms it warns that results may be slow and accepts. GUI thread only.
#include <QDialog>

#include "utilities/DelayFinderSettings.h"

class CDelayFinderOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 185;
    static constexpr int kHelpContext = 660;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kDefaultsButton = 1002,
        kMillisecondsRadio = 2250,
        kMetersRadio = 2251,
        kFeetRadio = 2252,
        kSpeedEdit = 2253,
        kMaxDelayEdit = 2254,
    };

    CDelayFinderOptionsDialog(QWidget* parent, const DelayFinderSettings& copy);

    // Fills the controls from the copy, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    const DelayFinderSettings& Settings() const { return m_Settings; }

    void OnInitDialog();
    void OnOK();
    void OnDefaults();

private:
    DelayFinderSettings m_Settings;
};
