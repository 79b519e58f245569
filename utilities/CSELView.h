#pragma once
// CSELView: the "Cumulative Sound Exposure Level (cSEL)" tool window. It shows, per channel, the
// level of the energy summed so far by the current wave file, in the channel's calibrated
// logarithmic unit, red above the channel's threshold, and can beep while the analyzer runs.
// The sums live in the frame's CselSettings between runs and in the current wave file during a
// run; the window only reads them, clears them ("Reset") and sets a starting level.
//
// The frame creates and deletes the window (its m_pCselView) and hands it the cSEL record; the
// close box asks the frame to run its toggle command, which records the placement. GUI thread
// only.
#include <string>

#include "platform/core/WindowGeometry.h"
#include "utilities/CGridToolWindow.h"

class QCheckBox;
class QPushButton;
struct CalibrationSettings;
struct CselSettings;
struct FftSettings;
struct UtilityWindowContext;

class CSELView : public CGridToolWindow {
    Q_OBJECT
public:
    enum ControlId : int { IDC_GRID = 1101, IDC_OPTIONS = 1102, IDC_RESET = 1103, IDC_BEEP = 1104 };
    enum MenuId : int { IDM_COPY = 101, IDM_START_LEVEL = 102 };
    static constexpr int kButtonStrip = 20;
    static constexpr int kMinRowHeight = 16;
    static constexpr int kMaxRowHeight = 96;
    static constexpr uint32_t kExceededColour = 0x0000FF;  // red, 0x00BBGGRR

    CSELView(const UtilityWindowContext& context, CselSettings& settings);
    ~CSELView() override;

    // Places the window, makes the grid, buttons and check box and runs InitializeWindow;
    // shown unless `hidden`.
    void Create(const platform::ScreenRect& rect, bool hidden);
    void InitializeWindow();
    // The grid's rows and columns for the channels, then Update.
    void LayoutGrid();
    // The levels, their colours and units; the beep while running when a threshold is exceeded.
    void Update();
    // "Reset": asks, then clears the frame's and the wave file's sums.
    void OnReset();
    void OnOptions();
    // "Set Starting cSEL value": the dialog, then the sums that read as the entered levels.
    void OnSetStartLevel();
    // One tab-separated line per grid row plus one.
    std::string ClipboardText() const;
    void CopyToClipboard();

protected:
    void LayoutWindow() override;
    void OnGridRightClick(const QPoint& at) override;

private:
    bool Stereo() const;

    const FftSettings& m_Fft;
    const CalibrationSettings* const m_Calibration;  // left, right
    CselSettings& m_Settings;
    QPushButton* m_pOptions = nullptr;  // children: Qt deletes them with the window
    QPushButton* m_pReset = nullptr;
    QCheckBox* m_pBeep = nullptr;
};
