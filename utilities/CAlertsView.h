#pragma once
// CAlertsView: the "Alerts" tool window. One grid row per channel result shows that channel's
// alert message, red while its alarm is on; below the grid a "Settings..." button runs the
// frame's alert settings and an "Enable Alert Beep" box sets the beep flag of every enabled
// channel. While this window is open the frame checks the alerts after every analysed block;
// the window itself holds no alert state. The frame creates and deletes it (m_pAlertsView); its
// close box asks the frame to run its toggle command. GUI thread only.
#include <QWidget>
#include <memory>

#include "platform/core/WindowGeometry.h"

class CDataGrid;
class CMainFrame;
class QCheckBox;
class QPushButton;
namespace platform {
class WidgetPlacement;
}

class CAlertsView : public QWidget {
    Q_OBJECT
public:
    enum ControlId : int { IDC_GRID = 1101, IDC_SETTINGS = 1102, IDC_BEEP = 1104 };
    static constexpr int kButtonStrip = 20;  // pixels below the grid
    static constexpr int kMinRowHeight = 16;
    static constexpr int kMaxRowHeight = 96;
    static constexpr uint32_t kAlarmColour = 0x0000FF;  // red, 0x00BBGGRR

    explicit CAlertsView(CMainFrame& frame);
    ~CAlertsView() override;
    CAlertsView(const CAlertsView&) = delete;
    CAlertsView& operator=(const CAlertsView&) = delete;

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
    void LayoutWindow();
    // The check box's new state: the beep flag of every enabled channel; the sound follows.
    void OnEnableBeep(bool checked);

    CDataGrid* Grid() const { return m_pGrid; }
    QCheckBox* BeepBox() const { return m_pBeep; }
    QPushButton* SettingsButton() const { return m_pSettings; }
    int RowHeight() const { return m_RowHeight; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int ResultCount() const;

    CMainFrame& m_Frame;
    CDataGrid* m_pGrid = nullptr;  // children: Qt deletes them with the window
    QPushButton* m_pSettings = nullptr;
    QCheckBox* m_pBeep = nullptr;
    int m_RowHeight = kMinRowHeight;
    bool m_bLayingOut = false;
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
};
