#pragma once
// TSurfacePlot: the 3-D surface (waterfall) view of one channel: the most recent spectra as a
// stack of level profiles, the newest at the bottom of the pane and each older one a few pixels
// up and one pixel right, each hiding what lies behind it. A second pane shows a second spectrum
// when the frame gives one. A colour bar with level labels stands right of the plot, the
// frequency axis below it and the times of the newest and oldest row left of it.
//
// The picture lives only in one bitmap per pane: each new spectrum scrolls it (by moving the
// picture's origin in a larger buffer) and draws one new row (SurfaceProjection has the rules);
// every RefreshPlot clears it. The row history keeps the
// times and levels of the rows shown.
//
// Whenever the frame rebuilds the processing chain it binds the view again with the new spectra
// (not owned) and scaling copy, empties the history (the old rows belong to spectra that no
// longer exist) and calls RefreshPlot. GUI thread only.
#include <QImage>
#include <QPolygon>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "platform/ui/ScrollingPicture.h"
#include "plots/ChannelViewBinding.h"
#include "plots/FrequencyLabels.h"
#include "plots/SurfaceProjection.h"
#include "plots/SurfaceRowHistory.h"
#include "plots/TPlotBase.h"
#include "plots/TextBoundFromCharacters.h"
#include "plots/TimeViewWindow.h"

class CToolBtn;
class QFontMetrics;
class QLineEdit;
class QPushButton;
class QTimer;
class TLimitScroll;
class TSpectralData;
namespace platform {
enum class TextHAlign;
}
struct MarkerSettings;
struct SurfacePlotSettings;

using SurfaceViewBinding = ChannelViewBinding<SurfacePlotSettings>;

class TSurfacePlot : public TPlotBase, public ChannelViewState<SurfacePlotSettings> {
public:
    // Control ids of the strip.
    static constexpr int kZoomInButton = 401, kZoomFullButton = 402, kZoom2xInButton = 403, kZoom2xOutButton = 404;
    static constexpr int kSelectButton = 410, kPlayButton = 411, kFilterButton = 412, kOptionsButton = 420;
    static constexpr int kPlotTopEdit = 450, kPlotTopSpin = 451, kPlotRangeEdit = 452, kPlotRangeSpin = 453;
    static constexpr int kAutoScaleButton = 480, kAutoscaleCommand = 820, kToggleButton = 1410;
    static constexpr int kRebuildTimer = 111;
    static constexpr int kRebuildDelayMs = 500;
    static constexpr int kMaxPolygonPoints = 4000;
    static constexpr int kHelpTopic = 180;

    TSurfacePlot();
    ~TSurfacePlot() override;

    // ---- the plot base's operations
    // The visible bins from the frequency span, then the column table, frequency and level labels.
    void ResetVisibleRange() override;
    // The view has no scroll range.
    void UpdateScrollLimit() override;
    void ClearSelection() override;
    void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    // Controls, layout, colour table, an empty picture, the history sized to the pane and the
    // polygon buffer; nothing while creating or refreshing.
    void RefreshPlot() override;
    // Room for the turned time title along the plot, the pane titles (and the spectral-density
    // caption), a few frequency labels, the colour bar with its labels, and the shown strip.
    platform::ScreenSize MinimumClientSize() const override;
    bool CanCut() override;
    bool CanCopy() override;
    bool HasMarkedRect() override;
    bool CanPlaySelection() override;
    bool IsTimeView() override { return true; }
    void GetSelectedSampleRange(float* start, float* end) override;
    // Outside a run a resize restarts the rebuild timer, so a series of resizes rebuilds once.
    void OnSize(int type, int cx, int cy) override;

