#pragma once
// TSeriesPlot: the time-series view. It draws either the current wave file (SourceKind 0) or the
// two display blocks of the processing chain (SourceKind 1) against time, in one pane or, in the
// Both mode, the left channel above the right; the difference, sum and X/Y modes combine the
// two. The user scrolls and zooms along the time axis; the amplitude axis comes from the
// settings record.
//
// The frame makes the view, binds it (Bind: raw pointers into the frame, none owned; the wave
// file is null while no wave is open), gives it its window and runs OnCreatePlot; it binds it
// again whenever it rebuilds the chain or changes the wave, and then calls RefreshPlot. Every option lives in
// the frame's TimeSeriesPlotSettings, so it outlives the view; the view stores its visible span
// there (StartTime, StopTime) to bring it back when it is opened again. The span, scroll and
// zoom arithmetic, the trace points and the axes are plain code (SeriesSpan, SeriesTracePoints,
// SeriesAxes); the view applies them to its window. A view without a window lays nothing out.
// GUI thread only.
#include <QPoint>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/FrequencyLabels.h"
#include "plots/SeriesSpan.h"
#include "plots/SeriesTracePoints.h"
#include "plots/TPlotBase.h"

class CDataView;
class CToolBtn;
class QComboBox;
class QLineEdit;
class QPushButton;
class TLimitScroll;
class TSampleBlock;
class TWaveFile;
struct CalibrationSettings;
struct FftSettings;
struct TimeSeriesPlotSettings;

// What the time-series view draws and the records it shows; the frame's, none owned.
struct SeriesViewBinding {
    TimeSeriesPlotSettings* settings = nullptr;
    const FftSettings* fft = nullptr;
    // The two channels' calibration records (left, right); null: the blocks' own format.
    const CalibrationSettings* calibration = nullptr;
    const TSampleBlock* leftBlock = nullptr;
    const TSampleBlock* rightBlock = nullptr;
    const TWaveFile* wave = nullptr;  // null while no wave is open
};

class TSeriesPlot : public TPlotBase {
public:
    // A span end beyond any wave: SetTimeSpan(0, kWholeSpanEnd) shows all of it.
    static constexpr float kWholeSpanEnd = 999999.875f;
    // The marker time while no marker is on the screen.
    static constexpr double kNoMarker = -999.9;
    // Points a pixel column may hold in the point arrays.
    static constexpr int kPointsPerColumn = 20;

    TSeriesPlot();
    // Deletes the data view and every child control; the bindings are not touched.
    ~TSeriesPlot() override;

    // ---- span, scrolling and zoom
    // Sets the visible span from two times, clamped to the data; draws nothing: callers that
    // want it shown call RefreshPlot. Nothing without a left block or when start is not below end.
    virtual void SetTimeSpan(float start, float end);
    // A scroll-bar action (platform::ScrollCode 0 to 5) along the time axis, then a refresh.
    virtual void OnTimeScroll(int code, int position);
    // Zoom full: the whole data (the wave again when one is open and nothing runs).
    void OnZoomFull();
    // The zoom buttons (401 to 404); the other strip buttons wait for their commands.
    void OnStripCommand(int id);
    // Puts back the visible span of the wave data that the frame kept while the live blocks
    // were shown.
    void RestoreWaveSpan() {
        m_FirstVisible = m_WaveSpanFirst;
        m_LastVisible = m_WaveSpanLast;
    }
    // Keeps the visible span as the wave's, before the view shows the live blocks.
    void RememberWaveSpan() {
        m_WaveSpanFirst = m_FirstVisible;
        m_WaveSpanLast = m_LastVisible;
    }
    uint32_t GetLastIndex() const;
    uint32_t SecondsToIndex(double seconds) const;
    void BuildColumnMap();
    // The column of a time in seconds; -999 when the span does not hold it.
    int TimeToColumn(double t) const;
    double ColumnToSeconds(int x) const;
    // What the view shows, for the span and axis rules.
    SeriesSource Source() const;

    // ---- the plot base's operations
    // Room for the amplitude title along each pane, the pane titles, a few time labels, the
    // axis title with the recording date beside it, and the shown strip's controls.
    platform::ScreenSize MinimumClientSize() const override;
    void UpdateScrollBar() override;
    void ZoomToRect(const platform::PixelRect& rect) override;
    void ResetVisibleRange() override;
    void UpdateScrollLimit() override;
    void ClearSelection() override;
    void UpdateColors() override;
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    // The full refresh: panes by mode, scroll bar, span, tables, points, repaint.
    void RefreshPlot() override;
    // The live redraw after a block at `time` seconds (0: the view's own refresh), honouring the
    // update interval; only the traces and grids are drawn again, by DrawLive, once a display
    // frame however many blocks came.
    void RedrawPlot(float time) override;
    void DrawLive() override;
    void LayoutPrintPage(platform::Canvas& dc, PrintOptions options) override;
    bool CanCut() override;
    bool CanCopy() override;
    bool IsTimeView() override;
    bool HasMarkedRect() override;
    bool CanPlaySelection() override;
    void OnSize(int type, int cx, int cy) override;
    void OnHScroll(int code, int position) override;

