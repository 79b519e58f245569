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
// The frame creates and deletes the window (its m_pLeqView) and hands it the Leq record; the
// window's close box asks the frame to run its toggle command, which records the placement.
// GUI thread only.
#include <memory>
#include <vector>

#include "platform/core/WindowGeometry.h"
#include "utilities/CGridToolWindow.h"

class QPushButton;
class SoundPorts;
class TLeqEngine;
class TProcessingChain;
class TSampleBlock;
class TWaveData;
struct CalibrationSettings;
struct FftSettings;
struct LeqSettings;
struct ScalingSettings;
struct UtilityWindowContext;

class CLeqAnalysisView : public CGridToolWindow {
    Q_OBJECT
public:
    enum ControlId : int { IDC_GRID = 101, IDC_OPTIONS = 102, IDC_RESET = 103, IDC_COPY = 104 };
    static constexpr int kButtonStrip = 20;  // pixels below the grid
    static constexpr int kMinRowHeight = 16;
    static constexpr int kMaxRowHeight = 48;
    static constexpr float kNotStarted = -9999.0f;
    static constexpr float kFetchPeriod = 0.1f;  // seconds between blocks of a channel

    // A hidden tool window of the frame's main window (or a window of its own without one).
    CLeqAnalysisView(const UtilityWindowContext& context, LeqSettings& settings);
    ~CLeqAnalysisView() override;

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
    void LayoutWindow() override;
    float Now() const;
    bool IsChannelEnabled(int channel) const;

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
    void OnGridRightClick(const QPoint& at) override;

private:
    void DeleteChannels();
    bool ReadWaveBlock(int channel);
    bool ReadInputBlock(int channel);
    void Recalculate(int channel);

    const SoundPorts& m_Ports;
    const TProcessingChain& m_Chain;
    const FftSettings& m_Fft;
    const ScalingSettings* const m_Scaling;          // left, right
    const CalibrationSettings* const m_Calibration;  // left, right
    LeqSettings& m_Settings;
    QPushButton* m_pButtons[3] = {};  // children: Qt deletes them with the window
    std::vector<float> m_ReadBuffer;           // one channel's frames from the capture ring
    std::unique_ptr<TWaveData> m_pWaveFrames;  // one block of the wave file's frames, read at once
};
