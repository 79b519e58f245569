#pragma once
// TCompositeOverlayDialog: "Composite Overlay Setup" over one composite record (C1 or C2 of a
// spectrum pane): the average of the ticked overlays 1 to 12, or one overlay subtracted from
// another. The record is written only by OK (CompositeOverlayForm::Store), which stays open on a
// subtraction of an overlay from itself or an average of fewer than two. GUI thread only.
#include <QDialog>

#include "plots/SpectrumPlotSettings.h"

class TCompositeOverlayDialog : public QDialog {
    Q_OBJECT
public:
    // `composite` (not owned) is the record OK writes into.
    TCompositeOverlayDialog(QWidget* parent, CompositeOverlaySettings* composite);

    // Fills the controls from the record, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    void OnInitDialog();
    // The enable rule of the checked operation.
    void ApplyOperation();
    void OnOK();

private:
    CompositeOverlaySettings* m_pComposite;
};
