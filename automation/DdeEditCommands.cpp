// Rows 50-69 of the command language: editing the current wave by time segment and filtering it,
// the peak-search band of the request items, and the generator, phase scope, delay finder and Leq
// windows.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/DdeWindowToggle.h"
#include "plots/TSeriesPlot.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TDelayFinder.h"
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

void RefreshSeries(CMainFrame& frame) {
    if (frame.m_pSeriesPlot) frame.m_pSeriesPlot->RefreshPlot();
}

// A segment edit of the current wave, then what it changed: the wave's frames in the time-series
// view, the position on the toolbar. The wait also without a wave.
DdeAction SegmentEditAction(void (TWaveFile::*edit)(float, float), bool changesFrames, bool movesPosition) {
    return [=](CMainFrame& frame, const DdeArgument& argument) {
        const auto segment = Segment(argument);
        if (!segment) return DdeAnswer::Ack;
        if (TWaveFile* wave = frame.m_pWaveFile) {
            (wave->*edit)(segment->first, segment->second);
            if (movesPosition) frame.UpdateToolbarFilePosition();
            if (changesFrames) RefreshSeries(frame);
        }
        DdePause(kDdePauseShort);
        return DdeAnswer::Ack;
    };
}

// With a wave the clipboard's frames go in at the time; without one (outside Real Time mode) the
// clipboard's wave becomes the current wave, unnamed and changed, and the time is not used.
DdeAnswer PasteTimeSegment(CMainFrame& frame, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(1);
    if (words.empty()) return DdeAnswer::Ack;
    if (TWaveFile* wave = frame.m_pWaveFile) {
        wave->PasteInsertSeconds(DdeArgument(words[0]).Real());
        RefreshSeries(frame);
        DdePause(kDdePauseEdit);
        return DdeAnswer::Ack;
    }
    if (frame.m_OperatingMode == kModeRealTime) return DdeAnswer::Refused;
    TWaveFile* pasted = frame.WaveFromClipboard();
    if (!pasted) return DdeAnswer::Refused;
    frame.m_pWaveFile = pasted;
    const TWaveFormat& format = pasted->m_Format;
    frame.m_FftSettings.Format.Set(format.SamplingRate, format.NumChannels, format.BytesPerSample, false);
    frame.ApplySettings();
    frame.UpdateToolbarFilePosition();
    frame.UpdateTitle();
    RefreshSeries(frame);
    DdePause(kDdePauseEdit);
    return DdeAnswer::Ack;
}

// Without a wave nothing is filtered, but the command takes its time as with one.
DdeAnswer ApplyFilterToSegment(CMainFrame& frame, const DdeArgument& argument) {
    const auto segment = Segment(argument);
    if (!segment) return DdeAnswer::Ack;
    if (TWaveFile* wave = frame.m_pWaveFile)
        frame.ApplyFilter(wave, wave->SecondsToFrames(segment->first), wave->SecondsToFrames(segment->second));
    DdePause(kDdePauseWindow);
    return DdeAnswer::Ack;
}

DdeAnswer SetFilterChannel(CMainFrame& frame, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(1);
    if (words.empty()) return DdeAnswer::Ack;
    FilterSettings& filter = frame.m_FilterSettings;
    switch (DdeArgument(words[0]).Integer()) {
    case 0: filter.DoLeft = 1, filter.DoRight = 0; break;
    case 1: filter.DoLeft = 0, filter.DoRight = 1; break;
    case 2: filter.DoLeft = 1, filter.DoRight = 1; break;
    default: break;
    }
    return DdeAnswer::Ack;
}

// The band the peak items search: from the larger of 0 and the low value up to the high value,
// or to the top when the high value is not above the low one; the whole range without two words.
DdeAnswer SetPeakSearchBand(CMainFrame& frame, const DdeArgument& argument) {
    const std::vector<std::string> words = argument.Words(2);
    float low = 0.0f;
    float high = kPeakSearchTop;
    if (words.size() == 2) {
        low = std::max(0.0f, DdeArgument(words[0]).Real());
        high = DdeArgument(words[1]).Real();
        if (!(high > low)) high = kPeakSearchTop;
    }
    frame.m_DdeServer.PeakSearchLowHz = low;
    frame.m_DdeServer.PeakSearchHighHz = high;
    return DdeAnswer::Ack;
}

// The delay of one channel: a negative delay delays the left channel, any other the right one.
DdeAnswer SetProcessingDelay(CMainFrame& frame, const DdeArgument& argument) {
    float delay = argument.Real();
    if (std::isnan(delay)) delay = 0.0f;
    delay = std::clamp(delay, -kDelayMostMs, kDelayMostMs);
    frame.m_FftSettings.DelayChannel = delay >= 0.0f ? 1 : 0;
    frame.m_FftSettings.DelayTimeMsec = std::fabs(delay);
    frame.UpdateDelaySamples();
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
                  DdeWindowCommand(true, &CMainFrame::m_pSigGen, &CMainFrame::OnSignalGenerator, kDdePauseWindow));
    commands.Bind("[Close Generator]",
                  DdeWindowCommand(false, &CMainFrame::m_pSigGen, &CMainFrame::OnSignalGenerator, kDdePauseWindow));
    commands.Bind("[Start Generator]", [](CMainFrame& frame, const DdeArgument&) {
        frame.StartSignalGenerator();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Stop Generator]", [](CMainFrame& frame, const DdeArgument&) {
        frame.StopSignalGenerator();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Open PhaseScope]",
                  DdeWindowCommand(true, &CMainFrame::m_pPhaseScope, &CMainFrame::OnPhaseScope, kDdePauseWindow));
    commands.Bind("[Close PhaseScope]",
                  DdeWindowCommand(false, &CMainFrame::m_pPhaseScope, &CMainFrame::OnPhaseScope, kDdePauseWindow));
    commands.Bind("[Open DelayFinder]",
                  DdeWindowCommand(true, &CMainFrame::m_pDelayFinder, &CMainFrame::OnDelayFinder, kDdePauseWindow));
    commands.Bind("[Close DelayFinder]",
                  DdeWindowCommand(false, &CMainFrame::m_pDelayFinder, &CMainFrame::OnDelayFinder, kDdePauseWindow));
    commands.Bind("[Apply DelayFinder]", [](CMainFrame& frame, const DdeArgument&) {
        if (frame.m_pDelayFinder) frame.m_pDelayFinder->OnApplyToProcessingDelay();
        return DdeAnswer::Ack;
    });
    commands.Bind("[Set Delay ", SetProcessingDelay);
    commands.Bind("[Open Leq]", DdeWindowCommand(true, &CMainFrame::m_pLeqView, &CMainFrame::OnLeq, kDdePauseWindow));
    commands.Bind("[Close Leq]", DdeWindowCommand(false, &CMainFrame::m_pLeqView, &CMainFrame::OnLeq, kDdePauseWindow));
    commands.Bind("[Reset Leq]", [](CMainFrame& frame, const DdeArgument&) {
        if (frame.m_pLeqView) frame.m_pLeqView->Refresh();
        return DdeAnswer::Ack;
    });
}