    // ---- selection, menus and commands (SeriesViewCommands.cpp)
    // The selection's times in seconds from the start of the data; both 0 without one.
    void GetSelectedSampleRange(float* start, float* end) override;
    // Starts marking a segment, as the Select button does (Select All uses it); nothing while
    // Select is greyed.
    void SetSelectionMode() override;
    void SnapCursorToTrace(QPoint& point) override;
    void OnLButtonDblClk(unsigned flags, int x, int y) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    // Select (410): starts or ends marking a segment.
    void OnSelectButton();
    // Play (411, 805): plays the selection through the frame, Play latched while it plays.
    void OnPlaySelection();
    // Play let go: the playback has ended.
    void ReleasePlayButton();
    void OnFilterSelection();
    // Every command of the strip and the menus; disabled ones do nothing.
    void OnCommand(int id);
    // Whether a menu command may run now: the segment commands need a selection.
    bool IsCommandEnabled(int id);
    void OnViewDataValues();
    // The data view closed itself: it goes.
    int OnDataViewClosed();
    void OnCopyBitmap();
    void OnHelp();
    // Fits the amplitude axis to the visible samples of the shown channels; the settings stay
    // as they are when a channel cannot be fitted.
    void AutoScale();
    bool FitChannelRange(int channel, uint32_t first, uint32_t last, float& top, float& bottom);
    void OnPullCursorToTrace();
    // The level at the last right-click becomes the trigger threshold of its channel.
    void OnSetTriggerThreshold();
    // The selected samples (the display blocks without a wave) as text, with the DDE link.
    void OnCopyText();
    std::vector<PlotMenuItem> ContextMenu();

