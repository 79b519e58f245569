#pragma once
// CFileImportDlg: the modal "File Import Options" dialog (162) of File › Import on the command's
// ImportSettings: the source's data type, header and channels, the new wave's rate and
// precision, and the scaling (rescale, truncate, or defined values with their unit and labels,
// whose controls are enabled only while that option is chosen). OK checks the rate (above 0)
// and the header size (not negative when a header is to be skipped), reports the first that is
// wrong and stays open; otherwise it writes the record. GUI thread only.
#include <QDialog>

#include "wavedata/ImportSettings.h"

class CFileImportDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 162;
    static constexpr int kHelpContext = 840;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kDataTypeList = 2007,
        kRateEdit = 2008,
        kPrecisionList = 2009,
        kNoHeaderRadio = 2010,
        kHeaderRadio = 2011,
        kHeaderSizeEdit = 2012,
        kHeaderUnitText = 2013,
        kRescaleRadio = 2014,
        kTruncateRadio = 2015,
        kDefinedRadio = 2016,
        kDataValueEdit = 2017,
        kEqualsEdit = 2018,
        kUnitList = 2019,
        kLinearLabelEdit = 2020,
        kLogLabelEdit = 2021,
        kChannelsList = 2131,
    };

    CFileImportDlg(ImportSettings* settings, QWidget* parent);

    int DoModal();
    void OnInitDialog();
    // Label 2013 for the chosen data type: lines of a text source, bytes of a binary one.
    void OnDataTypeChanged();
    // Typing a header size chooses "Header size is".
    void OnHeaderSizeEdited();
    // The value controls are enabled only for "Define actual data values and units:".
    void OnScalingChanged();
    // Choosing a unit sets the two label edits for it.
    void OnUnitChosen();
    void OnOK();

private:
    ImportSettings* m_pSettings;
};
