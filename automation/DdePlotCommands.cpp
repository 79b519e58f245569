// Rows 158-194 of the command language: the spectrum graph style, autoscale and clearing, the
// calculations over a segment of the wave, plot scales and frequency spans, the time segment, the
// active plot as a bitmap, the sound devices, calibration and configuration files.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "analysis/CalibrationMeasurement.h"
#include "analysis/CalibrationRatio.h"
#include "analysis/FftSettings.h"
#include "analysis/TSpectralData.h"
#include "app/DataPaths.h"
#include "app/MainMenu.h"
#include "audio/CSigGen.h"
#include "audio/DeviceSettings.h"
#include "audio/SoundDeviceList.h"
#include "audio/SoundPortFactory.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "plots/PhasePlotSettings.h"
#include "plots/SpectrogramPlotSettings.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SurfacePlotSettings.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/TWaveData.h"

namespace {

// A device name is compared over at most this many characters.
constexpr std::size_t kDeviceNameChars = 256;

// The view kinds of PlotViewOf.
constexpr int kTimeSeriesKind = 1;
constexpr int kSpectrumKind = 2;
constexpr int kPhaseKind = 3;
constexpr int kSpectrogramKind = 4;
constexpr int kSurfaceKind = 5;

// The word at `index` as a real; 0 when the argument has fewer words.
float RealWord(const std::vector<std::string>& words, std::size_t index) {
    return index < words.size() ? DdeArgument(words[index]).Real() : 0.0f;
}

// Both channels' open views of a kind refreshed.
void RefreshViews(AnalyzerCommands& analyzer, int kind) {
    for (int channel = 0; channel < 2; ++channel)
        if (TPlotBase* view = analyzer.PlotViewOf(kind, channel)) view->RefreshPlot();
}

// The getter and setter of a per-channel record of the views.
template <class Settings>
struct ViewRecords {
    const Settings& (AnalyzerCommands::*get)(int channel) const;
    void (AnalyzerCommands::*set)(int channel, const Settings& settings);
};
constexpr ViewRecords<SpectrumPlotSettings> kSpectrumRecords{&AnalyzerCommands::GetSpectrumPlotSettings,
                                                             &AnalyzerCommands::SetSpectrumPlotSettings};
constexpr ViewRecords<PhasePlotSettings> kPhaseRecords{&AnalyzerCommands::GetPhasePlotSettings,
                                                       &AnalyzerCommands::SetPhasePlotSettings};
constexpr ViewRecords<SpectrogramPlotSettings> kSpectrogramRecords{&AnalyzerCommands::GetSpectrogramPlotSettings,
                                                                   &AnalyzerCommands::SetSpectrogramPlotSettings};
constexpr ViewRecords<SurfacePlotSettings> kSurfaceRecords{&AnalyzerCommands::GetSurfacePlotSettings,
                                                           &AnalyzerCommands::SetSurfacePlotSettings};

// Both channels' records of a kind changed by `change`.
template <class Settings, class Change>
void ChangeBothRecords(AnalyzerCommands& analyzer, const ViewRecords<Settings>& records, Change change) {
    for (int channel = 0; channel < 2; ++channel) {
        Settings record = (analyzer.*records.get)(channel);
        change(record);
        (analyzer.*records.set)(channel, record);
    }
}

// ---- the spectrum graph, autoscale, clearing

DdeAction SpectrumPlotTypeAction(int16_t type) {
    return [type](AnalyzerCommands& analyzer, const DdeArgument&) {
        ChangeBothRecords(analyzer, kSpectrumRecords,
                          [type](SpectrumPlotSettings& options) { options.PlotType = type; });
        RefreshViews(analyzer, kSpectrumKind);
        return DdeAnswer::Ack;
    };
}

DdeAnswer AutoscaleSpectrum(AnalyzerCommands& analyzer, const DdeArgument&) {
    for (int channel = 0; channel < 2; ++channel)
        if (TSpectraPlot* view = analyzer.SpectrumView(channel)) view->AutoScale();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer AutoscaleTimeSeries(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (TSeriesPlot* view = analyzer.SeriesView()) view->AutoScale();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

// The channels' spectra cleared (their averages, or their peak hold), then every open spectrum
// view drawn anew from them.
DdeAction ClearSpectraAction(void (TSpectralData::*clear)()) {
    return [clear](AnalyzerCommands& analyzer, const DdeArgument&) {
        for (int channel = 0; channel < 2; ++channel)
            if (TSpectralData* spectrum = analyzer.TargetSpectrum(channel)) (spectrum->*clear)();
        for (int channel = 0; channel < 2; ++channel) {
            TSpectraPlot* view = analyzer.SpectrumView(channel);
            if (!view) continue;
            view->RedrawPlot(0.0f);
            view->Invalidate(true);
        }
        return DdeAnswer::Ack;
    };
}

// ---- calculations over a segment of the wave: "start end" in seconds, a missing one 0

DdeAnswer ComputeAverageSpectrum(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    analyzer.ComputeSegmentAverageSpectrum(RealWord(words, 0), RealWord(words, 1));
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer ComputeReverb(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    analyzer.ComputeReverbFromSegment(RealWord(words, 0), RealWord(words, 1));
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

// The spectrogram or surface views opened when neither is, then both channels' rebuilt from the
// segment of the wave.
DdeAction BuildFromWaveAction(int kind, int toggleCommand, void (AnalyzerCommands::*rebuild)(float, float, int, bool)) {
    return [=](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        const float start = RealWord(words, 0), end = RealWord(words, 1);
        if (!analyzer.PlotViewOf(kind, 0) && !analyzer.PlotViewOf(kind, 1)) {
            analyzer.OnCommand(toggleCommand);
            DdePause(kDdePauseWindow);
        }
        for (int channel = 0; channel < 2; ++channel) (analyzer.*rebuild)(start, end, channel, true);
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// ---- scales and spans

// A scale value (one real, taken as it is) into both channels' records of a view kind, then what
// shows it: `show(analyzer)`.
template <class Settings, class Show>
DdeAction ScaleAction(ViewRecords<Settings> records, float Settings::*field, Show show) {
    return [=](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const float value = argument.Real();
        ChangeBothRecords(analyzer, records, [&](Settings& record) { record.*field = value; });
        show(analyzer);
        return DdeAnswer::Ack;
    };
}

void RefreshSpectrumViews(AnalyzerCommands& analyzer) { RefreshViews(analyzer, kSpectrumKind); }
void RefreshPhaseViews(AnalyzerCommands& analyzer) { RefreshViews(analyzer, kPhaseKind); }
void RebuildSpectrogramViews(AnalyzerCommands& analyzer) {
    for (int channel = 0; channel < 2; ++channel)
        if (analyzer.PlotViewOf(kSpectrogramKind, channel)) analyzer.RebuildSpectrogram(channel);
}
void RebuildSurfaceViews(AnalyzerCommands& analyzer) {
    for (int channel = 0; channel < 2; ++channel)
        if (analyzer.PlotViewOf(kSurfaceKind, channel)) analyzer.RebuildSurfacePlot(channel);
}

DdeAction SeriesScaleAction(float TimeSeriesPlotSettings::*field) {
    return [field](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        TimeSeriesPlotSettings options = analyzer.GetTimeSeriesPlotSettings();
        options.*field = argument.Real();
        analyzer.SetTimeSeriesPlotSettings(options);
        if (TSeriesPlot* view = analyzer.SeriesView()) view->RefreshPlot();
        return DdeAnswer::Ack;
    };
}

// A span "a b" in whole hertz, negative values 0: into both records when b is above a, and the
// spectrogram and surface records leave the whole-band choice. The views are shown again in any
// case once there were two words.
template <class Settings, class Show>
DdeAction FrequencySpanAction(ViewRecords<Settings> records, Show show) {
    return [=](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        if (words.size() < 2) return DdeAnswer::Ack;
        const int32_t a = std::max(0, DdeArgument(words[0]).Integer());
        const int32_t b = std::max(0, DdeArgument(words[1]).Integer());
        ChangeBothRecords(analyzer, records, [&](Settings& record) {
            if (b > a) {
                record.StartFreq = float(a);
                record.StopFreq = float(b);
            }
            if constexpr (requires { record.UseFullSpan; }) record.UseFullSpan = 0;
        });
        show(analyzer);
        return DdeAnswer::Ack;
    };
}

void ZoomSpectrumViews(AnalyzerCommands& analyzer) {
    for (int channel = 0; channel < 2; ++channel) {
        const SpectrumPlotSettings& record = analyzer.GetSpectrumPlotSettings(channel);
        if (TSpectraPlot* view = analyzer.SpectrumView(channel))
            view->ZoomToFrequencyRange(record.StartFreq, record.StopFreq);
    }
}
void ZoomPhaseViews(AnalyzerCommands& analyzer) {
    for (int channel = 0; channel < 2; ++channel) {
        const PhasePlotSettings& record = analyzer.GetPhasePlotSettings(channel);
        if (TPhasePlot* view = analyzer.PhaseView(channel))
            view->ZoomToFrequencyRange(record.StartFreq, record.StopFreq);
    }
}
void ShowSpectrogramSpans(AnalyzerCommands& analyzer) {
    RefreshViews(analyzer, kSpectrogramKind);
    RebuildSpectrogramViews(analyzer);
}
void ShowSurfaceSpans(AnalyzerCommands& analyzer) {
    RefreshViews(analyzer, kSurfaceKind);
    RebuildSurfaceViews(analyzer);
}

// "start end" in seconds, negative values 0: the time-series view's span when end is after
// start; the request items' time segment in any case.
DdeAnswer SetTimeSegment(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    if (words.size() < 2) return DdeAnswer::Ack;
    const float start = std::max(0.0f, RealWord(words, 0));
    const float end = std::max(0.0f, RealWord(words, 1));
    if (end > start) {
        TimeSeriesPlotSettings options = analyzer.GetTimeSeriesPlotSettings();
        options.StartTime = start;
        options.StopTime = end;
        analyzer.SetTimeSeriesPlotSettings(options);
        if (TSeriesPlot* view = analyzer.SeriesView()) {
            view->SetTimeSpan(start, end);
            view->RefreshPlot();
        }
    }
    analyzer.SetDdeTimeSegment(start, end);
    return DdeAnswer::Ack;
}

// ---- the active plot as a bitmap

TPlotBase* ActivePlotView(const AnalyzerCommands& analyzer) {
    int kind = 0, channel = 0;
    if (!analyzer.GetActivePlotKind(&kind, &channel) || channel < 0 || channel > 1) return nullptr;
    return analyzer.PlotViewOf(kind, channel);
}

DdeAnswer CopyActivePlotBitmap(AnalyzerCommands& analyzer, const DdeArgument&) {
    if (TPlotBase* view = ActivePlotView(analyzer)) view->CopyBitmapToClipboard();
    return DdeAnswer::Ack;
}

// ---- sound devices

// The device index an argument names for a direction: a one- or two-character number counted
// from 1, held inside the system's devices of that direction; otherwise a name in the list of
// the configured driver kind (-1 when no device has it).
int DeviceIndexOf(const AnalyzerCommands& analyzer, const DdeArgument& argument, SoundDirection direction) {
    const std::string& text = argument.Text();
    if (text.size() <= 2) {
        const int count = GetSoundPortFactory().CountWaveAudioDevices(direction);
        return std::clamp(argument.Integer() - 1, 0, std::max(count - 1, 0));
    }
    const std::string name = text.substr(0, kDeviceNameChars);
    const int kind = analyzer.GetDeviceSettings().SoundCardDriverMode;
    return direction == kSoundInput ? FindInputDeviceIndex(name, kind) : FindOutputDeviceIndex(name, kind);
}

// The port of the direction made anew for the chosen device, with the analyzer's format, the
// analyzer stopped around it and started again when it was running.
DdeAction SetDeviceAction(SoundDirection direction) {
    return [direction](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        if (argument.Empty()) return DdeAnswer::Refused;
        const int index = DeviceIndexOf(analyzer, argument, direction);
        // An input name that no device has changes nothing; an output one is kept as -1.
        if (direction == kSoundInput && index < 0) return DdeAnswer::Ack;
        const bool wasRunning = analyzer.IsRunning();
        analyzer.OnStop();
        DeviceSettings device = analyzer.GetDeviceSettings();
        (direction == kSoundInput ? device.InputDeviceIndex : device.OutputDeviceIndex) = index;
        analyzer.SetDeviceSettings(device);
        if (direction == kSoundInput) {
            analyzer.RecreateInputPort();
        } else {
            analyzer.RecreateOutputPort();
            if (CSigGen* generator = analyzer.GeneratorWindow()) generator->Rebuild();
        }
        if (wasRunning) analyzer.ResumeRun();
        return DdeAnswer::Ack;
    };
}

// ---- calibration

// The reference signal recorded, measured in both channels and turned into their ratios; the
// left channel's calibration switched on. A failed capture changes no record.
DdeAnswer Calibrate(AnalyzerCommands& analyzer, const DdeArgument&) {
    const bool wasRunning = analyzer.IsRunning();
    analyzer.OnStop();
    TWaveData captured;
    const DeviceSettings& device = analyzer.GetDeviceSettings();
    if (analyzer.CaptureCalibrationSignal(analyzer.GetFftSettings().Format, &captured, device.DaqInput,
                                          device.DAQ_PowerDownFlag != 0, device.InputDeviceIndex,
                                          device.OutputDeviceIndex, short(device.SoundCardDriverMode))) {
        CalibrationSettings left = analyzer.GetCalibration(0), right = analyzer.GetCalibration(1);
        MeasureCalibrationLevels(&captured, &left, &right);
        ComputeCalibrationRatio(left, -1);
        ComputeCalibrationRatio(right, -1);
        left.IsEnabled = 1;
        analyzer.SetCalibration(0, left);
        analyzer.SetCalibration(1, right);
    }
    if (wasRunning) analyzer.ResumeRun();
    return DdeAnswer::Ack;
}

// Both channels' calibration switched on or off, the analyzer stopped and restarted around it;
// nothing when both are so already.
DdeAction CalibrationSwitchAction(bool enable) {
    return [enable](AnalyzerCommands& analyzer, const DdeArgument&) {
        const bool leftOn = analyzer.GetCalibration(0).IsEnabled, rightOn = analyzer.GetCalibration(1).IsEnabled;
        const bool changes = enable ? !(leftOn && rightOn) : (leftOn || rightOn);
        if (changes)
            DdeStopAndRestart(analyzer, [&analyzer, enable] {
                for (int channel = 0; channel < 2; ++channel) {
                    CalibrationSettings record = analyzer.GetCalibration(channel);
                    record.IsEnabled = enable ? 1 : 0;
                    analyzer.SetCalibration(channel, record);
                }
            });
        return DdeAnswer::Ack;
    };
}

std::optional<std::string> CalibrationPath(const AnalyzerCommands& analyzer, const DdeArgument& argument) {
    return DdeFileName(argument.Text(), GetFolder(analyzer.GetDataPaths(), kCalibrationFolder));
}

DdeAnswer SaveCalibration(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::optional<std::string> path = CalibrationPath(analyzer, argument);
    if (!path) return DdeAnswer::Refused;
    CalibrationSettings left = analyzer.GetCalibration(0), right = analyzer.GetCalibration(1);
    SaveCalibrationFile(path->c_str(), &left, &right);
    return DdeAnswer::Ack;
}

DdeAnswer LoadCalibration(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::optional<std::string> path = CalibrationPath(analyzer, argument);
    if (!path) return DdeAnswer::Refused;
    CalibrationSettings left = analyzer.GetCalibration(0), right = analyzer.GetCalibration(1);
    LoadCalibrationFile(path->c_str(), &left, &right, true);
    analyzer.SetCalibration(0, left);
    analyzer.SetCalibration(1, right);
    analyzer.ApplySettings();
    return DdeAnswer::Ack;
}

// "channel frequency": the right channel for the word "right", else the left. An octave-band
// spectrum is referenced by the band holding the frequency, not by a narrowband bin number,
// which would lie past its last band.
DdeAnswer CalibrateToZeroDbr(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    const float frequency = RealWord(words, 1);
    analyzer.OnStop();
    const unsigned channel = !words.empty() && DdeArgument(words[0]).Is("right") ? 1 : 0;
    const TSpectralData* spectrum = analyzer.TargetSpectrum(int32_t(channel));
    if (!spectrum) return DdeAnswer::Refused;
    analyzer.SetRelativeLevelReference(channel, spectrum->FrequencyToBin(frequency), false);
    return DdeAnswer::Ack;
}

// ---- configuration files

// Only names holding ".cfg" or ".CFG" load; the load finds a bare name in the configuration
// folder itself.
DdeAnswer LoadConfig(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::string& name = argument.Text();
    if (name.find(".cfg") == std::string::npos && name.find(".CFG") == std::string::npos) return DdeAnswer::Ack;
    analyzer.OnStop();
    analyzer.LoadConfiguration(name);
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer SaveConfig(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::optional<std::string> path =
        DdeFileName(argument.Text(), GetFolder(analyzer.GetDataPaths(), kConfigFolder));
    if (!path) return DdeAnswer::Refused;
    analyzer.SaveConfiguration(*path);
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

}  // namespace

void BindDdePlotCommands(DdeCommandBindings& commands) {
    // ---- the spectrum graph, autoscale, clearing
    commands.Bind("[Set Spectrum Bar Graph]", SpectrumPlotTypeAction(1));
    commands.Bind("[Set Spectrum Stepped Bar Graph]", SpectrumPlotTypeAction(2));
    commands.Bind("[Set Spectrum Line Graph]", SpectrumPlotTypeAction(0));
    commands.Bind("[Autoscale Spectrum]", AutoscaleSpectrum);
    commands.Bind("[Autoscale Time Series]", AutoscaleTimeSeries);
    commands.Bind("[Clear Spectrum]", ClearSpectraAction(&TSpectralData::ClearAverages));
    commands.Bind("[Clear Peak Hold]", ClearSpectraAction(&TSpectralData::ResetPeakHold));

    // ---- calculations over a segment of the wave
    commands.Bind("[Compute Average Spectrum ", ComputeAverageSpectrum);
    commands.Bind("[Compute Reverb ", ComputeReverb);
    commands.Bind("[Build Spectrogram ", BuildFromWaveAction(kSpectrogramKind, kCmdViewSpectrogram,
                                                             &AnalyzerCommands::RebuildSpectrogramFromWave));
    commands.Bind("[Build Surface ",
                  BuildFromWaveAction(kSurfaceKind, kCmdViewSurface, &AnalyzerCommands::RebuildSurfacePlotFromWave));

    // ---- scales
    using Spectrum = SpectrumPlotSettings;
    using Phase = PhasePlotSettings;
    using Spectrogram = SpectrogramPlotSettings;
    using Surface = SurfacePlotSettings;
    commands.Bind("[Set Spectrum Plot Top ", ScaleAction(kSpectrumRecords, &Spectrum::PlotTop, RefreshSpectrumViews));
    commands.Bind("[Set Spectrum Plot Range ",
                  ScaleAction(kSpectrumRecords, &Spectrum::PlotRange, RefreshSpectrumViews));
    commands.Bind("[Set Time Series Plot Top ", SeriesScaleAction(&TimeSeriesPlotSettings::PlotTop));
    commands.Bind("[Set Time Series Plot Range ", SeriesScaleAction(&TimeSeriesPlotSettings::PlotRange));
    commands.Bind("[Set Phase Plot Top ", ScaleAction(kPhaseRecords, &Phase::PlotTop, RefreshPhaseViews));
    commands.Bind("[Set Phase Plot Range ", ScaleAction(kPhaseRecords, &Phase::PlotRange, RefreshPhaseViews));
    commands.Bind("[Set Spectrogram Plot Top ",
                  ScaleAction(kSpectrogramRecords, &Spectrogram::PlotTop, RebuildSpectrogramViews));
    commands.Bind("[Set Spectrogram Plot Range ",
                  ScaleAction(kSpectrogramRecords, &Spectrogram::PlotRange, RebuildSpectrogramViews));
    commands.Bind("[Set Surface Plot Top ", ScaleAction(kSurfaceRecords, &Surface::PlotTop, RebuildSurfaceViews));
    commands.Bind("[Set Surface Plot Range ", ScaleAction(kSurfaceRecords, &Surface::PlotRange, RebuildSurfaceViews));

    // ---- frequency spans and the time segment
    commands.Bind("[Spectrum Freq Span ", FrequencySpanAction(kSpectrumRecords, ZoomSpectrumViews));
    commands.Bind("[Phase Freq Span ", FrequencySpanAction(kPhaseRecords, ZoomPhaseViews));
    commands.Bind("[Spectrogram Freq Span ", FrequencySpanAction(kSpectrogramRecords, ShowSpectrogramSpans));
    commands.Bind("[Surface Freq Span ", FrequencySpanAction(kSurfaceRecords, ShowSurfaceSpans));
    commands.Bind("[Set Time Segment ", SetTimeSegment);

    // ---- the active plot, sound devices
    commands.Bind("[Copy to Clipboard as Bitmap]", CopyActivePlotBitmap);
    commands.Bind("[Set Input Device ", SetDeviceAction(kSoundInput));
    commands.Bind("[Set Output Device ", SetDeviceAction(kSoundOutput));

    // ---- calibration
    commands.Bind("[Calibrate]", Calibrate);
    commands.Bind("[Enable Calibration]", CalibrationSwitchAction(true));
    commands.Bind("[Disable Calibration]", CalibrationSwitchAction(false));
    commands.Bind("[Save Calibration ", SaveCalibration);
    commands.Bind("[Load Calibration ", LoadCalibration);
    commands.Bind("[Calibrate to Zero dBr ", CalibrateToZeroDbr);

    // ---- configuration files
    commands.Bind("[Load Config ", LoadConfig);
    commands.Bind("[Save Config ", SaveConfig);
}
