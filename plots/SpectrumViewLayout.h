#pragma once
// Where the spectrum view puts things: its margins, the controls of its strip, the overlay
// buttons and check boxes beside each pane, the three small show/hide buttons, the plot on a
// printed page, and what the Plot Top and Plot Range fields and their spin bars hold on each
// amplitude scale. Pure code over the view's options and pane geometry; the view moves its
// controls to these places and draws by them. GUI thread only, like the view.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/WindowGeometry.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumScales.h"

// The view's geometry: strip height and margins, shown and hidden strip, pane gap, readout
// boxes. The right margin grows with the overlay controls and the power meter.
inline constexpr int kSpectrumStripHeight = 30;
inline constexpr int kSpectrumTopMargin = 50;
inline constexpr int kSpectrumTopMarginWithoutStrip = 20;
inline constexpr int kSpectrumLeftMargin = 62;
inline constexpr int kSpectrumBaseRightMargin = 40;
inline constexpr int kSpectrumPaneGap = 20;
inline constexpr int kSpectrumXBoxWidth = 90;
inline constexpr int kSpectrumYBoxWidth = 58;
inline constexpr int kPowerMeterMargin = 66;
// The overlay controls' first row is this far below the pane's top.
inline constexpr int kOverlayRowTop = 22;
// The turned amplitude title keeps below the strip's show/hide button (10 pixels, 4 below the
// strip): this far below the strip.
inline constexpr int kStripToggleClearance = 16;

// 40, plus 8 × OverlayLegendSize with the overlay controls, plus 66 with the power meter.
int SpectrumRightMargin(const SpectrumPlotSettings& options);

// Control ids of the strip and beside the panes.
enum SpectrumControlId : int {
    kZoomInButton = 401,
    kZoomFullButton = 402,
    kZoom2xInButton = 403,
    kZoom2xOutButton = 404,
    kOptionsButton = 420,
    kPlotTopEdit = 450,
    kPlotTopSpin = 451,
    kPlotRangeEdit = 452,
    kPlotRangeSpin = 453,
    kLineGraphButton = 471,
    kBarGraphButton = 472,
    kSteppedBarGraphButton = 473,
    kAutoScaleButton = 480,
    kPeakHoldList = 510,
    kMarkerButton = 511,
    kOverlayButtonPane1 = 1201,  // slot n (0 … 13) is + n; pane 2's are + 20
    kOverlayCheckPane1 = 1241,   // slot n is + n; pane 2's are + 20
    kOverlayOptionsPane1 = 1400,
    kOverlayOptionsPane2 = 1401,
    kToggleStripButton = 1410,
    kTogglePowerMeterButton = 1411,
    kToggleOverlayControlsButton = 1412,
};
inline constexpr int kPaneControlIdStep = 20;

// The strip's controls at a strip height h: the ten 28 × 28 buttons at y 1, the two edits
// (56 × 20) and their spin bars (12 × 20) at h/2 − 10, the peak-hold list (72 wide) at h/2 − 11.
struct StripControlPlace {
    int id;
    platform::ScreenRect rect;
};
inline constexpr int kStripControlCount = 15;
std::array<StripControlPlace, kStripControlCount> LayoutSpectrumStrip(int stripHeight, int listHeight);
// Which of those controls a client `clientWidth` wide shows: those that end inside it, a field
// together with its spin bar. The strip's last controls go first when the window is narrow.
std::array<bool, kStripControlCount> SpectrumStripControlsShown(
    const std::array<StripControlPlace, kStripControlCount>& places, int clientWidth);

// The overlay controls beside the panes: the "Options..." button of each pane, and each slot's
// numbered button and check box, 16 pixels a row from 22 below the pane top. They stand 66
// pixels further left without the power meter. A row starting below its pane is not shown;
// pane 2's controls only with two panes, and none without ShowOverlayControls.
struct OverlayRowPlace {
    platform::ScreenRect button;
    platform::ScreenRect check;
    bool shown = false;
};
struct OverlayControlsLayout {
    bool shown = false;  // ShowOverlayControls
    bool paneShown[2] = {};
    platform::ScreenRect options[2];
    OverlayRowPlace rows[2][kOverlaySlots];
};
OverlayControlsLayout LayoutOverlayControls(const SpectrumPlotSettings& options, const SpectrumPaneGeometry& geometry);

// The three 10 × 10 show/hide buttons: the strip's below the strip at the left, the power
// meter's and the overlay controls' along the client bottom right of the plot. Each shows "-"
// while what it toggles is shown, else "+".
struct ToggleButtonPlace {
    int id;
    platform::ScreenRect rect;
    const char* text;
};
std::array<ToggleButtonPlace, 3> PlaceToggleButtons(const SpectrumPlotSettings& options,
                                                    const platform::ScreenRect& client,
                                                    const platform::ScreenRect& plotArea, int stripHeight,
                                                    int rightMargin);

// The plot on a printed page of horzRes × vertRes printer pixels at px × py pixels an inch,
// between the page margins in inches (each product truncated first): 0.75 inch more on the
// left, 1.2 at the top, `rightInches` (1.5 for the spectrum's meter and legend) on the right
// and 0.5 at the bottom. Two panes of equal height, py/10 on each side of the middle apart. The
// time-series view lays its page out the same way with 0.5 inch on the right.
SpectrumPaneGeometry LayoutSpectrumPrintPage(int px, int py, int horzRes, int vertRes, float marginLeft,
                                             float marginRight, float marginTop, float marginBottom, int paneCount,
                                             double rightInches = 1.5);

// A spin bar's settings: its number format, add or multiply, step, maximum and minimum.
struct SpinSettings {
    const char* format;
    int32_t mode;
    float step;
    float maximum;
    float minimum;
};

// The Plot Top and Plot Range fields and spin bars on amplitude scale `ampScaleType` (0 linear,
// 1 dB, 2 log magnitude; others as linear). On the linear scale Plot Range reads "N/A", is
// disabled with its spin bar, and the spin bar keeps its settings. On the log-magnitude scale
// Plot Top has three decimals at creation and four afterwards.
struct AmplitudeFieldSettings {
    std::string topText;
    SpinSettings topSpin;
    std::string rangeText;
    bool rangeEnabled = true;
    std::optional<SpinSettings> rangeSpin;  // none: unchanged
};
AmplitudeFieldSettings AmplitudeFields(uint16_t ampScaleType, float plotTop, float plotRange, bool creating);

// The refresh's Plot Top text when the field no longer reads PlotTop: three decimals, two on
// the dB scale.
std::string RefreshedPlotTopText(uint16_t ampScaleType, float plotTop);

// The strip's label before the Plot Range field: "Plot Bottom:" on the log-magnitude scale,
// where the field holds the axis's bottom, else "Plot Range:".
const char* PlotRangeLabel(uint16_t ampScaleType);
