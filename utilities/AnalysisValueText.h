#pragma once
// The texts of the single-value viewers' cells: which kind shows what, in which format, and
// when a channel's row gets a peak-hold column. Pure rules, no windows.
#include <string>

// The measurement a CAnalysisView shows; 5 is not used by any viewer.
enum AnalysisKind : short {
    kAnalysisThd = 0,
    kAnalysisThdN = 1,
    kAnalysisImd = 2,
    kAnalysisSnr = 3,
    kAnalysisSinad = 4,
    kAnalysisNoiseFigure = 6,
    kAnalysisPeakFrequency = 7,
    kAnalysisPeakAmplitude = 8,
    kAnalysisTotalPower = 9,
};

// The viewer's title by kind; "Time" for the SINAD viewer that shows the file time instead.
const char* AnalysisTitle(AnalysisKind kind, bool timeInsteadOfSinad);

// Peak frequency, peak amplitude and total power show a unit column, and may show a peak-hold one.
bool AnalysisHasUnitColumn(AnalysisKind kind);

// The "PeakHold" settings of the first and second spectrum views decide the peak-hold column.
struct PeakHoldViews {
    int first = 0;
    int second = 0;
    bool independentScaling = false;
};
// Whether the grid has the peak-hold column for `rows` result rows.
bool AnalysisPeakHoldColumn(const PeakHoldViews& views, int rows);
// Whether the row (0 result A, 1 result B) has a peak hold to show.
bool AnalysisRowHasPeakHold(const PeakHoldViews& views, int row);

// "%6.6f %" for THD, THD+N and IMD; "%6.2f dB" for SNR and SINAD.
std::string FormatDistortionText(AnalysisKind kind, float value);
// "%0.3f" of a frequency in Hz.
std::string FormatFrequencyText(float hz);
// A level: −999 below −500; two decimals on a logarithmic amplitude scale, six otherwise.
std::string FormatLevelText(float level, bool logarithmic);
// The unit cell: the label with " A", " B" or " C" by the weighting code 1 to 3.
std::string FormatWeightedUnit(const std::string& label, int weighting);
// The held peak frequency, or the live one again when the live one is 0.001 Hz or less.
float HeldPeakFrequency(float live, float held);
