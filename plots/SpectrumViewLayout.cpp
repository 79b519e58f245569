/*
 * Turns view options, client size and pane geometry into rectangles, visibility flags and field
 * texts; no state is kept between calls. Strip controls are placed first, and that same array is
 * then tested against the client width, with results matched by index. SpectrumRightMargin
 * reserves the room right of the plot that the overlay controls and toggle buttons are offset
 * into, so its widths and those offsets have to change together. Printing has its own path, which
 * derives the panes from the paper size instead of the window.
 */
#include "plots/SpectrumViewLayout.h"

#include <cstdio>

#include "analysis/ScalingSettings.h"
#include "plots/LimitScrollStep.h"

using platform::ScreenRect;

namespace {

constexpr int kButtonSize = 28;
constexpr int kButtonTop = 1;
constexpr int kEditWidth = 56;
constexpr int kFieldHeight = 20;
constexpr int kSpinWidth = 12;
constexpr int kListWidth = 72;

constexpr int kToggleSize = 10;

constexpr int kRowTop = kOverlayRowTop;
constexpr int kRowHeight = 16;
constexpr int kOverlayButtonWidth = 20;
constexpr int kOverlayButtonHeight = 14;
constexpr int kCheckSize = 14;
constexpr int kOptionsWidth = 60;
constexpr int kOptionsHeight = 16;

// ScreenRect stores edges, not sizes: At(2, 1, 28, 28) gives left 2, top 1, right 30, bottom 29.
ScreenRect At(int x, int y, int width, int height) { return ScreenRect{x, y, x + width, y + height}; }

// The format must hold exactly one floating-point conversion. The buffer fits the longest case
// used here: a float near its maximum has 39 digits before the point, and a sign, point and six
// decimals bring it to 47 characters.
std::string Format(const char* format, float value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

}  // namespace

int SpectrumRightMargin(const SpectrumPlotSettings& options) {
    int margin = kSpectrumBaseRightMargin;
    // With a legend size of 10 and the power meter on, the margin is 40 + 80 + 66 = 186.
    if (options.ShowOverlayControls) margin += 8 * int(options.OverlayLegendSize);
    if (options.ShowPowerMeter) margin += kPowerMeterMargin;
    return margin;
}

std::array<StripControlPlace, kStripControlCount> LayoutSpectrumStrip(int stripHeight, int listHeight) {
    // Centres the 20-pixel fields: a strip 30 high puts them at 5, leaving 5 pixels below.
    const int fieldTop = stripHeight / 2 - 10;
    auto button = [](int id, int x) { return StripControlPlace{id, At(x, kButtonTop, kButtonSize, kButtonSize)}; };
    // Buttons within a group step by 30, leaving 2 pixels between them; a step of 37 separates
    // groups. Each spin bar starts 2 pixels after its edit ends, as 381 + 56 = 437 and 439 show,
    // so moving an edit means moving its spin bar too.
    return {{
        button(kZoomInButton, 2),
        button(kZoom2xInButton, 32),
        button(kZoom2xOutButton, 62),
        button(kZoomFullButton, 92),
        button(kLineGraphButton, 129),
        button(kSteppedBarGraphButton, 159),
        button(kBarGraphButton, 189),
        button(kOptionsButton, 226),
        button(kMarkerButton, 256),
        button(kAutoScaleButton, 293),
        {kPlotTopEdit, At(381, fieldTop, kEditWidth, kFieldHeight)},
        {kPlotTopSpin, At(439, fieldTop, kSpinWidth, kFieldHeight)},
        {kPlotRangeEdit, At(527, fieldTop, kEditWidth, kFieldHeight)},
        {kPlotRangeSpin, At(585, fieldTop, kSpinWidth, kFieldHeight)},
        {kPeakHoldList, At(673, stripHeight / 2 - 11, kListWidth, listHeight)},
    }};
}

std::array<bool, kStripControlCount> SpectrumStripControlsShown(
    const std::array<StripControlPlace, kStripControlCount>& places, int clientWidth) {
    auto rightOf = [&](int id) {
        for (const StripControlPlace& p : places)
            if (p.id == id) return p.rect.right;
        // An id not in the array yields 0, which passes the width test for any non-negative width.
        return 0;
    };
    std::array<bool, kStripControlCount> shown{};
    for (size_t i = 0; i < places.size(); ++i) {
        int right = places[i].rect.right;
        // The edit is judged by its spin bar's edge. At a client width of 440 the Plot Top edit,
        // ending at 437, would fit alone, but the spin bar ends at 451, so both are hidden.
        if (places[i].id == kPlotTopEdit) right = rightOf(kPlotTopSpin);
        if (places[i].id == kPlotRangeEdit) right = rightOf(kPlotRangeSpin);
        shown[i] = right <= clientWidth;
    }
    return shown;
}

OverlayControlsLayout LayoutOverlayControls(const SpectrumPlotSettings& options, const SpectrumPaneGeometry& geometry) {
    OverlayControlsLayout layout;
    layout.shown = options.ShowOverlayControls != 0;
    // The early return leaves every paneShown and row flag at its default of false.
    if (!layout.shown) return layout;
    // Shift to the left when the power meter's 66 pixels are not in the margin: the options button
    // starts 110 past the plot with the meter and 44 without.
    const int m = options.ShowPowerMeter ? 0 : kPowerMeterMargin;
    for (int pane = 0; pane < 2; ++pane) {
        layout.paneShown[pane] = pane == 0 || geometry.PaneCount == 2;
        // With a single pane both passes use the whole plot area; the second pass still fills in
        // rectangles, but paneShown keeps its rows hidden.
        const ScreenRect& r = geometry.PaneCount == 2 ? geometry.Pane(pane) : geometry.PlotArea;
        layout.options[pane] = At(geometry.PlotArea.right + 110 - m, r.top, kOptionsWidth, kOptionsHeight);
        for (int n = 0; n < kOverlaySlots; ++n) {
            const int y = r.top + kRowTop + kRowHeight * n;
            OverlayRowPlace& row = layout.rows[pane][n];
            // With the meter on, the button spans 73 to 93 past the pane and the check box starts
            // at 95, so a 2-pixel gap remains.
            row.button = At(r.right + 74 - m - 1, y - 1, kOverlayButtonWidth, kOverlayButtonHeight);
            row.check = At(r.right + 74 - m + 21, y, kCheckSize, kCheckSize);
            // Only the row's top is tested. In a pane from 0 to 100 the rows at 22, 38, 54, 70 and
            // 86 are shown and the one at 102 is not; a row starting just inside may extend past
            // the bottom.
            row.shown = layout.paneShown[pane] && y <= r.bottom;
        }
    }
    return layout;
}

std::array<ToggleButtonPlace, 3> PlaceToggleButtons(const SpectrumPlotSettings& options, const ScreenRect& client,
                                                    const ScreenRect& plotArea, int stripHeight, int rightMargin) {
    // Returns string literals, so the text pointers stay valid after the call.
    auto sign = [](uint8_t on) { return on ? "-" : "+"; };
    return {{
        {kToggleStripButton, At(client.left + 4, client.top + stripHeight + 4, kToggleSize, kToggleSize),
         sign(options.ShowToolbar)},
        {kTogglePowerMeterButton, At(plotArea.right + 16, client.bottom - 12, kToggleSize, kToggleSize),
         sign(options.ShowPowerMeter)},
        {kToggleOverlayControlsButton,
         At(plotArea.right + rightMargin - 12, client.bottom - 12, kToggleSize, kToggleSize),
         sign(options.ShowOverlayControls)},
    }};
}

SpectrumPaneGeometry LayoutSpectrumPrintPage(int px, int py, int horzRes, int vertRes, float marginLeft,
                                             float marginRight, float marginTop, float marginBottom, int paneCount,
                                             double rightInches) {
    SpectrumPaneGeometry g;
    g.Printing = true;
    // Any count other than 2 is laid out as one pane, and LowerPane is then left unset.
    g.PaneCount = paneCount == 2 ? 2 : 1;
    auto part = [](double value) { return int(value); };
    // At 600 pixels an inch and a 0.5 inch margin this is 300 + 450 = 750. The two products are
    // truncated separately, so merging them could shift the edge by a pixel.
    g.PlotArea.left = part(px * double(marginLeft)) + part(0.75 * px);
    g.PlotArea.top = part(py * double(marginTop)) + part(1.2 * py);
    g.PlotArea.right = horzRes - part(px * double(marginRight)) - part(rightInches * px);
    g.PlotArea.bottom = vertRes - part(py * double(marginBottom)) - part(0.5 * py);
    g.UpperPane = g.PlotArea;
    if (g.PaneCount == 2) {
        const int top = g.PlotArea.top;
        const int bottom = g.PlotArea.bottom;
        // For top 1000, bottom 6000 and py 600, the upper pane ends at 6000 - 2500 - 60 = 3440.
        // The lower top is then 6000 - 2440 = 3560, a gap of 120. Taking it from the upper pane's
        // height keeps both equal even when the halving truncates.
        g.UpperPane.bottom = bottom - (bottom - top) / 2 - py / 10;
        g.LowerPane = g.PlotArea;
        g.LowerPane.top = bottom - (g.UpperPane.bottom - top);
    }
    return g;
}

AmplitudeFieldSettings AmplitudeFields(uint16_t ampScaleType, float plotTop, float plotRange, bool creating) {
    AmplitudeFieldSettings f;
    switch (ampScaleType) {
    case kAmpScaleDb:
        f.topText = Format("%3.2f", plotTop);
        f.topSpin = {"%1.2f", kLimitScrollAdd, 5.0f, 300.0f, -400.0f};
        f.rangeText = Format("%3.1f", plotRange);
        f.rangeSpin = SpinSettings{"%1.2f", kLimitScrollAdd, 5.0f, 400.0f, -400.0f};
        break;
    case kAmpScaleLogMagnitude:
        f.topText = Format(creating ? "%3.3f" : "%3.4f", plotTop);
        // This scale steps by a factor of 2, so the minimum has to be above zero: multiplying
        // could never leave zero.
        f.topSpin = {"%1.4f", kLimitScrollMultiply, 2.0f, 10000.0f, 1e-6f};
        f.rangeText = Format("%3.6f", plotRange);
        f.rangeSpin = SpinSettings{"%1.6f", kLimitScrollMultiply, 2.0f, 100.0f, 1e-6f};
        break;
    default:
        f.topText = Format("%3.3f", plotTop);
        f.topSpin = {"%1.3f", kLimitScrollAdd, 1.0f, 1e7f, 1e-9f};
        f.rangeText = "N/A";
        f.rangeEnabled = false;
        break;
    }
    return f;
}

std::string RefreshedPlotTopText(uint16_t ampScaleType, float plotTop) {
    return Format(ampScaleType == kAmpScaleDb ? "%3.2f" : "%3.3f", plotTop);
}

const char* PlotRangeLabel(uint16_t ampScaleType) {
    return ampScaleType == kAmpScaleLogMagnitude ? "Plot Bottom:" : "Plot Range:";
}
