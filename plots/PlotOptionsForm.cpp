/*
 * Moves plot settings between their records and the dialog form, with one group of functions for a
 * page. A fill writes the record into texts, checks and selections, the enables and spins say
 * which fields are live and how far their buttons run, and a store reads the form back. Stores
 * write fields as they go and stop at the first refusal with a message box and false, so fields
 * stored before it stay changed. Defaults go into the form and reach the record only through a
 * store, except colours, which are written to the record at once.
 */
#include "plots/PlotOptionsForm.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/MessageBoxService.h"

namespace {

using I = PlotOptionsIds;

// The format must hold exactly one floating-point conversion. The largest float takes 39 digits
// before the point, so even "%3.6f" needs at most 47 characters with its sign and fits the buffer.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Like Printf, for formats with exactly two floating-point conversions; a longer result is cut at
// 127 characters.
std::string Printf2(const char* format, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Number fields are read with a plain decimal conversion: the leading number, 0 without one.
double Number(const DialogForm& form, int id) { return std::strtod(form.Text(id).c_str(), nullptr); }

// The result is always false, so a store can show its message and fail in one return statement.
bool Refuse(const std::string& text, const std::string& title) {
    platform::ShowMessageBox(text, title, platform::MessageBoxIcon::Error);
    return false;
}

uint8_t Flag(const DialogForm& form, int id) { return form.Checked(id) ? 1 : 0; }

// The code of the first checked button of `ids`, or `unchanged` when none is.
template <std::size_t N>
int16_t CheckedCode(const DialogForm& form, const int (&ids)[N], const int (&codes)[N], int16_t unchanged) {
    for (std::size_t i = 0; i < N; ++i)
        if (form.Checked(ids[i])) return int16_t(codes[i]);
    return unchanged;
}

// Sets every button of the group, so no stale check survives. A code missing from the table clears
// them all, and CheckedCode then finds none and keeps the stored code, so an unknown code survives
// a fill followed by a store.
template <std::size_t N>
void CheckCode(DialogForm& form, const int (&ids)[N], const int (&codes)[N], int code) {
    for (std::size_t i = 0; i < N; ++i) form.checks[ids[i]] = codes[i] == code;
}

// A value above `minimum` and not above `maximum` ("nan" passes no comparison and is refused).
bool Within(double value, double minimum, double maximum) { return value > minimum && value <= maximum; }

// Ids and codes are paired by position here and in the tables below; the shared N of CheckCode and
// CheckedCode makes a pair of unequal length fail to compile.
constexpr int kPlotTypeIds[3] = {I::kLineGraph, I::kBarGraph, I::kSteppedBarGraph};
constexpr int kPlotTypeCodes[3] = {0, 1, 2};
constexpr int kDirectionIds[4] = {I::kUp, I::kDown, I::kLeft, I::kRight};
// The codes do not follow the button order: Up stores 2, Down 3, Left 0 and Right 1.
constexpr int kDirectionCodes[4] = {2, 3, 0, 1};
constexpr int kSpectrogramColorIds[3] = {I::kFullColor, I::kGrayScale, I::kCustomColor};
constexpr int kSpectrogramColorCodes[3] = {0, 1, 2};
// The surface page shares button ids with the spectrogram page but not all codes: gray scale is 3
// here and 1 there. The two pairs of tables must not be swapped.
constexpr int kSurfaceColorIds[4] = {I::kFullColor, I::kSolidColor, I::kCustomColor, I::kGrayScale};
constexpr int kSurfaceColorCodes[4] = {0, 1, 2, 3};
constexpr int kScrollIds[2] = {I::kSmoothScrolling, I::kOverlappedScrolling};
constexpr int kScrollCodes[2] = {0, 1};
// Four consecutive ids, in the order spectrum, peak hold, overlays, markers. The arrays in
// SpectrumFill and SpectrumStore must keep that same order.
constexpr int kThickIds[4] = {I::kThickSpectrum, I::kThickSpectrum + 1, I::kThickSpectrum + 2, I::kThickSpectrum + 3};

// Plot Top and Plot Range fields' formats by amplitude scale on the spectrum page.
constexpr const char* kSpectrumTopFormats[3] = {"%3.3f", "%3.2f", "%3.5f"};
// The first entry has no conversion, since the linear scale has no range to show; SpectrumFill
// writes that text itself for scale 0.
constexpr const char* kSpectrumRangeFormats[3] = {"N/A", "%3.1f", "%3.6f"};

// Keeps the code usable as an index into the three-entry format tables: anything outside 0 to 2,
// such as -1 or 7, counts as 1.
int Scale(int ampScale) { return ampScale >= 0 && ampScale <= 2 ? ampScale : 1; }

// The interval buttons and the interval's text of a page's defaults.
void DefaultInterval(DialogForm& form, bool specific, const char* seconds) {
    form.checks[I::kAsOftenAsPossible] = !specific;
    form.checks[I::kSpecificInterval] = specific;
    form.texts[I::kInterval] = seconds;
}

// The frequency span of a page's defaults, 20 Hz to 20 kHz.
void DefaultFrequencySpan(DialogForm& form) {
    form.texts[I::kStartFreq] = "20.0";
    form.texts[I::kStopFreq] = "20000.0";
}

// The frequencies are shown even for a full span, because the stores read and check them whichever
// button is checked.
void FillSpan(DialogForm& form, uint8_t fullSpan, float start, float stop) {
    form.checks[I::kFullSpan] = fullSpan != 0;
    form.checks[I::kCustomSpan] = fullSpan == 0;
    form.texts[I::kStartFreq] = Printf("%3.4f", start);
    form.texts[I::kStopFreq] = Printf("%3.4f", stop);
}

}  // namespace

namespace PlotOptionsForm {

// The seconds are filled in whatever the flag, so the stored value is there when the user picks
// the specific interval. The width of 6 can put a blank in front, as in " 0.100", which strtod
// skips on the way back.
void FillInterval(DialogForm& form, uint8_t flag, float seconds) {
    form.checks[I::kAsOftenAsPossible] = flag == 0;
    form.checks[I::kSpecificInterval] = flag != 0;
    form.texts[I::kInterval] = Printf("%6.3f", seconds);
}

// The base that SeriesEnables, SpectrumEnables and SpanEnables start from before adding their own
// fields.
std::map<int, bool> IntervalEnables(bool specific) { return {{I::kInterval, specific}, {I::kIntervalSpin, specific}}; }

// Without the specific button the text is not even read and the stored seconds stay, so an invalid
// entry in the disabled field cannot block the page.
bool StoreInterval(const DialogForm& form, uint8_t& flag, float& seconds, const std::string& title) {
    if (!form.Checked(I::kSpecificInterval)) {
        flag = 0;
        return true;
    }
    flag = 1;
    const double value = Number(form, I::kInterval);
    // An empty field reads as 0 and is refused, and the old seconds are kept; the flag has already
    // been set to 1 by then.
    if (!Within(value, 0.0, 3600.0))
        return Refuse("Update Interval must be greater than zero and less than 3600 seconds.", title);
    seconds = float(value);
    return true;
}

// Start is stored before stop is read, so a bad stop frequency leaves the new start in the record.
bool StoreFrequencySpan(const DialogForm& form, float& start, float& stop, const std::string& title) {
    const double first = Number(form, I::kStartFreq);
    // The comparison is negated so that "nan", for which every ordering test is false, is refused
    // too; the stop frequency is tested the same way.
    if (!(first >= 0.0)) return Refuse("Start Frequency must be greater than zero", title);
    start = float(first);
    const double last = Number(form, I::kStopFreq);
    if (!(last >= 0.0)) return Refuse("Stop Frequency must be greater than zero", title);
    stop = float(last);
    // Compares the numbers as typed, before their rounding to float. Equal ends are refused, so an
    // accepted span is never empty: 20 to 20000 passes, 20 to 20 does not.
    if (!(first < last)) return Refuse("Start Frequency must be less than Stop Frequency", title);
    return true;
}

// Scale code 2 alone renames the field; a code out of range counts as 1 and reads "Plot Range".
std::string RangeLabel(int ampScale) { return Scale(ampScale) == 2 ? "Plot Bottom" : "Plot Range"; }

// ---- the time-series page

std::vector<std::pair<std::string, int>> SeriesChannelItems() {
    // The numbers match the positions 0 to 7, and SeriesStore puts the selection into PlotChannel
    // without translating it. A new or moved entry therefore changes what stored records mean.
    return {{"Left Channel", 0},     {"Right Channel", 1},   {"Both Left & Right", 2},   {"Left minus Right", 3},
            {"Right minus Left", 4}, {"Left plus Right", 5}, {"Left vs Right (X/Y)", 6}, {"Right vs Left (Y/X)", 7}};
}

DialogForm SeriesFill(const TimeSeriesPlotSettings& s, bool monoInput) {
    // Amplitude type 0 is linear and every other value is shown as logarithmic.
    const bool linear = s.AmpScaleType == 0;
    DialogForm form;
    form.checks[I::kLinear] = linear;
    form.checks[I::kLogarithmic] = !linear;
    form.texts[I::kPlotTop] = Printf("%3.6f", s.PlotTop);
    // Only one of range and center applies to a scale. The other reads "N/A", which Number would
    // turn into 0, so SeriesStore must skip that field.
    form.texts[I::kPlotRange] = linear ? "N/A" : Printf("%3.6f", s.PlotRange);
    form.texts[I::kCenter] = linear ? Printf("%3.6f", s.PlotCenter) : "N/A";
    form.texts[I::kStartTime] = Printf("%3.4f", s.StartTime);
    form.texts[I::kStopTime] = Printf("%3.4f", s.StopTime);
    form.texts[I::kThresholdLevel] = Printf("%3.6f", s.ThresholdLevel);
    form.checks[I::kGridX] = s.GridXEnabled != 0;
    form.checks[I::kGridY] = s.GridYEnabled != 0;
    form.checks[I::kShowToolbar] = s.ShowToolbar != 0;
    form.checks[I::kPullCursor] = s.GrabCursorFlag != 0;
    form.checks[I::kShowThreshold] = s.ShowThresholdLine != 0;
    // A mono input shows the first entry whatever is stored. SeriesStore ignores the selection in
    // that case, so the stored channel returns once the input is stereo.
    form.selections[I::kSeriesChannel] = monoInput ? 0 : s.PlotChannel;
    FillInterval(form, s.IntervalFlag, s.IntervalSecs);
    return form;
}

// Mirrors the "N/A" texts of SeriesFill: linear opens the center and its spin, logarithmic the
// range and its spin.
std::map<int, bool> SeriesEnables(bool linear, bool specificInterval, bool monoInput) {
    std::map<int, bool> enables = IntervalEnables(specificInterval);
    enables[I::kPlotRange] = !linear;
    enables[I::kRangeSpin] = !linear;
    enables[I::kCenter] = linear;
    enables[I::kCenterSpin] = linear;
    enables[I::kSeriesChannel] = !monoInput;
    return enables;
}

std::vector<PlotOptionsSpin> SeriesSpins(bool linear) {
    // In these tables the larger limit is listed before the smaller one. The linear top starts
    // just above zero here, while SeriesTopSpinAfterSwitch allows negative values.
    const PlotOptionsSpin top = linear ? PlotOptionsSpin{I::kTopSpin, I::kPlotTop, 1e7f, 1e-7f, 1.0f, 0, "%1.2f"}
                                       : PlotOptionsSpin{I::kTopSpin, I::kPlotTop, 400.0f, -400.0f, 5.0f, 0, "%1.2f"};
    // All four spins are listed for both scales; SeriesEnables turns off the one that does not
    // apply.
    return {top,
            {I::kRangeSpin, I::kPlotRange, 400.0f, 0.0f, 5.0f, 0, "%1.2f"},
            {I::kCenterSpin, I::kCenter, 100000.0f, -100000.0f, 1.0f, 0, "%1.2f"},
            {I::kIntervalSpin, I::kInterval, 3600.0f, 0.1f, 0.1f, 0, "%1.2f"}};
}

// The form holds just the three texts that a change of scale replaces. The range comes from the
// stored value, not from what was typed, and is shown with three decimals: 60 gives "60.000".
DialogForm SeriesScaleSwitch(bool linear, float storedRange) {
    DialogForm form;
    form.texts[I::kPlotTop] = linear ? "100.0" : "0.0";
    form.texts[I::kPlotRange] = linear ? "N/A" : Printf("%3.3f", storedRange);
    form.texts[I::kCenter] = linear ? "0.0" : "N/A";
    return form;
}

// SeriesStore checks the top against the spin it is handed, so after a switch the caller has to
// pass this one for its limits to count. The logarithmic limits equal those of SeriesSpins, with a
// step of 10 instead of 5.
PlotOptionsSpin SeriesTopSpinAfterSwitch(bool linear) {
    return linear ? PlotOptionsSpin{I::kTopSpin, I::kPlotTop, 100000.0f, -100000.0f, 1.0f, 0, "%1.2f"}
                  : PlotOptionsSpin{I::kTopSpin, I::kPlotTop, 400.0f, -400.0f, 10.0f, 0, "%1.2f"};
}

bool SeriesStore(const DialogForm& form, TimeSeriesPlotSettings& s, const PlotOptionsSpin& top,
                 const PlotOptionsSpin& range, bool monoInput) {
    const std::string title = kSeriesTitle;
    // With neither button checked the stored type stays. This has to come before the range and
    // center below, which depend on the type just stored.
    if (form.Checked(I::kLinear)) s.AmpScaleType = 0;
    if (form.Checked(I::kLogarithmic)) s.AmpScaleType = 1;
    s.GridXEnabled = Flag(form, I::kGridX);
    s.GridYEnabled = Flag(form, I::kGridY);
    s.ShowToolbar = Flag(form, I::kShowToolbar);
    s.GrabCursorFlag = Flag(form, I::kPullCursor);
    s.ShowThresholdLine = Flag(form, I::kShowThreshold);
    s.ThresholdLevel = float(Number(form, I::kThresholdLevel));
    const int channel = form.Selection(I::kSeriesChannel);
    // A mono input or a negative selection leaves the stored channel alone.
    if (!monoInput && channel >= 0) s.PlotChannel = int16_t(channel);

    const double plotTop = Number(form, I::kPlotTop);
    // The lower limit itself is excluded and the upper one included: with the logarithmic spin 400
    // passes and -400 is refused.
    if (!Within(plotTop, top.minimum, top.maximum))
        return Refuse(Printf2("Plot Top must be between %6.2f and %6.2f", top.minimum, top.maximum), title);
    s.PlotTop = float(plotTop);
    // Only the field that applies to the scale is read, so the other one, showing "N/A", keeps its
    // stored value instead of becoming 0.
    if (s.AmpScaleType == 1) {
        const double plotRange = Number(form, I::kPlotRange);
        // The lower bound is a fixed 0 rather than the spin's minimum, so a range of 0 is refused
        // and an accepted one is positive.
        if (!Within(plotRange, 0.0, range.maximum))
            return Refuse(Printf2("Plot Range must be between %6.2f and %6.2f", 0.0, range.maximum), title);
        s.PlotRange = float(plotRange);
    } else {
        const double center = Number(form, I::kCenter);
        // Measured against the top accepted above: with a top of 100, a center of 0 passes and 150
        // is refused.
        if (!(center <= plotTop)) return Refuse("Plot Center must be less that the Plot Top setting", title);
        s.PlotCenter = float(center);
    }
    const double start = Number(form, I::kStartTime);
    if (!(start >= 0.0)) return Refuse("Start Time must be greater than zero", title);
    s.StartTime = float(start);
    const double stop = Number(form, I::kStopTime);
    if (!(stop >= 0.0)) return Refuse("Stop Time must be greater than zero", title);
    s.StopTime = float(stop);
    // Equal times are refused as well, so the stored window has a length above zero. Both times
    // are already in the record at this point.
    if (!(start < stop)) return Refuse("Start Time must be less than Stop Time", title);
    // The interval comes last, so its result is the result of the page.
    return StoreInterval(form, s.IntervalFlag, s.IntervalSecs, title);
}

// Texts, checks and the channel go only into the form. The four colours have no form entry here
// and change the record immediately, even if the page is never stored.
DialogForm SeriesDefaults(TimeSeriesPlotSettings& s) {
    DialogForm form;
    form.checks[I::kLinear] = true;
    form.checks[I::kLogarithmic] = false;
    form.checks[I::kGridX] = form.checks[I::kGridY] = form.checks[I::kShowToolbar] = true;
    form.checks[I::kPullCursor] = form.checks[I::kShowThreshold] = false;
    s.LineColor = 0x0000FF;
    s.BackgroundColor = 0xFFFFFF;
    s.GridColor = 0x808080;
    s.ThresholdColor = 0xFF0080;
    form.texts[I::kPlotTop] = "100.0";
    form.texts[I::kCenter] = "0.0";
    // Goes with the linear button checked above, for which SeriesStore does not read the range.
    form.texts[I::kPlotRange] = "N/A";
    form.texts[I::kStartTime] = "0.000";
    form.texts[I::kStopTime] = "1.000";
    DefaultInterval(form, false, "0.100");
    form.selections[I::kSeriesChannel] = 0;
    form.texts[I::kThresholdLevel] = "90.00";
    return form;
}

// ---- the spectrum page

DialogForm SpectrumFill(const SpectrumPlotSettings& s, int ampScale) {
    // Brought into 0 to 2 once, because it indexes the format tables below.
    const int scale = Scale(ampScale);
    DialogForm form;
    CheckCode(form, kPlotTypeIds, kPlotTypeCodes, s.PlotType);
    form.checks[I::kGridX] = s.GridXEnabled != 0;
    form.checks[I::kGridY] = s.GridYEnabled != 0;
    form.checks[I::kShowToolbar] = s.ShowToolbar != 0;
    form.checks[I::kOverlayControls] = s.ShowOverlayControls != 0;
    form.checks[I::kPullCursor] = s.GrabCursorFlag != 0;
    form.checks[I::kPullToPeakHold] = s.GrabCursorToPeakHoldFlag != 0;
    // Same order as kThickIds, so that entry i belongs to button i.
    const uint8_t thick[4] = {s.DrawThickSpectrum, s.DrawThickPeakHold, s.DrawThickOverlays, s.DrawThickMarkers};
    for (int i = 0; i < 4; ++i) form.checks[kThickIds[i]] = thick[i] != 0;
    form.checks[I::kPowerMeter] = s.ShowPowerMeter != 0;
    form.checks[I::kRmsLevel] = s.ShowRMSLevel != 0;
    form.selections[I::kPeakHold] = s.PeakHold;
    form.texts[I::kStartFreq] = Printf("%3.4f", s.StartFreq);
    form.texts[I::kStopFreq] = Printf("%3.4f", s.StopFreq);
    form.texts[I::kPlotTop] = Printf(kSpectrumTopFormats[scale], s.PlotTop);
    // The decimals follow the scale: a range of 0.0012 would read "0.0" in the format of scale 1
    // but "0.001200" in that of scale 2.
    form.texts[I::kPlotRange] = scale == 0 ? "N/A" : Printf(kSpectrumRangeFormats[scale], s.PlotRange);
    form.texts[I::kRangeLabel] = RangeLabel(scale);
    FillInterval(form, s.IntervalFlag, s.IntervalSecs);
    return form;
}

// Pulling to the peak hold is offered only while the cursor is pulled at all, and the range only
// on scales that have one.
std::map<int, bool> SpectrumEnables(int ampScale, bool pullCursor, bool specificInterval) {
    std::map<int, bool> enables = IntervalEnables(specificInterval);
    enables[I::kPlotRange] = Scale(ampScale) != 0;
    enables[I::kRangeSpin] = Scale(ampScale) != 0;
    enables[I::kPullToPeakHold] = pullCursor;
    return enables;
}

std::vector<PlotOptionsSpin> SpectrumSpins(int ampScale) {
    std::vector<PlotOptionsSpin> spins;
    switch (Scale(ampScale)) {
    case 0:
        // The linear scale still gets a range spin, though SpectrumEnables keeps it disabled.
        spins = {{I::kTopSpin, I::kPlotTop, 1e7f, 1e-9f, 1.0f, 0, "%1.3f"},
                 {I::kRangeSpin, I::kPlotRange, 1e7f, 1e-9f, 1.0f, 0, "%1.3f"}};
        break;
    case 1:
        spins = {{I::kTopSpin, I::kPlotTop, 300.0f, -300.0f, 5.0f, 0, "%1.2f"},
                 {I::kRangeSpin, I::kPlotRange, 300.0f, -300.0f, 5.0f, 0, "%1.2f"}};
        break;
    // Scale yields only 0, 1 or 2, so this branch is scale 2.
    default:
        spins = {{I::kTopSpin, I::kPlotTop, 10000.0f, 1e-5f, 2.0f, 1, "%1.5f"},
                 {I::kRangeSpin, I::kPlotRange, 100.0f, 1e-6f, 2.0f, 1, "%1.6f"}};
        break;
    }
    spins.push_back({I::kIntervalSpin, I::kInterval, 3600.0f, 0.1f, 0.1f, 0, "%1.2f"});
    return spins;
}

// Only the frequency span and the interval can refuse this page, and by then every other field has
// been stored.
bool SpectrumStore(const DialogForm& form, SpectrumPlotSettings& s, int ampScale) {
    s.PlotType = CheckedCode(form, kPlotTypeIds, kPlotTypeCodes, s.PlotType);
    s.GridXEnabled = Flag(form, I::kGridX);
    s.GridYEnabled = Flag(form, I::kGridY);
    s.ShowToolbar = Flag(form, I::kShowToolbar);
    s.ShowOverlayControls = Flag(form, I::kOverlayControls);
    s.GrabCursorFlag = Flag(form, I::kPullCursor);
    s.GrabCursorToPeakHoldFlag = Flag(form, I::kPullToPeakHold);
    // Pointers in the order of kThickIds let one loop store all four flags.
    uint8_t* thick[4] = {&s.DrawThickSpectrum, &s.DrawThickPeakHold, &s.DrawThickOverlays, &s.DrawThickMarkers};
    for (int i = 0; i < 4; ++i) *thick[i] = Flag(form, kThickIds[i]);
    s.ShowPowerMeter = Flag(form, I::kPowerMeter);
    s.ShowRMSLevel = Flag(form, I::kRmsLevel);
    // A negative selection keeps the stored peak hold; otherwise the position in the list is the
    // stored code.
    if (const int hold = form.Selection(I::kPeakHold); hold >= 0) s.PeakHold = int16_t(hold);
    s.PlotTop = float(Number(form, I::kPlotTop));
    // The linear scale shows no range: the stored one stays.
    if (Scale(ampScale) != 0) s.PlotRange = float(Number(form, I::kPlotRange));
    // The && stops at a refused span, so the user sees one message at a time and the interval is
    // left untouched.
    return StoreFrequencySpan(form, s.StartFreq, s.StopFreq, kSpectrumTitle) &&
           StoreInterval(form, s.IntervalFlag, s.IntervalSecs, kSpectrumTitle);
}

// The colours go straight into the record; everything else waits in the form for SpectrumStore.
DialogForm SpectrumDefaults(SpectrumPlotSettings& s, int ampScale) {
    DialogForm form;
    CheckCode(form, kPlotTypeIds, kPlotTypeCodes, 0);
    form.checks[I::kGridX] = form.checks[I::kGridY] = form.checks[I::kShowToolbar] = true;
    form.checks[I::kOverlayControls] = true;
    s.LineColor = 0xFF0000;
    s.PeakColor = 0x0000FF;
    s.BackgroundColor = 0xDCFFFF;
    s.MarkerColor = 0x000000;
    s.GridColor = 0x808080;
    form.texts[I::kPlotTop] = "0.0";
    // Matches SpectrumFill and SpectrumStore, which show and read no range on the linear scale.
    form.texts[I::kPlotRange] = Scale(ampScale) == 0 ? "N/A" : "100.0";
    DefaultFrequencySpan(form);
    DefaultInterval(form, true, "0.020");
    form.checks[I::kPullCursor] = true;
    form.checks[I::kPullToPeakHold] = false;
    form.checks[I::kPowerMeter] = true;
    form.checks[I::kRmsLevel] = false;
    // A list position, which SpectrumStore saves unchanged as the peak hold code.
    form.selections[I::kPeakHold] = 2;
    for (int id : kThickIds) form.checks[id] = false;
    return form;
}

// ---- the phase page

DialogForm PhaseFill(const PhasePlotSettings& s) {
    DialogForm form;
    // The store reads these texts back, so a value is rounded by a fill and a store even if nobody
    // edits it: a top of 90.126 becomes 90.13.
    form.texts[I::kPlotTop] = Printf("%3.2f", s.PlotTop);
    form.texts[I::kPlotRange] = Printf("%3.2f", s.PlotRange);
    form.texts[I::kStartFreq] = Printf("%3.4f", s.StartFreq);
    form.texts[I::kStopFreq] = Printf("%3.4f", s.StopFreq);
    form.checks[I::kGridX] = s.GridXEnabled != 0;
    form.checks[I::kGridY] = s.GridYEnabled != 0;
    form.checks[I::kShowToolbar] = s.ShowToolbar != 0;
    form.checks[I::kPullCursor] = s.GrabCursorFlag != 0;
    FillInterval(form, s.IntervalFlag, s.IntervalSecs);
    return form;
}

// The top and range limits appear again as literals in PhaseStore; change both together, or the
// buttons can reach values that the store refuses.
std::vector<PlotOptionsSpin> PhaseSpins() {
    return {{I::kTopSpin, I::kPlotTop, 180.0f, -180.0f, 5.0f, 0, "%1.2f"},
            {I::kRangeSpin, I::kPlotRange, 360.0f, 0.0f, 5.0f, 0, "%1.2f"},
            {I::kIntervalSpin, I::kInterval, 3600.0f, 0.1f, 0.1f, 0, "%1.2f"}};
}

bool PhaseStore(const DialogForm& form, PhasePlotSettings& s) {
    const std::string title = kPhaseTitle;
    s.GridXEnabled = Flag(form, I::kGridX);
    s.GridYEnabled = Flag(form, I::kGridY);
    s.ShowToolbar = Flag(form, I::kShowToolbar);
    s.GrabCursorFlag = Flag(form, I::kPullCursor);
    const double top = Number(form, I::kPlotTop);
    // Above -180 and up to 180 degrees, so 180 passes and -180 is refused.
    if (!Within(top, -180.0, 180.0))
        return Refuse(Printf2("Plot Top must be between %6.2f and %6.2f", -180.0, 180.0), title);
    s.PlotTop = float(top);
    const double range = Number(form, I::kPlotRange);
    // A range of 0 is refused and 360, a full turn, is accepted.
    if (!Within(range, 0.0, 360.0))
        return Refuse(Printf2("Plot Range must be between %6.2f and %6.2f", 0.0, 360.0), title);
    s.PlotRange = float(range);
    return StoreFrequencySpan(form, s.StartFreq, s.StopFreq, title) &&
           StoreInterval(form, s.IntervalFlag, s.IntervalSecs, title);
}

DialogForm PhaseDefaults(PhasePlotSettings& s) {
    DialogForm form;
    form.checks[I::kGridX] = form.checks[I::kGridY] = form.checks[I::kShowToolbar] = true;
    form.checks[I::kPullCursor] = true;
    s.LineColor = 0x000000;
    s.BackgroundColor = 0xE1FF00;
    s.MarkerColor = 0x0000FF;
    s.GridColor = 0x808080;
    // With a range of 360 the axis runs from 180 at the top down to -180 at the bottom.
    form.texts[I::kPlotTop] = "180.0";
    form.texts[I::kPlotRange] = "360.0";
    DefaultFrequencySpan(form);
    DefaultInterval(form, false, "0.020");
    return form;
}

// ---- the spectrogram page

DialogForm SpectrogramFill(const SpectrogramPlotSettings& s, int ampScale) {
    DialogForm form;
    FillSpan(form, s.UseFullSpan, s.StartFreq, s.StopFreq);
    // Top and range are filled for every scale; unlike the spectrum page, this one has no "N/A"
    // case.
    form.texts[I::kPlotTop] = Printf("%3.5f", s.PlotTop);
    form.texts[I::kPlotRange] = Printf("%3.6f", s.PlotRange);
    form.texts[I::kRangeLabel] = RangeLabel(ampScale);
    CheckCode(form, kDirectionIds, kDirectionCodes, s.Direction);
    CheckCode(form, kSpectrogramColorIds, kSpectrogramColorCodes, s.ColorMode);
    CheckCode(form, kScrollIds, kScrollCodes, s.ScrollType);
    form.checks[I::kShowToolbar] = s.ShowToolbar != 0;
    FillInterval(form, s.IntervalFlag, s.IntervalSecs);
    return form;
}

// A full span closes both frequency fields and their spins, yet the stores still read those
// fields.
std::map<int, bool> SpanEnables(bool fullSpan, bool specificInterval) {
    std::map<int, bool> enables = IntervalEnables(specificInterval);
    for (int id : {int(I::kStartFreq), int(I::kStopFreq), int(I::kStartSpin), int(I::kStopSpin)})
        enables[id] = !fullSpan;
    return enables;
}

std::vector<PlotOptionsSpin> SpectrogramSpins(int ampScale) {
    // These three do not depend on the amplitude scale; the switch below adds the top and range
    // spins that do.
    std::vector<PlotOptionsSpin> spins = {{I::kStartSpin, I::kStartFreq, 200000.0f, 1.0f, 1.0f, 0, "%1.1f"},
                                          {I::kStopSpin, I::kStopFreq, 200000.0f, 1.0f, 1.0f, 0, "%1.1f"},
                                          {I::kIntervalSpin, I::kInterval, 3600.0f, 0.1f, 0.1f, 0, "%1.2f"}};
    switch (Scale(ampScale)) {
    case 0:
        spins.push_back({I::kTopSpin, I::kPlotTop, 1e7f, 1e-9f, 1.0f, 0, "%1.5f"});
        spins.push_back({I::kRangeSpin, I::kPlotRange, 1e7f, 1e-9f, 1.0f, 0, "%1.6f"});
        break;
    case 1:
        spins.push_back({I::kTopSpin, I::kPlotTop, 400.0f, -400.0f, 5.0f, 0, "%1.5f"});
        spins.push_back({I::kRangeSpin, I::kPlotRange, 400.0f, -400.0f, 5.0f, 0, "%1.6f"});
        break;
    default:
        spins.push_back({I::kTopSpin, I::kPlotTop, 10000.0f, 1e-6f, 2.0f, 1, "%1.5f"});
        spins.push_back({I::kRangeSpin, I::kPlotRange, 10000.0f, 1e-6f, 2.0f, 1, "%1.6f"});
        break;
    }
    return spins;
}

bool SpectrogramStore(const DialogForm& form, SpectrogramPlotSettings& s) {
    // Two separate tests, so that the stored choice stays when neither button is checked.
    if (form.Checked(I::kFullSpan)) s.UseFullSpan = 1;
    if (form.Checked(I::kCustomSpan)) s.UseFullSpan = 0;
    s.PlotTop = float(Number(form, I::kPlotTop));
    s.PlotRange = float(Number(form, I::kPlotRange));
    s.Direction = CheckedCode(form, kDirectionIds, kDirectionCodes, s.Direction);
    s.ColorMode = CheckedCode(form, kSpectrogramColorIds, kSpectrogramColorCodes, s.ColorMode);
    s.ScrollType = CheckedCode(form, kScrollIds, kScrollCodes, s.ScrollType);
    s.ShowToolbar = Flag(form, I::kShowToolbar);
    // The frequencies must form a valid span even when full span is checked, since they are
    // checked either way.
    return StoreFrequencySpan(form, s.StartFreq, s.StopFreq, kSpectrogramTitle) &&
           StoreInterval(form, s.IntervalFlag, s.IntervalSecs, kSpectrogramTitle);
}

DialogForm SpectrogramDefaults(SpectrogramPlotSettings& s, int ampScale) {
    DialogForm form;
    // Checks the full span button and writes "20.0000" and "20000.0000"; the next call replaces
    // those texts with the shorter default ones, so it has to come second.
    FillSpan(form, 1, 20.0f, 20000.0f);
    DefaultFrequencySpan(form);
    // Code 0 checks Left, not the first button in the table, which is Up with code 2.
    CheckCode(form, kDirectionIds, kDirectionCodes, 0);
    CheckCode(form, kSpectrogramColorIds, kSpectrogramColorCodes, 0);
    CheckCode(form, kScrollIds, kScrollCodes, 0);
    // Written to the record at once, while the form's entries wait for SpectrogramStore.
    s.MaxCustomColor = 0x0000FF;
    s.MinCustomColor = 0x00FFFF;
    form.texts[I::kPlotTop] = "0.0";
    form.texts[I::kPlotRange] = "60.0";
    form.texts[I::kRangeLabel] = RangeLabel(ampScale);
    DefaultInterval(form, false, "2.0");
    return form;
}

// ---- the 3-D surface page

DialogForm SurfaceFill(const SurfacePlotSettings& s) {
    DialogForm form;
    FillSpan(form, s.UseFullSpan, s.StartFreq, s.StopFreq);
    form.texts[I::kPlotTop] = Printf("%3.3f", s.PlotTop);
    form.texts[I::kPlotRange] = Printf("%3.1f", s.PlotRange);
    // Uses the surface tables, in which code 1 is the solid colour and not gray scale.
    CheckCode(form, kSurfaceColorIds, kSurfaceColorCodes, s.ColorMode);
    form.checks[I::kShowToolbar] = s.ShowToolbar != 0;
    FillInterval(form, s.IntervalFlag, s.IntervalSecs);
    return form;
}

// Takes no amplitude scale: top and range run from -200 to 200 in steps of 5 in every case.
std::vector<PlotOptionsSpin> SurfaceSpins() {
    return {{I::kStartSpin, I::kStartFreq, 200000.0f, 1.0f, 1.0f, 0, "%1.1f"},
            {I::kStopSpin, I::kStopFreq, 200000.0f, 1.0f, 1.0f, 0, "%1.1f"},
            {I::kTopSpin, I::kPlotTop, 200.0f, -200.0f, 5.0f, 0, "%1.2f"},
            {I::kRangeSpin, I::kPlotRange, 200.0f, -200.0f, 5.0f, 0, "%1.2f"},
            {I::kIntervalSpin, I::kInterval, 3600.0f, 0.1f, 0.1f, 0, "%1.2f"}};
}

// Top and range are stored as read, and text without a leading number gives 0; only the span and
// the interval can refuse.
bool SurfaceStore(const DialogForm& form, SurfacePlotSettings& s) {
    if (form.Checked(I::kFullSpan)) s.UseFullSpan = 1;
    if (form.Checked(I::kCustomSpan)) s.UseFullSpan = 0;
    s.PlotTop = float(Number(form, I::kPlotTop));
    s.PlotRange = float(Number(form, I::kPlotRange));
    s.ColorMode = CheckedCode(form, kSurfaceColorIds, kSurfaceColorCodes, s.ColorMode);
    s.ShowToolbar = Flag(form, I::kShowToolbar);
    return StoreFrequencySpan(form, s.StartFreq, s.StopFreq, kSurfaceTitle) &&
           StoreInterval(form, s.IntervalFlag, s.IntervalSecs, kSurfaceTitle);
}

DialogForm SurfaceDefaults(SurfacePlotSettings& s) {
    DialogForm form;
    FillSpan(form, 1, 20.0f, 20000.0f);
    // Runs after FillSpan so that the default texts replace the ones with four decimals.
    DefaultFrequencySpan(form);
    CheckCode(form, kSurfaceColorIds, kSurfaceColorCodes, 0);
    // These four colours change the record right away; the span, top, range, colour mode and
    // interval take effect through SurfaceStore.
    s.BackgroundColor = 0x000000;
    s.LineColor = 0xFF0000;
    s.MaxCustomColor = 0x0000FF;
    s.MinCustomColor = 0x00FFFF;
    form.texts[I::kPlotTop] = "0.0";
    form.texts[I::kPlotRange] = "60.0";
    DefaultInterval(form, false, "0.1");
    return form;
}

}  // namespace PlotOptionsForm
