#pragma once
// TSpectrogram: the spectrogram view of one channel: the spectra of successive blocks drawn side
// by side as lines of colour, time along one axis and frequency along the other, with a colour
// bar of levels to the right. With a second spectrum the view has a lower pane for it.
//
// The picture lives only in one off-screen image per pane: a live spectrum moves the picture by
// a line (or, with overlapped scrolling, is written at a moving position) and only the new line
// is drawn; a paint copies the images and draws the axes. A refresh empties the picture while
// the history of spectrum times and levels survives; outside a run the frame rebuilds the
// picture from the wave file, a column at a time.
//
// Whenever the frame rebuilds the processing chain it rewrites both spectrum pointers (not
// owned) and the scaling copy, empties the history (the old records belong to spectra that no
// longer exist) and calls RefreshPlot. GUI thread only.
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "plots/FrequencyLabels.h"
#include "plots/SpectrogramHistory.h"
#include "plots/SpectrogramScale.h"
#include "plots/TPlotBase.h"
#include "plots/TimeViewWindow.h"

class CToolBtn;
class QLineEdit;
class QPushButton;
class QTimer;
class TLimitScroll;
class TSpectralData;
struct MarkerSettings;
struct SpectrogramPlotSettings;

class TSpectrogram : public TPlotBase {
public:
    static constexpr int kLineWidth = 2;
    static constexpr int kRebuildTimer = 111;
    static constexpr int kRebuildDelayMs = 500;
    static constexpr int kMaxPaneSide = 3000;
    // Control ids of the strip.
    static constexpr int kZoomInButton = 401, kZoomFullButton = 402, kZoom2xInButton = 403, kZoom2xOutButton = 404;
    static constexpr int kSelectButton = 410, kPlayButton = 411, kFilterButton = 412, kOptionsButton = 420;
    static constexpr int kPlotTopEdit = 450, kPlotTopSpin = 451, kPlotRangeEdit = 452, kPlotRangeSpin = 453;
    static constexpr int kAutoScaleButton = 480, kToggleButton = 1410;
    static constexpr int kStripHeight = 30;
    static constexpr int kHelpTopic = 160;

    TSpectrogram();
    ~TSpectrogram() override;

    // ---- the plot base's operations
    // Visible bins from the frequency span, then the frequency map and both label sets.
    void ResetVisibleRange() override;
    // The view has no scroll range.
    void UpdateScrollLimit() override;
    // 1 (frequency along y) when time runs along x, else 0.
    int GetFrequencyAxis() override;
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    // Layout, labels, colour table, empty pane pictures and the history's length for the current
    // geometry. Nothing while creating or refreshing.
    void RefreshPlot() override;
    // The right margin the colour bar needs: bar, level labels and the turned units beside them.
    int ColorBarMargin() const;
    platform::ScreenSize MinimumClientSize() const override;
    bool IsTimeView() override { return true; }
    // A refresh, and outside a run a rebuild of the picture half a second after the last resize.
    void OnSize(int type, int cx, int cy) override;

    // ---- the view's own operations
    virtual void SetSpectralData(TSpectralData* main, TSpectralData* second);
    // The Copy command's text form: this view has none.
    virtual void CopyAsText() {}
    // Empties the history: every record zero, the time range 0.
    virtual void ResetHistory();
    // After an analysed block of a run: the newest spectrum as a line, at run time `elapsed`,
    // shown as `stamp` (the run time, or the time of day when time stamps are shown).
    virtual void AddLiveSpectrum(float elapsed, float stamp);
    // One spectrum of a rebuilt picture at column index `column` (line widths from the newest
    // edge), in the image and on screen; the caller writes the records' times and the range.
    void DrawSpectrumColumn(int column, TSpectralData* main, TSpectralData* second);
    // The newest and oldest stamp of the history as the time axis's end labels, repainted.
    void UpdateTimeAxisLabels();
    // Copies the parts of the pane pictures changed since the last live drawing to the screen.
    void DrawLive() override;
    // Shows or hides the control strip (storing ShowToolbar): shown, 30 pixels high above a top
    // margin of 50; hidden, only the "+" button stays and the top margin is 20. Then a refresh.
    void ShowControls(bool show);
    // Places the strip's controls (only while the strip is shown) and releases latched buttons.
    void LayoutControls();
    void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    void UpdateColors() override;
    // The fields' change handlers (ignored while the view writes them itself).
    void OnPlotTopChange();
    void OnPlotRangeChange();
    // Plot Top and Plot Range round the levels of the history (button 480, command 820).
    void OnAutoscale();
    void OnToggleControls();
    // The strip's buttons and the menus' commands (control and command ids).
    void OnCommand(int id);

