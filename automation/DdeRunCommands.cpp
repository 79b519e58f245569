// Rows 1-49 of the command language: run control, peak hold and averaging, channel processing,
// overlap and FFT size, the operating mode, the sampling format and decimation, and the window.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "analysis/TSpectralData.h"
#include "app/RunControlSettings.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TSpectraPlot.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/TriggerSettings.h"

namespace {

// Highest count taken as asked: 1000 stays 1000, while 1001 is replaced by the constant below.
constexpr int32_t kMaxAverageBlocksAsked = 1000;
constexpr int32_t kAverageBlocksBeyondAsked = 10000000;
// Applied only by AverageSizeAction(true), and only while AverageMode is 1, the code that "Meter"
// gets in [Set Average Mode.
constexpr int32_t kMeterAverageBlocksMost = 4;
// At 100 percent a block would cover the same samples as the one before it and never move on, so
// 99 is the ceiling.
constexpr int kOverlapMost = 99;

// True for the two modes that are started and stopped through StartInput and StopInput; post
// processing has its own pair of calls.
bool IsInputMode(int16_t mode) { return mode == kModeRealTime || mode == kModeRecorder; }

// Starts as the Run button would, without touching the counted-run request.
void StartByMode(AnalyzerCommands& analyzer) {
    // The mode is read afresh for each test, and a mode that fits neither starts nothing.
    if (IsInputMode(analyzer.GetOperatingMode())) analyzer.StartInput();
    if (analyzer.GetOperatingMode() == kModePostProcess) analyzer.StartPostProcessing();
}

// Only sets the flag on the current wave; the input is neither started nor stopped here. Without a
// wave there is nothing to mark and the call does nothing.
void SetRecordingPause(AnalyzerCommands& analyzer, bool paused) {
    if (TWaveFile* wave = analyzer.CurrentWave()) wave->m_bPaused = paused ? 1 : 0;
}

// The peak-hold mode of both channels' views and of every spectrum of the chain.
void SetPeakHold(AnalyzerCommands& analyzer, int16_t mode) {
    // The settings are read, changed in one field and written back whole, so each channel keeps
    // its other plot options.
    for (int channel = 0; channel < 2; ++channel) {
        SpectrumPlotSettings options = analyzer.GetSpectrumPlotSettings(channel);
        options.PeakHold = mode;
        analyzer.SetSpectrumPlotSettings(channel, options);
    }
    // A target without a spectrum comes back null and is skipped, so the mode reaches only the
    // spectra that exist at this moment.
    for (int32_t target = 0; target < 4; ++target)
        if (TSpectralData* spectrum = analyzer.TargetSpectrum(target)) spectrum->SetPeakHoldMode(uint16_t(mode));
    // Redrawn last, once both the plot settings and the spectra hold the new mode; a channel
    // without a view is passed over.
    for (int channel = 0; channel < 2; ++channel)
        if (TSpectraPlot* view = analyzer.SpectrumView(channel)) view->Invalidate(true);
}

// Builds a handler with the mode fixed at binding time; the argument of the command is ignored.
DdeAction PeakHoldAction(int16_t mode) {
    return [mode](AnalyzerCommands& analyzer, const DdeArgument&) {
        SetPeakHold(analyzer, mode);
        return DdeAnswer::Ack;
    };
}

// Accepts the word or its digit: "Medium" and "2" both give 2. Any other text gives 0, so an
// unknown word switches peak hold off.
int16_t PeakHoldModeOf(const DdeArgument& argument) {
    // The position of a pair is the mode that is returned, so the order of the pairs must not
    // change.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModes = {
        {{"Off", "0"}, {"Fast", "1"}, {"Medium", "2"}, {"Slow", "3"}, {"Forever", "4"}}};
    for (std::size_t mode = 0; mode < kModes.size(); ++mode)
        if (argument.Is(kModes[mode].first) || argument.Is(kModes[mode].second)) return int16_t(mode);
    return 0;
}

