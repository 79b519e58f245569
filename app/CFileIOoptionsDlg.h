#pragma once
// CFileIOoptionsDlg: the modal "File I/O Options" dialog (160) over a copy of the file I/O
// options: RAM or Hard Disk wave files (each choice enables its own fields), the chunk and
// plot flags, the RAM recording time, the disk recording size in MB and the real-time buffer
// length. OK refuses a value out of its range with a message and stays open; the disk size is
// kept in bytes. Controls carry their dialog ids. GUI thread only.
#include <QDialog>

#include "app/FileIoSettings.h"

class CFileIOoptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 160;
    static constexpr int kHelpContext = 820;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kHelpButton = 1001,
        kRamRadio = 1996,
        kHardDiskRadio = 1997,
        kMakeBackupCheck = 1998,
        kIncludeCalibrationCheck = 1999,
        kMaxRecordingTimeEdit = 2000,
        kMaxRecordingSizeEdit = 2001,
        kDataBufferingCheck = 2002,
        kDataBufferSizeEdit = 2003,
        kIncludeTimeStampCheck = 2004,
        kIncludeMetadataCheck = 2005,
        kAutoReopenCheck = 2156,
        kApplyTimeStampCheck = 2157,
        kPromptMetadataCheck = 2318,
    };

    CFileIOoptionsDlg(QWidget* parent, FileIoSettings* settings);

    int DoModal();
    void OnInitDialog();
    // RAM or Hard Disk chosen: the fields of the choice enabled, the other's disabled.
    void OnModeChanged();
    void OnOK();

private:
    FileIoSettings* m_pSettings;
};
