// Rows 50-69 of the command language: editing the current wave by time segment and filtering it,
// the peak-search band of the request items, and the generator, phase scope, delay finder and Leq
// windows.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "app/MainMenu.h"
#include "app/WindowSlot.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/DdeWindowToggle.h"
#include "plots/TSeriesPlot.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TDelayFinder.h"
#include "wavedata/FilterSettings.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr float kPeakSearchTop = 9999999.0f;
constexpr float kDelayMostMs = 1000.0f;

// The segment "start end" in seconds; none with fewer than two words.
std::optional<std::pair<float, float>> Segment(const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    if (words.size() < 2) return std::nullopt;
    return std::make_pair(DdeArgument(words[0]).Real(), DdeArgument(words[1]).Real());
}

void RefreshSeries(AnalyzerCommands& analyzer) {
    if (TSeriesPlot* view = analyzer.SeriesView()) view->RefreshPlot();
}

// A segment edit of the current wave, then what it changed: the wave's frames in the time-series
// view, the position on the toolbar. The wait also without a wave.
DdeAction SegmentEditAction(void (TWaveFile::*edit)(float, float), bool changesFrames, bool movesPosition) {
    return [=](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        const auto segment = Segment(argument);
        if (!segment) return DdeAnswer::Ack;
        if (TWaveFile* wave = analyzer.CurrentWave()) {
            (wave->*edit)(segment->first, segment->second);
            if (movesPosition) analyzer.UpdateToolbarFilePosition();
            if (changesFrames) RefreshSeries(analyzer);
        }
        DdePause(kDdePauseShort);
        return DdeAnswer::Ack;
    };
}

// With a wave the clipboard's frames go in at the time; without one (outside Real Time mode) the
// clipboard's wave becomes the current wave, unnamed and changed, and the time is not used.
DdeAnswer PasteTimeSegment(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(1);
    if (words.empty()) return DdeAnswer::Ack;
    const float seconds = DdeArgument(words[0]).Real();
    if (TWaveFile* wave = analyzer.CurrentWave()) {
        wave->PasteInsertSeconds(seconds);
        RefreshSeries(analyzer);
        DdePause(kDdePauseEdit);
        return DdeAnswer::Ack;
    }
    if (analyzer.GetOperatingMode() == kModeRealTime) return DdeAnswer::Refused;
    TWaveFile* pasted = analyzer.WaveFromClipboard();
    if (!pasted) return DdeAnswer::Refused;
    analyzer.AdoptWave(pasted);
    const TWaveFormat& format = pasted->m_Format;
    FftSettings fft = analyzer.GetFftSettings();
    fft.Format.Set(format.SamplingRate, format.NumChannels, format.BytesPerSample, false);
    analyzer.SetFftSettings(fft);
    analyzer.ApplySettings();
    analyzer.UpdateToolbarFilePosition();
    analyzer.UpdateTitle();
    RefreshSeries(analyzer);
    DdePause(kDdePauseEdit);
    return DdeAnswer::Ack;
}

