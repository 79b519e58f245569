#pragma once
// The pure half of the generator's waveform settings dialogs: for each dialog its control ids,
// what its controls show for a settings group (Fill), and the checks its OK runs on what the
// user left in them (Store). The dialog widgets (CNoiseBurst ... CDTMF) build their controls with
// these ids and move DialogForms to and from them.
//
// Store reads the controls in the dialog's order and checks each value as it is read: the first
// value outside its range gives that check's message (the dialog shows it and stays open) and
// leaves the group as it was; when every check passes the values are stored and the result is
// "". Edits are read like text buffers of 20 or 80 characters and converted like atof and atoi
// (DialogFormText.h). A value that is not a number (NaN) fails every range. `nyquist` is the
// generator's sampling rate / 2. Pure code; any thread.
#include <string>

#include "audio/GeneratorSettings.h"
#include "platform/core/DialogForm.h"

// Control ids shared by every dialog of the family.
struct GeneratorDialogIds {
    enum : int { kOk = 1, kCancel = 2, kHelp = 1001 };
};

struct NoiseBurstIds {
    enum : int {
        kDialog = 146,
        kHelpContext = 560,
        kWhiteNoise = 1888,
        kPinkNoise = 1889,
        kBurstTime = 1890,
        kCycleTime = 1891
    };
};
struct ToneBurstIds {
    enum : int { kDialog = 147, kHelpContext = 550, kFrequency = 1893, kBurstTime = 1890, kCycleTime = 1891 };
};
struct SawtoothIds {
    enum : int { kDialog = 148, kHelpContext = 490, kFrequency = 1895, kPositive = 1896, kNegative = 1897 };
};
struct ImdIds {
    enum : int {
        kDialog = 150,
        kHelpContext = 520,
        kStandardSet1 = 1930,
        kStandardSet2 = 1931,
        kCustomSet = 1932,
        kLowFrequency = 1933,
        kHighFrequency = 1934,
        kRatio = 1935
    };
};
struct TriangularIds {
    enum : int { kDialog = 151, kHelpContext = 480, kFrequency = 1937 };
};
struct SquareIds {
    enum : int { kDialog = 152, kHelpContext = 460, kFrequency = 1939, kDutyCycle = 1940 };
};
struct PulseIds {
    enum : int { kDialog = 153, kHelpContext = 470, kWidth = 1942, kInterval = 1943, kSingleShot = 1944 };
};
struct UserWaveIds {
    enum : int { kDialog = 154, kHelpContext = 450, kPick = 1946, kFileName = 1947, kRepeat = 1978 };
};
struct LevelSweepIds {
    enum : int {
        kDialog = 155,
        kHelpContext = 500,
        kStartLevel = 1953,
        kStopLevel = 1954,
        kFrequency = 1955,
        kTime = 1956
    };
};
struct FreqSweepIds {
    enum : int {
        kDialog = 156,
        kHelpContext = 510,
        kTime = 1956,
        kStartFrequency = 1958,
        kStopFrequency = 1959,
        kLinear = 1960,
        kLogarithmic = 1961,
        kJumpBack = 1962,
        kSweepBack = 1963,
        kSingleSweep = 1964
    };
};
struct FreqStepIds {
    enum : int {
        kDialog = 157,
        kHelpContext = 515,
        kStartFrequency = 1958,
        kStopFrequency = 1959,
        kJumpBack = 1962,
        kOctave = 1966,
        kLinear = 1967,
        kSinglePass = 1968,
        kStepBack = 1969,
        kDwellTime = 1970,
        kStepSize = 1971,
        kOctaveList = 1972
    };
};
struct DtmfIds {
    enum : int {
        kDialog = 158,
        kHelpContext = 580,
        kKeyString = 1973,
        kRepeat = 1975,
        kPulseWidth = 1977,
        kSpacing = 1943,
        kTwist = 1944
    };
};

class WaveformDialogForms {
public:
    // The octave list of the frequency-step dialog: the item data (steps per octave) in order,
    // shown as "1/<n> Octave".
    static constexpr int kOctaveSteps[] = {1, 3, 6, 9, 12, 24, 48, 96};
    static constexpr int kSweepTimeMinMs = 1;
    static constexpr int kSweepTimeMaxMs = 600000;

    static DialogForm FillNoiseBurst(const NoiseBurstSettings& s);
    static std::string StoreNoiseBurst(const DialogForm& form, NoiseBurstSettings& s);

    static DialogForm FillToneBurst(const ToneBurstSettings& s);
    static std::string StoreToneBurst(const DialogForm& form, int nyquist, ToneBurstSettings& s);

    static DialogForm FillSawtooth(const SawtoothSettings& s);
    static std::string StoreSawtooth(const DialogForm& form, int nyquist, SawtoothSettings& s);

    // The standard sets store the custom edits as they are; only the custom set is checked.
    static DialogForm FillImd(const ImdSettings& s);
    static std::string StoreImd(const DialogForm& form, int nyquist, ImdSettings& s);

    static DialogForm FillTriangular(const TriangularSettings& s);
    static std::string StoreTriangular(const DialogForm& form, int nyquist, TriangularSettings& s);

    static DialogForm FillSquare(const SquareSettings& s);
    static std::string StoreSquare(const DialogForm& form, int nyquist, SquareSettings& s);

    // Widths and intervals from one sample period (1000000 / (2 x nyquist) microseconds) up to
    // 100000 and 10000000 periods; for a limit of 0 or less from 200 to 20000000 and 2000000000.
    static DialogForm FillPulse(const PulseSettings& s);
    static std::string StorePulse(const DialogForm& form, int nyquist, PulseSettings& s);

    // No checks: the file name and the repeat flag are stored as they are.
    static DialogForm FillUserWave(const UserDefinedSettings& s);
    static std::string StoreUserWave(const DialogForm& form, UserDefinedSettings& s);

    static DialogForm FillLevelSweep(const LevelSweepSettings& s);
    static std::string StoreLevelSweep(const DialogForm& form, int nyquist, LevelSweepSettings& s);

    static DialogForm FillFreqSweep(const FreqSweepSettings& s);
    static std::string StoreFreqSweep(const DialogForm& form, int nyquist, FreqSweepSettings& s);

    static DialogForm FillFreqStep(const FreqStepSettings& s);
    static std::string StoreFreqStep(const DialogForm& form, int nyquist, FreqStepSettings& s);

    // The key string is not checked; characters that are no DTMF key play as silence.
    static DialogForm FillDtmf(const DtmfSettings& s);
    static std::string StoreDtmf(const DialogForm& form, DtmfSettings& s);
};
