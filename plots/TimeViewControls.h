#pragma once
// The control strip of the spectrogram and 3-D surface views as plain values: the Plot Top and
// Plot Range fields and spin bars on each amplitude scale, how typing into them and autoscale
// change them, and where the strip's controls stand. Pure code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plots/PlotMenu.h"
#include "plots/SpectrumViewLayout.h"

class TSpectralData;

// The fields at creation (`creating`) or at a refresh. Linear: Plot Range reads "N/A" and is
// disabled with its spin bar; dB: one decimal; log magnitude: Plot Range holds the bottom of the
// scale with six decimals, Plot Top three decimals at creation and four afterwards. A spin bar
// without settings keeps its own; a format of null keeps the spin bar's format.
struct TimeViewFieldSettings {
    std::string topText;
    std::optional<SpinSettings> topSpin;
    std::string rangeText;
    bool rangeEnabled = true;
    std::optional<SpinSettings> rangeSpin;
};
TimeViewFieldSettings TimeViewAmplitudeFields(int ampScaleType, float plotTop, float plotRange, bool creating);

// The strip's controls for a strip `stripHeight` high: buttons 28 × 28 at y = 1, the fields
// 56 × 20 and their spin bars 12 × 20 centred on the strip.
std::vector<StripControlPlace> LayoutTimeViewStrip(int stripHeight);

// The scale that autoscale gives the levels of the history (`highest` peak, `lowest` minimum)
// on amplitude scale `ampScaleType`: the new PlotTop and PlotRange (the bottom on the log
// magnitude scale; unchanged on the linear scale), or none when the levels span nothing.
struct TimeViewScale {
    float PlotTop;
    float PlotRange;
};
std::optional<TimeViewScale> TimeViewAutoscale(int ampScaleType, double highest, double lowest, float plotTop,
                                               float plotRange);

// A spin bar's settings after the user typed into its field: a null format keeps the format,
// limits left out keep the spin bar's own.
struct SpinChange {
    const char* format;
    int32_t mode;
    float step;
    std::optional<float> maximum;
    std::optional<float> minimum;
};
// What a number typed into Plot Top (450) or Plot Range (452) changes: the spin bar (none: kept),
// the value stored (none: nothing stored) and a text that replaces the field's (null: kept).
struct FieldEdit {
    std::optional<SpinChange> spin;
    std::optional<float> store;
    const char* replaceText = nullptr;
};
// Linear Plot Top: the spin step follows the magnitude of the number typed (0.05 steps by 0.01
// with five decimals); dB: steps of 5 within ±300; log magnitude: doubling steps between ten
// times the bottom and 10000, the top kept within 1e-6 … 10000.
FieldEdit PlotTopEdited(int ampScaleType, double typed, float plotRange);
// dB: at least 1 dB (a smaller number is replaced by "1.0"); log magnitude: the bottom, at
// least 1e-6, the spin bar below a tenth of the top; linear: nothing is stored.
FieldEdit PlotRangeEdited(int ampScaleType, double typed, float plotTop);

// The fields' texts after an autoscale during a run: Plot Top always, Plot Range on the dB scale
// and, when `logRangeShown`, on the log magnitude scale (none: the field is not rewritten).
struct AutoscaleTexts {
    std::string top;
    std::optional<std::string> range;
};
AutoscaleTexts AutoscaleFieldTexts(int ampScaleType, float plotTop, float plotRange, bool logRangeShown);

// The commands of the two views' menus on the selected time segment and around it.
enum TimeViewCommand : int {
    kTimeViewZoomFull = 402,
    kTimeViewZoom2xIn = 403,
    kTimeViewZoom2xOut = 404,
    kTimeViewCut = 801,
    kTimeViewCopyWave = 802,
    kTimeViewMute = 803,
    kTimeViewFilter = 804,
    kTimeViewPlay = 805,
    kTimeViewTimeSeries = 806,
    kTimeViewAverageSpectrum = 807,
    kTimeViewSpectrogram = 808,
    kTimeViewSurface = 809,
    kTimeViewAutoscale = 820,
    kTimeViewProperties = 1500,
    kTimeViewHelp = 1501,
    kTimeViewCopyBitmap = kPlotCopyBitmap,
    kTimeViewCopyCursorValues = kPlotCopyCursorValues,
    kTimeViewAnnotate = kPlotAnnotate,
    kTimeViewWriteBitmapFile = kPlotWriteBitmapFile,
};
// The right-button menu of the spectrogram (`surface` false) or the 3-D surface view; 801 to 809
// enabled only with a selection.
std::vector<PlotMenuItem> TimeViewContextMenu(bool surface, bool selected);

// Zoom Full (402), 2x In (403) and 2x Out (404) on the visible bins first … last of `spectrum`:
// the bins and StartFreq/StopFreq written and UseFullSpan cleared when the button changed them
// (true); 2x In needs a span of 4 bins or more, the other two less than the whole spectrum.
bool TimeViewZoomButton(int id, const TSpectralData* spectrum, float& startFreq, float& stopFreq, uint8_t& useFullSpan,
                        uint32_t& first, uint32_t& last);
