#pragma once
// CAlertsView: the "Alerts" tool window. One grid row per channel result shows that channel's
// alert message, red while its alarm is on; below the grid a "Settings..." button runs the
// frame's alert settings and an "Enable Alert Beep" box sets the beep flag of every enabled
// channel. While this window is open the frame checks the alerts after every analysed block;
// the window itself holds no alert state. The frame creates and deletes it (m_pAlertsView) and
// hands it both channels' alert records; its close box asks the frame to run its toggle
// command. GUI thread only.
#include "platform/core/WindowGeometry.h"
#include "utilities/CGridToolWindow.h"

class QCheckBox;
class QPushButton;
class TProcessingChain;
struct AlertChannelSettings;
struct FftSettings;
struct UtilityWindowContext;

class CAlertsView : public CGridToolWindow {
    Q_OBJECT
public:
    enum ControlId : int { IDC_GRID = 1101, IDC_SETTINGS = 1102, IDC_BEEP = 1104 };
    static constexpr int kButtonStrip = 20;  // pixels below the grid
    static constexpr int kMinRowHeight = 16;
    static constexpr int kMaxRowHeight = 96;
    static constexpr uint32_t kAlarmColour = 0x0000FF;  // red, 0x00BBGGRR

    // `alerts`: the left and the right channel's records.
    CAlertsView(const UtilityWindowContext& context, AlertChannelSettings* alerts);
    ~CAlertsView() override;

    // Places the window at the rectangle (grown to fit), makes the grid, the button and the
    // check box and runs InitializeWindow; shown unless `hidden`.
    void Create(const platform::ScreenRect& rect, bool hidden);
    // The title "Alerts", the font, LayoutGrid, the size handler, repaint.
    void InitializeWindow();
    // One row per existing channel result, its message, and the check box from the records.
    void LayoutGrid();
    // Each row's message and colour from its channel's record.
    void UpdateGrid();
    // The size handler: row height from the client height, the window grown to fit, the grid
    // and the controls placed, then LayoutGrid.
    void LayoutWindow() override;
    // The check box's new state: the beep flag of every enabled channel; the sound follows.
    void OnEnableBeep(bool checked);

    QCheckBox* BeepBox() const { return m_pBeep; }
    QPushButton* SettingsButton() const { return m_pSettings; }

private:
    int ResultCount() const;

    const TProcessingChain& m_Chain;
    const FftSettings& m_Fft;
    AlertChannelSettings* const m_pAlerts;  // left, right
    QPushButton* m_pSettings = nullptr;     // children: Qt deletes them with the window
    QCheckBox* m_pBeep = nullptr;
};
