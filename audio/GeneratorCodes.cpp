/*
 * Translates the generator's stored integer codes into names and a dialog flag, and an output
 * level into a linear factor. The names and flags come from tables indexed directly by code, so
 * every lookup checks the range first and row order must match the enums.
 */
#include "audio/GeneratorCodes.h"

#include <cmath>

namespace {

struct WaveformEntry {
    const char* name;
    bool hasDialog;
};

constexpr WaveformEntry kWaveforms[] = {
    {"White Noise", false},   {"Pink Noise", false},  {"Noise Burst", true},    {"1 kHz Tone", false},
    {"Multiple Tones", true}, {"Tone Burst", true},   {"IMD Test Tones", true}, {"Freq Sweep", true},
    {"Level Sweep", true},    {"Sawtooth", true},     {"Triangular", true},     {"Pulse", true},
    {"Square", true},         {"User Defined", true}, {"DTMF", true},           {"Digital Zero", false},
    {"Freq Step", true},
};
// Catches a missing or extra row, not two swapped ones.
static_assert(sizeof(kWaveforms) / sizeof(kWaveforms[0]) == kLastWaveformType + 1);

constexpr const char* kUnitsNames[] = {"dB Full Scale", "Percent Full Scale", "Volts rms", "Millivolts rms",
                                       "dBV rms",       "dBmV rms",           "dBu rms"};
static_assert(sizeof(kUnitsNames) / sizeof(kUnitsNames[0]) == kLastOutputUnits + 1);

bool IsWaveform(int32_t code) { return code >= 0 && code <= kLastWaveformType; }

}  // namespace

const char* WaveformName(int32_t code) { return IsWaveform(code) ? kWaveforms[code].name : ""; }

bool WaveformHasSettingsDialog(int32_t code) { return IsWaveform(code) && kWaveforms[code].hasDialog; }

const char* OutputUnitsName(int32_t code) { return code >= 0 && code <= kLastOutputUnits ? kUnitsNames[code] : ""; }

float GeneratorAmplitudeFactor(float level, int32_t units, float fsVoltage) {
    const double l = level;
    const double fs = fsVoltage;
    double a;
    switch (units) {
    case kUnitsDbFullScale: a = std::pow(10.0, l / 20.0); break;
    case kUnitsPercentFullScale: a = l / 100.0; break;
    case kUnitsVoltsRms: a = l / fs; break;
    case kUnitsMillivoltsRms: a = l / 1000.0 / fs; break;
    case kUnitsDbvRms: a = std::pow(10.0, l / 20.0) / fs; break;
    // Dividing by 1000 turns millivolts into volts: 60 dBmV is 1000 mV, so 1 V, and with fsVoltage
    // 2 the factor is 0.5.
    case kUnitsDbmvRms: a = std::pow(10.0, l / 20.0) / 1000.0 / fs; break;
    // 0 dBu is 0.775 V rms, so with fsVoltage 1 it gives 0.775.
    case kUnitsDbuRms: a = std::pow(10.0, l / 20.0) / fs * 0.775; break;
    default: return 1.0f;
    }
    const float factor = static_cast<float>(a);
    // 6 dB FS gives about 1.995 and so becomes 1; NaN fails both comparisons and takes the same
    // way.
    return factor > 0.0f && factor <= 1.0f ? factor : 1.0f;
}
