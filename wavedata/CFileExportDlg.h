#pragma once
// CFileExportDlg: the modal "File Export Options" dialog (161) of File › Export on the command's
// ExportSettings: the data format and the channel to export ("Right" only for a stereo wave). OK
// writes both into the record. GUI thread only.
#include <QDialog>

#include "wavedata/ExportSettings.h"

class CFileExportDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 161;
    static constexpr int kHelpContext = 830;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kFormatList = 2004,
        kChannelList = 2005
    };

    CFileExportDlg(ExportSettings* settings, unsigned waveChannels, QWidget* parent);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    ExportSettings* m_pSettings;
    unsigned m_Channels;
};
