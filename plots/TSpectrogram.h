#pragma once
// TSpectrogram: the spectrogram view of one channel: the spectra of successive blocks drawn side
// by side as lines of colour, time along one axis and frequency along the other, with a colour
// bar of levels to the right. With a second spectrum the view has a lower pane for it.
//
// The picture lives only in one off-screen image per pane: a live spectrum moves the picture by
// a line (its origin in a larger buffer; or, with overlapped scrolling, is written at a moving
// position) and only the new line is drawn; a paint copies the images and draws the axes. A refresh empties the picture while
// the history of spectrum times and levels survives; outside a run the frame rebuilds the
// picture from the wave file, a column at a time.
//
// Whenever the frame rebuilds the processing chain it binds the view again with the new spectra
// (not owned) and scaling copy, empties the history (the old records belong to spectra that no
// longer exist) and calls RefreshPlot. GUI thread only.
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "platform/ui/ScrollingPicture.h"
#include "plots/ChannelViewBinding.h"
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

using SpectrogramViewBinding = ChannelViewBinding<SpectrogramPlotSettings>;

class TSpectrogram : public TPlotBase, public ChannelViewState<SpectrogramPlotSettings> {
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
    virtual void SetSpectralData(const TSpectralData* main, const TSpectralData* second);
    // The Copy command's text form: this view has none.
    virtual void CopyAsText() {}
    // Empties the history: every record zero, the time range 0.
    void ResetHistory() override;
    // After an analysed block of a run: the newest spectrum as a line, at run time `elapsed`,
    // shown as `stamp` (the run time, or the time of day when time stamps are shown).
    virtual void AddLiveSpectrum(float elapsed, float stamp);
    // One spectrum of a rebuilt picture at column index `column` (line widths from the newest
    // edge), in the image and on screen; the caller writes the records' times and the range.
    void DrawSpectrumColumn(int column, const TSpectralData* main, const TSpectralData* second);
    // The stamps of the newest and oldest written records as the time axis's end labels, at
    // those records' places (the whole history while nothing is written), repainted.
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
    // Play let go: the playback has ended.
    void ReleasePlayButton();
    void OnFilterSelection();
    void FinishSelection(const platform::PixelRect& rect);
    void ZoomToFrequencyBox(const platform::PixelRect& rect);
    // Inverts the selection bands when the update meets the plot area.
    void PaintSelection(platform::Canvas& dc, const platform::PixelRect& update);
    // The elapsed or stamp time of history record `index` (kept within the history; 0 without).
    double GetColumnElapsedTime(int index) const;
    // Whether the records first … last hold times that only rise or only fall, so that no scroll
    // boundary or unwritten record lies between them.
    bool ElapsedRunsOneWay(int first, int last) const;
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
    std::vector<PlotMenuItem> ContextMenu();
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
    void ClearPaneBitmap(platform::ScrollingPicture& picture);
    SpectrogramLevelScale LevelScale() const;
    // The pane of the main spectrum (0) or of the second (1).
    platform::PixelRect PaneRect(int pane) const;
    const TSpectralData* PaneSpectrum(int pane) const;
    // The time-axis caption: "Time" with its division.
    std::string TimeAxisTitle() const;

    // ---- what the view draws (ChannelViewState::Bind: the frame binds a view before its window
    // exists and again at each rebuild of the processing chain, then empties its history and
    // refreshes it)
    void DetachFromChain() override { SetSpectralData(nullptr, nullptr); }
    // An analysed block becomes the newest line (AddLiveSpectrum at the run time and label).
    void ShowAnalysedBlock(const AnalysedBlockTimes& times) override;
    const SpectrogramPlotSettings* Settings() const { return m_pSettings; }
    // While OnCreatePlot runs, and while RefreshPlot runs.
    bool IsCreating() const { return m_bCreating != 0; }
    bool IsRefreshing() const { return m_bRefreshing != 0; }

    // ---- the history, as a rebuild from the wave writes it
    const SpectrogramHistory& History() const { return m_History; }
    // The history's pixel columns a spectrum takes.
    int LineWidth() const { return m_LineWidth; }
    float TimeRangeStart() const { return m_TimeRangeStart; }
    float TimeRangeEnd() const { return m_TimeRangeEnd; }
    // The times of record `index` (0 the newest; below History().Size()).
    void WriteHistoryTimes(std::size_t index, int tag, double elapsed, double stamp);
    // The time range from the history's elapsed times, a line of records at a time.
    void UpdateTimeRange();

