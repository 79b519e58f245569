#pragma once
// TSpectraPlot: the spectrum view of one channel (or one combined result). It draws its primary
// spectrum in the single (or upper) pane and, when the frame gives one, a secondary spectrum in
// the lower pane: a coherence result, or the right channel when both channels share the view.
//
// The frame makes the view, binds it (Bind: raw pointers into the frame and const spectra of the
// processing chain, none owned) and gives it its creation values and window, then runs
// OnCreatePlot; it binds it again whenever it rebuilds the processing chain and then calls
// RefreshPlot. What the view's commands change in the spectra it asks the frame to change
// (FrameActions). Every option the view shows or changes lives in the channel's
// SpectrumPlotSettings, so it outlives the view.
//
// The view's children: the control strip (ten tool buttons, the Plot Top and Plot Range fields
// with their spin bars, the peak-hold list), the overlay buttons and check boxes beside each
// pane with their "Options..." buttons, and three small "+"/"-" buttons that show and hide the
// strip, the power meter and the overlay controls. A view without a window (no MDI area) has no
// children and lays nothing out. Scales, zoom and cursor answers come from the plot's scale
// rules (SpectrumScales, SpectrumZoom, SpectrumReadouts), placements from SpectrumViewLayout.
// GUI thread only.
#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plots/SpectrumMenus.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumScales.h"
#include "plots/SpectrumTextExport.h"
#include "plots/SpectrumTracePoints.h"
#include "plots/SpectrumViewLayout.h"
#include "plots/SpectrumZoom.h"
#include "plots/TOverlayData.h"
#include "plots/TPlotBase.h"

class CDataView;
class CToolBtn;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TLimitScroll;
class TSpectralData;
struct FftSettings;
struct MarkerSettings;
struct ScalingSettings;
struct SpectrumPlotSettings;

// What a spectrum view draws and the records it shows and changes; the frame's, none owned.
struct SpectrumViewBinding {
    const FftSettings* fft = nullptr;
    const ScalingSettings* scaling = nullptr;
    MarkerSettings* markers = nullptr;
    SpectrumPlotSettings* options = nullptr;
    const TSpectralData* spectrum = nullptr;        // the single or upper pane
    const TSpectralData* secondSpectrum = nullptr;  // the lower pane; null for none
    int channel = 0;
};

class TSpectraPlot : public TPlotBase {
public:
    static constexpr int kMarkerCount = 8;
    static constexpr int kPointsPerColumn = 4;

    // The geometry of the view and the overlay folder (copied) whose "L%d.ovl" and "R%d.ovl"
    // files hold the overlays.
    explicit TSpectraPlot(const std::string& overlayFolder = std::string());
    // Deletes the data view and every child control; the bindings are not touched.
    ~TSpectraPlot() override;