// The block count of the averaging commands; a sound level meter averages 4 blocks at most when
// `meterLimit` is asked for.
DdeAction AverageSizeAction(bool meterLimit) {
    // The flag is captured by value because the handler runs long after the binding call has
    // returned.
    return [meterLimit](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        int32_t blocks = argument.Integer();
        if (blocks < 0) blocks = 0;
        // Replaced before the meter limit is applied, so 5000 becomes 10000000 in block averaging
        // but ends as 4 for a limited meter.
        if (blocks > kMaxAverageBlocksAsked) blocks = kAverageBlocksBeyondAsked;
        FftSettings fft = analyzer.GetFftSettings();
        // The mode tested is the one stored when the command arrives. With "Meter" already set, 10
        // is stored as 4; if the size comes first, 10 is stored, and the handler of [Set Average
        // Mode writes only the mode.
        if (meterLimit && fft.AverageMode == 1) blocks = std::min(blocks, kMeterAverageBlocksMost);
        fft.AverageBlocks = blocks;
        // Stored before the two calls below, so that they work from the new count.
        analyzer.SetFftSettings(fft);
        analyzer.ApplyAveragingSettings();
        analyzer.FillToolbarAveragingList();
        return DdeAnswer::Ack;
    };
}

// A keyword's code among `words` (its index); 0 for any other word.
template <std::size_t N>
uint16_t KeywordCode(const DdeArgument& argument, const std::array<std::string_view, N>& words) {
    // The code is the position in the caller's list, so {"Exponential", "Linear", "Vector"} turns
    // "Vector" into 2. Reordering a list changes the codes that are stored.
    for (std::size_t i = 0; i < N; ++i)
        if (argument.Is(words[i])) return uint16_t(i);
    return 0;
}

// Pairs a word with its code explicitly, because these codes do not run in the order of the list
// and KeywordCode could not supply them.
struct ChannelKeyword {
    std::string_view word;
    uint16_t processing;
};
// Code 0 is the one value that SetChannelProcessing tests for: it alone gives the input a single
// channel.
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
DdeAnswer SetChannelProcessing(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    // The change is made inside the callback, between the stop and the restart. A return in it
    // leaves only the callback, so the command still answers Ack.
    DdeStopAndRestart(analyzer, [&] {
        const TWaveFile* wave = analyzer.CurrentWave();
        const bool ownInput = !wave || analyzer.GetOperatingMode() == kModeRealTime;
        // The wave can be dereferenced here because ownInput is already true when there is none.
        if (!ownInput && wave->m_Format.NumChannels != 2) return;
        FftSettings fft = analyzer.GetFftSettings();
        // An unknown word matches no entry and leaves the processing code as it was; the steps
        // below still run with that code.
        for (const ChannelKeyword& keyword : kChannelKeywords)
            if (argument.Is(keyword.word)) fft.ChannelProcessing = keyword.processing;
        if (ownInput) {
            // A reference into the local copy, so the new channel count is stored together with
            // the processing code by the single SetFftSettings below.
            TWaveFormat& format = fft.Format;
            // "Left" gives 1 channel, "Add" (13) gives 2; rate, sample width and number type are
            // passed through unchanged.
            format.Set(format.SamplingRate, fft.ChannelProcessing == 0 ? 1 : 2, format.BytesPerSample, format.IsFloat);
        }
        analyzer.SetFftSettings(fft);
    });
    return DdeAnswer::Ack;
}

// The block advance follows from the overlap wherever it is asked for (GetBlockAdvance).
DdeAnswer SetOverlap(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    FftSettings fft = analyzer.GetFftSettings();
    // Clamped while still signed: -5 becomes 0 and 150 becomes 99. Narrowed first, -5 would wrap
    // to 65531.
    fft.OverlapPercent = uint16_t(std::clamp(argument.Integer(), 0, kOverlapMost));
    analyzer.SetFftSettings(fft);
    return DdeAnswer::Ack;
}