    // ---- selection, zoom and readouts
    bool CanCut() override;
    bool CanCopy() override;
    bool HasMarkedRect() override;
    bool CanPlaySelection() override;
    void ClearSelection() override;
    // Mouse mode 0 ends a marking as the selection, 1 a zoom box as the frequency span.
    void ZoomToRect(const platform::PixelRect& rect) override;
    // The selection's start and end in seconds of the history's elapsed times (both 0 without
    // one). With overlapped scrolling a band across the write position is refused with a
    // message and its times are returned as they are (start > end).
    void GetSelectedSampleRange(float* start, float* end) override;
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    int GetHarmonicCount(int x, int y) override;
    void GetHarmonicPosition(QPoint& point, int k, int x, int y) override;
    void GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) override;
    void GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) override;
    void OnPlotMouseMove(unsigned flags, int x, int y) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonDblClk(unsigned flags, int x, int y) override;
    void OnSelect();
    void OnZoomIn();
    // 402, 403, 404: the visible bins changed by the zoom buttons.
    void OnZoomButton(int id);
    void OnPlaySelection();
    void OnFilterSelection();
    void FinishSelection(const platform::PixelRect& rect);
    void ZoomToFrequencyBox(const platform::PixelRect& rect);
    // Inverts the selection bands when the update meets the plot area.
    void PaintSelection(platform::Canvas& dc, const platform::PixelRect& update);
    // The elapsed or stamp time of history record `index` (kept within the history; 0 without).
    double GetColumnElapsedTime(int index) const;
    double GetColumnStampTime(int index) const;
    // The first frequency-map index whose span holds `hz`; -999 when none does.
    int FrequencyToRow(double hz) const;
    // The level of the pixel under a point, read from its colour; -999.9 outside the panes.
    double GetLevelAt(int x, int y);
    SpectrogramLevelScale::BarPoint LevelToBarPosition(double level) const;
    // The circle, frequency, level, number and time written on screen and into the pane's
    // picture at (x, y); the number counts every annotation of the program's spectrograms.
    void Annotate(int pane, int x, int y, double time, double frequency, double level);
    // The right-button menu, its items enabled as the selection allows.
    std::vector<TimeViewMenuItem> ContextMenu();
    // Tracks a menu; tests replace it to choose an item.
    virtual int TrackPopupMenu(const std::vector<TimeViewMenuItem>& items, QPoint at);
    // Adds `seconds` to every record's times (when input stops); the time range stays.
    void ShiftHistoryTimes(double seconds);
    // Rebuild timer: asks the frame to rebuild the picture over the history's time range.
    void OnTimer(int id);

    // ---- pieces of the view, public for the frame and tests
    // The visible span in Hz: the main spectrum's limits, narrowed to StartFreq … StopFreq
    // unless UseFullSpan is set (the limits again when that leaves nothing).
    void VisibleSpan(float& low, float& high) const;
    void BuildFrequencyMap();
    void BuildFrequencyLabels();
    void BuildLevelLabels();
    void BuildPalette();
    void CreatePaneBitmaps();
    void ClearPaneBitmap(QImage& bitmap);
    SpectrogramLevelScale LevelScale() const;
    // The pane of the main spectrum (0) or of the second (1).
    platform::PixelRect PaneRect(int pane) const;
    TSpectralData* PaneSpectrum(int pane) const;
    // The time-axis caption: "Time" with its division.
    std::string TimeAxisTitle() const;

    // ---- bindings (set by the frame, never owned) and copies
    TSpectralData* m_pSpectrum = nullptr;
    TSpectralData* m_pSpectrum2 = nullptr;
    int m_Channel = 0;
    FftSettings m_Fft;  // copies taken when the view is made
    ScalingSettings m_Scaling;
    MarkerSettings* m_pMarkers = nullptr;  // the frame's records, not owned
    SpectrogramPlotSettings* m_pSettings = nullptr;

    // ---- picture and history
    QImage m_PaneBitmap;  // null: the pane shows nothing
    QImage m_PaneBitmap2;
    int m_WritePos = 0;  // overlapped scrolling: the next line's distance from the newest edge
    int m_LineWidth = kLineWidth;
    int m_ColorCount = kSpectrogramColors;
    std::vector<uint32_t> m_Colors;  // lowest level first
    std::string m_FirstTimeLabel = "00:00:00.00";
    std::string m_LastTimeLabel = "00:00:00.00";
    std::vector<AxisLabel> m_LevelLabels;
    std::vector<AxisLabel> m_FreqLabels;
    std::vector<FrequencyColumn> m_FreqMap;
    SpectrogramHistory m_History;
    float m_TimeRangeStart = 0.0f;
    float m_TimeRangeEnd = 0.0f;
    uint8_t m_bCreating = 0;
    uint8_t m_bRefreshing = 0;

    // ---- selection, zoom and the level indicator
    int m_MouseMode = 0;  // 0 marking a time segment, 1 a frequency zoom box
    platform::PixelRect m_SelectionRect, m_SelectionRect2;
    platform::PixelRect m_DrawnSelection, m_DrawnSelection2;
    LevelIndicator m_Indicator;
    double m_DeltaAnchorLevel = 0.0;
    // The program run's annotation count, shared by every spectrogram view.
    static int s_AnnotationCount;

    // ---- the strip's controls (owned by the window; null until OnCreatePlot and without one)
    CToolBtn* m_pZoomInBtn = nullptr;
    CToolBtn* m_pZoomFullBtn = nullptr;
    CToolBtn* m_pZoom2XInBtn = nullptr;
    CToolBtn* m_pZoom2XOutBtn = nullptr;
    CToolBtn* m_pSelectBtn = nullptr;
    CToolBtn* m_pPlayBtn = nullptr;
    CToolBtn* m_pFilterBtn = nullptr;
    CToolBtn* m_pOptionsBtn = nullptr;
    CToolBtn* m_pAutoScaleBtn = nullptr;
    ScaleFields m_Fields;
    QPushButton* m_pToggleBtn = nullptr;

