#pragma once
// TMarkerOptionsDialog: the "Marker Options" dialog over one channel's MarkerSettings record:
// for each of the eight markers whether it is shown, its frequency, what its label shows and a
// custom label text, and whether the markers sit on the peak-hold trace. The record is written
// only by OK (MarkerOptionsForm::Store), which stays open on a marker frequency that is not
// above zero. GUI thread only.
#include <QDialog>

#include "plots/MarkerSettings.h"

class TMarkerOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `markers` (not owned) is the record OK writes into.
    TMarkerOptionsDialog(QWidget* parent, MarkerSettings* markers);

    // Fills the controls from the record, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    void OnInitDialog();
    void OnOK();
    // The enable rule of row m, from its check box and its list's selection.
    void UpdateRow(int marker);

private:
    void OnLabelTypeChanged(int marker);

    MarkerSettings* m_pMarkers;
};