DdeAnswer SetFftSize(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const int32_t size = argument.Integer();
    // Tested before the stop, so a refused size does not interrupt a run in progress.
    if (!IsFftSize(size)) return DdeAnswer::Refused;
    DdeStopAndRestart(analyzer, [&] {
        FftSettings fft = analyzer.GetFftSettings();
        fft.FFTsize = size;
        analyzer.SetFftSettings(fft);
    });
    analyzer.RefreshStatusbar();
    return DdeAnswer::Ack;
}

// The stored-data modes: from Real Time the wave goes first, with its name.
DdeAction StoredDataModeAction(void (AnalyzerCommands::*switchMode)(bool)) {
    // Shared by the recorder and post processing commands, which differ only in the member
    // function that switches the mode.
    return [switchMode](AnalyzerCommands& analyzer, const DdeArgument&) {
        // This must come before the switch, since afterwards the mode would no longer read as Real
        // Time. From the other modes the wave is left open here.
        if (analyzer.GetOperatingMode() == kModeRealTime) analyzer.CloseWaveFile(true);
        (analyzer.*switchMode)(true);
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    };
}

// A new sampling rate or sample width for the input: the same value changes nothing; with a wave
// outside Real Time mode, or without an input port, the command refuses and the later entries
// try the text.
DdeAnswer SetSamplingFormat(AnalyzerCommands& analyzer, uint32_t rate, unsigned bytesPerSample) {
    const TWaveFormat& current = analyzer.GetFftSettings().Format;
    // Comes ahead of the refusals, so asking for the format already in use is acknowledged even
    // with a wave loaded or no input port.
    if (rate == current.SamplingRate && bytesPerSample == current.BytesPerSample) return DdeAnswer::Ack;
    if (analyzer.CurrentWave() && analyzer.GetOperatingMode() != kModeRealTime) return DdeAnswer::RefusedGoOn;
    if (!analyzer.InputPort()) return DdeAnswer::RefusedGoOn;
    // Copied before the stop, so the callback keeps the channel count that was in force when the
    // command arrived.
    const unsigned channels = current.NumChannels;
    DdeStopAndRestart(analyzer, [&] {
        FftSettings fft = analyzer.GetFftSettings();
        // Channel count is kept, and the last argument marks the samples as integers rather than
        // floating point.
        fft.Format.Set(rate, channels, bytesPerSample, false);
        analyzer.SetFftSettings(fft);
    });
    analyzer.RefreshStatusbar();
    return DdeAnswer::Ack;
}

DdeAnswer SetSamplingRate(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    // The present sample width is passed along, so only the rate can differ.
    return SetSamplingFormat(analyzer, uint32_t(argument.Integer()), analyzer.GetFftSettings().Format.BytesPerSample);
}

DdeAnswer SetSamplingPrecision(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const int32_t bits = argument.Integer();
    // Any other width is acknowledged and changes nothing. The accepted ones become 1, 2 or 3
    // bytes, so 24 bits is passed on as 3.
    if (bits != 8 && bits != 16 && bits != 24) return DdeAnswer::Ack;
    return SetSamplingFormat(analyzer, analyzer.GetFftSettings().Format.SamplingRate, unsigned(bits / 8));
}

DdeAnswer SetDecimationRatio(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const int32_t ratio = argument.Integer();
    // The range is checked on the 32-bit value, before the narrowing to 16 bits below could turn a
    // large number into a small valid one.
    if (ratio < 1 || ratio > kDecimationRatioMax) return DdeAnswer::Refused;
    FftSettings fft = analyzer.GetFftSettings();
    // An unchanged ratio ends here, which spares the settings from being applied again.
    if (ratio == fft.DecimationRatio) return DdeAnswer::Ack;
    fft.DecimationRatio = uint16_t(ratio);
    analyzer.SetFftSettings(fft);
    analyzer.ApplySettings();
    analyzer.RefreshStatusbar();
    return DdeAnswer::Ack;
}

