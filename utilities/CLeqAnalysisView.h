#pragma once
// CLeqAnalysisView: the "Equivalent Noise Level (LEQ)" tool window. It owns one TLeqEngine and
// one 8192-sample block per enabled channel (the left always, the right unless the analyzer is
// mono), fetches a fresh block per channel at most every 0.1 s from the live input or the open
// wave file, feeds the engine, recalculates the nine readings at the configured interval (or
// when the analyzer stops) and shows them in a CDataGrid, with Options..., Reset and Copy to
// Clipboard buttons below it.
//
// "Now" is the open wave's position in seconds in Post Process mode (0 without a wave), else
// the time of day. Each Refresh starts a new measurement: new engines, start times now; T (the
// time since the start) keeps running over the recalculations until the next Refresh.
//
// The frame creates and deletes the window (its m_pLeqView); the window's close box asks the
// frame to run its toggle command, which records the placement. GUI thread only.
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/core/WindowGeometry.h"

class CDataGrid;
class CMainFrame;
class QPushButton;
class TLeqEngine;
class TSampleBlock;
class TWaveData;
namespace platform {
class WidgetPlacement;
}

class CLeqAnalysisView : public QWidget {
    Q_OBJECT
public:
    enum ControlId : int { IDC_GRID = 101, IDC_OPTIONS = 102, IDC_RESET = 103, IDC_COPY = 104 };
    static constexpr int kButtonStrip = 20;  // pixels below the grid
    static constexpr int kMinRowHeight = 16;
    static constexpr int kMaxRowHeight = 48;
    static constexpr float kNotStarted = -9999.0f;
    static constexpr float kFetchPeriod = 0.1f;  // seconds between blocks of a channel

    // A hidden tool window of the frame's main window (or a window of its own without one).
    explicit CLeqAnalysisView(CMainFrame& frame);
    ~CLeqAnalysisView() override;
    CLeqAnalysisView(const CLeqAnalysisView&) = delete;
    CLeqAnalysisView& operator=(const CLeqAnalysisView&) = delete;

    // Places the window at the rectangle (grown to fit the grid), makes the grid and the buttons
    // and runs InitializeWindow; shown unless `hidden`.
    void Create(const platform::ScreenRect& rect, bool hidden);
    // The title "Leq Analysis", the buttons' font, and Refresh.
    void InitializeWindow();
    // BuildGrid, the size handler, Restart, repaint.
    void Refresh();
    // final 0 once per analysed block, 1 when input or Post Process stops.
    void Update(bool final);
    // The channel's engine; null when the channel is disabled or has none.
    TLeqEngine* GetEngine(int channel) const;
    // The report of every enabled channel as clipboard text.
    void CopyToClipboard();
    // Runs the options dialog; on OK the frame takes the settings and the measurement restarts.
    void OnOptions();

    // ---- steps, public for the frame and the tests
    void BuildGrid();
    void Restart();
    bool FetchSamples(int channel);
    void UpdateCells();
    // The size handler: row height from the client height, the window grown to fit the grid,
    // the grid and the buttons placed.
    void LayoutWindow();
    float Now() const;
    bool IsChannelEnabled(int channel) const;
    CDataGrid* Grid() const { return m_pGrid; }
    int RowHeight() const { return m_RowHeight; }

    // Per channel (0 left, 1 right); times in seconds, kNotStarted until the first restart.
    struct ChannelState {
        bool enabled = false;
        TSampleBlock* block = nullptr;
        TLeqEngine* engine = nullptr;
        float startTime = kNotStarted;
        float lastFetch = kNotStarted;
        float lastRecalculation = kNotStarted;
    };
    ChannelState m_Channel[2];

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void DeleteChannels();
    bool ReadWaveBlock(int channel);
    bool ReadInputBlock(int channel);
    void Recalculate(int channel);

    CMainFrame& m_Frame;
    CDataGrid* m_pGrid = nullptr;  // children: Qt deletes them with the window
    QPushButton* m_pButtons[3] = {};
    int m_RowHeight = kMinRowHeight;
    bool m_bLayingOut = false;
    std::vector<float> m_ReadBuffer;           // one channel's frames from the capture ring
    std::unique_ptr<TWaveData> m_pWaveFrames;  // one block of the wave file's frames, read at once
    std::unique_ptr<platform::WidgetPlacement> m_pPlacement;
};
