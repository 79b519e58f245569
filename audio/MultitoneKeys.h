#pragma once
// The keys of a MultitoneSettings in the analyzer's text files, shared by the configuration
// file's sections "Tones" and "TonesR" and by multitone files (.tones, section "Tones"), in the
// order they are written: ApplyDithering, ToneEnable0-9, FreqHz0-9, PwrDB0-9, PhaseDeg0-9, each
// with the default its reader takes for a missing key. The linear amplitudes are no keys: the
// reader recomputes them. Also the record's defaults. Pure code; any thread.
#include <string>

#include "audio/GeneratorSettings.h"

// The key names of the ten tones and their frequency defaults, made once: a configuration
// visits them at every read and write.
struct MultitoneKeyNames {
    std::string enable[kMultitoneCount];     // ToneEnable0-9
    std::string frequency[kMultitoneCount];  // FreqHz0-9
    std::string power[kMultitoneCount];      // PwrDB0-9
    std::string phase[kMultitoneCount];      // PhaseDeg0-9
    std::string defaultHz[kMultitoneCount];  // "1000.0" to "10000.0"
};
const MultitoneKeyNames& MultitoneKeys();

// Visits every key with `io.Flag(key, field, default)` or `io.Real(key, field, default)`.
template <class Io>
void VisitMultitoneKeys(MultitoneSettings& tones, Io& io) {
    const MultitoneKeyNames& names = MultitoneKeys();
    io.Flag("ApplyDithering", tones.ApplyDithering, "1");
    for (int k = 0; k < kMultitoneCount; ++k) io.Flag(names.enable[k], tones.Tones[k].Enabled, k == 0 ? "1" : "0");
    for (int k = 0; k < kMultitoneCount; ++k)
        io.Real(names.frequency[k], tones.Tones[k].FreqHz, names.defaultHz[k].c_str());
    for (int k = 0; k < kMultitoneCount; ++k) io.Real(names.power[k], tones.Tones[k].PwrDB, "0.0");
    for (int k = 0; k < kMultitoneCount; ++k) io.Real(names.phase[k], tones.Tones[k].PhaseDeg, "0.0");
}

// 10^(dB / 20) in single precision: the linear amplitude of a tone's relative level.
float MultitoneAmplitude(float relativeLevelDb);

// Tone 0 enabled at 1000 Hz, tones 1 to 9 disabled at 2000 to 10000 Hz, every level 0 dB (linear
// amplitude 1) and phase 0, dithering on.
MultitoneSettings DefaultMultitoneSettings();
