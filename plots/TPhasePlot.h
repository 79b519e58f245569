#pragma once
// TPhasePlot: the phase view of one channel: the phase in degrees of its primary spectrum (a
// transfer function, a cross spectrum or a channel's own spectrum) against frequency, and of a
// secondary one in a second pane. The frame binds it (Bind) to the channel's spectra,
// MarkerSettings and PhasePlotSettings and copies of FftSettings and the channel's scaling;
// it binds it again with the new spectra and a new copy of the scaling whenever it rebuilds the
// processing chain, then calls RefreshPlot. Nothing it points to is owned.
//
// Its children: the control strip (Zoom In, Zoom 2x In, Zoom 2x Out, Zoom Full, Options, the
// Plot Top field with its spin bar) and the small "+"/"-" button that shows or hides the strip.
// The scales, trace, markers and text come from PhaseScales and PhaseTextCopy; the visible
// range follows the rules it shares with the spectrum view (SpectrumZoom). A view without a
// window has no children and lays nothing out. GUI thread only.
#include <QPoint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "plots/ChannelViewBinding.h"
#include "plots/FrequencyLabels.h"
#include "plots/PhaseScales.h"
#include "plots/SpectrumZoom.h"
#include "plots/TPlotBase.h"

class CDataView;
class CToolBtn;
class QLineEdit;
class QPushButton;
class TLimitScroll;
class TSpectralData;
struct MarkerSettings;
struct PhasePlotSettings;

using PhaseViewBinding = ChannelViewBinding<PhasePlotSettings>;

class TPhasePlot : public TPlotBase, public ChannelViewState<PhasePlotSettings> {
public:
    // Control ids of the strip, and the commands of the menus.
    enum ControlId : int {
        kZoomIn = 401,
        kZoomFull = 402,
        kZoom2xIn = 403,
        kZoom2xOut = 404,
        kOptions = 420,
        kPlotTopEdit = 450,
        kPlotTopSpin = 451,
        kToggleStrip = 1410,
        kCopyAsText = 802,
        kViewDataValues = 804,
        kPullCursorToTrace = 870,
        kProperties = 1500,
        kHelp = 1501,
        kCopyBitmap = kPlotCopyBitmap,
        kCopyCursorValues = kPlotCopyCursorValues,
        kWriteBitmapFile = kPlotWriteBitmapFile,
    };
    static constexpr int kPlotOptionsCommand = 57768;  // the frame's Plot Options
    static constexpr int kHelpTopic = 100;
    static constexpr int kStripHeight = 30;
    static constexpr int kTopMarginWithStrip = 50;
    static constexpr int kTopMarginWithoutStrip = 20;

    // The view's geometry (the frame sets the same values when it makes it).
    TPhasePlot();
    // Deletes the data view and the child controls; the bindings are not touched.
    ~TPhasePlot() override;

    // ---- the plot base's operations
    // The zoom box's left and right edges become the visible range, when 8 bins or more apart.
    void ZoomToRect(const platform::PixelRect& rect) override;
    // Clamps the visible bins, shows or hides the scroll bar, greys the zoom buttons, stores
    // StartFreq/StopFreq and rebuilds the column table and both label sets.
    void ResetVisibleRange() override;
    void UpdateScrollLimit() override;
    void UpdateColors() override;
    void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    int GetHarmonicCount(int x, int y) override;
    void GetHarmonicPosition(QPoint& point, int k, int x, int y) override;
    // With GrabCursorFlag: the point onto the trace, and the mouse pointer moved there.
    void SnapCursorToTrace(QPoint& point) override;
    void OnCreatePlot() override;
    // Room for the turned phase title along the plot, a few labels in each pane, the spectra's
    // names above the panes, a few frequency labels, and the shown strip's controls.
    platform::ScreenSize MinimumClientSize() const override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    // Strip, panes, visible range, Plot Top field and toggle button, then a full repaint.
    // Nothing while creating or refreshing.
    void RefreshPlot() override;
    // The live redraw after a block analysed at `time` seconds, at most one per IntervalSecs
    // of data time when IntervalFlag is set. The panes are repainted by DrawLive, once a display
    // frame however many blocks came.
    void RedrawPlot(float time) override;
    void DrawLive() override;
    bool CanCopy() override;
    void OnSize(int type, int cx, int cy) override;
    void OnHScroll(int code, int position) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;

    // ---- the view's own operations
    virtual void FillPlotBackground(platform::Canvas& dc, const platform::PixelRect& pane,
                                    const platform::PixelRect& update);
    // The visible bins of start ... stop Hz, kept inside the analysed range (the whole of it
    // when nothing is left); then a refresh. The DDE commands call it too.
    virtual void ZoomToFrequencyRange(float startHz, float stopHz);
    // Takes a copy of the channel's scaling (the frequency axis follows it).
    virtual void SetScalingSettings(ScalingSettings scaling) { m_Scaling = scaling; }
    // The visible bins and their phases on the clipboard as text, with the link to the phase
    // data; nothing when the clipboard cannot be opened.
    virtual void CopyAsText();
    // A scroll-bar action (platform::ScrollCode) on the visible span; the thumb's drag is
    // ignored until it is let go.
    virtual void ScrollFrequency(int code, int position);

