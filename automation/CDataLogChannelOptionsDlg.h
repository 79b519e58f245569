#pragma once
// CDataLogChannelOptionsDlg: the page of one logging channel in the "Data Logging Settings"
// sheet, over that channel's record in the working copy: whether the channel logs, the items
// (a list of check boxes), the interval, the resets each interval and the threshold condition.
// Leaving the page (and OK) checks it and takes every field into the record. GUI thread only.
#include <functional>
#include <string>

#include "automation/DataLogSettings.h"
#include "platform/ui/PropertyPage.h"

class QTreeWidget;

class CDataLogChannelOptionsDlg : public platform::PropertyPage {
public:
    static constexpr int kDialogId = 166;
    enum ControlId : int {
        kItemList = 2028,
        kEnableBox = 2029,
        kEveryUpdateRadio = 2033,
        kIntervalRadio = 2034,
        kIntervalEdit = 2035,
        kViewFileButton = 2036,
        kViewFolderButton = 2037,
        kCopyToAllButton = 2038,
        kThresholdEdit = 2039,
        kSetMarkersButton = 2040,
        kApplyThresholdBox = 2329,
        kThresholdTypeList = 2330,
        kResetAverageBox = 2331,
        kResetPeakHoldBox = 2332,
    };

    // `record` (not owned) is the channel's record in the working copy.
    CDataLogChannelOptionsDlg(int channel, DataLogChannelSettings* record);

    void OnInitDialog() override;
    bool OnKillActive() override;
    // The page checked (the user told what is wrong, false); then every field into the record.
    bool Validate();
    // The item list, the controls and the threshold type from the record.
    void ShowRecord();
    int Channel() const { return m_Channel; }
    QTreeWidget* ItemList() const { return m_pList; }

    // The sheet's to serve: "Set Markers", "Copy these settings to all channels" (after this
    // page passed its checks), "View Output File..." (the record's file name) and "View Data
    // Logging Folder...".
    std::function<void(int channel)> m_OnSetMarkers;
    std::function<void(CDataLogChannelOptionsDlg& page)> m_OnCopyToAll;
    std::function<void(const std::string& logFile)> m_OnViewFile;
    std::function<void()> m_OnViewFolder;

private:
    void FillItemList();
    // The list's check marks into the record's item flags; the number of checked rows.
    int StoreItemChecks();
    void UpdateEnabledControls();
    void UpdateIntervalEdit();

    int m_Channel;
    DataLogChannelSettings* m_pRecord;
    QTreeWidget* m_pList = nullptr;
};
