// Rows 1-49 of the command language: run control, peak hold and averaging, channel processing,
// overlap and FFT size, the operating mode, the sampling format and decimation, and the window.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "plots/TSpectraPlot.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int32_t kMaxAverageBlocksAsked = 1000;
constexpr int32_t kAverageBlocksBeyondAsked = 10000000;
constexpr int32_t kMeterAverageBlocksMost = 4;
constexpr int kOverlapMost = 99;

void RefreshStatusSettings(CMainFrame& frame) {
    if (frame.m_pStatusbar) frame.m_pStatusbar->Refresh(2);
}

// Starts as the Run button would, without touching the counted-run request.
void StartByMode(CMainFrame& frame) {
    if (frame.m_OperatingMode == kModeRealTime || frame.m_OperatingMode == kModeRecorder) frame.StartInput();
    if (frame.m_OperatingMode == kModePostProcess) frame.StartPostProcessing();
}

void SetRecordingPause(CMainFrame& frame, bool paused) {
    if (frame.m_pWaveFile) frame.m_pWaveFile->m_bPaused = paused ? 1 : 0;
}

// The peak-hold mode of both channels' views and of every spectrum of the chain.
void SetPeakHold(CMainFrame& frame, int16_t mode) {
    for (SpectrumPlotSettings& options : frame.m_SpectrumOpts) options.PeakHold = mode;
    const ChainSpectra chain = frame.m_Chain.OwnSpectra();
    for (TSpectralData* spectrum : {chain.left, chain.right, chain.combined, chain.coherence})
        if (spectrum) spectrum->SetPeakHoldMode(uint16_t(mode));
    for (TSpectraPlot* view : frame.m_pSpectraPlot)
        if (view) view->Invalidate(true);
}

DdeAction PeakHoldAction(int16_t mode) {
    return [mode](CMainFrame& frame, const DdeArgument&) {
        SetPeakHold(frame, mode);
        return DdeAnswer::Ack;
    };
}

int16_t PeakHoldModeOf(const DdeArgument& argument) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModes = {
        {{"Off", "0"}, {"Fast", "1"}, {"Medium", "2"}, {"Slow", "3"}, {"Forever", "4"}}};
    for (std::size_t mode = 0; mode < kModes.size(); ++mode)
        if (argument.Is(kModes[mode].first) || argument.Is(kModes[mode].second)) return int16_t(mode);
    return 0;
}

// The block count of the averaging commands; a sound level meter averages 4 blocks at most when
// `meterLimit` is asked for.
DdeAction AverageSizeAction(bool meterLimit) {
    return [meterLimit](CMainFrame& frame, const DdeArgument& argument) {
        int32_t blocks = argument.Integer();
        if (blocks < 0) blocks = 0;
        if (blocks > kMaxAverageBlocksAsked) blocks = kAverageBlocksBeyondAsked;
        if (meterLimit && frame.m_FftSettings.AverageMode == 1) blocks = std::min(blocks, kMeterAverageBlocksMost);
        frame.m_FftSettings.AverageBlocks = blocks;
        frame.ApplyAveragingSettings();
        frame.FillToolbarAveragingList();
        return DdeAnswer::Ack;
    };
}

// A keyword's code among `words` (its index); 0 for any other word.
template <std::size_t N>
uint16_t KeywordCode(const DdeArgument& argument, const std::array<std::string_view, N>& words) {
    for (std::size_t i = 0; i < N; ++i)
        if (argument.Is(words[i])) return uint16_t(i);
    return 0;
}

struct ChannelKeyword {
    std::string_view word;
    uint16_t processing;
};
constexpr std::array<ChannelKeyword, 10> kChannelKeywords = {{{"Left", 0},
                                                              {"Right", 1},
                                                              {"Both", 2},
                                                              {"Add", 13},
                                                              {"Average", 3},
                                                              {"Coherence", 10},
                                                              {"Transfer LR", 4},
                                                              {"Transfer RL", 5},
                                                              {"Transfer LR+C", 11},
                                                              {"Transfer RL+C", 12}}};

