#pragma once
// CSigGenOutputLevelDlg: the "Generator Output Level" dialog (OutputLevelIds::kDialog): both
// channels' output levels, their units, and whether and at what rms voltage the output's full
// scale is known, on a copy of those fields that the caller takes on OK. With the DAQ module as
// output the full scale is fixed (1 V): the dialog is 208 pixels lower, its buttons 206 higher,
// and the full-scale controls are hidden. GUI thread only.
#include "audio/CGeneratorDialog.h"
#include "audio/OutputLevelForm.h"

class CSigGenOutputLevelDlg : public CGeneratorDialog {
public:
    static constexpr int kModuleShrink = 208;
    static constexpr int kModuleButtonLift = 206;

    // `values` (not owned) is the copy the dialog edits; `module`: the output is the DAQ module.
    CSigGenOutputLevelDlg(OutputLevelValues* values, bool module, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    // A click on either full-scale radio button: the units list for the choice.
    void OnFullScaleChoice();
    // The user chose a unit: both levels take its starting value.
    void OnUnitsChosen();

private:
    void FillUnitsList(int units);

    OutputLevelValues* m_pValues;
    bool m_bModule;
};