    // ---- the view's own operations
    // Empties the history of rows: every stored row zeroed, row count 0 (the next refresh sizes it).
    void ResetHistory() override;
    // After an analysed block: adds the newest spectrum as a row at run time `elapsed` seconds,
    // labelled `stamp` (the run time, or the time of day when time stamps are shown); honours
    // the update interval.
    virtual void AddLiveSpectrum(float elapsed, float stamp);
    virtual void SetSpectralData(const TSpectralData* main, const TSpectralData* second);
    // The frame's Copy command on this view: nothing to copy as text.
    virtual void CopyAsText() {}
    // A block of a rebuild, oldest first: draws its rows and writes its levels into the newest
    // rows; the frame writes the times.
    void AddSpectrum(const TSpectralData* main, const TSpectralData* second);
    // The texts beside the newest and the oldest row, from the history's stamps; what changed is
    // repainted.
    void UpdateTimeAxisLabels();
    // Shows or hides the control strip (storing ShowToolbar); only the "+" button stays.
    void ShowControls(bool show);
    // Places the strip's controls (only while the strip is shown).
    void LayoutControls();
    // The strip's commands (control ids).
    void OnCommand(int id);
    // The menus' commands and the strip's selection and zoom buttons.
    void OnTimeViewCommand(int id);
    // Plot Top and Plot Range round the levels of the history (button 480, command 820).
    void OnAutoscale();
    // The rebuild timer fired: the frame rebuilds the surface over the history's time range.
    void OnTimer(int id);
    // The fields' change handlers (ignored while the view writes them itself).
    void OnPlotTopChange();
    void OnPlotRangeChange();