// The channel processing of a keyword, changed only where the input's channels may change: without
// a wave, in Real Time mode, or with a stereo wave; without a wave or in Real Time mode the input
// takes one channel for the left alone and two otherwise. Stopped and applied in every case.
DdeAnswer SetChannelProcessing(CMainFrame& frame, const DdeArgument& argument) {
    DdeStopAndRestart(frame, [&] {
        const TWaveFile* wave = frame.m_pWaveFile;
        const bool ownInput = !wave || frame.m_OperatingMode == kModeRealTime;
        if (!ownInput && wave->m_Format.NumChannels != 2) return;
        FftSettings& fft = frame.m_FftSettings;
        for (const ChannelKeyword& keyword : kChannelKeywords)
            if (argument.Is(keyword.word)) fft.ChannelProcessing = keyword.processing;
        if (ownInput) {
            TWaveFormat& format = fft.Format;
            format.Set(format.SamplingRate, fft.ChannelProcessing == 0 ? 1 : 2, format.BytesPerSample, format.IsFloat);
        }
    });
    return DdeAnswer::Ack;
}

// The block advance follows from the overlap wherever it is asked for (GetBlockAdvance).
DdeAnswer SetOverlap(CMainFrame& frame, const DdeArgument& argument) {
    frame.m_FftSettings.OverlapPercent = uint16_t(std::clamp(argument.Integer(), 0, kOverlapMost));
    return DdeAnswer::Ack;
}

DdeAnswer SetFftSize(CMainFrame& frame, const DdeArgument& argument) {
    const int32_t size = argument.Integer();
    if (size < kFftSizeMin || size > kFftSizeMax || (size & (size - 1)) != 0) return DdeAnswer::Refused;
    DdeStopAndRestart(frame, [&] { frame.m_FftSettings.FFTsize = size; });
    RefreshStatusSettings(frame);
    return DdeAnswer::Ack;
}

