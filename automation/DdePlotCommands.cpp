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
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "audio/CSigGen.h"
#include "audio/SoundDeviceList.h"
#include "audio/SoundPortFactory.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/TWaveData.h"

namespace {

// A device name is compared over at most this many characters.
constexpr std::size_t kDeviceNameChars = 256;

// The word at `index` as a real; 0 when the argument has fewer words.
float RealWord(const std::vector<std::string>& words, std::size_t index) {
    return index < words.size() ? DdeArgument(words[index]).Real() : 0.0f;
}

template <class View>
void RefreshViews(View* const (&views)[2]) {
    for (View* view : views)
        if (view) view->RefreshPlot();
}

// ---- the spectrum graph, autoscale, clearing

DdeAction SpectrumPlotTypeAction(int16_t type) {
    return [type](CMainFrame& frame, const DdeArgument&) {
        for (SpectrumPlotSettings& options : frame.m_SpectrumOpts) options.PlotType = type;
        RefreshViews(frame.m_pSpectraPlot);
        return DdeAnswer::Ack;
    };
}

DdeAnswer AutoscaleSpectrum(CMainFrame& frame, const DdeArgument&) {
    for (TSpectraPlot* view : frame.m_pSpectraPlot)
        if (view) view->AutoScale();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer AutoscaleTimeSeries(CMainFrame& frame, const DdeArgument&) {
    if (frame.m_pSeriesPlot) frame.m_pSeriesPlot->AutoScale();
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

// The channels' spectra cleared (their averages, or their peak hold), then every open spectrum
// view drawn anew from them.
DdeAction ClearSpectraAction(void (TSpectralData::*clear)()) {
    return [clear](CMainFrame& frame, const DdeArgument&) {
        for (int channel = 0; channel < 2; ++channel)
            if (TSpectralData* spectrum = frame.m_Chain.Spectrum(channel)) (spectrum->*clear)();
        for (TSpectraPlot* view : frame.m_pSpectraPlot) {
            if (!view) continue;
            view->RedrawPlot(0.0f);
            view->Invalidate(true);
        }
        return DdeAnswer::Ack;
    };
}

// ---- calculations over a segment of the wave: "start end" in seconds, a missing one 0

DdeAnswer ComputeAverageSpectrum(CMainFrame& frame, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    frame.ComputeSegmentAverageSpectrum(RealWord(words, 0), RealWord(words, 1));
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer ComputeReverb(CMainFrame& frame, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    frame.ComputeReverbFromSegment(RealWord(words, 0), RealWord(words, 1));
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

// The spectrogram or surface views opened when neither is, then both channels' rebuilt from the
// segment of the wave.
template <class View>
DdeAction BuildFromWaveAction(View* (CMainFrame::*views)[2], void (CMainFrame::*toggle)(),
                              void (CMainFrame::*rebuild)(float, float, int, bool)) {
    return [=](CMainFrame& frame, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        if (!(frame.*views)[0] && !(frame.*views)[1]) {
            (frame.*toggle)();
            DdePause(kDdePauseWindow);
        }
        for (int channel = 0; channel < 2; ++channel)
            (frame.*rebuild)(RealWord(words, 0), RealWord(words, 1), channel, true);
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// ---- scales and spans

// A scale value (one real, taken as it is) into both channels' records of a view kind, then what
// shows it: `show(frame)`.
template <class Settings, class Show>
DdeAction ScaleAction(Settings (CMainFrame::*records)[2], float Settings::*field, Show show) {
    return [=](CMainFrame& frame, const DdeArgument& argument) {
        const float value = argument.Real();
        for (Settings& record : frame.*records) record.*field = value;
        show(frame);
        return DdeAnswer::Ack;
    };
}

void RefreshSpectrumViews(CMainFrame& frame) { RefreshViews(frame.m_pSpectraPlot); }
void RefreshPhaseViews(CMainFrame& frame) { RefreshViews(frame.m_pPhasePlot); }
void RebuildSpectrogramViews(CMainFrame& frame) {
    for (int channel = 0; channel < 2; ++channel)
        if (frame.m_pSpectrogram[channel]) frame.RebuildSpectrogram(channel);
}
void RebuildSurfaceViews(CMainFrame& frame) {
    for (int channel = 0; channel < 2; ++channel)
        if (frame.m_pSurfacePlot[channel]) frame.RebuildSurfacePlot(channel);
}

DdeAction SeriesScaleAction(float TimeSeriesPlotSettings::*field) {
    return [field](CMainFrame& frame, const DdeArgument& argument) {
        frame.m_SeriesOpts.*field = argument.Real();
        if (frame.m_pSeriesPlot) frame.m_pSeriesPlot->RefreshPlot();
        return DdeAnswer::Ack;
    };
}

// A span "a b" in whole hertz, negative values 0: into both records when b is above a, and the
// spectrogram and surface records leave the whole-band choice. The views are shown again in any
// case once there were two words.
template <class Settings, class Show>
DdeAction FrequencySpanAction(Settings (CMainFrame::*records)[2], Show show) {
    return [=](CMainFrame& frame, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        if (words.size() < 2) return DdeAnswer::Ack;
        const int32_t a = std::max(0, DdeArgument(words[0]).Integer());
        const int32_t b = std::max(0, DdeArgument(words[1]).Integer());
        for (Settings& record : frame.*records) {
            if (b > a) {
                record.StartFreq = float(a);
                record.StopFreq = float(b);
            }
            if constexpr (requires { record.UseFullSpan; }) record.UseFullSpan = 0;
        }
        show(frame);
        return DdeAnswer::Ack;
    };
}

void ZoomSpectrumViews(CMainFrame& frame) {
    for (int channel = 0; channel < 2; ++channel) {
        const SpectrumPlotSettings& record = frame.m_SpectrumOpts[channel];
        if (TSpectraPlot* view = frame.m_pSpectraPlot[channel])
            view->ZoomToFrequencyRange(record.StartFreq, record.StopFreq);
    }
}
void ZoomPhaseViews(CMainFrame& frame) {
    for (int channel = 0; channel < 2; ++channel) {
        const PhasePlotSettings& record = frame.m_PhaseOpts[channel];
        if (TPhasePlot* view = frame.m_pPhasePlot[channel])
            view->ZoomToFrequencyRange(record.StartFreq, record.StopFreq);
    }
}
void ShowSpectrogramSpans(CMainFrame& frame) {
    RefreshViews(frame.m_pSpectrogram);
    RebuildSpectrogramViews(frame);
}
void ShowSurfaceSpans(CMainFrame& frame) {
    RefreshViews(frame.m_pSurfacePlot);
    RebuildSurfaceViews(frame);
}

// "start end" in seconds, negative values 0: the time-series view's span when end is after
// start; the request items' time segment in any case.
DdeAnswer SetTimeSegment(CMainFrame& frame, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    if (words.size() < 2) return DdeAnswer::Ack;
    const float start = std::max(0.0f, RealWord(words, 0));
    const float end = std::max(0.0f, RealWord(words, 1));
    if (end > start) {
        frame.m_SeriesOpts.StartTime = start;
        frame.m_SeriesOpts.StopTime = end;
        if (TSeriesPlot* view = frame.m_pSeriesPlot) {
            view->SetTimeSpan(start, end);
            view->RefreshPlot();
        }
    }
    frame.m_DdeServer.TimeSegmentStart = start;
    frame.m_DdeServer.TimeSegmentEnd = end;
    return DdeAnswer::Ack;
}

// ---- the active plot as a bitmap

TPlotBase* ActivePlotView(const CMainFrame& frame) {
    int kind = 0, channel = 0;
    if (!frame.GetActivePlotKind(&kind, &channel) || channel < 0 || channel > 1) return nullptr;
    switch (kind) {
    case 1: return frame.m_pSeriesPlot;
    case 2: return frame.m_pSpectraPlot[channel];
    case 3: return frame.m_pPhasePlot[channel];
    case 4: return frame.m_pSpectrogram[channel];
    case 5: return frame.m_pSurfacePlot[channel];
    default: return nullptr;
    }
}

DdeAnswer CopyActivePlotBitmap(CMainFrame& frame, const DdeArgument&) {
    if (TPlotBase* view = ActivePlotView(frame)) view->CopyBitmapToClipboard();
    return DdeAnswer::Ack;
}

// ---- sound devices

// The device index an argument names for a direction: a one- or two-character number counted
// from 1, held inside the system's devices of that direction; otherwise a name in the list of
// the configured driver kind (-1 when no device has it).
int DeviceIndexOf(const CMainFrame& frame, const DdeArgument& argument, SoundDirection direction) {
    const std::string& text = argument.Text();
    if (text.size() <= 2) {
        const int count = GetSoundPortFactory().CountWaveAudioDevices(direction);
        return std::clamp(argument.Integer() - 1, 0, std::max(count - 1, 0));
    }
    const std::string name = text.substr(0, kDeviceNameChars);
    const int kind = frame.m_Device.SoundCardDriverMode;
    return direction == kSoundInput ? FindInputDeviceIndex(name, kind) : FindOutputDeviceIndex(name, kind);
}

// The port of the direction made anew for the chosen device, with the analyzer's format, the
// analyzer stopped around it and started again when it was running.
DdeAction SetDeviceAction(SoundDirection direction) {
    return [direction](CMainFrame& frame, const DdeArgument& argument) {
        if (argument.Empty()) return DdeAnswer::Refused;
        const int index = DeviceIndexOf(frame, argument, direction);
        // An input name that no device has changes nothing; an output one is kept as -1.
        if (direction == kSoundInput && index < 0) return DdeAnswer::Ack;
        const bool wasRunning = frame.m_bRunning != 0;
        frame.OnStop();
        DeviceSettings& device = frame.m_Device;
        if (direction == kSoundInput) {
            device.InputDeviceIndex = index;
            frame.RecreateInputPort();
        } else {
            device.OutputDeviceIndex = index;
            frame.m_SoundPorts.RecreateOutput(frame.m_FftSettings.Format);
            if (frame.m_pSigGen) frame.m_pSigGen->Rebuild();
        }
        if (wasRunning) frame.OnRun();
        return DdeAnswer::Ack;
    };
}

// ---- calibration

// The reference signal recorded, measured in both channels and turned into their ratios; the
// left channel's calibration switched on. A failed capture changes no record.
DdeAnswer Calibrate(CMainFrame& frame, const DdeArgument&) {
    const bool wasRunning = frame.m_bRunning != 0;
    frame.OnStop();
    TWaveData captured;
    const DeviceSettings& device = frame.m_Device;
    if (frame.CaptureCalibrationSignal(frame.m_FftSettings.Format, &captured, device.DaqInput,
                                       device.DAQ_PowerDownFlag != 0, device.InputDeviceIndex, device.OutputDeviceIndex,
                                       short(device.SoundCardDriverMode))) {
        CalibrationSettings(&calibration)[2] = frame.m_Calibration;
        MeasureCalibrationLevels(&captured, &calibration[0], &calibration[1]);
        ComputeCalibrationRatio(calibration[0], -1);
        ComputeCalibrationRatio(calibration[1], -1);
        calibration[0].IsEnabled = 1;
    }
    if (wasRunning) frame.OnRun();
    return DdeAnswer::Ack;
}

// Both channels' calibration switched on or off, the analyzer stopped and restarted around it;
// nothing when both are so already.
DdeAction CalibrationSwitchAction(bool enable) {
    return [enable](CMainFrame& frame, const DdeArgument&) {
        const CalibrationSettings(&calibration)[2] = frame.m_Calibration;
        const bool changes = enable ? !(calibration[0].IsEnabled && calibration[1].IsEnabled)
                                    : (calibration[0].IsEnabled || calibration[1].IsEnabled);
        if (changes)
            DdeStopAndRestart(frame, [&frame, enable] {
                for (CalibrationSettings& record : frame.m_Calibration) record.IsEnabled = enable ? 1 : 0;
            });
        return DdeAnswer::Ack;
    };
}

std::optional<std::string> CalibrationPath(const CMainFrame& frame, const DdeArgument& argument) {
    return DdeFileName(argument.Text(), GetFolder(frame.m_DataPaths, kCalibrationFolder));
}

DdeAnswer SaveCalibration(CMainFrame& frame, const DdeArgument& argument) {
    const std::optional<std::string> path = CalibrationPath(frame, argument);
    if (!path) return DdeAnswer::Refused;
    SaveCalibrationFile(path->c_str(), &frame.m_Calibration[0], &frame.m_Calibration[1]);
    return DdeAnswer::Ack;
}

DdeAnswer LoadCalibration(CMainFrame& frame, const DdeArgument& argument) {
    const std::optional<std::string> path = CalibrationPath(frame, argument);
    if (!path) return DdeAnswer::Refused;
    LoadCalibrationFile(path->c_str(), &frame.m_Calibration[0], &frame.m_Calibration[1], true);
    frame.ApplySettings();
    return DdeAnswer::Ack;
}

// "channel frequency": the right channel for the word "right", else the left. An octave-band
// spectrum is referenced by the band holding the frequency, not by a narrowband bin number,
// which would lie past its last band.
DdeAnswer CalibrateToZeroDbr(CMainFrame& frame, const DdeArgument& argument) {
    frame.OnStop();
    const std::vector<std::string> words = argument.Words(2);
    const unsigned channel = !words.empty() && DdeArgument(words[0]).Is("right") ? 1 : 0;
    const TSpectralData* spectrum = frame.m_Chain.Spectrum(int(channel));
    if (!spectrum) return DdeAnswer::Refused;
    frame.SetRelativeLevelReference(channel, spectrum->FrequencyToBin(RealWord(words, 1)), false);
    return DdeAnswer::Ack;
}

// ---- configuration files

// Only names holding ".cfg" or ".CFG" load; the load finds a bare name in the configuration
// folder itself.
DdeAnswer LoadConfig(CMainFrame& frame, const DdeArgument& argument) {
    const std::string& name = argument.Text();
    if (name.find(".cfg") == std::string::npos && name.find(".CFG") == std::string::npos) return DdeAnswer::Ack;
    frame.OnStop();
    frame.LoadConfiguration(name);
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer SaveConfig(CMainFrame& frame, const DdeArgument& argument) {
    const std::optional<std::string> path = DdeFileName(argument.Text(), GetFolder(frame.m_DataPaths, kConfigFolder));
    if (!path) return DdeAnswer::Refused;
    frame.SaveConfiguration(*path);
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

}  // namespace

void BindDdePlotCommands(DdeCommandBindings& commands) {
    // ---- the spectrum graph, autoscale, clearing
    commands.Bind(158, "[Set Spectrum Bar Graph]", SpectrumPlotTypeAction(1));
    commands.Bind(159, "[Set Spectrum Stepped Bar Graph]", SpectrumPlotTypeAction(2));
    commands.Bind(160, "[Set Spectrum Line Graph]", SpectrumPlotTypeAction(0));
    commands.Bind(161, "[Autoscale Spectrum]", AutoscaleSpectrum);
    commands.Bind(162, "[Autoscale Time Series]", AutoscaleTimeSeries);
    commands.Bind(163, "[Clear Spectrum]", ClearSpectraAction(&TSpectralData::ClearAverages));
    commands.Bind(164, "[Clear Peak Hold]", ClearSpectraAction(&TSpectralData::ResetPeakHold));

    // ---- calculations over a segment of the wave
    commands.Bind(165, "[Compute Average Spectrum ", ComputeAverageSpectrum);
    commands.Bind(166, "[Compute Reverb ", ComputeReverb);
    commands.Bind(167, "[Build Spectrogram ",
                  BuildFromWaveAction(&CMainFrame::m_pSpectrogram, &CMainFrame::OnViewSpectrogram,
                                      &CMainFrame::RebuildSpectrogramFromWave));
    commands.Bind(168, "[Build Surface ",
                  BuildFromWaveAction(&CMainFrame::m_pSurfacePlot, &CMainFrame::OnViewSurface,
                                      &CMainFrame::RebuildSurfacePlotFromWave));

    // ---- scales
    using Spectrum = SpectrumPlotSettings;
    using Phase = PhasePlotSettings;
    using Spectrogram = SpectrogramPlotSettings;
    using Surface = SurfacePlotSettings;
    commands.Bind(169, "[Set Spectrum Plot Top ",
                  ScaleAction(&CMainFrame::m_SpectrumOpts, &Spectrum::PlotTop, RefreshSpectrumViews));
    commands.Bind(170, "[Set Spectrum Plot Range ",
                  ScaleAction(&CMainFrame::m_SpectrumOpts, &Spectrum::PlotRange, RefreshSpectrumViews));
    commands.Bind(171, "[Set Time Series Plot Top ", SeriesScaleAction(&TimeSeriesPlotSettings::PlotTop));
    commands.Bind(172, "[Set Time Series Plot Range ", SeriesScaleAction(&TimeSeriesPlotSettings::PlotRange));
    commands.Bind(173, "[Set Phase Plot Top ",
                  ScaleAction(&CMainFrame::m_PhaseOpts, &Phase::PlotTop, RefreshPhaseViews));
    commands.Bind(174, "[Set Phase Plot Range ",
                  ScaleAction(&CMainFrame::m_PhaseOpts, &Phase::PlotRange, RefreshPhaseViews));
    commands.Bind(175, "[Set Spectrogram Plot Top ",
                  ScaleAction(&CMainFrame::m_SpectrogramOpts, &Spectrogram::PlotTop, RebuildSpectrogramViews));
    commands.Bind(176, "[Set Spectrogram Plot Range ",
                  ScaleAction(&CMainFrame::m_SpectrogramOpts, &Spectrogram::PlotRange, RebuildSpectrogramViews));
    commands.Bind(177, "[Set Surface Plot Top ",
                  ScaleAction(&CMainFrame::m_SurfaceOpts, &Surface::PlotTop, RebuildSurfaceViews));
    commands.Bind(178, "[Set Surface Plot Range ",
                  ScaleAction(&CMainFrame::m_SurfaceOpts, &Surface::PlotRange, RebuildSurfaceViews));

    // ---- frequency spans and the time segment
    commands.Bind(179, "[Spectrum Freq Span ", FrequencySpanAction(&CMainFrame::m_SpectrumOpts, ZoomSpectrumViews));
    commands.Bind(180, "[Phase Freq Span ", FrequencySpanAction(&CMainFrame::m_PhaseOpts, ZoomPhaseViews));
    commands.Bind(181, "[Spectrogram Freq Span ",
                  FrequencySpanAction(&CMainFrame::m_SpectrogramOpts, ShowSpectrogramSpans));
    commands.Bind(182, "[Surface Freq Span ", FrequencySpanAction(&CMainFrame::m_SurfaceOpts, ShowSurfaceSpans));
    commands.Bind(183, "[Set Time Segment ", SetTimeSegment);

    // ---- the active plot, sound devices
    commands.Bind(184, "[Copy to Clipboard as Bitmap]", CopyActivePlotBitmap);
    commands.Bind(185, "[Set Input Device ", SetDeviceAction(kSoundInput));
    commands.Bind(186, "[Set Output Device ", SetDeviceAction(kSoundOutput));

    // ---- calibration
    commands.Bind(187, "[Calibrate]", Calibrate);
    commands.Bind(188, "[Enable Calibration]", CalibrationSwitchAction(true));
    commands.Bind(189, "[Disable Calibration]", CalibrationSwitchAction(false));
    commands.Bind(190, "[Save Calibration ", SaveCalibration);
    commands.Bind(191, "[Load Calibration ", LoadCalibration);
    commands.Bind(192, "[Calibrate to Zero dBr ", CalibrateToZeroDbr);

    // ---- configuration files
    commands.Bind(193, "[Load Config ", LoadConfig);
    commands.Bind(194, "[Save Config ", SaveConfig);
}
