#pragma once
// CDeviceDlg: the "I/O Device" page of the Processing Settings sheet. It chooses the driver kind
// (wave-audio or the callback driver), the input and the output device and, when the input or
// output is the Tormelin-200, the module's input range, each input's transducer power, the low
// power mode at program exit and live monitoring. It edits the sheet's copy of the device
// choice; the module link it is given is the frame's live one, used for the serial number and
// the control test. GUI thread only.
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/DeviceSettings.h"
#include "platform/ui/PropertyPage.h"

class TDaqDevice;

class CDeviceDlg : public platform::PropertyPage {
public:
    enum : int {
        kInputList = 1315,
        kOutputList = 1316,
        kInputMixer = 2165,
        kOutputMixer = 2166,
        kDriverWaveButton = 2163,
        kDriverCallbackButton = 2164,
        kRangeList = 2272,
        kRangeLabel = 2273,
        kIepeLeft = 2156,
        kIepeRight = 2157,
        kMaxOutputText = 2274,
        kSerialText = 2290,
        kNoteText = 2295,
        kInputMonitor = 2158,
        kLowPower = 2313,
        // Context menu commands.
        kControlTestCommand = 501,
        kDebugFileCommand = 502,
        // The timer that refreshes the lists after the system's devices changed.
        kDeviceChangeTimer = 105,
        kDeviceChangeDelayMs = 500,
    };

    // `device` (not owned) is the sheet's copy; `daq` the frame's module link (may be null);
    // `dataRoot` the folder the debug file's dialog starts in.
    CDeviceDlg(int16_t operatingMode, bool waveFileOpen, DeviceSettings* device, TDaqDevice* daq, std::string dataRoot,
               QWidget* parent = nullptr);

    void OnInitDialog() override;
    // SaveControls, unless the sheet is setting up its pages.
    bool OnKillActive() override;
    void FillInputDevices();
    void FillOutputDevices();
    void UpdateDeviceControls();
    // The controls into the copy; false, after telling the user, when the choice is not allowed.
    bool SaveControls();
    // The sheet's Defaults: back to the wave-audio driver, both lists refilled.
    void ResetDriverKind();

    // Handlers.
    void OnDriverMode();
    void OnInputMixer();
    void OnOutputMixer();
    // The system's devices changed: the lists are refreshed once the changes have settled.
    void OnDeviceChange();
    void OnDeviceChangeTimer();
    // The context menu's commands for the current choice, and one of them run.
    std::vector<std::pair<int, std::string>> ContextMenuItems();
    void OnContextCommand(int command);
    void RunDaqControlTest();
    void WriteAsioDebugFile();

    bool IsDeviceChangePending() const { return m_DeviceTimer.isActive(); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void FillDevices(int listId, bool input);
    int DriverKind() const;
    // The selected entries' positions; -1 when a list has none selected.
    int SelectedInput() const;
    int SelectedOutput() const;
    bool InputIsModule();
    void SetShown(int id, bool shown);
    int ReadSerialNumber();

    int16_t m_OperatingMode;
    bool m_bWaveFileOpen;
    DeviceSettings* m_pDevice;
    TDaqDevice* m_pDaq;
    std::string m_DataRoot;
    QTimer m_DeviceTimer;
};
