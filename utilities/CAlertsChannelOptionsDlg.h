#pragma once
// CAlertsChannelOptionsDlg: the "Alert Options" page of one channel in the "Alert Settings"
// sheet, over that channel's record in the sheet's working copy: whether alerts are on, the
// value source, the threshold and how long it must be exceeded, and the alarm's actions (beep,
// a digital output line, the viewer's two messages, how long the alarm holds). Leaving the page
// checks the two durations and takes every field into the record. GUI thread only.
#include <functional>

#include "platform/ui/PropertyPage.h"
#include "utilities/AlertChannelSettings.h"

class CAlertsChannelOptionsDlg : public platform::PropertyPage {
public:
    static constexpr int kDialogId = 207;
    enum ControlId : int {
        kThresholdEdit = 2039,
        kDurationEdit = 2040,
        kAlarmDurationEdit = 2041,
        kBeepBox = 2156,
        kSetMarkersButton = 2341,
        kCopyToAllButton = 2342,
        kConditionList = 2343,
        kEnableBox = 2344,
        kOutputLineList = 2346,
        kMessageOffEdit = 2347,
        kMessageOnEdit = 2348,
    };

    // `record` (not owned) is the channel's record in the working copy.
    CAlertsChannelOptionsDlg(int channel, AlertChannelSettings* record);

    void OnInitDialog() override;
    bool OnKillActive() override;
    // The durations checked (the user told what is wrong, false); then every field into the record.
    bool Validate();
    // The controls from the record.
    void ShowRecord();
    int Channel() const { return m_Channel; }

    // "Set Markers" and "Copy these settings to all channels" are the sheet's to serve.
    std::function<void(int channel)> m_OnSetMarkers;
    std::function<void(CAlertsChannelOptionsDlg& page)> m_OnCopyToAll;

private:
    // The criteria and actions follow "Enable Alerts for this channel".
    void UpdateEnabledControls();

    int m_Channel;
    AlertChannelSettings* m_pRecord;
};