    // ---- the plot base's operations
    // Zooms to the frequencies of a released zoom box 4 bins or more wide; a narrower box
    // changes nothing and zoom mode goes on.
    void ZoomToRect(const platform::PixelRect& rect) override;
    // Keeps the visible bins inside the analysed ones, shows the scroll bar and greys the zoom
    // buttons by it, and rebuilds the scale tables.
    void ResetVisibleRange() override;
    void UpdateScrollLimit() override;
    // A new background brush, and the tool buttons' pictures in the new button colours.
    void UpdateColors() override;
    // The strip's labels, once the base has filled it.
    void PaintControlStrip(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    double GetXValueAt(int x, int y) override;
    double GetYValueAt(int x, int y) override;
    int GetHarmonicCount(int x, int y) override;
    void GetHarmonicPosition(QPoint& point, int k, int x, int y) override;
    void GetUpperSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) override;
    void GetLowerSidebandPosition(QPoint& point, int k, int anchorX, int anchorY, int x, int y) override;
    // With GrabCursorFlag: the point onto the trace, and the mouse pointer moved there (the
    // move that causes is not taken as the user's).
    void SnapCursorToTrace(QPoint& point) override;
    // Makes the children, applies the options to them and refreshes.
    void OnCreatePlot() override;
    void PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) override;
    // The whole refresh: strip, margins and panes, the visible range, the fields, the buttons,
    // the scroll bar and the tables, then a full repaint. Nothing while creating or refreshing.
    void RefreshPlot() override;
    platform::ScreenSize MinimumClientSize() const override;
    // The plot rectangle and panes on the printed page, in printer pixels, and the tables for
    // them.
    void LayoutPrintPage(platform::Canvas& dc, PrintOptions options) override;
    bool CanCopy() override;
    void OnSize(int type, int cx, int cy) override;
    // The plot scroll bar moves the frequency span (ScrollFrequency).
    void OnHScroll(int code, int position) override;

    // ---- the view's own operations
    // A scroll-bar action (platform::ScrollCode) on the visible frequency span; then a refresh.
    virtual void ScrollFrequency(int code, int thumb);
    // The visible bins of low … high Hz, kept inside the analysed range; then a refresh.
    virtual void ZoomToFrequencyRange(double low, double high);

    // Shows or hides the control strip (storing ShowToolbar), then refreshes.
    void ShowControls(bool show);
    // Switches the x axis to quefrency (" msec") or back to frequency (" Hz"), then refreshes;
    // nothing when it is already so.
    void SetQuefrencyMode(bool on);
    // Frees every overlay and loads anew those of the shown slots of each pane (pane 2's only
    // in the two-pane layout) from their files, after rebuilding the shown composites; maps them
    // onto the current axes and lays the overlay controls out. Ignored while creating. The
    // command set calls it after an overlay file changed.
    void ReloadOverlays();

    // ---- overlays: pane 1 (upper or single) or 2 (lower), slot index 0 … 13 (12 and 13 the
    // composites C1 and C2); a pane 2 of a one-pane view, or any other pane, does nothing.
    // The source the last stored overlay came from: 1 the peak-hold trace, 0 the live one.
    static uint8_t OverlaySourceChoice() { return s_OverlaySourceChoice; }
    static void SetOverlaySourceChoice(uint8_t source) { s_OverlaySourceChoice = source; }
    // Stores the pane's live or peak-hold trace as the slot's overlay file, named `name` (none:
    // the name the file has, else "Overlay <slot + 1>"), and shows it. With peak hold off the
    // live trace is stored, and a forced peak-hold store does nothing; with peak hold on, `ask`
    // without force asks for the source (Cancel stores nothing), force takes the peak hold, and
    // otherwise the last source is taken again. A missing overlay folder is reported.
    void StoreOverlay(int pane, int slot, bool ask, bool forcePeakHold, const char* name = nullptr);
    // The composite dialog on the pane's record of C1 (slot 12) or C2 (13); OK stores it, builds
    // and shows the composite.
    void EditCompositeOverlay(int slot, int pane);
    // While the composite's slot is shown: the composite of the pane's overlay files made over
    // the pane's spectrum and written to the slot's file (not when it cannot be made).
    void BuildCompositeOverlay(int pane, int slot);
    // Follows the slot's check box (its shown flag without a window): loads and shows the slot's
    // file or frees it; the shown flag follows. True when the window was updated.
    bool ApplyOverlayCheck(int pane, int slot);
    // Tick or untick the slot, then ApplyOverlayCheck.
    void ShowOverlay(int pane, int slot);
    void HideOverlay(int pane, int slot);
    // The overlay options dialog on a copy of the settings, for the pane's channel; OK takes the
    // copy and the new legend width.
    void OnOverlayOptions(int pane);
    // The file of a slot (0 … 13) of pane index 0 or 1: "L<n>.ovl" for the left channel's upper
    // pane, else "R<n>.ovl", in the overlay folder.
    std::string OverlayFile(int paneIndex, int slot) const;
    // The strip's and the overlay controls' places (the strip's only while it is shown).
    void LayoutControlStrip();
    void LayoutOverlayControls();
    // The zoom buttons' commands (401 to 404); OnCommand hands them here.
    void OnStripCommand(int id);
    // The data view has closed (its message 1125): it is deleted and forgotten.
    void OnDataViewClosed();

    // ---- the strip's fields and list, the "+"/"-" buttons, the menus and their commands
    // A command of the strip, the "+"/"-" buttons or the menus (control and menu ids).
    void OnCommand(int id);
    // The Plot Top or Plot Range field's text changed; the peak-hold list's choice changed.
    void OnPlotTopChange();
    void OnPlotRangeChange();
    void OnPeakHoldChange();
    void OnRButtonDown(unsigned flags, int x, int y) override;
    // The menu of a right click in a pane.
    std::vector<PlotMenuItem> ContextMenu() const;
    // The visible bins as text on the clipboard with the link to the spectrum data; nothing
    // when the clipboard cannot be opened.
    virtual void CopyAsText();
    // The visible bins written to a text file the user names; a file that cannot be written is
    // reported and leaves no partial file.
    virtual void SaveAsTextFile();
    // Fits PlotTop and PlotRange to the visible spectra (both panes), then refreshes; nothing
    // changes when they span no range. The frame's cepstrum and the DDE commands call it too.
    virtual void AutoScale();
    // Asks whether an export lists peak-hold (true) or spectral data ("Select Data Source",
    // starting from `peakHold`); false for Cancel. Asked only while peak hold is on.
    virtual bool AskExportSource(bool& peakHold);
    // The marker options dialog on `markers`; true for OK.
    virtual bool RunMarkerOptionsDialog(MarkerSettings& markers);
    // The channel of the last right click: the view's, or 1 in the lower of two panes.
    int ClickedChannel() const;
    // Each export's last source choice (true: peak-hold data).
    bool CopiesPeakHold() const { return m_CopyPeakHold; }
    bool SavesPeakHold() const { return m_SavePeakHold; }
    // The trace buffers for the current plot width (four points a column); empty when the plot
    // is narrower than a column.
    void AllocateTraceBuffers();

    // ---- traces, painting and live redraw
    // A live redraw after a block analysed at `time` seconds (0: the view's own change, always
    // drawn), honouring the update interval: the traces are drawn by DrawLive, once a display
    // frame however many blocks came.
    void RedrawPlot(float time) override;
    // The live redraw into the window's picture (nothing while the window is minimised).
    void DrawLive() override;
    // Erases the old traces and draws the new ones, the markers and the meter, pane by pane.
    virtual void DrawLiveUpdate(platform::Canvas& dc);
    // Bar graphs on an octave axis: each bar's excess over the new one removed, the new bars
    // drawn.
    virtual void RedrawTracesFull(platform::Canvas& dc);
    virtual void FillPaneBackground(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    // The pane's shape for the point builders, and its points into m_Traces / an overlay slot.
    TracePane PaneShape(int pane) const;
    void BuildPanePoints(int pane);
    void BuildOverlayPoints(TOverlayData& overlay, int pane, std::vector<QPoint>& points, int& count);
    // One trace: pen kind -1 live, -2 peak hold, 0 … 13 overlay slot.
    void DrawPointTrace(platform::Canvas& dc, int pane, const platform::PixelRect& update, const QPoint* points,
                        int count, uint32_t colour, int penKind);
    // The single or upper pane (0) or the lower pane (1), and the spectrum it shows.
    platform::PixelRect PaneRect(int pane) const;
    const TSpectralData* PaneSpectrum(int pane) const;

    // ---- axes, titles, markers, power meter and legend (pane 0 or 1)
    void DrawPaneTitle(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawRmsLevel(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void InvalidateRmsLevel(int pane);
    void DrawAmplitudeAxis(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    // The turned title of a pane's amplitude axis: its spectrum's unit, or "Coherence".
    std::string AmplitudeTitle(int pane) const;
    void DrawFrequencyAxis(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawHorizontalGrid(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawVerticalGrid(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawPowerMeterScale(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void DrawPowerMeter(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    // New bar and tick heights from the spectrum's totals; on screen only the change is painted.
    void UpdatePowerMeter(platform::Canvas& dc, int pane);
    // The shown overlays' total-power ticks across the meter; true when there was one.
    bool DrawMeterTicks(platform::Canvas& dc, int pane);
    void DrawMarkers(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    void EraseMarkers(platform::Canvas& dc, int pane);
    void InvalidateMarkers(int pane);
    void DrawOverlayLegend(platform::Canvas& dc, int pane, const platform::PixelRect& update);
    // The power meter's column beside a pane.
    platform::PixelRect PowerMeterRect(int pane) const;
    // A marker's label text (LabelType n) for value v.
    std::string MarkerLabel(int n, double v) const;

    // What the scale rules work on: the bindings and the current pane geometry.
    SpectrumScaleSources ScaleSources() const;
    SpectrumPaneGeometry PaneGeometry() const;
    // The record the amplitude axis and its fields read and change: the options, or the
    // cepstrum's own scale in quefrency mode.
    SpectrumPlotSettings& AmplitudeScale() const;

    // The child control with an id of the strip or the overlay controls; null without one.
    QWidget* Control(int id) const;

    // ---- what the view draws
    // Takes the frame's records and spectra; the data view, when open, shows the new spectra.
    // The frame binds a view before its window exists and again at each rebuild of the processing
    // chain, then refreshes it.
    void Bind(const SpectrumViewBinding& binding);
    SpectrumViewBinding Binding() const;
    // Lets go of the spectra (and so does the data view), without a repaint: the processing chain
    // is about to free them.
    void DetachFromChain() override;
    int Channel() const { return m_Channel; }
    bool IsQuefrencyMode() const { return m_QuefrencyMode != 0; }
    // From construction until OnCreatePlot ends, and while RefreshPlot runs.
    bool IsCreating() const { return m_Creating != 0; }
    bool IsRefreshing() const { return m_Refreshing != 0; }
    const std::string& OverlayFolderPath() const { return m_OverlayFolder; }
    // The tables of the last refresh, the traces' capacity, a pane's overlay curve in a slot (null
    // while it is empty) and the overlay controls' layout, for the frame's and tests' checks.
    const SpectrumScaleTables& ScaleTables() const { return m_Scales; }
    int PointCapacity() const { return m_PointCapacity; }
    const OverlayControlsLayout& OverlayLayout() const { return m_OverlayLayout; }
    // Pane 0 or 1: its traces as last built and drawn, an overlay slot as loaded (its curve
    // null while the slot is empty), and its background as the last live redraw kept it.
    const auto& Traces(int pane) const { return m_Traces[pane]; }
    const auto& Overlay(int pane, int slot) const { return m_Overlays[pane][slot]; }
    const auto& KeptBackground(int pane) const { return m_PaneBackgrounds[pane]; }
    CDataView* DataView() const { return m_PDataView; }

protected:
    // The view's value list, owned; null while closed. A derived view may put its own in place.
    CDataView* m_PDataView = nullptr;

private:
    static inline uint8_t s_OverlaySourceChoice = 0;
    bool m_CopyPeakHold = false;
    bool m_SavePeakHold = false;

    // ---- bindings (set by the frame, never owned)
    const FftSettings* m_PFftSettings = nullptr;
    const ScalingSettings* m_PScaling = nullptr;
    MarkerSettings* m_PMarkers = nullptr;
    SpectrumPlotSettings* m_POptions = nullptr;
    const TSpectralData* m_PSpectrum = nullptr;
    const TSpectralData* m_PSecondSpectrum = nullptr;
    int m_Channel = 0;

    // ---- state
    // Set from construction until OnCreatePlot ends, and while RefreshPlot runs: refreshes and
    // the handlers of the fields and toggles do nothing meanwhile.
    uint8_t m_Creating = 1;
    uint8_t m_Refreshing = 0;
    uint8_t m_QuefrencyMode = 0;
    // The amplitude scale of the cepstrum, the view's own while it shows quefrency: its top and
    // range start as the spectrum's and are never stored, so the spectrum's scale stays as it was.
    mutable SpectrumPlotSettings m_CepstrumScale;
    std::string m_OverlayFolder;
    QPoint m_ClickPoint;  // the last right-button press
    // Rebuilt at each refresh: the column map and the frequency, amplitude and coherence ticks.
    SpectrumScaleTables m_Scales;

    // The traces of a pane: live and peak-hold points with the previous ones (to erase them),
    // each array holding m_PointCapacity points, and the power meter's bar heights.
    struct PaneTraces {
        std::vector<QPoint> live, peak, previousLive, previousPeak;
        int liveCount = 0, peakCount = 0, previousLiveCount = 0, previousPeakCount = 0;
        int meterLive = 0, meterPeak = 0, previousMeterLive = 0, previousMeterPeak = 0;
        bool meterDrawn = false;  // by the live redraw in progress
        // Whether the pane background's damage still says where the previous traces and the
        // drawn markers lie: cleared by whatever moves them.
        bool damageNoted = false;
    };
    PaneTraces m_Traces[2];
    int m_PointCapacity = 0;
    // The pixels beside a pane that drawing a thin trace puts back.
    std::vector<uint32_t> m_TraceEdgeColumns;

    // An overlay slot of a pane: the curve loaded into it (none: the slot is empty), its screen
    // points, its total power and the height of its power-meter tick (-999: none).
    struct OverlayState {
        std::unique_ptr<TOverlayData> curve;
        std::vector<QPoint> points;
        int count = 0;
        float totalPower = -999.0f;
        int meterTick = -999;
    };
    // The live and peak-hold traces of each pane as temporary overlays, for the octave axis:
    // refilled at each redraw.
    TOverlayData m_TraceOverlays[2][2];
    OverlayState m_Overlays[2][kOverlaySlots];

    // A marker as last drawn in a pane, for erasing it.
    struct MarkerState {
        QPoint tip;
        platform::PixelRect label;
        bool drawn = false;  // tip and label hold a drawn marker
    };
    MarkerState m_MarkerStates[2][kMarkerCount];
    // The start of a pane's live redraw, once its new points are built: clipped to the pane, its
    // markers erased (or, where the bars are redrawn whole, asked to be repainted).
    void StartPaneRedraw(platform::Canvas& dc, int pane, bool eraseMarkers);
    // The end of a pane's live redraw, inside the clip StartPaneRedraw set: the overlays and the
    // markers, then the clip removed, the RMS readout asked for and the meter updated.
    void FinishPaneRedraw(platform::Canvas& dc, int pane);
    // The new points become the previous ones, to be erased at the next redraw.
    static void KeepAsPrevious(PaneTraces& t);
    // A pane's filled background with its grid as a live redraw last drew it, and what it was
    // drawn from: a redraw that finds them unchanged copies the picture back instead of erasing
    // the old traces and drawing the grid again. The pixels are the same either way.
    struct PaneBackground {
        QImage picture;
        platform::PixelRect rect;
        uint32_t background = 0;
        uint32_t grid = 0;
        bool gridX = false;
        bool gridY = false;
        std::vector<int> columns, rows;  // the grid lines' tick positions
        // Per strip of kRestoreStripWidth columns, the rows [top, bottom) that the last traces
        // and markers may have touched (top above bottom: none).
        std::vector<int> damageTop, damageBottom;
        // The markers on (a bit each) when the damage was noted.
        unsigned damageMarkers = 0;
        // The same for what the last live redraw changed: the old damage and the new.
        std::vector<int> changedTop, changedBottom;
        // Whether the last live redraw changed only the pane's strips in changedTop/Bottom.
        bool changedInStrips = false;
        // Whether those strips were only the ones around the segments of the traces that moved
        // (none: the pane was left as it was).
        bool changedAroundSegments = false;
        // Whether the pane holds this background with the previous traces as a redraw from it
        // drew them, in these colours and widths, with the markers on then, and nothing else.
        bool holdsPreviousTraces = false;
        uint32_t lineColour = 0;
        uint32_t peakColour = 0;
        bool thickLine = false;
        bool thickPeak = false;
        unsigned markersDrawn = 0;
    };
    static constexpr int kRestoreStripWidth = 32;
    static int RestoreStripCount(const platform::PixelRect& rect);
    // Each run of strips with the same rows in `top` and `bottom`, as one rectangle of the pane.
    template <typename Visit>
    static void ForEachStripRun(const platform::PixelRect& rect, const std::vector<int>& top,
                                const std::vector<int>& bottom, Visit visit);
    // Notes where the pane's last traces and drawn markers lie, before the redraw erases them,
    // unless the last live redraw's note still holds.
    void NoteRedrawDamage(int pane);
    void FindRedrawDamage(int pane);
    unsigned MarkersOn() const;
    // Notes what a redraw that started from the kept background changed: where the old traces
    // and markers were and where the new ones are.
    void NoteChangedStrips(int pane);
    PaneBackground m_PaneBackgrounds[2];
    // Whether a live redraw may start the pane from its background: not while the held cursor's
    // inverted lines or a zoom box cross it, nor where the logo stands in it, which the erasing
    // redraw keeps.
    bool MayRestorePaneBackground(int pane) const;
    // Fills the pane and draws its grid, or copies back the picture of them that the last redraw
    // kept, where NoteRedrawDamage found the last traces and markers, when nothing they are
    // drawn from has changed since.
    // True when only the damaged strips were copied back.
    bool RestorePaneBackground(platform::Canvas& dc, int pane);
    // Whether the kept background is the one the pane's options and scales draw now.
    bool KeptBackgroundHolds(int pane) const;
    // Copies the kept background back into the pane's strips, rows [top, bottom) of each.
    void CopyBackStrips(platform::Canvas& dc, int pane, const std::vector<int>& top, const std::vector<int>& bottom);
    // Whether a redraw need only draw the pane again around the trace segments that moved: the
    // pane holds the previous traces on the kept background, in the look they have now, as many
    // points as the new ones, and no marker or overlay.
    bool MayRedrawAroundSegments(int pane) const;
    // Notes in changedTop/Bottom where the segments that moved were and are; false when none did.
    bool NoteChangedSegments(int pane);
    // Notes that the pane now holds its kept background with the traces just drawn.
    void NotePaneHoldsTraces(int pane);
    // Grows the rows of the pane's strips that `r` reaches to take it in.
    static void AddToStrips(const platform::PixelRect& pane, std::vector<int>& top, std::vector<int>& bottom,
                            const platform::PixelRect& r);
    // The box a trace's segment from point i to the next may touch, grown by more than the
    // widest pen reaches past its line (the last point's: around it).
    static platform::PixelRect SegmentReach(const std::vector<QPoint>& points, int count, int i);
    // The printer's pixels an inch while the view lays itself out on a page.
    int m_PrintDpiX = 0;
    int m_PrintDpiY = 0;

    // The overlay controls' places as last laid out (also while printing, when the controls
    // themselves stay where they are).
    OverlayControlsLayout m_OverlayLayout;

    // ---- children (owned by the window; null until OnCreatePlot and without a window)
    CToolBtn* m_pZoomInBtn = nullptr;
    CToolBtn* m_pZoomFullBtn = nullptr;
    CToolBtn* m_pZoom2XInBtn = nullptr;
    CToolBtn* m_pZoom2XOutBtn = nullptr;
    CToolBtn* m_pLineGraphBtn = nullptr;
    CToolBtn* m_pBarGraphBtn = nullptr;
    CToolBtn* m_pStepBarGraphBtn = nullptr;
    CToolBtn* m_pOptionsBtn = nullptr;
    CToolBtn* m_pAutoScaleBtn = nullptr;
    CToolBtn* m_pMarkerBtn = nullptr;
    QLineEdit* m_pTopEdit = nullptr;
    TLimitScroll* m_pTopSpin = nullptr;
    QLineEdit* m_pRangeEdit = nullptr;
    TLimitScroll* m_pRangeSpin = nullptr;
    QComboBox* m_pPeakHoldList = nullptr;
    QPushButton* m_pOverlayButtons[2][kOverlaySlots] = {};
    QCheckBox* m_pOverlayChecks[2][kOverlaySlots] = {};
    QPushButton* m_pOverlayOptionsBtn[2] = {};
    QPushButton* m_pToggleBtn[3] = {};  // strip, power meter, overlay controls

    // The options, scaling and FFT settings are bound: what the scale rules need.
    bool IsBound() const;
    void CreateChildControls();
    void CreateToggleButtons();
    // The fields and spin bars for the amplitude scale (three decimals of a log-magnitude Plot
    // Top at creation).
    void ApplyAmplitudeFields(bool creating);
    void LatchGraphButton();
    void SelectPeakHold();
    void PlaceToggleButtons();
    void ReleaseZoomIn();
    // The visible bins of the chosen source, for an export; none without a primary spectrum
    // or when the source question was cancelled.
    std::optional<SpectrumExport> PrepareExport(bool& peakHold);
    void SetMarkerAtClick(int marker);
    void ClearPeakHoldTraces();
    void CopyCursorValues();
    std::array<CToolBtn*, 10> ToolButtons() const;
    std::vector<QWidget*> StripControls() const;
    // The overlay slots' settings of pane 0 or 1; null without options.
    OverlaySlotSettings* PaneSlots(int pane) const;
    // A valid public pane number (1, or 2 with two panes) as a pane index; -1 otherwise.
    int OverlayPaneIndex(int pane) const;
    // The slot's overlay file loaded as the view shows it (offset, band data by the frequency
    // scale, straight lines on the log-magnitude scale); null when it cannot be.
    std::unique_ptr<TOverlayData> LoadSlotOverlay(int paneIndex, int slot) const;
    // Loads one slot's overlay, its screen points and total power (empty when not loadable).
    void LoadOverlaySlot(int paneIndex, int slot);
    // The pane's legend area and the plot area invalidated, the overlays reloaded, the view
    // redrawn at once.
    void RepaintOverlays(int paneIndex);
    // ShowOverlay and HideOverlay: the check box and the shown flag set, then applied.
    void SetOverlayShown(int pane, int slot, bool shown);
    VisibleBinRange Range() const;
    void SetRange(const VisibleBinRange& range);
};
