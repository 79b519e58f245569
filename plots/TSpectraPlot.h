#pragma once
// TSpectraPlot: the spectrum view of one channel (or one combined result). It draws its primary
// spectrum in the single (or upper) pane and, when the frame gives one, a secondary spectrum in
// the lower pane: a coherence result, or the right channel when both channels share the view.
//
// The frame makes the view, sets its bindings (all raw pointers into the frame, none owned) and
// creation values, gives it its window and runs OnCreatePlot; it rewrites both spectrum pointers
// whenever it rebuilds the processing chain and then calls RefreshPlot. Every option the view
// shows or changes lives in the channel's SpectrumPlotSettings, so it outlives the view.
//
// The view's children: the control strip (ten tool buttons, the Plot Top and Plot Range fields
// with their spin bars, the peak-hold list), the overlay buttons and check boxes beside each
// pane with their "Options..." buttons, and three small "+"/"-" buttons that show and hide the
// strip, the power meter and the overlay controls. A view without a window (no MDI area) has no
// children and lays nothing out. Scales, zoom and cursor answers come from the plot's scale
// rules (SpectrumScales, SpectrumZoom, SpectrumReadouts), placements from SpectrumViewLayout.
// GUI thread only.
#include <QPoint>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plots/SpectrumScales.h"
#include "plots/SpectrumViewLayout.h"
#include "plots/SpectrumZoom.h"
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
    // The plot rectangle and panes on the printed page, in printer pixels, and the tables for
    // them.
    void LayoutPrintPage(platform::Canvas& dc, PrintOptions options) override;
    bool CanCopy() override;
    void OnPlotMouseMove(unsigned flags, int x, int y) override;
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
    // Loads the overlays of the shown slots of each pane and lays the overlay controls out;
    // ignored while creating. No overlay file is read yet: the slots stay empty.
    void ReloadOverlays();
    // The strip's and the overlay controls' places (the strip's only while it is shown).
    void LayoutControlStrip();
    void LayoutOverlayControls();
    // Commands of the strip's buttons (control ids); the zoom buttons 401 to 404 act.
    void OnStripCommand(int id);
    // The data view has closed (its message 1125): it is deleted and forgotten.
    void OnDataViewClosed();
    // The trace buffers for the current plot width (four points a column); empty when the plot
    // is narrower than a column.
    void AllocateTraceBuffers();

    // What the scale rules work on: the bindings and the current pane geometry.
    SpectrumViewBindings Bindings() const;
    SpectrumPaneGeometry PaneGeometry() const;

    // The child control with an id of the strip or the overlay controls; null without one.
    QWidget* Control(int id) const;

    // ---- bindings (set by the frame, never owned)
    const FftSettings* m_PFftSettings = nullptr;
    const ScalingSettings* m_PScaling = nullptr;
    MarkerSettings* m_PMarkers = nullptr;
    SpectrumPlotSettings* m_POptions = nullptr;
    TSpectralData* m_PSpectrum = nullptr;
    TSpectralData* m_PSecondSpectrum = nullptr;
    int m_Channel = 0;

    // ---- state
    // Set from construction until OnCreatePlot ends, and while RefreshPlot runs: refreshes and
    // the handlers of the fields and toggles do nothing meanwhile.
    uint8_t m_Creating = 1;
    uint8_t m_Refreshing = 0;
    uint8_t m_QuefrencyMode = 0;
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
    };
    PaneTraces m_Traces[2];
    int m_PointCapacity = 0;

    // An overlay slot of a pane as drawn: its screen points, its total power and the height of
    // its power-meter tick (-999: none).
    struct OverlayState {
        std::vector<QPoint> points;
        int count = 0;
        float totalPower = -999.0f;
        int meterTick = -999;
    };
    OverlayState m_Overlays[2][kOverlaySlots];

    // A marker as last drawn in a pane, for erasing it.
    struct MarkerState {
        QPoint tip;
        platform::PixelRect label;
    };
    MarkerState m_MarkerStates[2][kMarkerCount];

    // The overlay controls' places as last laid out (also while printing, when the controls
    // themselves stay where they are).
    OverlayControlsLayout m_OverlayLayout;

    CDataView* m_PDataView = nullptr;  // the view's value list, owned; null while closed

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

private:
    void CreateChildControls();
    void CreateToggleButtons();
    // The fields and spin bars for the amplitude scale (three decimals of a log-magnitude Plot
    // Top at creation).
    void ApplyAmplitudeFields(bool creating);
    void LatchGraphButton();
    void SelectPeakHold();
    void PlaceToggleButtons();
    void ReleaseZoomIn();
    std::array<CToolBtn*, 10> ToolButtons() const;
    std::vector<QWidget*> StripControls() const;
    // The overlay slots' settings of pane 0 or 1; null without options.
    const OverlaySlotSettings* PaneSlots(int pane) const;
    VisibleBinRange Range() const;
    void SetRange(const VisibleBinRange& range);

    // Where SnapCursorToTrace last put the mouse pointer: its own move there is dropped.
    std::optional<QPoint> m_SnappedTo;
};
