#pragma once
// The signal generator's codes: the waveforms (with the names of the generator's waveform lists
// and whether a settings dialog stands behind the Details button) and the output level units
// (with the names of the level dialog and the linear amplitude factor a level gives, 1.0 being
// digital full scale). Pure functions; any thread.
#include <cstdint>

enum WaveformType : int32_t {
    kWaveWhiteNoise = 0,
    kWavePinkNoise = 1,
    kWaveNoiseBurst = 2,
    kWaveTone1kHz = 3,
    kWaveMultipleTones = 4,
    kWaveToneBurst = 5,
    kWaveImdTones = 6,
    kWaveFreqSweep = 7,
    kWaveLevelSweep = 8,
    kWaveSawtooth = 9,
    kWaveTriangular = 10,
    kWavePulse = 11,
    kWaveSquare = 12,
    kWaveUserDefined = 13,
    kWaveDtmf = 14,
    kWaveDigitalZero = 15,
    kWaveFreqStep = 16,
};
// The largest code the editors store; a channel with a larger code (only an edited configuration
// file holds one) stays silent.
inline constexpr int32_t kLastWaveformType = kWaveFreqStep;

enum GeneratorOutputUnits : int32_t {
    kUnitsDbFullScale = 0,
    kUnitsPercentFullScale = 1,
    kUnitsVoltsRms = 2,
    kUnitsMillivoltsRms = 3,
    kUnitsDbvRms = 4,
    kUnitsDbmvRms = 5,
    kUnitsDbuRms = 6,
};
inline constexpr int32_t kLastOutputUnits = kUnitsDbuRms;

// "White Noise" ... "Freq Step"; "" for a code outside 0 to 16.
const char* WaveformName(int32_t code);
// False for the waveforms without settings (white and pink noise, the 1 kHz tone, digital zero)
// and for unknown codes.
bool WaveformHasSettingsDialog(int32_t code);

// "dB Full Scale" ... "dBu rms"; "" for an unknown code.
const char* OutputUnitsName(int32_t code);

// The linear amplitude of `level` in `units`, with `fsVoltage` the rms voltage of digital full
// scale: dB FS 10^(L/20), percent L/100, volts L/FS, millivolts L/1000/FS, dBV 10^(L/20)/FS,
// dBmV 10^(L/20)/1000/FS, dBu 10^(L/20)/FS x 0.775. A factor outside (0, 1] (NaN included)
// becomes 1; an unknown units code gives 1.
float GeneratorAmplitudeFactor(float level, int32_t units, float fsVoltage);