// Without a wave nothing is filtered, but the command takes its time as with one.
DdeAnswer ApplyFilterToSegment(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const auto segment = Segment(argument);
    if (!segment) return DdeAnswer::Ack;
    if (TWaveFile* wave = analyzer.CurrentWave())
        analyzer.ApplyFilter(wave, wave->SecondsToFrames(segment->first), wave->SecondsToFrames(segment->second));
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer SetFilterChannel(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(1);
    if (words.empty()) return DdeAnswer::Ack;
    FilterSettings filter = analyzer.GetFilterSettings();
    switch (DdeArgument(words[0]).Integer()) {
    case 0: filter.DoLeft = 1, filter.DoRight = 0; break;
    case 1: filter.DoLeft = 0, filter.DoRight = 1; break;
    case 2: filter.DoLeft = 1, filter.DoRight = 1; break;
    default: return DdeAnswer::Ack;
    }
    analyzer.SetFilterSettings(filter);
    return DdeAnswer::Ack;
}

// The band the peak items search: from the larger of 0 and the low value up to the high value,
// or to the top when the high value is not above the low one; the whole range without two words.
DdeAnswer SetPeakSearchBand(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    float low = 0.0f;
    float high = kPeakSearchTop;
    if (words.size() == 2) {
        low = std::max(0.0f, DdeArgument(words[0]).Real());
        high = DdeArgument(words[1]).Real();
        if (!(high > low)) high = kPeakSearchTop;
    }
    analyzer.SetPeakSearchBand(low, high);
    return DdeAnswer::Ack;
}

// The delay of one channel: a negative delay delays the left channel, any other the right one.
DdeAnswer SetProcessingDelay(AnalyzerCommands& analyzer, const DdeArgument& argument) {
    const float delay = std::clamp(argument.Real(), -kDelayMostMs, kDelayMostMs);
    FftSettings fft = analyzer.GetFftSettings();
    fft.DelayChannel = delay >= 0.0f ? 1 : 0;
    fft.DelayTimeMsec = std::fabs(delay);
    analyzer.SetFftSettings(fft);
    analyzer.UpdateDelaySamples();
    return DdeAnswer::Ack;
}

}  // namespace

void BindDdeEditCommands(DdeCommandBindings& commands) {
    // ---- the current wave by time segment, and its filter
    commands.Bind("[Copy Time Segment ", SegmentEditAction(&TWaveFile::CopySecondsToClipboard, false, false));
    commands.Bind("[Cut Time Segment ", SegmentEditAction(&TWaveFile::CutSeconds, true, true));
    commands.Bind("[Mute Time Segment ", SegmentEditAction(&TWaveFile::MuteSegmentSeconds, true, false));
    commands.Bind("[Paste Time Segment ", PasteTimeSegment);
    commands.Bind("[Apply Filter ", ApplyFilterToSegment);
    commands.Bind("[Set Filter Channel ", SetFilterChannel);
    commands.Bind("[Set Peak Search Bandwidth ", SetPeakSearchBand);

    // ---- tool windows
    commands.Bind("[Open Generator]",
                  DdeWindowCommand(true, kSlotSignalGenerator, kCmdSignalGenerator, kDdePauseWindow));
    commands.Bind("[Close Generator]",
                  DdeWindowCommand(false, kSlotSignalGenerator, kCmdSignalGenerator, kDdePauseWindow));
    commands.Bind("[Start Generator]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.StartSignalGenerator();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Stop Generator]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        analyzer.StopSignalGenerator();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Open PhaseScope]", DdeWindowCommand(true, kSlotPhaseScope, kCmdPhaseScope, kDdePauseWindow));
    commands.Bind("[Close PhaseScope]", DdeWindowCommand(false, kSlotPhaseScope, kCmdPhaseScope, kDdePauseWindow));
    commands.Bind("[Open DelayFinder]", DdeWindowCommand(true, kSlotDelayFinder, kCmdDelayFinder, kDdePauseWindow));
    commands.Bind("[Close DelayFinder]", DdeWindowCommand(false, kSlotDelayFinder, kCmdDelayFinder, kDdePauseWindow));
    commands.Bind("[Apply DelayFinder]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (TDelayFinder* finder = analyzer.DelayFinderWindow()) finder->OnApplyToProcessingDelay();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Set Delay ", SetProcessingDelay);
    commands.Bind("[Open Leq]", DdeWindowCommand(true, kSlotLeq, kCmdLeq, kDdePauseWindow));
    commands.Bind("[Close Leq]", DdeWindowCommand(false, kSlotLeq, kCmdLeq, kDdePauseWindow));
    commands.Bind("[Reset Leq]", [](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (CLeqAnalysisView* leq = analyzer.LeqWindow()) leq->Refresh();
        return DdeAnswer::Ack;
    });
}
