/*
 * Turns measurement values, titles and units into the cell texts of the single-value viewers,
 * keeping no state. CAnalysisView uses the column rules to size its grid and then formats each
 * cell, the row rule deciding between a held value and "Off".
 */
#include "utilities/AnalysisValueText.h"

#include <cstdio>

namespace {

std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

const char* AnalysisTitle(AnalysisKind kind, bool timeInsteadOfSinad) {
    switch (kind) {
    case kAnalysisThd: return "THD";
    case kAnalysisThdN: return "THD+N";
    case kAnalysisImd: return "IMD";
    case kAnalysisSnr: return "SNR";
    case kAnalysisSinad: return timeInsteadOfSinad ? "Time" : "SINAD";
    case kAnalysisNoiseFigure: return "NF";
    case kAnalysisPeakFrequency: return "Frequency";
    case kAnalysisPeakAmplitude: return "Amplitude";
    case kAnalysisTotalPower: return "Total Power";
    }
    // Reached only by a code with no enumerator, such as 5.
    return "";
}

bool AnalysisHasUnitColumn(AnalysisKind kind) {
    return kind == kAnalysisPeakFrequency || kind == kAnalysisPeakAmplitude || kind == kAnalysisTotalPower;
}

bool AnalysisPeakHoldColumn(const PeakHoldViews& views, int rows) {
    if (rows == 1) return views.first > 0;
    // With first 0 and second 1, independent scaling gives the column, where row 0 reads "Off" and
    // row 1 a held value; shared scaling gives no column, as the first view then decides for both
    // rows.
    if (rows == 2) return views.independentScaling ? (views.first != 0 || views.second > 0) : views.first != 0;
    return false;
}

bool AnalysisRowHasPeakHold(const PeakHoldViews& views, int row) {
    if (row == 0) return views.first > 0;
    return views.independentScaling ? views.second > 0 : views.first > 0;
}

std::string FormatDistortionText(AnalysisKind kind, float value) {
    if (kind == kAnalysisSnr || kind == kAnalysisSinad) return Printf("%6.2f dB", value);
    return Printf("%6.6f", value) + " %";
}

std::string FormatFrequencyText(float hz) { return Printf("%0.3f", hz); }

std::string FormatLevelText(float level, bool logarithmic) {
    // Exactly −500 is kept; −600 reads "-999.00" on a logarithmic scale and "-999.000000"
    // otherwise.
    if (level < -500.0f) level = -999.0f;
    return Printf(logarithmic ? "%0.2f" : "%0.6f", level);
}

std::string FormatWeightedUnit(const std::string& label, int weighting) {
    switch (weighting) {
    case 1: return label + " A";
    case 2: return label + " B";
    case 3: return label + " C";
    default: return label;
    }
}

float HeldPeakFrequency(float live, float held) { return live <= 0.001f ? live : held; }