private:
    std::vector<QWidget*> StripControls() const;
    void ApplyScaleFields(bool creating);
    // After a scale change: the level labels and the colour bar, and outside a run a refresh and
    // a rebuild.
    void ScaleChanged();
    // The frequency under a point along the frequency axis (0 outside the map).
    double FrequencyAt(int x, int y);
    // The pane index (0, 1) holding a point, -1 for none.
    int PaneAt(int x, int y) const;
    // The line of `spectrum` into `bitmap` at the write position (after the scroll); the screen
    // follows with the next live drawing.
    void DrawLiveLine(QImage& bitmap, TSpectralData* spectrum);
    // The line's pixels `offset` pixels from the newest edge of `bitmap`; the screen follows
    // with the next live drawing.
    void PaintLine(QImage& bitmap, TSpectralData& spectrum, int offset);
    // The time axis's end labels from the history; false without one.
    bool FormatTimeAxisLabels();
    // The places of the time axis's labels invalidated (painted by the event loop).
    void InvalidateTimeAxisLabels();
    uint8_t m_bLabelsDue = 0;  // labels formatted since the last live drawing
    // Notes `rect` of a pane's picture as changed and asks for a live drawing.
    void MarkChanged(const QImage& bitmap, const platform::PixelRect& rect);
    // The part of each pane's picture changed since the last live drawing (empty: none).
    platform::PixelRect m_PaneChanged[2];
    // The line's colours; none when the scale cannot place its levels.
    std::optional<std::vector<uint32_t>> LineColors(TSpectralData& spectrum);
    void RecordColumns(float elapsed, float stamp);
    // Peak and minimum of the main spectrum over the visible bins into records [first, end)
    // (the columns of one line, which share them).
    void RecordLevels(std::size_t first, std::size_t end);
    void UpdateTimeRange();
    void DrawPaneTitle(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawTimeAxis(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawFrequencyAxis(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawMarkers(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawColorBar(platform::Canvas& dc, const platform::PixelRect& update);
    void BlitPaneBitmap(platform::Canvas& dc, const QImage& bitmap, const platform::PixelRect& pane,
                        const platform::PixelRect& update);
    // The history's length (time side) and the frequency map's (frequency side) in pixels.
    int TimeSide() const;
    int FrequencySide() const;

    IntervalGate m_Gate;
    long long m_LabelSecond = -1;  // the wall-clock second of the last label update
    std::unique_ptr<QTimer> m_pRebuildTimer;
};
