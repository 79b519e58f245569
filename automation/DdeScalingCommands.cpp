// Rows 118-157 of the command language: each channel's amplitude and frequency scale, octave
// bands, weightings and spectral density, the microphone compensation, and the trigger.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "platform/core/FixedText.h"
#include "wavedata/TriggerSettings.h"

namespace {

// The channels a scaling command names: both, or one of them (and the other one too unless the
// channels are scaled independently).
enum class Side { Both, Left, Right };

// How a command's value is read: a keyword whose case is ignored (any other word gives the first
// code), an exact keyword (any other word gives none), or an integer from a list (any other
// value: none).
using ValueReader = std::optional<uint16_t> (*)(const DdeArgument&);

template <std::size_t N>
uint16_t KeywordIgnoringCase(const DdeArgument& argument, const std::array<std::string_view, N>& words) {
    for (std::size_t i = 0; i < N; ++i)
        if (argument.Is(words[i])) return uint16_t(i);
    return 0;
}

template <std::size_t N>
std::optional<uint16_t> ExactKeyword(const DdeArgument& argument, const std::array<std::string_view, N>& words) {
    for (std::size_t i = 0; i < N; ++i)
        if (argument.Text() == words[i]) return uint16_t(i);
    return std::nullopt;
}

std::optional<uint16_t> AmplitudeScale(const DdeArgument& argument) {
    return KeywordIgnoringCase(argument, std::array<std::string_view, 3>{"Linear", "Log", "LogMag"});
}
std::optional<uint16_t> FrequencyScale(const DdeArgument& argument) {
    return KeywordIgnoringCase(argument, std::array<std::string_view, 3>{"Linear", "Log", "Octave"});
}
std::optional<uint16_t> OctaveBands(const DdeArgument& argument) {
    static constexpr std::array<int32_t, 8> kBands = {1, 3, 6, 9, 12, 24, 48, 96};
    const int32_t bands = argument.Integer();
    if (std::find(kBands.begin(), kBands.end(), bands) == kBands.end()) return std::nullopt;
    return uint16_t(bands);
}
std::optional<uint16_t> Weighting(const DdeArgument& argument) {
    return ExactKeyword(argument, std::array<std::string_view, 4>{"Flat", "A", "B", "C"});
}
std::optional<uint16_t> DensityType(const DdeArgument& argument) {
    return ExactKeyword(argument, std::array<std::string_view, 2>{"0", "1"});
}

bool Independent(const AnalyzerCommands& analyzer) {
    return analyzer.GetFftSettings().IndependentScalingAndCalibration != 0;
}

// The scaling pattern: the value into the named channel's field (and the other channel's unless
// independent; the plain form into the left one, copied to the right), then the settings applied,
// by the Right form only in stereo unless `rightAppliesInMono`. With `unchangedDoesNothing` a
// value the channel (both channels, for the plain form) already has, and a value that was not
// read, change and apply nothing; without it a value that was not read sets nothing, and the
// settings are still applied.
template <class Field>
void SetScaling(AnalyzerCommands& analyzer, Side side, Field ScalingSettings::*field, std::optional<uint16_t> value,
                bool unchangedDoesNothing, bool rightAppliesInMono = false) {
    ScalingSettings left = analyzer.GetScaling(0);
    ScalingSettings right = analyzer.GetScaling(1);
    if (unchangedDoesNothing) {
        if (!value) return;
        const Field v = Field(*value);
        const bool unchanged = side == Side::Both   ? left.*field == v && right.*field == v
                               : side == Side::Left ? left.*field == v
                                                    : right.*field == v;
        if (unchanged) return;
    }
    if (value) {
        const Field v = Field(*value);
        switch (side) {
        case Side::Both: left.*field = v; break;
        case Side::Left:
            left.*field = v;
            if (!Independent(analyzer)) right.*field = v;
            break;
        case Side::Right:
            right.*field = v;
            if (!Independent(analyzer)) left.*field = v;
            break;
        }
    }
    if (side == Side::Both) right.*field = left.*field;
    analyzer.SetScaling(0, left);
    analyzer.SetScaling(1, right);
    if (side == Side::Right && analyzer.GetFftSettings().Format.NumChannels != 2 && !rightAppliesInMono) return;
    analyzer.ApplySettings();
}

struct ScalingCommand {
    const char* text;
    Side side;
    uint16_t ScalingSettings::*field;
    ValueReader read;
    bool unchangedDoesNothing;
};
constexpr std::array<ScalingCommand, 18> kScalingCommands = {{
    {"[Set Amplitude Scaling Type ", Side::Both, &ScalingSettings::AmpScaleType, AmplitudeScale, true},
    {"[Set Left Amplitude Scaling Type ", Side::Left, &ScalingSettings::AmpScaleType, AmplitudeScale, true},
    {"[Set Right Amplitude Scaling Type ", Side::Right, &ScalingSettings::AmpScaleType, AmplitudeScale, true},
    {"[Set Frequency Scaling Type ", Side::Both, &ScalingSettings::FreqScaleType, FrequencyScale, true},
    {"[Set Left Frequency Scaling Type ", Side::Left, &ScalingSettings::FreqScaleType, FrequencyScale, true},
    {"[Set Right Frequency Scaling Type ", Side::Right, &ScalingSettings::FreqScaleType, FrequencyScale, true},
    {"[Set Octave ", Side::Both, &ScalingSettings::OctaveNumber, OctaveBands, true},
    {"[Set Left Octave ", Side::Left, &ScalingSettings::OctaveNumber, OctaveBands, true},
    {"[Set Right Octave ", Side::Right, &ScalingSettings::OctaveNumber, OctaveBands, true},
    {"[Set Spectrum Weighting ", Side::Both, &ScalingSettings::StandardWeighting, Weighting, false},
    {"[Set Left Spectrum Weighting ", Side::Left, &ScalingSettings::StandardWeighting, Weighting, false},
    {"[Set Right Spectrum Weighting ", Side::Right, &ScalingSettings::StandardWeighting, Weighting, false},
    {"[Set Total Power Weighting ", Side::Both, &ScalingSettings::TotalPowerWeighting, Weighting, false},
    {"[Set Left Total Power Weighting ", Side::Left, &ScalingSettings::TotalPowerWeighting, Weighting, false},
    {"[Set Right Total Power Weighting ", Side::Right, &ScalingSettings::TotalPowerWeighting, Weighting, false},
    {"[Set PSD Type ", Side::Both, &ScalingSettings::SpectralDensityType, DensityType, false},
    {"[Set Left PSD Type ", Side::Left, &ScalingSettings::SpectralDensityType, DensityType, false},
    {"[Set Right PSD Type ", Side::Right, &ScalingSettings::SpectralDensityType, DensityType, false},
}};

struct DensityCommand {
    const char* text;
    Side side;
    uint8_t flag;
};
constexpr std::array<DensityCommand, 6> kDensityCommands = {{{"[Enable PSD]", Side::Both, 1},
                                                             {"[Enable Left PSD]", Side::Left, 1},
                                                             {"[Enable Right PSD]", Side::Right, 1},
                                                             {"[Disable PSD]", Side::Both, 0},
                                                             {"[Disable Left PSD]", Side::Left, 0},
                                                             {"[Disable Right PSD]", Side::Right, 0}}};

// A channel's spectrum takes its scaling again: with `load` its compensation is read anew from
// the settings, without it the spectrum keeps the compensation table it has.
void ApplyCompensation(AnalyzerCommands& analyzer, int channel, bool load) {
    if (TSpectralData* spectrum = analyzer.TargetSpectrum(channel))
        spectrum->ApplyScaling(analyzer.GetScaling(channel), load);
}

void SetCompensationEnabled(AnalyzerCommands& analyzer, int channel, bool on) {
    ScalingSettings scaling = analyzer.GetScaling(channel);
    scaling.MicCompEnable = on ? 1 : 0;
    analyzer.SetScaling(channel, scaling);
}

// The compensation file of the channels (0 left, 1 right, 2 both), enabled and applied.
DdeAction CompensationFileAction(int channels) {
    return [channels](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const auto path = DdeFileName(argument.Text(), GetFolder(analyzer.GetDataPaths(), kMicCompFolder));
        if (!path) return DdeAnswer::Refused;
        for (int c = 0; c < 2; ++c) {
            if (channels != 2 && channels != c) continue;
            ScalingSettings scaling = analyzer.GetScaling(c);
            scaling.MicCompEnable = 1;
            SetFixedText(scaling.MicCompFilename, *path);
            analyzer.SetScaling(c, scaling);
        }
        for (int c = 0; c < 2; ++c)
            if (channels == 2 || channels == c) ApplyCompensation(analyzer, c, true);
        return DdeAnswer::Ack;
    };
}

// One channel's compensation switched (the other's too unless independent) and applied to that
// channel's spectrum: loaded anew when switched on, kept as it is when switched off.
DdeAction CompensationSwitchAction(int channel, bool on) {
    return [channel, on](AnalyzerCommands& analyzer, const DdeArgument&) {
        SetCompensationEnabled(analyzer, channel, on);
        if (!Independent(analyzer)) SetCompensationEnabled(analyzer, 1 - channel, on);
        ApplyCompensation(analyzer, channel, on);
        return DdeAnswer::Ack;
    };
}

// Both channels' compensation switched; applied to both spectra when `apply`.
DdeAction CompensationBothAction(bool on, bool apply) {
    return [on, apply](AnalyzerCommands& analyzer, const DdeArgument&) {
        for (int c = 0; c < 2; ++c) SetCompensationEnabled(analyzer, c, on);
        if (apply)
            for (int c = 0; c < 2; ++c) ApplyCompensation(analyzer, c, on);
        return DdeAnswer::Ack;
    };
}

// The trigger record changed by `change`.
template <class Change>
void ChangeTrigger(AnalyzerCommands& analyzer, Change change) {
    TriggerSettings trigger = analyzer.GetTriggerSettings();
    change(trigger);
    analyzer.SetTriggerSettings(trigger);
}

DdeAction TriggerEnableAction(uint8_t enable) {
    return [enable](AnalyzerCommands& analyzer, const DdeArgument&) {
        ChangeTrigger(analyzer, [enable](TriggerSettings& trigger) { trigger.Enable = enable; });
        analyzer.RefreshStatusbar();
        return DdeAnswer::Ack;
    };
}

DdeAction TriggerModeAction(int32_t mode) {
    return [mode](AnalyzerCommands& analyzer, const DdeArgument&) {
        ChangeTrigger(analyzer, [mode](TriggerSettings& trigger) { trigger.Mode = mode; });
        return DdeAnswer::Ack;
    };
}

}  // namespace

