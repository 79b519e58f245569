#pragma once
// CAlertsMainDlg: the modal "Alert Settings" sheet over a working copy of both channels' alert
// records: one "Alert Options" page per existing channel result, its tab named after that
// result, "Help" and "&Defaults" at the bottom left. OK checks the pages in order and stays on
// the first that fails. The caller takes the copy back after OK. GUI thread only.
#include <memory>
#include <string>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/SheetCornerButtons.h"
#include "utilities/AlertChannelSettings.h"
#include "utilities/CAlertsChannelOptionsDlg.h"

class CAlertsMainDlg : public platform::PropertySheet {
    Q_OBJECT
public:
    static constexpr int kDefaultsId = 301;
    static constexpr int kHelpId = 303;
    static constexpr int kHelpContext = 432;

    // `copy` (not owned): the two records; `names[c]` the tab text of channel c, whose page is
    // made only when `exists[c]`.
    CAlertsMainDlg(QWidget* parent, AlertChannelSettings* copy, const bool exists[2], const std::string names[2]);
    ~CAlertsMainDlg() override;

    CAlertsChannelOptionsDlg* ChannelPage(int channel) const { return m_pPages[channel].get(); }
    // The active page's record back to the defaults, and the page refilled.
    void OnDefaults();
    // Every record takes the page's settings; every other created page shows them.
    void CopyToAll(const CAlertsChannelOptionsDlg& from);

    // "Set Markers" of a page; the owner serves it.
    std::function<void(int channel)> m_OnSetMarkers;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnSheetLayout() override;

private:
    AlertChannelSettings* m_pCopy;
    std::unique_ptr<CAlertsChannelOptionsDlg> m_pPages[2];
    platform::SheetCornerButtons m_CornerButtons;
    bool m_bInitializing = false;
};