    // ---- what the last refresh and drawing left, for the frame's and tests' checks
    const QImage& PanePicture(int pane) const { return (pane == 1 ? m_PanePicture2 : m_PanePicture).Image(); }
    const std::vector<uint32_t>& Colors() const { return m_Colors; }
    const std::vector<AxisLabel>& LevelLabels() const { return m_LevelLabels; }
    const std::vector<AxisLabel>& FrequencyLabels() const { return m_FreqLabels; }
    const std::vector<FrequencyColumn>& FrequencyMap() const { return m_FreqMap; }
    const std::string& FirstTimeLabel() const { return m_FirstTimeLabel; }
    const std::string& LastTimeLabel() const { return m_LastTimeLabel; }
    // The records the end labels stand at, as of the last label update.
    SpectrogramHistory::Span TimeLabelSpan() const { return m_TimeLabelSpan; }
    int WritePosition() const { return m_WritePos; }
    // The selection bands of each pane (empty: none), and where they were last drawn.
    const platform::PixelRect& SelectionRect(int pane) const { return pane == 1 ? m_SelectionRect2 : m_SelectionRect; }
    const LevelIndicator& Indicator() const { return m_Indicator; }
    int MouseMode() const { return m_MouseMode; }
    // The program run's annotation count, shared by every spectrogram view.
    static int AnnotationCount() { return s_AnnotationCount; }

protected:
    // The history of spectrum times and levels, the pixel columns a spectrum takes in it and the
    // time range it spans, which a derived view without a window may size and fill itself.
    SpectrogramHistory m_History;
    int m_LineWidth = kLineWidth;
    float m_TimeRangeStart = 0.0f;
    float m_TimeRangeEnd = 0.0f;

private:
    // ---- picture and history
    platform::ScrollingPicture m_PanePicture;  // null: the pane shows nothing
    platform::ScrollingPicture m_PanePicture2;
    int m_WritePos = 0;  // overlapped scrolling: the next line's distance from the newest edge
    int m_ColorCount = kSpectrogramColors;
    std::vector<uint32_t> m_Colors;  // lowest level first
    std::vector<uint32_t> m_PeakCandidates;  // the peak search's buffer, kept between blocks
    std::string m_FirstTimeLabel = "00:00:00.00";
    std::string m_LastTimeLabel = "00:00:00.00";
    SpectrogramHistory::Span m_TimeLabelSpan;
    int m_CreationLeftMargin = -1;  // the left margin the view was made with; -1 until the first refresh
    std::vector<AxisLabel> m_LevelLabels;
    std::vector<AxisLabel> m_FreqLabels;
    std::vector<FrequencyColumn> m_FreqMap;
    uint8_t m_bCreating = 0;
    uint8_t m_bRefreshing = 0;

    // ---- selection, zoom and the level indicator
    int m_MouseMode = 0;  // 0 marking a time segment, 1 a frequency zoom box
    platform::PixelRect m_SelectionRect, m_SelectionRect2;
    platform::PixelRect m_DrawnSelection, m_DrawnSelection2;
    LevelIndicator m_Indicator;
    double m_DeltaAnchorLevel = 0.0;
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
    void DrawLiveLine(platform::ScrollingPicture& picture, const TSpectralData* spectrum);
    // The line's pixels `offset` pixels from the newest edge of `bitmap`; the screen follows
    // with the next live drawing.
    void PaintLine(platform::ScrollingPicture& picture, const TSpectralData& spectrum, int offset);
    // The time axis's end labels from the history; false without one.
    bool FormatTimeAxisLabels();
    // The places of the time axis's labels invalidated (painted by the event loop).
    void InvalidateTimeAxisLabels();
    uint8_t m_bLabelsDue = 0;  // labels formatted since the last live drawing
    // Notes `rect` of a pane's picture as changed and asks for a live drawing.
    void MarkChanged(const platform::ScrollingPicture& picture, const platform::PixelRect& rect);
    // The part of each pane's picture changed since the last live drawing (empty: none).
    platform::PixelRect m_PaneChanged[2];
    // The line's colours as pixels into m_LineColours; false when the scale cannot place its levels.
    bool LineColors(const TSpectralData& spectrum);
    std::vector<float> m_LineLevels;  // the line's buffers, kept between lines
    std::vector<int> m_LineIndices;
    std::vector<QRgb> m_LineColours;
    void RecordColumns(float elapsed, float stamp);
    // Peak and minimum of the main spectrum over the visible bins into records [first, end)
    // (the columns of one line, which share them).
    void RecordLevels(std::size_t first, std::size_t end);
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
