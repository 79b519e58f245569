#pragma once
// TOverlayDialog: "Overlay Options" over the 14 overlay slots of one spectrum pane: each row's
// legend (the name stored in its overlay file), offset and trace colour, and buttons that load
// a curve into the row, save the row's curve to a file of the user's and copy it to the other
// channel. It edits a copy of the view's settings that the caller applies after OK; names and
// curves go straight to the overlay files (OverlayOptionsForm). GUI thread only.
#include <QDialog>

#include "plots/OverlayOptionsForm.h"
#include "plots/SpectrumPlotSettings.h"

class TOverlayDialog : public QDialog {
    Q_OBJECT
public:
    // `options` (not owned) is the settings copy the dialog edits.
    TOverlayDialog(QWidget* parent, SpectrumPlotSettings* options, OverlayDialogContext context);

    // Fills the controls, then runs the dialog modally (platform::RunModalDialog).
    int DoModal();
    void OnInitDialog();
    // The row buttons of row n (1 to 14).
    void OnChangeColor(int row);
    void OnLoad(int row);
    void OnSave(int row);
    void OnCopyToOtherChannel(int row);
    void OnDefaults();
    void OnOK();
    // Every row's swatch painted in its slot's colour.
    void PaintSwatches();

private:
    OverlaySlotSettings* Slots() const;
    std::string RowText(int id) const;

    SpectrumPlotSettings* m_pOptions;
    OverlayDialogContext m_Context;
};