    // Shows or hides the control strip (storing ShowToolbar), then refreshes.
    void ShowControls(bool show);
    void LayoutControls();
    // A command of the strip, the toggle button or the menus (the ids above).
    void OnCommand(int id);
    // The Plot Top field changed.
    void OnPlotTopChange();
    // The data view has closed (its message 1125): it is deleted and forgotten.
    int OnDataViewClosed();
    // The menu of a right click in a pane, and the one while a measurement cursor is held.
    std::vector<PlotMenuItem> ContextMenu() const;

    // The phase axis labels again (after a change of PlotTop or PlotRange).
    void BuildPhaseLabels();
    // The first column whose interval holds f, or kNoColumn.
    int FrequencyToColumn(float f) const;
    // The single or upper pane (0), the lower pane (1).
    platform::PixelRect PaneRect(int pane) const;
    const TSpectralData* PaneSpectrum(int pane) const;
    PhaseAxis Axis() const;
    // The child control with an id; null without one.
    QWidget* Control(int id) const;

    // ---- what the view draws
    // Takes the spectra, the copies and the records (the scaling through SetScalingSettings); the
    // data view, when open, shows the new spectra. The frame binds a view before its window
    // exists and again at each rebuild of the processing chain, then refreshes it.
    void Bind(const PhaseViewBinding& binding);
    // Lets go of the spectra (and so does the data view), without a repaint.
    void DetachFromChain() override;
    CDataView* DataView() const { return m_pDataView; }
    // From construction until OnCreatePlot ends, and while RefreshPlot runs.
    bool IsCreating() const { return m_bCreating != 0; }
    bool IsRefreshing() const { return m_bRefreshing != 0; }
    // The axes of the last refresh.
    const std::vector<FrequencyColumn>& Columns() const { return m_Columns; }
    const std::vector<AxisLabel>& FrequencyLabels() const { return m_FreqLabels; }
    const std::vector<AxisLabel>& PhaseLabels() const { return m_PhaseLabels; }

protected:
    // The view's value list, owned; null while closed. A derived view may put its own in place.
    CDataView* m_pDataView = nullptr;

private:
    // The turned title left of the panes, in "Arial" of the readout font's height.
    static constexpr const char* kPhaseTitle = "Phase (degrees)";
    platform::FontSpec PhaseTitleFont() const { return platform::FontSpec{"Arial", m_ReadoutFontHeight}; }
    // ---- the axes, rebuilt at each refresh
    std::vector<FrequencyColumn> m_Columns;  // one per pixel column of the plot
    std::vector<AxisLabel> m_FreqLabels;
    std::vector<AxisLabel> m_PhaseLabels;

    uint8_t m_bCreating = 1;  // from construction until OnCreatePlot ends
    uint8_t m_bRefreshing = 0;

    // ---- children (owned by the window; null until OnCreatePlot and without a window)
    CToolBtn* m_pZoomInBtn = nullptr;
    CToolBtn* m_pZoomFullBtn = nullptr;
    CToolBtn* m_pZoom2XInBtn = nullptr;
    CToolBtn* m_pZoom2XOutBtn = nullptr;
    CToolBtn* m_pOptionsBtn = nullptr;
    QLineEdit* m_pTopEdit = nullptr;
    TLimitScroll* m_pTopSpin = nullptr;
    QPushButton* m_pToggleBtn = nullptr;

    void CreateChildControls();
    std::vector<QWidget*> StripControls() const;
    void ReleaseZoomIn();
    void PlaceToggleButton();
    FrequencySpan Span() const;
    VisibleBinRange Range() const;
    void SetRange(const VisibleBinRange& range);
    // The pane (0, 1) under a point, -1 for none.
    int PaneIndexAt(int x, int y) const;
    // The phase of the bin shown at column x - plot left in a pane's spectrum.
    double TracePhaseAt(int x, int pane) const;

    void DrawPhaseAxis(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawFrequencyAxis(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawHorizontalGrid(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawVerticalGrid(platform::Canvas& dc, const platform::PixelRect& pane, const platform::PixelRect& update);
    void DrawPlotTitle(platform::Canvas& dc, const platform::PixelRect& pane, const TSpectralData* spectrum,
                       const platform::PixelRect& update);
    void DrawPhaseTrace(platform::Canvas& dc, const platform::PixelRect& pane, const TSpectralData* spectrum,
                        const platform::PixelRect& update);
    void DrawMarkers(platform::Canvas& dc, const platform::PixelRect& pane, const TSpectralData* spectrum,
                     const platform::PixelRect& update);
};