void BindDdeScalingCommands(DdeCommandBindings& commands) {
    // ---- scales, octave bands, weightings, spectral density type
    for (const ScalingCommand& command : kScalingCommands) {
        commands.Bind(command.text, [command](AnalyzerCommands& analyzer, const DdeArgument& argument) {
            SetScaling(analyzer, command.side, command.field, command.read(argument), command.unchangedDoesNothing);
            return DdeAnswer::Ack;
        });
    }
    // ---- spectral density on and off; switching it on for the right channel applies in mono too
    for (const DensityCommand& command : kDensityCommands) {
        commands.Bind(command.text, [command](AnalyzerCommands& analyzer, const DdeArgument&) {
            SetScaling(analyzer, command.side, &ScalingSettings::SpectralDensityFlag, uint16_t(command.flag), false,
                       command.flag == 1);
            return DdeAnswer::Ack;
        });
    }

    // ---- microphone compensation
    commands.Bind("[Set Mic Compensation File ", CompensationFileAction(2));
    commands.Bind("[Set Left Mic Compensation File", CompensationFileAction(0));
    commands.Bind("[Set Right Mic Compensation File", CompensationFileAction(1));
    commands.Bind("[Enable Mic Compensation]", CompensationBothAction(true, false));
    commands.Bind("[Enable Left Mic Compensation]", CompensationSwitchAction(0, true));
    commands.Bind("[Enable Right Mic Compensation]", CompensationSwitchAction(1, true));
    commands.Bind("[Disable Mic Compensation]", CompensationBothAction(false, true));
    commands.Bind("[Disable Left Mic Compensation]", CompensationSwitchAction(0, false));
    commands.Bind("[Disable Right Mic Compensation]", CompensationSwitchAction(1, false));
    commands.Bind("[MicCompensation Enable]", CompensationBothAction(true, true));
    commands.Bind("[MicCompensation Disable]", CompensationBothAction(false, true));

    // ---- trigger
    commands.Bind("[Trigger On]", TriggerEnableAction(1));
    commands.Bind("[Trigger Off]", TriggerEnableAction(0));
    commands.Bind("[Trigger ReArm On]", TriggerModeAction(kTriggerModeRearm));
    commands.Bind("[Trigger ReArm Off]", TriggerModeAction(kTriggerModeRunOnce));
    commands.Bind("[Trigger Threshold ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const float threshold = float(std::clamp(argument.Integer(), 0, 100));
        ChangeTrigger(analyzer, [threshold](TriggerSettings& trigger) { trigger.Threshold = threshold; });
        return DdeAnswer::Ack;
    });
}
