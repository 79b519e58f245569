#pragma once
// CDataLogFileOptionsDlg: the "File Options" page of the "Data Logging Settings" sheet, over the
// working copy: logging on or off, the filename format and the user's two file names (with
// "Pick..." for each), overwrite or append, the time stamp and header, the viewer program. The
// format decides which of these can be edited. OK checks the names. GUI thread only.
#include <functional>
#include <string>

#include "automation/DataLogSettings.h"
#include "platform/ui/PropertyPage.h"

class CDataLogFileOptionsDlg : public platform::PropertyPage {
public:
    static constexpr int kDialogId = 167;
    enum ControlId : int {
        kEnableBox = 2029,
        kOverwriteRadio = 2030,
        kAppendRadio = 2031,
        kTimeStampBox = 2032,
        kHeaderBox = 2033,
        kViewerEdit = 2037,
        kFormatList = 2039,
        kLeftNameEdit = 2255,
        kLeftPickButton = 2256,
        kRightNameEdit = 2257,
        kRightPickButton = 2258,
    };

    // `record` (not owned): the working copy, whose channels' LogFileName fields the page edits
    // too. `twoChannels`: the analyzer runs two channels, so the right name is checked.
    // `textFolder` (not owned): the current text-data folder, which "Pick..." starts in and
    // moves to the chosen file's folder.
    CDataLogFileOptionsDlg(DataLogSettings* record, bool twoChannels, std::string* textFolder);

    void OnInitDialog() override;
    // The names checked (the user told what is wrong, false); then every field into the record.
    bool Validate();
    // The controls from the record.
    void ShowRecord();
    // "&Defaults": the page's options back to their first values (Enable stays).
    void ResetToDefaults();

private:
    void UpdateEnabledControls();
    void Pick(int editId);

    DataLogSettings* m_pRecord;
    bool m_bTwoChannels;
    std::string* m_pTextFolder;
};
