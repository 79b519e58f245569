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

class QTimer;
class TSpectralData;
struct MarkerSettings;
struct SpectrogramPlotSettings;

class TSpectrogram : public TPlotBase {
public:
    static constexpr int kLineWidth = 2;
    static constexpr int kRebuildTimer = 111;
    static constexpr int kRebuildDelayMs = 500;
    static constexpr int kMaxPaneSide = 3000;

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
    // Stores whether the control strip is shown.
    void ShowControls(bool show);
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
    QImage m_PaneBitmap;   // null: the pane shows nothing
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

private:
    // The line of `spectrum` into `bitmap` at the write position (after the scroll), then the
    // image to its pane on screen.
    void DrawLiveLine(QImage& bitmap, TSpectralData* spectrum, const platform::PixelRect& pane);
    // The line's pixels `offset` pixels from the newest edge of `bitmap`, then the picture to
    // its pane on screen.
    void PaintLine(QImage& bitmap, TSpectralData& spectrum, const platform::PixelRect& pane, int offset);
    // The line's colours; none when the scale cannot place its levels.
    std::optional<std::vector<uint32_t>> LineColors(TSpectralData& spectrum);
    void RecordColumns(float elapsed, float stamp);
    // Peak and minimum of the main spectrum over the visible bins into record k.
    void RecordLevels(std::size_t k);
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
