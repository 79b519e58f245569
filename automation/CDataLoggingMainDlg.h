#pragma once
// CDataLoggingMainDlg: the modal "Data Logging Settings" sheet over a working copy of the data
// logging settings: the "File Options" page first, then one page per logging channel whose
// result exists, its tab named after that result; "Help" and "&Defaults" at the bottom left. OK
// checks the pages in order and stays on the first that fails. The caller takes the copy back
// after OK. GUI thread only.
#include <functional>
#include <memory>
#include <string>

#include "automation/CDataLogChannelOptionsDlg.h"
#include "automation/CDataLogFileOptionsDlg.h"
#include "automation/DataLogSettings.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SheetCornerButtons.h"

class CDataLoggingMainDlg : public platform::PropertySheet {
    Q_OBJECT
public:
    static constexpr int kDefaultsId = 301;
    static constexpr int kHelpId = 303;
    static constexpr int kHelpContext = 430;

    // `copy` (not owned): the working copy. `names[c]`: the tab text of logging channel c, whose
    // page is made only when `exists[c]`. `twoChannels`: the analyzer runs two channels.
    // `textFolder` (not owned): the current text-data folder ("Pick..." may move it).
    CDataLoggingMainDlg(QWidget* parent, DataLogSettings* copy, const bool exists[2], const std::string names[2],
                        bool twoChannels, std::string* textFolder);
    ~CDataLoggingMainDlg() override;

    CDataLogFileOptionsDlg* FilePage() { return &m_FilePage; }
    CDataLogChannelOptionsDlg* ChannelPage(int channel) const { return m_pPages[channel].get(); }
    // The active page back to its defaults.
    void OnDefaults();
    // Every channel page's record takes this page's settings but the file name; each shows them.
    void CopyToAll(const CDataLogChannelOptionsDlg& from);

    // The owner's to serve: "Set Markers", "View Output File..." and "View Data Logging Folder...".
    std::function<void(int channel)> m_OnSetMarkers;
    std::function<void(const std::string& logFile)> m_OnViewFile;
    std::function<void()> m_OnViewFolder;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnSheetLayout() override;

private:
    DataLogSettings* m_pCopy;
    CDataLogFileOptionsDlg m_FilePage;
    std::unique_ptr<CDataLogChannelOptionsDlg> m_pPages[2];
    platform::SheetCornerButtons m_CornerButtons;
    bool m_bInitializing = false;
};