// The stored-data modes: from Real Time the wave goes first, with its name.
DdeAction StoredDataModeAction(void (CMainFrame::*switchMode)(bool)) {
    return [switchMode](CMainFrame& frame, const DdeArgument&) {
        if (frame.m_OperatingMode == kModeRealTime) frame.CloseWaveFile(true);
        (frame.*switchMode)(true);
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// A new sampling rate or sample width for the input: the same value changes nothing; with a wave
// outside Real Time mode, or without an input port, the command refuses and the later entries
// try the text.
DdeAnswer SetSamplingFormat(CMainFrame& frame, uint32_t rate, unsigned bytesPerSample) {
    const TWaveFormat& current = frame.m_FftSettings.Format;
    if (rate == current.SamplingRate && bytesPerSample == current.BytesPerSample) return DdeAnswer::Ack;
    if (frame.m_pWaveFile && frame.m_OperatingMode != kModeRealTime) return DdeAnswer::RefusedGoOn;
    if (!frame.m_SoundPorts.Input()) return DdeAnswer::RefusedGoOn;
    const unsigned channels = current.NumChannels;
    DdeStopAndRestart(frame, [&] { frame.m_FftSettings.Format.Set(rate, channels, bytesPerSample, false); });
    RefreshStatusSettings(frame);
    return DdeAnswer::Ack;
}

DdeAnswer SetSamplingRate(CMainFrame& frame, const DdeArgument& argument) {
    return SetSamplingFormat(frame, uint32_t(argument.Integer()), frame.m_FftSettings.Format.BytesPerSample);
}

DdeAnswer SetSamplingPrecision(CMainFrame& frame, const DdeArgument& argument) {
    const int32_t bits = argument.Integer();
    if (bits != 8 && bits != 16 && bits != 24) return DdeAnswer::Ack;
    return SetSamplingFormat(frame, frame.m_FftSettings.Format.SamplingRate, unsigned(bits / 8));
}

DdeAnswer SetDecimationRatio(CMainFrame& frame, const DdeArgument& argument) {
    const int32_t ratio = argument.Integer();
    if (ratio < 1 || ratio > kDecimationRatioMax) return DdeAnswer::Refused;
    if (ratio == frame.m_FftSettings.DecimationRatio) return DdeAnswer::Ack;
    frame.m_FftSettings.DecimationRatio = uint16_t(ratio);
    frame.ApplySettings();
    RefreshStatusSettings(frame);
    return DdeAnswer::Ack;
}

struct WindowCommand {
    int row;
    const char* text;
    uint16_t code;
};
constexpr std::array<WindowCommand, 12> kWindowCommands = {{{38, "[Window Bartlett]", 0},
                                                            {39, "[Window Blackman]", 1},
                                                            {40, "[Window Exponential]", 10},
                                                            {41, "[Window Force]", 11},
                                                            {42, "[Window Flat Top]", 2},
                                                            {43, "[Window Gaussian]", 9},
                                                            {44, "[Window Hamming]", 3},
                                                            {45, "[Window Hanning]", 4},
                                                            {46, "[Window Kaiser]", 5},
                                                            {47, "[Window Parzen]", 6},
                                                            {48, "[Window Triangular]", 7},
                                                            {49, "[Window Uniform]", 8}}};

}  // namespace

void BindDdeRunCommands(DdeCommandBindings& commands) {
    // ---- run control
    commands.Bind(1, "[Run]", [](CMainFrame& frame, const DdeArgument&) {
        frame.m_bRemoteRunRequest = 0;
        StartByMode(frame);
        return DdeAnswer::Ack;
    });
    commands.Bind(2, "[Run Generator]", [](CMainFrame& frame, const DdeArgument&) {
        frame.StartSignalGenerator();
        return DdeAnswer::Ack;
    });
    // The count is kept with the request; the run itself is a free run.
    commands.Bind(3, "[Run ", [](CMainFrame& frame, const DdeArgument& argument) {
        const int32_t count = argument.Integer();
        if (count < 1) return DdeAnswer::Refused;
        frame.m_RunControl.Mode = 0;
        frame.m_RemoteRunCount = count;
        frame.m_bRemoteRunRequest = 1;
        StartByMode(frame);
        return DdeAnswer::Ack;
    });
    commands.Bind(4, "[Single Step]", [](CMainFrame& frame, const DdeArgument&) {
        frame.PostProcessStep(1);
        return DdeAnswer::Ack;
    });
    commands.Bind(5, "[Stop]", [](CMainFrame& frame, const DdeArgument&) {
        if (frame.m_bPlaybackRunning) frame.StopPlayback();
        if (frame.m_OperatingMode == kModeRealTime || frame.m_OperatingMode == kModeRecorder) frame.StopInput();
        if (frame.m_OperatingMode == kModePostProcess) frame.StopPostProcessing();
        frame.StopSignalGenerator();
        return DdeAnswer::Ack;
    });
    commands.Bind(6, "[Rewind]", [](CMainFrame& frame, const DdeArgument&) {
        frame.Rewind();
        return DdeAnswer::Ack;
    });
    commands.Bind(7, "[Fast Forward]", [](CMainFrame& frame, const DdeArgument&) {
        frame.FastForward();
        return DdeAnswer::Ack;
    });
    commands.Bind(8, "[Record]", [](CMainFrame& frame, const DdeArgument&) {
        SetRecordingPause(frame, false);
        if (frame.m_OperatingMode == kModeRecorder) frame.StartInput();
        return DdeAnswer::Ack;
    });
    commands.Bind(9, "[Play]", [](CMainFrame& frame, const DdeArgument&) {
        if (frame.m_OperatingMode == kModeRecorder) frame.PlayRecording();
        if (frame.m_OperatingMode == kModePostProcess) frame.OnRun();
        return DdeAnswer::Ack;
    });
    commands.Bind(10, "[Play Segment ", [](CMainFrame& frame, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        if (words.size() == 2) frame.PlaySegment(DdeArgument(words[0]).Real(), DdeArgument(words[1]).Real());
        return DdeAnswer::Ack;
    });
    commands.Bind(11, "[Pause Recorder]", [](CMainFrame& frame, const DdeArgument&) {
        SetRecordingPause(frame, true);
        return DdeAnswer::Ack;
    });
    commands.Bind(12, "[Resume Recorder]", [](CMainFrame& frame, const DdeArgument&) {
        SetRecordingPause(frame, false);
        return DdeAnswer::Ack;
    });
    // A negative index names no frame of any wave (it is taken beyond every capacity).
    commands.Bind(13, "[Go To Sample ", [](CMainFrame& frame, const DdeArgument& argument) {
        frame.SeekToSample(uint32_t(argument.Integer()));
        frame.UpdateToolbarFilePosition();
        return DdeAnswer::Ack;
    });
    commands.Bind(14, "[Go To ", [](CMainFrame& frame, const DdeArgument& argument) {
        const float seconds = argument.Real();
        if (!(seconds >= 0.0f)) return DdeAnswer::Refused;  // also not a number
        frame.SeekToTime(seconds);
        frame.UpdateToolbarFilePosition();
        return DdeAnswer::Ack;
    });
    commands.Bind(15, "[Reset Average]", [](CMainFrame& frame, const DdeArgument&) {
        frame.ResetAveragesAndPeakHold();
        return DdeAnswer::Ack;
    });
    commands.Bind(16, "[Trigger]", [](CMainFrame& frame, const DdeArgument&) {
        frame.m_Trigger.bForceTrigger = 1;
        return DdeAnswer::Ack;
    });
    commands.Bind(17, "[Reset Overload]", [](CMainFrame& frame, const DdeArgument&) {
        frame.m_OverloadCount[0] = frame.m_OverloadCount[1] = 0;
        return DdeAnswer::Ack;
    });

    // ---- peak hold and averaging
    commands.Bind(18, "[Peak Hold On]", PeakHoldAction(4));
    commands.Bind(19, "[Peak Hold Off]", PeakHoldAction(0));
    commands.Bind(20, "[Enable Peak Hold]", PeakHoldAction(4));
    commands.Bind(21, "[Disable Peak Hold]", PeakHoldAction(0));
    commands.Bind(22, "[Set Peak Hold ", [](CMainFrame& frame, const DdeArgument& argument) {
        SetPeakHold(frame, PeakHoldModeOf(argument));
        return DdeAnswer::Ack;
    });
    commands.Bind(23, "[Average Size ", AverageSizeAction(false));
    commands.Bind(24, "[Set Average Size ", AverageSizeAction(true));
    commands.Bind(25, "[Set Average Type ", [](CMainFrame& frame, const DdeArgument& argument) {
        frame.m_FftSettings.AverageType =
            KeywordCode(argument, std::array<std::string_view, 3>{"Exponential", "Linear", "Vector"});
        frame.ApplyAveragingSettings();
        return DdeAnswer::Ack;
    });
    commands.Bind(26, "[Set Average Mode ", [](CMainFrame& frame, const DdeArgument& argument) {
        frame.m_FftSettings.AverageMode = KeywordCode(argument, std::array<std::string_view, 2>{"Blocks", "Meter"});
        frame.ApplyAveragingSettings();
        return DdeAnswer::Ack;
    });

    // ---- channel processing, overlap and FFT size
    commands.Bind(27, "[Set Channel", SetChannelProcessing);
    commands.Bind(28, "[FFT Overlap ", SetOverlap);
    commands.Bind(29, "[Set FFT Overlap ", SetOverlap);
    commands.Bind(30, "[FFT Size ", SetFftSize);
    commands.Bind(31, "[Set FFT Size ", SetFftSize);

    // ---- operating mode
    commands.Bind(32, "[Mode Real Time]", [](CMainFrame& frame, const DdeArgument&) {
        frame.OnRealTime();
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    });
    commands.Bind(33, "[Mode Recorder]", StoredDataModeAction(&CMainFrame::SetRecorderMode));
    commands.Bind(34, "[Mode Post Processing]", StoredDataModeAction(&CMainFrame::SetPostProcessMode));

    // ---- sampling format and decimation
    commands.Bind(35, "[Set Sampling Rate ", SetSamplingRate);
    commands.Bind(36, "[Set Sampling Precision ", SetSamplingPrecision);
    commands.Bind(37, "[Set Decimation Ratio ", SetDecimationRatio);

    // ---- the window of both channels
    for (const WindowCommand& command : kWindowCommands) {
        commands.Bind(command.row, command.text, [code = command.code](CMainFrame& frame, const DdeArgument&) {
            frame.m_FftSettings.SmoothingWindow = code;
            frame.m_FftSettings.SmoothingWindowR = code;
            RefreshStatusSettings(frame);
            frame.ApplySettings();
            return DdeAnswer::Ack;
        });
    }
}