    // ---- traces and marker
    // Moves the position marker to a time (wave data only, not in the X/Y modes).
    virtual void MoveTimeMarker(float time);
    virtual void FillPaneBackground(platform::Canvas& dc, const platform::PixelRect& pane,
                                    const platform::PixelRect& update);
    // The point arrays for the current plot width (or FFT size in the X/Y modes).
    void AllocatePointArrays();
    // Computes the points of each pane and draws them over the old ones.
    void FastRedraw(platform::Canvas& dc);
    void DrawTrace(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update,
                   const QPoint* points, int count, uint32_t colour);
    void DrawVerticalGrid(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawHorizontalGrid(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawThresholdLine(platform::Canvas& dc, const platform::PixelRect& pane);
    void DrawPositionMarker(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawSelection(platform::Canvas& dc, const platform::PixelRect& update);

    // ---- axes and titles
    void BuildTimeTicks();
    void BuildAmplitudeTicks();
    // The top of the amplitude label of a tick at `position` below the pane's top, on screen
    // raised above the first time label where that sits beside it.
    int AmplitudeLabelTop(int position) const;
    void DrawPaneTitle(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update,
                       const std::string& text);
    void DrawAmplitudeAxis(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawTimeAxis(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);

    // ---- the control strip
    // Shows or hides the strip (storing ShowToolbar), then refreshes.
    void ShowControls(bool show);
    void LayoutControls();
    // The strip's labels, once the base has filled it.
    void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    // The fields' and the list's change handlers and the "+"/"-" button; none while creating.
    void OnPlotTopChange();
    void OnPlotRangeChange();
    void OnPlotCenterChange();
    void OnChannelModeChange(int selection);
    void OnToggleControls();

    // ---- what the view draws
    // Takes the frame's records, blocks and wave; the caller refreshes.
    void Bind(const SeriesViewBinding& binding);
    SeriesViewBinding Binding() const;
    // Lets go of the chain's blocks, without a repaint; the wave stays.
    void DetachFromChain() override;
    // The trace shows the cumulative sound exposure level of the blocks.
    void SetCselTrace(bool on) { m_bCselTrace = on ? 1 : 0; }
    bool ShowsCselTrace() const { return m_bCselTrace != 0; }
    CDataView* DataView() const { return m_pDataView; }

    // ---- what the last refresh and drawing left, for the frame's and tests' checks
    // The remembered wave span (RememberWaveSpan).
    uint32_t WaveSpanFirst() const { return m_WaveSpanFirst; }
    uint32_t WaveSpanLast() const { return m_WaveSpanLast; }
    double MarkerTime() const { return m_MarkerTime; }
    double DrawnMarkerTime() const { return m_DrawnMarkerTime; }
    // The inverted segment on the screen; empty: none.
    const platform::PixelRect& DrawnSelection() const { return m_DrawnSelection; }
    const std::vector<ColumnMapEntry>& ColumnMap() const { return m_ColumnMap; }
    const std::vector<AxisLabel>& TimeTicks() const { return m_TimeTicks; }
    const std::vector<AxisLabel>& AmplitudeTicks() const { return m_AmplitudeTicks; }
    const std::string& XAxisTitle() const { return m_XAxisTitle; }
    int PointCapacity() const { return m_PointCapacity; }
    // The trace points of the upper (or only) and the lower pane as last computed.
    const std::vector<QPoint>& UpperPoints() const { return m_Upper; }
    const std::vector<QPoint>& LowerPoints() const { return m_Lower; }
    int UpperCount() const { return m_UpperCount; }
    int LowerCount() const { return m_LowerCount; }

private:
    // The turned amplitude title's font: "Arial" of the readout font's height.
    platform::FontSpec AmplitudeTitleFont() const { return platform::FontSpec{"Arial", m_ReadoutFont.height}; }
    // ---- bindings (set by the frame, never owned): the view's options, the analyzer settings
    // and the two channels' calibration records it draws with (null: the blocks' own format)
    TimeSeriesPlotSettings* m_pSettings = nullptr;
    const FftSettings* m_pFftSettings = nullptr;
    const CalibrationSettings* m_pCalibration = nullptr;  // left, right
    const TSampleBlock* m_pLeftBlock = nullptr;
    const TSampleBlock* m_pRightBlock = nullptr;
    const TWaveFile* m_pWaveFile = nullptr;

    // ---- state
    CDataView* m_pDataView = nullptr;  // owned; null while closed
    uint8_t m_bCselTrace = 0;          // the trace shows the cumulative sound exposure level
    uint32_t m_WaveSpanFirst = 0;      // the remembered wave span
    uint32_t m_WaveSpanLast = 0;
    // Set from construction until OnCreatePlot ends, and while RefreshPlot runs.
    uint8_t m_Creating = 1;
    uint8_t m_Refreshing = 0;
    double m_MarkerTime = 0.0;  // the current marker time
    double m_DrawnMarkerTime = kNoMarker;
    platform::PixelRect m_DrawnSelection;  // the inverted segment on the screen; empty: none
    std::vector<ColumnMapEntry> m_ColumnMap;
    std::vector<AxisLabel> m_TimeTicks;
    std::vector<AxisLabel> m_AmplitudeTicks;
    // The lowest row below a pane's top that an amplitude label may reach down to (0: no limit),
    // set when the first time label sits beside them.
    int m_AmplitudeLabelFloor = 0;
    std::string m_XAxisTitle = "Time";
    QPoint m_ClickPoint;  // the last right-button press

    // The point arrays: the traces last computed for the upper (or only) and the lower pane, and
    // the ones last drawn, to paint over; each holds m_PointCapacity points.
    int m_PointCapacity = 0;
    std::vector<QPoint> m_Upper, m_Lower, m_PreviousUpper, m_PreviousLower;
    int m_UpperCount = 0;
    int m_LowerCount = 0;
    int m_PreviousUpperCount = 0;  // points last drawn, to be painted over
    int m_PreviousLowerCount = 0;

    // ---- children (owned by the window; null until OnCreatePlot and without a window)
    CToolBtn* m_pSelectBtn = nullptr;
    CToolBtn* m_pPlayBtn = nullptr;
    CToolBtn* m_pFilterBtn = nullptr;
    CToolBtn* m_pZoomInBtn = nullptr;
    CToolBtn* m_pZoomFullBtn = nullptr;
    CToolBtn* m_pZoom2XInBtn = nullptr;
    CToolBtn* m_pZoom2XOutBtn = nullptr;
    CToolBtn* m_pOptionsBtn = nullptr;
    CToolBtn* m_pAutoScaleBtn = nullptr;
    QLineEdit* m_pTopEdit = nullptr;
    QLineEdit* m_pRangeEdit = nullptr;
    QLineEdit* m_pCenterEdit = nullptr;
    TLimitScroll* m_pTopSpin = nullptr;
    TLimitScroll* m_pRangeSpin = nullptr;
    TLimitScroll* m_pCenterSpin = nullptr;
    QComboBox* m_pChannelList = nullptr;
    QPushButton* m_pToggleBtn = nullptr;  // shows or hides the strip; stays when it is hidden

    bool IsXYMode() const;
    std::array<CToolBtn*, 9> ToolButtons() const;
    // The strip's controls (buttons, fields, spins, list) that exist.
    std::vector<QWidget*> StripControls() const;
    // The fields as the settings say (without their change handlers), which pair is shown, and
    // the list's selection and state.
    void ApplyFields(bool creating);
    // Writes a field's text so that its change handler runs.
    void WriteField(QLineEdit* edit, const std::string& text);
    void CreateChildControls();
    // Shows or hides the strip's controls and sets its height and the top margin.
    void ApplyControls(bool show);
    void ReleaseZoomIn();
    // The trace of one pane's data into the given array; false when it cannot be computed.
    bool ComputePanePoints(bool lower, std::vector<QPoint>& points, int& count);
    SeriesChannel ChannelOf(bool right) const;
    // Inverts the two-pixel marker strip at time t in every pane; false when t is not shown.
    bool InvertMarker(platform::Canvas& dc, double t);
    std::vector<platform::PixelRect> Panes() const;
};
