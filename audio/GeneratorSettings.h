#pragma once
// The signal generator's settings, kept in CMainFrame so that they outlive the generator
// window: the output levels and units and, per channel, the parameters of every waveform
// (selected or not, so switching waveforms loses nothing). The generator window and its
// dialogs edit it; the waveform builder reads it. Ranges are kept by the editors.
#include <cstdint>

inline constexpr int kMultitoneCount = 10;

struct MultitoneEntry {
    uint8_t Enabled = 0;       // ToneEnable<n>
    float FreqHz = 0.0f;       // FreqHz<n>
    float PwrDB = 0.0f;        // PwrDB<n>, level relative to the output level
    float LinearLevel = 0.0f;  // always 10^(PwrDB/20); recomputed, never stored in a file
    float PhaseDeg = 0.0f;     // PhaseDeg<n>

    bool operator==(const MultitoneEntry&) const = default;
};

struct MultitoneSettings {
    MultitoneEntry Tones[kMultitoneCount];
    uint8_t ApplyDithering = 0;

    bool operator==(const MultitoneSettings&) const = default;
};

struct NoiseBurstSettings {
    int16_t Type = 0;  // 0 white, 1 pink noise
    int32_t BurstTimeMsec = 0;
    int32_t CycleTimeMsec = 0;

    bool operator==(const NoiseBurstSettings&) const = default;
};

struct FreqSweepSettings {
    float FStartHz = 0.0f;
    float FStopHz = 0.0f;
    int32_t TimeMSec = 0;
    int32_t SweepType = 0;  // 1 linear, 2 logarithmic
    uint8_t SingleSweepFlag = 0;
    uint8_t ReturnSweepFlag = 0;

    bool operator==(const FreqSweepSettings&) const = default;
};

struct FreqStepSettings {
    float FStartHz = 0.0f;
    float FStopHz = 0.0f;
    float StepSize = 0.0f;
    int32_t OctaveNumber = 0;
    int32_t DwellTimeMSec = 0;
    int32_t StepType = 0;  // 1 linear, 2 octave
    uint8_t SingleStepFlag = 0;
    uint8_t ReturnStepFlag = 0;

    bool operator==(const FreqStepSettings&) const = default;
};

struct LevelSweepSettings {
    float StartDB = 0.0f;
    float StopDB = 0.0f;
    float FreqHz = 0.0f;
    int32_t TimeMSec = 0;

    bool operator==(const LevelSweepSettings&) const = default;
};

struct ToneBurstSettings {
    int32_t FreqHz = 0;
    int32_t BurstTimeMsec = 0;
    int32_t CycleTimeMsec = 0;

    bool operator==(const ToneBurstSettings&) const = default;
};

struct ImdSettings {
    int16_t IMDtype = 0;  // 0 and 1 the standard tone sets, 2 custom
    float LoFreqHz = 0.0f;
    float HiFreqHz = 0.0f;
    float PwrRatio = 0.0f;

    bool operator==(const ImdSettings&) const = default;
};

struct PulseSettings {
    int32_t WidthNSec = 0;        // microseconds
    int32_t RepIntervalNSec = 0;  // microseconds
    uint8_t OneShotFlag = 0;

    bool operator==(const PulseSettings&) const = default;
};

struct SawtoothSettings {
    int32_t Slope = 0;  // 1 rising, -1 falling
    float FreqHz = 0.0f;

    bool operator==(const SawtoothSettings&) const = default;
};

struct TriangularSettings {
    float FreqHz = 0.0f;

    bool operator==(const TriangularSettings&) const = default;
};

struct SquareSettings {
    float FreqHz = 0.0f;
    int32_t DutyCyclePct = 0;

    bool operator==(const SquareSettings&) const = default;
};

struct UserDefinedSettings {
    char WaveFileName[260] = {};
    uint8_t RepeatFlag = 0;

    bool operator==(const UserDefinedSettings&) const = default;
};

struct DtmfSettings {
    char KeyString[100] = {};
    int32_t PulseWidthMsec = 0;
    int32_t PulseSpacingMsec = 0;
    float TwistDB = 0.0f;
    uint8_t RepeatFlag = 0;

    bool operator==(const DtmfSettings&) const = default;
};

struct GeneratorChannelSettings {
    int32_t SigType = 0;  // the waveform code
    NoiseBurstSettings NoiseBurst;
    FreqSweepSettings FreqSweep;
    FreqStepSettings FreqStep;
    LevelSweepSettings LevelSweep;
    MultitoneSettings Tones;
    ToneBurstSettings ToneBurst;
    ImdSettings IMD;
    PulseSettings Pulse;
    SawtoothSettings Sawtooth;
    TriangularSettings Triangular;
    SquareSettings Square;
    UserDefinedSettings UserDefined;
    DtmfSettings DTMF;

    // The first-start values of one channel's signals.
    static GeneratorChannelSettings Defaults();

    bool operator==(const GeneratorChannelSettings&) const = default;
};

struct GeneratorSettings {
    float OutputLevel = 0.0f;   // left, in OutputUnits
    float OutputLevelR = 0.0f;  // right
    int32_t OutputUnits = 0;
    int16_t FSOption = 0;    // 1: the full-scale voltage is unknown
    float FSVoltage = 0.0f;  // rms volts at digital full scale
    GeneratorChannelSettings Left;
    GeneratorChannelSettings Right;
    uint8_t LockSignalGeneratorChannels = 0;  // the right channel plays the left one's signal

    // The first-start values: both channels with the first-start signals, -6 dB output.
    static GeneratorSettings Defaults();

    bool operator==(const GeneratorSettings&) const = default;
};
