#pragma once
// CLeqOptionsDialog: the "Leq Analysis Options" dialog over a copy of LeqSettings: an averaging
// speed (not for Lpk, which is never averaged) and a weighting per reading group, the LeqT
// reference time, and when the readings are recalculated (at an interval, or when the analyzer
// stops). OK checks the reference time (above 0) and the interval (at least 1 s), warns and
// stays open while either is wrong, else takes every field into the copy. Cancel changes
// nothing. GUI thread only.
#include <QDialog>

#include "utilities/LeqSettings.h"

class CLeqOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 175;
    static constexpr int kHelpContext = 865;
    // Control ids: the averaging list of group g is kAveragingList + g and its weighting list
    // kWeightingList + g (groups LeqT, Leq, Lsel, Lpk, "Lmax, Lmin", "L10, L50, L90"; group 3
    // has no averaging list).
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kAveragingList = 1010,
        kWeightingList = 1020,
        kReferenceTimeEdit = 1030,
        kIntervalRadio = 1031,
        kIntervalEdit = 1032,
        kWhenStopsRadio = 1033,
        kDefaultsButton = 1034,
    };

    CLeqOptionsDialog(const LeqSettings& settings, QWidget* parent);

    // Fills the controls from the copy, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    const LeqSettings& Settings() const { return m_Settings; }

    void OnInitDialog();
    void OnOK();
    void OnDefaults();

private:
    // The interval edit is enabled only while "Specific Intervals (seconds)" is selected.
    void UpdateIntervalEdit();
    void ShowSettings(const LeqSettings& settings);

    LeqSettings m_Settings;
};
