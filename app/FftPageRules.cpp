/*
 * Holds the choice lists of FFT settings and the arithmetic and limits behind them. Typed text
 * goes through LeadingInteger or LeadingDecimal to become a number, which the Check functions
 * answer with an error text, empty when the value is accepted, and LimitOverlapPercent forces into
 * range instead.
 */
#include "app/FftPageRules.h"

#include <cstdio>
#include <cstdlib>

const std::vector<std::pair<std::string, int>>& ChannelProcessingChoices() {
    // The number is a code and not the row: "Add Left and Right" is fourth but has code 13, so
    // look up by the pair's second value.
    static const std::vector<std::pair<std::string, int>> choices = {
        {"Left channel only", 0},
        {"Right channel only", 1},
        {"Both Left and Right", 2},
        {"Add Left and Right", 13},
        {"Average Left and Right", 3},
        {"Real Transfer Function (Left / Right)", 4},
        {"Real Transfer Function (Right / Left)", 5},
        {"Cross Spectrum (Left * Right)", 6},
        {"Cross Spectrum (Right * Left)", 7},
        {"Complex Transfer Function (Left / Right)", 8},
        {"Complex Transfer Function (Right / Left)", 9},
        {"Coherence Function", 10},
        {"Complex Transfer (L/R) and Coherence", 11},
        {"Complex Transfer (R/L) and Coherence", 12},
    };
    return choices;
}

const std::vector<std::string>& AveragingModeNames() {
    static const std::vector<std::string> names = {"Free Run (blocks)", "Sound Level Meter"};
    return names;
}

const std::vector<std::string>& AveragingTypeNames() {
    static const std::vector<std::string> names = {"Exponential", "Linear", "Vector"};
    return names;
}

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

bool ComputeResolutionTexts(int rate, int fftSize, int decimation, int overlap, ResolutionTexts* texts) {
    const double r = rate == 0 ? 48000.0 : double(rate);
    if (fftSize == 0 || decimation == 0) return false;
    const float line = float(r) / float(fftSize) / float(decimation);
    texts->lineResolution = Format("%5.3f Hz", line);
    texts->frequencyLimit = Format("%5.3f Hz", r * 0.5 / decimation);
    texts->timeResolution = Format("%5.2f (msecs)", (100.0 - overlap) * decimation * 1000.0 / 100.0 * fftSize / r);
    return true;
}

float DelayStepMilliseconds(int rate) { return 1000.0f / float(rate == 0 ? 48000 : rate); }

// 24 bits wins over the others, 8 counts only without 16, and no button at all means 2 bytes.
unsigned BytesPerSampleFromButtons(bool bits8, bool bits16, bool bits24) {
    if (bits24) return 3;
    if (bits8 && !bits16) return 1;
    return 2;
}

int BitButtonOfFormat(unsigned bitsPerSample) {
    return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 ? int(bitsPerSample) : 0;
}

std::string CheckDecimationRatio(long ratio) {
    return ratio < 1 || ratio > 50 ? "The Decimation Ratio must be between 1 and 50" : "";
}

std::string CheckDelayTime(double milliseconds) {
    // A NaN is no time at all.
    return milliseconds >= 0.0 && milliseconds <= 1000.0 ? ""
                                                         : "The Delay Time must be between 0 and 1000 milliseconds";
}

// Limits before narrowing, since 70000 would otherwise wrap to 4464. Stopping at 99 keeps the time
// step above zero.
uint16_t LimitOverlapPercent(long percent) { return uint16_t(percent < 0 ? 0 : percent > 99 ? 99 : percent); }

// Text without a leading number gives 0, which CheckDecimationRatio rejects but
// LimitOverlapPercent accepts; "12abc" gives 12.
long LeadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

double LeadingDecimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