    // ---- readouts, cursors, zoom and selection
    // The level under a point from its pixel's colour (between rows the nearest coloured pixel
    // within 4 rows); -999.9 outside the panes.
    double GetLevelAtPoint(int x, int y);
    // The height of `level` above a row's base line, as a row is drawn (0 … pane height / 3).
    int LevelToHeight(double level) const;
    // The frequency of the column, and the stamp of the row, whose base line lies below the
    // level under the point.
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    int GetHarmonicCount(int x, int y) override;
    void GetHarmonicPosition(QPoint& point, int k, int x, int y) override;
    void GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) override;
    void GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) override;
    // Cursor lines slanted along the rows; the x readout above the slanted line's top.
    void DrawCrosshair(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y) override;
    void DrawHarmonicCursor(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y) override;
    void DrawSidebandCursor(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y) override;
    void DrawXReadout(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y, double value) override;
    void EraseXReadout(platform::Canvas& dc, const platform::PixelRect& pane, int x, int y) override;
    void ZoomToRect(const platform::PixelRect& rect) override;
    // Inverts the selection bands across the plot when the update meets it.
    void DrawSelection(platform::Canvas& dc, const platform::PixelRect& update);
    void OnPlotMouseMove(unsigned flags, int x, int y) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnLButtonDblClk(unsigned flags, int x, int y) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    void OnSelect();
    void OnZoomIn();
    void OnPlaySelection();
    // Play let go: the playback has ended.
    void ReleasePlayButton();
    void OnFilterSelection();
    std::vector<PlotMenuItem> ContextMenu();
    SpectrogramLevelScale LevelScale() const;

    // ---- drawing
    // One spectrum as the newest row of `bitmap`: the picture scrolled, the profile filled and
    // outlined, the outline coloured by height. False when nothing was drawn (the scroll may
    // have happened).
    bool DrawRowInto(platform::ScrollingPicture& picture, const TSpectralData& spectrum);
    // DrawRowInto; the screen gets the picture with the next live drawing.
    void DrawRow(platform::ScrollingPicture& picture, const TSpectralData* spectrum);
    // The pane pictures changed since the last live drawing to the screen, and the time labels
    // that changed repainted.
    void DrawLive() override;
    // The time labels from the stamps of the newest and the oldest written row, where they then
    // stand: which of them changed text or place (kNewestLabel, kOldestLabel); 0 without rows.
    int RelabelTimeAxis();
    // The places of those labels beside every pane invalidated, where they stood and where they
    // stand now.
    void InvalidateTimeLabels(int labels);
    // The line of the label beside history row `row` of `pane`.
    static int TimeLabelLine(const platform::PixelRect& pane, int row);
    // What a time label `text` covers, its tick included, from the pane's left edge and the
    // label's line.
    platform::PixelRect TimeLabelExtent(const QFontMetrics& metrics, const std::string& text) const;
    // A label text's extent as last measured in the readout font: the live labels change with
    // every row, and the place a text stood is the one measured when it was new.
    struct MeasuredLabel {
        std::string text;
        platform::FontSpec font;
        int fontHeight = 0;
        platform::PixelRect extent;
        bool known = false;
    };
    // The extent of `text`: bounded from its characters where the readout font allows, else from
    // `kept` when it holds that text in the current font, else measured (and kept).
    platform::PixelRect KeptTimeLabelExtent(std::optional<QFontMetrics>& metrics, const std::string& text,
                                            MeasuredLabel& kept);
    // TimeLabelExtent widened to hold the text whatever its rounding, from its characters'
    // measures; none where they do not bound it.
    std::optional<platform::PixelRect> BoundTimeLabelExtent(const std::string& text);
    // Where `text` in the readout font covers, drawn at (x, y) with `align` and its top at y, a
    // pixel round its box and ink: measured once a text and font, so that a repaint beside it
    // need not shape it to find it misses.
    platform::PixelRect ReadoutTextCell(const std::string& text, int x, int y, platform::TextHAlign align);
    struct MeasuredText {
        std::string text;
        platform::FontSpec font;
        int advance = 0;
        QRect cell;  // from the pen's start on the text's top, left-aligned
    };
    static constexpr int kNewestLabel = 1;
    static constexpr int kOldestLabel = 2;
    // The colours of the current colour mode as this display shows them.
    void BuildColorTable();
    // One picture per pane, the pane's size, cleared to the background, with room to scroll
    // kScrollRoom rows before its pixels move back.
    void CreateRowBitmaps();
    void BuildColumnTable();
    void BuildLevelLabels();
    uint32_t GetBackgroundColor() const;
    // The spectrum's visible span in Hz: its limits with UseFullSpan, else StartFreq and
    // StopFreq kept inside them.
    void VisibleSpan(float& start, float& stop) const;
    // Peak and minimum of the main spectrum over the visible span.
    void VisibleLevels(const TSpectralData& spectrum, double& peak, double& minimum);
    void RecordRowHistory(float elapsed, float stamp);
    // The upper (or only) pane and the lower pane.
    platform::PixelRect PaneRect(int pane) const;
    int PaneCountShown() const { return m_pSpectrum && m_pSpectrum2 ? 2 : 1; }
    bool Running() const;

    void DrawColorBar(platform::Canvas& dc, const platform::PixelRect& update);
    void DrawPlotTitle(platform::Canvas& dc, const platform::PixelRect& pane, const std::string& text,
                       const platform::PixelRect& update);
    void DrawTimeAxis(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawFrequencyAxis(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawMarkers(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void BlitPaneBitmap(platform::Canvas& dc, const QImage& bitmap, const platform::PixelRect& pane,
                        const platform::PixelRect& update);

    // ---- what the view draws (ChannelViewState::Bind: the frame binds a view before its window
    // exists and again at each rebuild of the processing chain, then empties its history and
    // refreshes it)
    void DetachFromChain() override { SetSpectralData(nullptr, nullptr); }
    // An analysed block becomes the newest row (AddLiveSpectrum at the run time and label).
    void ShowAnalysedBlock(const AnalysedBlockTimes& times) override;

    // ---- the rows, as a rebuild from the wave writes them
    const SurfaceRowHistory& Rows() const { return m_Rows; }
    // The pixels between two rows.
    int RowSpacing() const { return m_RowSpacing; }
    const SurfaceTimeRange& TimeRange() const { return m_TimeRange; }
    // The times of row `index` (0 the newest; below Rows().Count()).
    void WriteRowTimes(int index, int tag, double elapsed, double stamp);
    // The time range from the rows' times.
    void UpdateTimeRange();

    // ---- what the last refresh and drawing left, for the frame's and tests' checks
    const QImage& RowPicture(int pane) const { return (pane == 1 ? m_RowPicture2 : m_RowPicture).Image(); }
    const std::vector<uint32_t>& Colors() const { return m_Colors; }
    int ColorCount() const { return m_ColorCount; }
    const std::vector<AxisLabel>& LevelLabels() const { return m_LevelLabels; }
    const std::vector<AxisLabel>& FrequencyLabels() const { return m_FreqLabels; }
    const std::vector<FrequencyColumn>& Columns() const { return m_Columns; }
    const std::string& FirstTimeLabel() const { return m_FirstTimeLabel; }
    const std::string& LastTimeLabel() const { return m_LastTimeLabel; }
    int PolygonCapacity() const { return m_PolygonCapacity; }
    // The selection bands of each pane (empty: none).
    const platform::PixelRect& SelectionRect(int pane) const { return pane == 1 ? m_SelectionRect2 : m_SelectionRect; }
    const LevelIndicator& Indicator() const { return m_Indicator; }
    int MouseMode() const { return m_MouseMode; }

protected:
    // The rows' history, the pixels between two rows and the text beside the newest row, which
    // a derived view without a window may size and set itself.
    int m_RowSpacing = kSurfaceRowSpacing;
    SurfaceRowHistory m_Rows{kSurfaceRowSpacing};
    std::string m_FirstTimeLabel = "00:00:00.00";

private:
    // ---- picture
    static constexpr int kScrollRoom = 128;
    platform::ScrollingPicture m_RowPicture;
    platform::ScrollingPicture m_RowPicture2;
    bool m_PaneChanged[2] = {false, false};  // since the last live drawing
    int m_LabelsDue = 0;                     // labels changed since the last live drawing
    SurfaceRowHistory::Span m_TimeLabelRows;   // the rows the labels stand at
    SurfaceRowHistory::Span m_ShownLabelRows;  // those of the last invalidation of the labels
    std::string m_ShownFirstLabel, m_ShownLastLabel;  // and its texts
    MeasuredLabel m_MeasuredFirstLabel, m_MeasuredLastLabel;
    // The time labels' characters in the readout font, and the font they were measured in.
    std::optional<TextBoundFromCharacters> m_LabelCharacters;
    platform::FontSpec m_LabelCharactersFont;
    int m_LabelCharactersFontHeight = 0;
    int m_LabelCharactersAscent = 0, m_LabelCharactersHeight = 0;
    std::vector<MeasuredText> m_MeasuredTitles;  // the pane titles' texts in the readout font
    int m_ColorCount = 0;
    std::vector<uint32_t> m_Colors;  // lowest level first
    std::string m_LastTimeLabel = "00:00:00.00";
    platform::PixelRect m_SelectionRect, m_SelectionRect2;
    platform::PixelRect m_DrawnSelection, m_DrawnSelection2;
    LevelIndicator m_Indicator;
    double m_DeltaAnchorLevel = 0.0;
    uint8_t m_bCreating = 1;
    uint8_t m_bRefreshing = 0;
    int m_PolygonCapacity = 0;
    std::vector<AxisLabel> m_LevelLabels;
    std::vector<AxisLabel> m_FreqLabels;
    std::vector<FrequencyColumn> m_Columns;
    std::vector<uint32_t> m_PeakCandidates;  // the peak search's buffer, kept between rows
    std::vector<int> m_FillTops;             // the row fill's buffer, kept between rows
    QPolygon m_Outline;                      // the row's outline, kept between rows
    std::vector<SurfacePoint> m_OutlinePoints;  // its points as the projection builds them, kept
    std::vector<QRgb> m_RowColours;             // an outline pixel's colour by its picture row
    SurfaceTimeRange m_TimeRange;
    float m_LastLiveTime = 0.0f;  // the update-interval gate
    int m_MouseMode = 0;

    // ---- children (owned by the window; null until OnCreatePlot and without a window)
    CToolBtn* m_pSelectBtn = nullptr;
    CToolBtn* m_pPlayBtn = nullptr;
    CToolBtn* m_pFilterBtn = nullptr;
    CToolBtn* m_pOptionsBtn = nullptr;
    CToolBtn* m_pZoomInBtn = nullptr;
    CToolBtn* m_pZoomFullBtn = nullptr;
    CToolBtn* m_pZoom2XInBtn = nullptr;
    CToolBtn* m_pZoom2XOutBtn = nullptr;
    CToolBtn* m_pAutoScaleBtn = nullptr;
    QLineEdit* m_pTopEdit = nullptr;
    QLineEdit* m_pRangeEdit = nullptr;
    TLimitScroll* m_pTopSpin = nullptr;
    TLimitScroll* m_pRangeSpin = nullptr;
    QPushButton* m_pToggleBtn = nullptr;
    QTimer* m_pRebuildTimer = nullptr;

    std::vector<QWidget*> StripControls() const;
    void ApplyAmplitudeFields(bool creating);
    ScaleFields Fields() const { return {m_pTopEdit, m_pTopSpin, m_pRangeEdit, m_pRangeSpin}; }
    // After a scale change: the level labels and the colour bar, and outside a run a refresh and
    // a rebuild.
    void ScaleChanged();
    // The slanted line from the pane's bottom at column x up to its top.
    void SlantedLine(platform::Canvas& dc, const platform::PixelRect& pane, int x);
    // The x readout box's centre for a cursor at (x, y): above the slanted line's top, in the pane.
    int ReadoutCentre(const platform::PixelRect& pane, int x, int y) const;
    bool IndicatorShown() const;
};
