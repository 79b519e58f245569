#pragma once
// The pure half of the Plot Options pages: their control ids, what each page's controls show for
// its record, which controls are enabled, the spins' limits, the checks and stores of each page
// and the controls' defaults. The page widgets (CPlotOptions*) move DialogForms to and from their
// controls. A Store writes each value into the record as it passes its check and stops, after
// telling the user, at the first that fails: values stored before it stay. Pure code; GUI thread
// (the checks may show a message box through the message box service).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/DialogForm.h"
#include "plots/PhasePlotSettings.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TimeSeriesPlotSettings.h"

struct PlotOptionsIds {
    enum : int {
        kHelp = 1001,
        kDefaults = 1002,
        kPlotTop = 1005,
        kPlotRange = 1006,
        kInterval = 1007,
        kTopSpin = 1008,
        kRangeSpin = 1009,
        kGridX = 1013,
        kGridY = 1015,
        kShowToolbar = 1017,
        kAsOftenAsPossible = 1020,
        kSpecificInterval = 1021,
        kIntervalSpin = 1022,
        kStartFreq = 1026,
        kStopFreq = 1027,
        kPullCursor = 1033,
        kRangeLabel = 1060,  // "Plot Range", or "Plot Bottom" in the log magnitude scale
        // The time-series page.
        kLinear = 1003,
        kLogarithmic = 1004,
        kCenter = 1014,
        kCenterSpin = 1016,
        kStartTime = 1018,
        kStopTime = 1019,
        kShowThreshold = 1023,
        kThresholdLevel = 1025,
        kSeriesChannel = 2258,
        // The spectrum page.
        kLineGraph = 1023,
        kBarGraph = 1024,
        kSteppedBarGraph = 1025,
        kPullToPeakHold = 1036,
        kPowerMeter = 1038,
        kRmsLevel = 1039,
        kPeakHold = 1852,
        kOverlayControls = 1882,
        kThickSpectrum = 1883,  // to 1886: spectrum, peak hold, overlays, markers
        kMarkerOptions = 1696,
        // The spectrogram and 3-D surface pages.
        kFullSpan = 1040,
        kCustomSpan = 1041,
        kStartSpin = 1014,
        kStopSpin = 1016,
        kFullColor = 1046,
        kGrayScale = 1047,  // the surface page's fourth colour mode
        kCustomColor = 1048,
        kSolidColor = 1054,
        kMaxCustomColor = 1042,
        kMinCustomColor = 1043,
        kUp = 1049,
        kDown = 1051,
        kLeft = 1053,
        kRight = 1055,
        kSmoothScrolling = 1056,
        kOverlappedScrolling = 1057,
        kSurfaceBackground = 1050,
    };
};

// One spin beside a number field (TLimitScroll): mode 0 adds the step, 1 multiplies by it.
struct PlotOptionsSpin {
    int spin;
    int edit;
    float maximum;
    float minimum;
    float step;
    int mode;
    const char* format;
    bool operator==(const PlotOptionsSpin&) const = default;
};

// A colour button, the swatch beside it and the record's colour it edits.
struct PlotOptionsColour {
    int button;
    int swatch;
    uint32_t* colour;
};

namespace PlotOptionsForm {

// The update interval shared by every page: the two buttons, the interval (shown "%6.3f") and
// the field and spin enabled while "Specific Interval" is chosen.
void FillInterval(DialogForm& form, uint8_t flag, float seconds);
std::map<int, bool> IntervalEnables(bool specific);
// Stores the flag, and with "Specific Interval" the interval, which must be above 0 and not
// above 3600 seconds.
bool StoreInterval(const DialogForm& form, uint8_t& flag, float& seconds, const std::string& title);
// Start and stop frequencies: neither negative, the start below the stop.
bool StoreFrequencySpan(const DialogForm& form, float& start, float& stop, const std::string& title);
// The spectrum-style pages' Plot Top and Plot Range by the channel's amplitude scale (0 linear,
// 1 dB, 2 log magnitude): what the range label says and whether the range field is used.
std::string RangeLabel(int ampScale);

// ---- the time-series page ("Time Series Options")
inline constexpr const char* kSeriesTitle = "Time Series Options";
// The eight channel display entries, in code order.
std::vector<std::pair<std::string, int>> SeriesChannelItems();
DialogForm SeriesFill(const TimeSeriesPlotSettings& s, bool monoInput);
std::map<int, bool> SeriesEnables(bool linear, bool specificInterval, bool monoInput);
// The spins as the page opens with the record's scale.
std::vector<PlotOptionsSpin> SeriesSpins(bool linear);
// What switching the scale writes into the fields (the range shows `storedRange`) and the Plot
// Top limits it sets.
DialogForm SeriesScaleSwitch(bool linear, float storedRange);
PlotOptionsSpin SeriesTopSpinAfterSwitch(bool linear);
// `top` and `range` are the spins' limits at the time of the check.
bool SeriesStore(const DialogForm& form, TimeSeriesPlotSettings& s, const PlotOptionsSpin& top,
                 const PlotOptionsSpin& range, bool monoInput);
// The controls' defaults; the default colours go straight into the record, as a colour
// button's choice does.
DialogForm SeriesDefaults(TimeSeriesPlotSettings& s);

// ---- the spectrum page ("Spectrum Plot Options")
inline constexpr const char* kSpectrumTitle = "Spectrum Plot Options";
DialogForm SpectrumFill(const SpectrumPlotSettings& s, int ampScale);
std::map<int, bool> SpectrumEnables(int ampScale, bool pullCursor, bool specificInterval);
std::vector<PlotOptionsSpin> SpectrumSpins(int ampScale);
bool SpectrumStore(const DialogForm& form, SpectrumPlotSettings& s, int ampScale);
DialogForm SpectrumDefaults(SpectrumPlotSettings& s, int ampScale);

// ---- the phase page ("Phase Plot Options")
inline constexpr const char* kPhaseTitle = "Phase Plot Options";
DialogForm PhaseFill(const PhasePlotSettings& s);
std::vector<PlotOptionsSpin> PhaseSpins();
bool PhaseStore(const DialogForm& form, PhasePlotSettings& s);
DialogForm PhaseDefaults(PhasePlotSettings& s);

// ---- the spectrogram page ("Spectrogram Plot Options")
inline constexpr const char* kSpectrogramTitle = "Spectrogram Plot Options";
DialogForm SpectrogramFill(const SpectrogramPlotSettings& s, int ampScale);
// Full span disables the start and stop fields and their spins.
std::map<int, bool> SpanEnables(bool fullSpan, bool specificInterval);
std::vector<PlotOptionsSpin> SpectrogramSpins(int ampScale);
bool SpectrogramStore(const DialogForm& form, SpectrogramPlotSettings& s);
DialogForm SpectrogramDefaults(SpectrogramPlotSettings& s, int ampScale);

// ---- the 3-D surface page ("3-D Surface Plot Options")
inline constexpr const char* kSurfaceTitle = "3-D Surface Plot Options";
DialogForm SurfaceFill(const SurfacePlotSettings& s);
std::vector<PlotOptionsSpin> SurfaceSpins();
bool SurfaceStore(const DialogForm& form, SurfacePlotSettings& s);
DialogForm SurfaceDefaults(SurfacePlotSettings& s);

}  // namespace PlotOptionsForm