// The text is a complete command with its closing bracket, so these entries need no argument.
struct WindowCommand {
    const char* text;
    uint16_t code;
};
// Codes do not follow the order of the list, so each entry carries its own; a new window can be
// added at any position.
constexpr std::array<WindowCommand, 12> kWindowCommands = {{{"[Window Bartlett]", 0},
                                                            {"[Window Blackman]", 1},
                                                            {"[Window Exponential]", 10},
                                                            {"[Window Force]", 11},
                                                            {"[Window Flat Top]", 2},
                                                            {"[Window Gaussian]", 9},
                                                            {"[Window Hamming]", 3},
                                                            {"[Window Hanning]", 4},
                                                            {"[Window Kaiser]", 5},
                                                            {"[Window Parzen]", 6},
                                                            {"[Window Triangular]", 7},
                                                            {"[Window Uniform]", 8}}};

}  // namespace

// Texts that end in a bracket are whole commands; those left open are prefixes followed by an
// argument. Entries are tried in order, so a longer text must be bound before a prefix it begins
// with: "[Run Generator]" before "[Run ", and "[Go To Sample " before "[Go To ".
void BindDdeRunCommands(DdeCommandBindings& commands) {
    // ---- run control
    commands.Bind("[Run]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        // Drops the request left by an earlier counted run, so that its count does not carry over
        // to this one.
        analyzer.ClearRemoteRunRequest();
        StartByMode(analyzer);
        return DdeAnswer::Ack;
    });
    commands.Bind("[Run Generator]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.StartSignalGenerator();
        return DdeAnswer::Ack;
    });
    // The count is kept with the request; the run itself is a free run.
    commands.Bind("[Run ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const int32_t count = argument.Integer();
        // Refused before the run control settings or the request are touched.
        if (count < 1) return DdeAnswer::Refused;
        RunControlSettings run = analyzer.GetRunControl();
        run.Mode = 0;
        analyzer.SetRunControl(run);
        // Placed before the start, so the count is already known when the run begins.
        analyzer.RequestRemoteRun(count);
        StartByMode(analyzer);
        return DdeAnswer::Ack;
    });
    commands.Bind("[Single Step]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.PostProcessStep(1);
        return DdeAnswer::Ack;
    });
    commands.Bind("[Stop]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        // Playback is checked separately from the mode, and the signal generator below is stopped
        // whatever the mode is.
        if (analyzer.IsPlaybackRunning()) analyzer.StopPlayback();
        if (IsInputMode(analyzer.GetOperatingMode())) analyzer.StopInput();
        if (analyzer.GetOperatingMode() == kModePostProcess) analyzer.StopPostProcessing();
        analyzer.StopSignalGenerator();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Rewind]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.Rewind();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Fast Forward]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.FastForward();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Record]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        // The pause is lifted before the input starts. Outside recorder mode this is all the
        // command does.
        SetRecordingPause(analyzer, false);
        if (analyzer.GetOperatingMode() == kModeRecorder) analyzer.StartInput();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Play]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (analyzer.GetOperatingMode() == kModeRecorder) analyzer.PlayRecording();
        if (analyzer.GetOperatingMode() == kModePostProcess) analyzer.OnRun();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Play Segment ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const std::vector<std::string> words = argument.Words(2);
        // Start and end are both needed; with fewer than two words nothing is played, yet the
        // command is acknowledged.
        if (words.size() == 2) analyzer.PlaySegment(DdeArgument(words[0]).Real(), DdeArgument(words[1]).Real());
        return DdeAnswer::Ack;
    });
    commands.Bind("[Pause Recorder]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        SetRecordingPause(analyzer, true);
        return DdeAnswer::Ack;
    });
    commands.Bind("[Resume Recorder]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        SetRecordingPause(analyzer, false);
        return DdeAnswer::Ack;
    });
    // A negative index names no frame of any wave (it is taken beyond every capacity).
    commands.Bind("[Go To Sample ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        // The conversion turns -1 into 4294967295.
        analyzer.SeekToSample(uint32_t(argument.Integer()));
        analyzer.UpdateToolbarFilePosition();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Go To ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const float seconds = argument.Real();
        // Unlike the sample command above, a negative position is refused here and the toolbar
        // keeps its position.
        if (seconds < 0.0f) return DdeAnswer::Refused;
        analyzer.SeekToTime(seconds);
        analyzer.UpdateToolbarFilePosition();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Reset Average]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.ResetAveragesAndPeakHold();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Trigger]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        TriggerSettings trigger = analyzer.GetTriggerSettings();
        trigger.bForceTrigger = 1;
        analyzer.SetTriggerSettings(trigger);
        return DdeAnswer::Ack;
    });
    commands.Bind("[Reset Overload]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.ResetOverloadCounts();
        return DdeAnswer::Ack;
    });

    // ---- peak hold and averaging
    commands.Bind("[Peak Hold On]", PeakHoldAction(4));
    commands.Bind("[Peak Hold Off]", PeakHoldAction(0));
    commands.Bind("[Enable Peak Hold]", PeakHoldAction(4));
    commands.Bind("[Disable Peak Hold]", PeakHoldAction(0));
    commands.Bind("[Set Peak Hold ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        SetPeakHold(analyzer, PeakHoldModeOf(argument));
        return DdeAnswer::Ack;
    });
    // The two size commands part only in meter mode, where 10 is stored as 10 by this one and as 4
    // by the next.
    commands.Bind("[Average Size ", AverageSizeAction(false));
    commands.Bind("[Set Average Size ", AverageSizeAction(true));
    commands.Bind("[Set Average Type ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        FftSettings fft = analyzer.GetFftSettings();
        // An unknown word gives 0 and so selects "Exponential".
        fft.AverageType = KeywordCode(argument, std::array<std::string_view, 3>{"Exponential", "Linear", "Vector"});
        analyzer.SetFftSettings(fft);
        analyzer.ApplyAveragingSettings();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Set Average Mode ", [](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        FftSettings fft = analyzer.GetFftSettings();
        // "Meter" yields 1, the value AverageSizeAction compares with; any unknown word falls back
        // to "Blocks".
        fft.AverageMode = KeywordCode(argument, std::array<std::string_view, 2>{"Blocks", "Meter"});
        analyzer.SetFftSettings(fft);
        analyzer.ApplyAveragingSettings();
        return DdeAnswer::Ack;
    });

    // ---- channel processing, overlap and FFT size
    commands.Bind("[Set Channel", SetChannelProcessing);
    commands.Bind("[FFT Overlap ", SetOverlap);
    commands.Bind("[Set FFT Overlap ", SetOverlap);
    commands.Bind("[FFT Size ", SetFftSize);
    commands.Bind("[Set FFT Size ", SetFftSize);

    // ---- operating mode
    commands.Bind("[Mode Real Time]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.OnRealTime();
        DdePause(kDdePauseWindow);
        return DdeAnswer::Ack;
    });
    commands.Bind("[Mode Recorder]", StoredDataModeAction(&AnalyzerCommands::SetRecorderMode));
    commands.Bind("[Mode Post Processing]", StoredDataModeAction(&AnalyzerCommands::SetPostProcessMode));

    // ---- sampling format and decimation
    commands.Bind("[Set Sampling Rate ", SetSamplingRate);
    commands.Bind("[Set Sampling Precision ", SetSamplingPrecision);
    commands.Bind("[Set Decimation Ratio ", SetDecimationRatio);

    // ---- the window of both channels
    for (const WindowCommand& command : kWindowCommands) {
        // The code is copied into each handler, so all twelve share one body and differ only in
        // that value.
        commands.Bind(command.text, [code = command.code](AnalyzerCommands& analyzer, const DdeArgument&) {
            FftSettings fft = analyzer.GetFftSettings();
            // The same code goes into both fields, so this command cannot give the two channels
            // different windows.
            fft.SmoothingWindow = code;
            fft.SmoothingWindowR = code;
            analyzer.SetFftSettings(fft);
            analyzer.RefreshStatusbar();
            analyzer.ApplySettings();
            return DdeAnswer::Ack;
        });
    }
}
