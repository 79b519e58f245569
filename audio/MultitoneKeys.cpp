/*
 * Builds the multitone key names and frequency defaults in one table on the first call, and makes
 * a default record with the same numbers as the key defaults.
 */
#include "audio/MultitoneKeys.h"

#include <cmath>

const MultitoneKeyNames& MultitoneKeys() {
    static const MultitoneKeyNames names = [] {
        MultitoneKeyNames made;
        for (int k = 0; k < kMultitoneCount; ++k) {
            const std::string digit = std::to_string(k);
            made.enable[k] = "ToneEnable" + digit;
            made.frequency[k] = "FreqHz" + digit;
            made.power[k] = "PwrDB" + digit;
            made.phase[k] = "PhaseDeg" + digit;
            made.defaultHz[k] = std::to_string(1000 * (k + 1)) + ".0";
        }
        return made;
    }();
    return names;
}

// Level 0 gives 1, which is the LinearLevel DefaultMultitoneSettings stores beside its 0 dB; -20
// dB gives 0.1 and +6 dB about 1.995.
float MultitoneAmplitude(float relativeLevelDb) { return ::powf(10.0f, relativeLevelDb / 20.0f); }

MultitoneSettings DefaultMultitoneSettings() {
    MultitoneSettings tones;
    for (int k = 0; k < kMultitoneCount; ++k) {
        MultitoneEntry& tone = tones.Tones[k];
        tone.Enabled = k == 0 ? 1 : 0;
        tone.FreqHz = 1000.0f * static_cast<float>(k + 1);
        tone.PwrDB = 0.0f;
        tone.LinearLevel = 1.0f;
        tone.PhaseDeg = 0.0f;
    }
    tones.ApplyDithering = 1;
    return tones;
}
