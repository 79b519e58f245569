#pragma once
// CStatusbar: the analyzer's lower status bar, a 26-pixel child window of the frame's main
// window under the MDI area (window id 103). It draws its own panes: the run state, the
// operating mode, the sampling rate, the bits per sample, mono or stereo, the FFT size, the
// window of each channel, and a level meter with one bar per input channel. A progress
// control (id 510) covers the run-state pane while long jobs run. A left click on a pane opens
// a menu that changes that setting at once, stopping a run and starting it again.
//
// The bar reads the frame's records through BarRecords and reaches the frame's commands, its
// input port and its clocks through StatusbarLinks. It repaints only what changed: the run-state pane
// when its text changed, the meter when a level changed.
//
// Threads: GUI thread only, except PostProgressMessage, which any thread may call while the
// bar lives; it queues the message to the GUI thread.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/PixelRect.h"
#include "platform/ui/CanvasBacking.h"
#include "platform/ui/PendingRepaint.h"

class BarRecords;
class QProgressBar;
class StatusbarLinks;
namespace platform {
class Canvas;
}

class CStatusbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 26;
    static constexpr int kBarId = 103;
    static constexpr int kProgressId = 510;
    static constexpr int kShowProgressMessage = 1625;
    static constexpr int kHideProgressMessage = 1626;
    static constexpr int kSetProgressMessage = 1627;
    static constexpr size_t kStateTextChars = 256;

    enum Pane { kPaneRunState, kPaneMode, kPaneRate, kPaneBits, kPaneChannels, kPaneFftSize, kPaneWindow, kPaneCount };

    struct QuickSettingItem {
        int command;
        std::string text;
        bool checked;
    };

    // The bar of `frame`, titled "Statusbar"; `links` (not owned, null for the frame's own,
    // which it makes) answers what the frame's records do not hold. The levels are 0 and the texts empty
    // until the first refresh.
    explicit CStatusbar(BarRecords& frame, QWidget* parent = nullptr, StatusbarLinks* links = nullptr);
    ~CStatusbar() override;

    // The progress control over the run-state pane: a visible smooth child at position 0,
    // hidden. The frame makes it after the bar's window; nothing when there is one.
    void CreateProgressControl();
    QProgressBar* ProgressControl() const { return m_pProgress; }
    // Called by the frame once the bar's window and progress control exist.
    virtual void CreateControls();
    bool IsCreated() const { return m_bCreated; }

    // 1: the state text, repainting its pane when it changed; 2: layout, text and levels,
    // repainting everything; 3: the levels, repainting the meter when one changed. Every kind
    // then paints what is due at once.
    void Refresh(int kind);
    void LayoutPanes();
    void UpdateStateText();
    void UpdateLevelMeters();

    void ShowProgress();  // position 0, shown
    // Ignored for 100 and above and for the value last set by any status bar; else sets the
    // position, repaints the control and remembers the value.
    void SetProgress(unsigned percent);
    void HideProgress();  // position 0, hidden
    // Messages 1625 (show), 1626 (hide) and 1627 (set to value): 1 for these, 0 for others.
    int OnProgressMessage(int message, unsigned value);
    // The same message from any thread, carried out later on the GUI thread.
    void PostProgressMessage(int message, unsigned value);

    // The quick-settings menu for a click at `point`, and the pane it opens at; no items
    // (nothing to show) outside the panes and where nothing may change.
    std::vector<QuickSettingItem> QuickSettingItems(QPoint point, platform::PixelRect* pane = nullptr) const;
    // Runs a menu command (10 to 451); other numbers do nothing.
    void OnQuickSetting(int command);

    // Paints the whole bar (the canvas's clip decides what reaches the screen).
    void Paint(platform::Canvas& canvas);

    // The text a pane shows: the state text, the mode, "%d Hz", "%d Bit", "Mono" or "Stereo",
    // "FFT %d pts", the window name or "left, right". In Recorder mode with a wave file open
    // the rate and the bits are the file's.
    std::string PaneText(Pane pane) const;
    const char* GetStateText() const { return m_StateText; }
    bool IsStateTextRed() const { return m_bRedText; }
    int GetLevel(int channel) const { return m_Level[channel]; }
    platform::PixelRect GetPaneRect(Pane pane) const { return m_Panes[pane]; }
    platform::PixelRect GetMeterRect() const { return m_Meter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetStateText(const char* text, bool red);
    void PaintPanes(platform::Canvas& canvas) const;
    void PaintMeter(platform::Canvas& canvas) const;

    BarRecords& m_Frame;
    std::unique_ptr<StatusbarLinks> m_pFrameLinks;
    StatusbarLinks* m_pLinks;
    platform::PixelRect m_Panes[kPaneCount];
    platform::PixelRect m_Meter;
    int m_Level[2] = {};
    int m_PreviousLevel[2] = {};
    char m_StateText[kStateTextChars] = {};
    char m_PaintedStateText[kStateTextChars] = {};
    bool m_bRedText = false;
    QProgressBar* m_pProgress = nullptr;  // a child of the bar, deleted with it
    bool m_bCreated = false;
    platform::PendingRepaint m_Pending;  // invalidated, not yet painted
    platform::CanvasBacking m_Backing;

    static unsigned s_LastProgress;  // the last percentage set on any status bar
};
