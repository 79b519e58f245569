// The Post Process run: a stored wave analysed block by block through the live chain, one
// block a tick of timer 101 or one block a step key, with its run limits, triggering in the
// wave, and the commands that move the wave's position.
//
// Every block is read whole from the wave: frames before frame 0 (the delayed channel at the
// start, a step back) and past the wave's end read as the zero level, so no block is ever
// analysed from what an earlier block left in the chain.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveChannelRead.h"

namespace {

// Milliseconds between timer ticks. With one block a tick, an untriggered run analyses at most
// about 100 blocks a second, whatever the block advance.
constexpr unsigned kPostProcessIntervalMs = 10;
// Frames read at a time while a wave on disk adds to its energy sums.
constexpr uint32_t kEnergyChunkFrames = 8192;

constexpr const char* kNoWave = "Please Open a Wave File for Post Processing";
constexpr const char* kAcceptTrigger = "Accept This Trigger Event?";

// The energy sums of a wave that carries them, brought up to `upTo`: the squares of its
// calibrated samples from the last frame counted on. A wave in memory counts in place; a wave
// on disk through blocks read from its file, so both give the same sums.
void AccumulateWaveEnergy(TWaveFile& wave, uint32_t upTo) {
    if (wave.m_Mode != TWaveFile::kFileMode) {
        wave.AccumulateEnergy(upTo);
        return;
    }
    // Nothing is read when the sums are off or when `upTo` brings no frame past the last one
    // counted, so overlapping blocks never count a frame twice.
    if (!wave.m_bEnergyOn || upTo <= wave.m_EnergyPosition || upTo <= wave.m_EnergyStart) return;
    const uint32_t end = std::min(upTo, wave.GetLength());
    const uint32_t frameBytes = uint32_t(wave.m_Format.NumChannels) * wave.m_Format.BytesPerSample;
    std::vector<uint8_t> frames(size_t(kEnergyChunkFrames) * frameBytes);
    // The last chunk is cut to what remains: from frame 1000 to 20000 the reads are 8192, 8192 and
    // 2616 frames.
    for (uint32_t at = wave.m_EnergyPosition; at < end;) {
        const uint32_t n = std::min(kEnergyChunkFrames, end - at);
        if (!wave.ReadBlock(frames.data(), at, n, 2)) break;
        wave.AddBlockEnergy(frames.data(), n);
        at += n;
    }
    wave.m_EnergyPosition = upTo;
}

}  // namespace

// The step between block starts, in frames after decimation; callers multiply by DecimationRatio
// to get wave frames. An FFT size of 1024 with 75 percent overlap gives 25 * 1024 / 100 = 256. The
// product is taken in 64 bits, and the result is at least 1 so that the position still moves at
// 100 percent overlap.
uint32_t CMainFrame::GetBlockAdvance() const {
    const int advance = int((100 - int(m_FftSettings.OverlapPercent)) * int64_t(m_FftSettings.FFTsize) / 100);
    return uint32_t(std::max(advance, 1));
}

// ---------------------------------------------------------------- start, stop, step

void CMainFrame::StartPostProcessing() {
    // Serves both the timed run and the single step, which PostProcessStep selects by setting
    // m_bSingleStep beforehand. A run already going is left as it is, so its counters and sums are
    // not reset halfway.
    if (m_OperatingMode != kModePostProcess || m_Run.m_bRunning) return;
    if (m_Run.m_bPlaybackRunning) StopPlayback();

    ResetTriggerState();
    TWaveFile* wave = m_pWaveFile;
    // The trigger search starts where the wave stands now; SearchFileTrigger then moves this
    // position on by itself, ahead of the wave's own.
    m_FileTriggerSearchPosition = m_Trigger.Enable && wave ? wave->GetPosition() : 0;
    if (!wave) {
        // A step without a wave ends silently; only a full run shows the message.
        if (!m_bSingleStep) platform::ShowErrorMessage(kNoWave);
        return;
    }

    if (m_Views.m_pSeriesPlot) {
        // While blocks are analysed the time-series view shows them instead of the wave.
        // StopPostProcessing switches it back after a timed run, but not after a single step,
        // whose block stays on view.
        m_SeriesOpts.SourceKind = 1;
        m_Views.m_pSeriesPlot->SetCselTrace(false);
        m_Views.m_pSeriesPlot->RememberWaveSpan();
        m_Views.m_pSeriesPlot->RefreshPlot();
    }
    for (TSpectraPlot* spectrum : m_Views.m_pSpectraPlot)
        if (spectrum && spectrum->IsQuefrencyMode()) spectrum->SetQuefrencyMode(false);

    // A single step skips this, so averages and peak hold carry on from one step to the next.
    if (!m_bSingleStep) {
        SetupProcessingChain();
        ResetAveragesAndPeakHold();
        // Untriggered, the run's blocks are the file's from here to its end.
        if (m_Trigger.Enable == 0)
            m_Chain.ExpectBlocksBeforeClear(TProcessingChain::BlocksBeforeFileEnd(
                wave->GetPosition(), wave->GetLength(), TProcessingChain::BlockFrames(m_FftSettings),
                uint64_t(GetBlockAdvance()) * m_FftSettings.DecimationRatio));
        UpdateToolbarFilePosition();
    }

    m_Run.m_BlocksAnalysed = 0;
    m_Run.m_OverloadCount[0] = m_Run.m_OverloadCount[1] = 0;
    const uint32_t rate = wave->m_Format.SamplingRate;
    // Where the run began, in seconds. ProcessNextFileBlock measures the time limit from here, not
    // from the start of the wave.
    m_PlaybackStartOffset = rate > 0 ? float(wave->GetPosition()) / float(rate) : 0.0f;

    wave->m_bEnergyOn = 1;
    // Counting starts at the run's first frame. The sums start from zero, or from those
    // StopPostProcessing saved last time, so that several runs can add up to one total.
    wave->m_EnergyStart = wave->m_EnergyPosition = wave->GetPosition();
    wave->m_EnergySum[0] = m_CselSettings.bResetOnStart ? 0.0 : m_CselSettings.SumLeft;
    wave->m_EnergySum[1] = m_CselSettings.bResetOnStart ? 0.0 : m_CselSettings.SumRight;

    if (m_bSingleStep) {
        // ProcessNextFileBlock returns at once unless the run is marked as running. m_bSingleStep
        // is cleared only after the stop, because StopPostProcessing reads it to leave the block
        // on view.
        m_Run.m_bRunning = 1;
        ProcessNextFileBlock();
        StopPostProcessing();
        m_bSingleStep = 0;
        return;
    }

    if (m_Utilities.m_pLeqView) RefreshLeqView();
    if (m_DataLogSettings.Enable != 0) {
        StartDataLogging();
        RefreshSecondaryToolbar();
    }
    SetTimer(kAcquisitionTimer, kPostProcessIntervalMs);
    m_Run.m_bRunning = 1;
    UpdateTransportButtons();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    HideViewLogos();
}

// Ends a timed run, a single step or a failed one. It does not check that a run is going, since
// OnStop calls it in every mode and ProcessNextFileBlock may already have called it within the
// same step.
void CMainFrame::StopPostProcessing() {
    platform::WaitCursor wait;
    KillTimer(kAcquisitionTimer);
    m_Run.m_bRunning = 0;

    TWaveFile* wave = m_pWaveFile;
    // A run that stops at its first trigger leaves the view on the triggered block instead of
    // going back to the whole wave.
    const bool keepTriggeredBlock = m_Trigger.Enable && m_Trigger.Mode == kTriggerModeRunOnce;
    if (m_Views.m_pSeriesPlot && !m_bSingleStep && !keepTriggeredBlock) {
        TSeriesPlot& view = *m_Views.m_pSeriesPlot;
        m_SeriesOpts.SourceKind = 0;
        if (wave) {
            view.SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
        } else {
            view.ClearSelection();
            view.RestoreWaveSpan();
        }
        view.RefreshPlot();
        if (wave) SeekToTime(wave->GetPositionSeconds());
    }

    if (m_Utilities.m_pLeqView) UpdateLeqView(true);
    UpdateTransportButtons();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    ShowViewLogos();
    // The time views' axes show the times of the whole run.
    for (TSpectrogram* view : m_Views.m_pSpectrogram)
        if (view) view->UpdateTimeAxisLabels();
    for (TSurfacePlot* view : m_Views.m_pSurfacePlot)
        if (view) view->UpdateTimeAxisLabels();

    // Logging ends with the run but stays enabled for the next one.
    if (m_DataLogSettings.Enable == 1) {
        m_DataLogSettings.Enable = 0;
        StopDataLogging();
        m_DataLogSettings.Enable = 1;
    }
    // Kept for the next start, which continues from these sums unless bResetOnStart is set.
    if (wave && wave->m_bEnergyOn) {
        m_CselSettings.SumLeft = wave->m_EnergySum[0];
        m_CselSettings.SumRight = wave->m_EnergySum[1];
    }
    StopAlarms();
    m_Run.m_bRemoteRunRequest = 0;
}

void CMainFrame::PostProcessStep(int direction) {
    if (m_Run.m_bRunning) OnStop();
    if (m_Run.m_bPlaybackRunning) StopPlayback();
    if (m_OperatingMode != kModePostProcess) return;
    // A set flag swallows exactly one step and is then cleared.
    if (m_bSkipStep) {
        m_bSkipStep = 0;
        return;
    }
    m_bSingleStep = 1;
    if (direction < 0 && m_pWaveFile) {
        // Back two advances: the step then shows the block one advance before the last one.
        TWaveFile& wave = *m_pWaveFile;
        // The position already stands one advance past the last block shown. With an advance of
        // 512 and a last block at 1024 it is 1536; going back 1024 gives 512, the block before.
        // The arithmetic is signed, so a step near the start stops at frame 0 instead of wrapping
        // round.
        const int64_t back = int64_t(GetBlockAdvance()) * m_FftSettings.DecimationRatio;
        const int64_t target = std::max<int64_t>(int64_t(wave.GetPosition()) - 2 * back, 0);
        wave.Seek(uint32_t(std::min<int64_t>(target, wave.m_FrameCapacity)));
    }
    StartPostProcessing();
    // StartPostProcessing returns early without a wave and then leaves the flag set; cleared here,
    // it cannot turn the next run into a single step.
    m_bSingleStep = 0;
}

// ---------------------------------------------------------------- positions

void CMainFrame::Rewind() {
    TWaveFile* wave = m_pWaveFile;
    if (!wave) return;
    wave->m_EnergyPosition = 0;
    wave->Seek(0);
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->MoveTimeMarker(0.0f);
    UpdateToolbarFilePosition();
}

void CMainFrame::SeekToSample(uint32_t sample) {
    TWaveFile* wave = m_pWaveFile;
    if (!wave) return;
    // A sample past the wave's capacity leaves the wave's position unchanged.
    if (sample <= wave->m_FrameCapacity) wave->Seek(sample);
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->MoveTimeMarker(float(wave->FramesToSeconds(sample)));
}

// ---------------------------------------------------------------- one block

CMainFrame::FileTriggerStep CMainFrame::SearchFileTrigger() {
    // Looks for one trigger in a window of two blocks and, if it finds one, moves the wave to the
    // start of the triggered block. The caller must have checked that there is a wave. BlockReady
    // lets the caller analyse a block, NotFound means try again at the next tick, and StepEnded
    // means this step has nothing more to do, whether or not the run goes on.
    TWaveFile& wave = *m_pWaveFile;
    const int64_t blockFrames = TProcessingChain::BlockFrames(m_FftSettings);
    const uint32_t searchFrames = uint32_t(std::min<int64_t>(2 * blockFrames, UINT32_MAX));
    const auto refreshStatus = [this] {
        UpdateToolbarFilePosition();
        if (m_pStatusbar) {
            m_pStatusbar->Refresh(1);
            m_pStatusbar->Refresh(3);
        }
    };

    bool found = false;
    // Too little of the wave is left for a block, so the run stops; the step still reports
    // NotFound.
    if (int64_t(wave.GetPosition()) + blockFrames >= wave.GetLength()) {
        StopPostProcessing();
    } else {
        // During playback the wave's position moves with the sound, so the search waits until it
        // reaches the next window.
        if (m_Run.m_bPlaybackRunning && wave.GetPosition() < m_FileTriggerSearchPosition) {
            refreshStatus();
            return FileTriggerStep::StepEnded;
        }
        // The right channel is searched only in a stereo wave; otherwise the left one is used.
        const int channel = m_Trigger.Channel == kTriggerChannelRight && wave.m_Format.NumChannels == 2 ? 1 : 0;
        TSampleBlock search(searchFrames, wave.m_Format, 1, false);
        if (search.m_bError) {
            StopPostProcessing();
            return FileTriggerStep::StepEnded;
        }
        if (!ReadWaveChannel(wave, m_FileTriggerSearchPosition, searchFrames, channel, search)) {
            ShowFileReadFailure();
            StopPostProcessing();
            return FileTriggerStep::StepEnded;
        }
        uint32_t index = 0;
        found = search.FindTrigger(m_Trigger, searchFrames, &index);
        m_Run.m_bTriggerDetected = found ? 1 : 0;
        if (found) {
            if (m_pStatusbar) m_pStatusbar->Refresh(1);
            // The delay may be negative and start the block before the trigger: a window at 2048,
            // a hit at index 100 and a delay of -256 give 1892. Hence the signed sum and the clamp
            // to the wave.
            const int64_t start = int64_t(m_FileTriggerSearchPosition) + index + GetTriggerDelaySamples(&search);
            wave.Seek(uint32_t(std::clamp<int64_t>(start, 0, wave.m_FrameCapacity)));
        }
        // Taken after the seek, so that after a hit the next window starts two blocks past the
        // triggered block's start, not past the old position.
        m_FileTriggerSearchPosition =
            uint32_t(std::min<int64_t>(int64_t(wave.GetPosition()) + searchFrames, UINT32_MAX));

        // A declined trigger is not counted, so in the run-once and continue modes the search
        // still waits for its first accepted one.
        if (found && m_Trigger.bPromptUserToAccept && AskToAcceptFileTrigger() != FileTriggerStep::BlockReady)
            return FileTriggerStep::StepEnded;
        if (found) {
            ++m_Run.m_TriggerCount;
            return FileTriggerStep::BlockReady;
        }
    }
    // Nothing found: the search goes on one block advance further at the next step.
    if (!m_Run.m_bPlaybackRunning) wave.Advance(GetBlockAdvance() * m_FftSettings.DecimationRatio);
    refreshStatus();
    return FileTriggerStep::NotFound;
}

// Shows the block at the wave's position and asks about it. Yes passes it on for analysis, No
// drops it and lets the run search on, and any other answer stops the run. The weighting applied
// here is for display only: AnalyseFileBlock reads the blocks again from the wave.
CMainFrame::FileTriggerStep CMainFrame::AskToAcceptFileTrigger() {
    TWaveFile& wave = *m_pWaveFile;
    const bool stereo = wave.m_Format.NumChannels == 2;
    for (int c = 0; c < (stereo ? 2 : 1); ++c) {
        TSampleBlock* block = m_Chain.Block(c);
        if (!block) continue;
        ReadWaveChannel(wave, wave.GetPosition(), block->m_Count, c, *block);
        // Each stored number weighted as the live trigger's block is shown.
        const float level = float(block->m_Format.ZeroLevel);
        for (uint32_t i = 0; i < block->m_Count; ++i)
            if (uint8_t* p = block->GetSamplePointer(i))
                EncodeSampleClipped(p, block->m_Format,
                                    (block->ReadSample(i, false) + level) * TriggerDisplayWeight(c, i));
    }
    ShowTriggeredBlock(stereo);
    const platform::MessageBoxAnswer answer =
        platform::ShowMessageBox(kAcceptTrigger, std::string(FixedText(m_ProgramBaseName)),
                                 platform::MessageBoxIcon::Question, platform::MessageBoxButtons::YesNoCancel);
    if (answer == platform::MessageBoxAnswer::Yes) return FileTriggerStep::BlockReady;
    if (answer != platform::MessageBoxAnswer::No) StopPostProcessing();
    return FileTriggerStep::StepEnded;
}

void CMainFrame::ShowFileReadFailure() const {
    const std::string name = m_pWaveFile ? m_pWaveFile->m_FileName : std::string();
    platform::ShowErrorMessage("The wave file \"" + name + "\" could not be read.  The run has stopped.");
}

// One step of the run: limits first, then the trigger search, then one block. Apart from a search
// that found nothing, which returns true, the result tells whether this run has analysed any block
// so far, not whether this call did.
bool CMainFrame::ProcessNextFileBlock() {
    if (!m_Run.m_bRunning) return false;
    // Checked before the block, so a limit of 10 analyses ten blocks and the next call stops the
    // run.
    if (m_RunControl.Mode == kRunForFftBlocks && m_Run.m_BlocksAnalysed >= m_RunControl.LimitFFT) {
        StopPostProcessing();
        return false;
    }

    bool triggered = m_Trigger.Enable != 0;
    // After the first accepted trigger, run-once ends the run and continue goes on without
    // searching; in any other mode each block needs a trigger of its own.
    if (triggered && m_Run.m_TriggerCount > 0) {
        if (m_Trigger.Mode == kTriggerModeRunOnce) {
            OnStop();
            return false;
        }
        if (m_Trigger.Mode == kTriggerModeContinue) triggered = false;
    }

    TWaveFile* wave = m_pWaveFile;
    if (triggered && wave) {
        const FileTriggerStep outcome = SearchFileTrigger();
        if (outcome == FileTriggerStep::StepEnded) return false;
        if (outcome == FileTriggerStep::NotFound) return true;
    }

    bool processed = false;
    if (wave && m_Run.m_bRunning) {
        const int64_t blockFrames = TProcessingChain::BlockFrames(m_FftSettings);
        const uint32_t position = wave->GetPosition();
        const float positionSeconds = wave->GetPositionSeconds();
        // A block must end before the wave does. With 10000 frames and blocks of 1024, position
        // 8975 is still analysed, while 8976 ends the run and leaves the wave at its end.
        if (int64_t(position) + blockFrames >= wave->GetLength()) {
            wave->Seek(wave->m_FrameCapacity);
        } else if (m_RunControl.Mode == kRunForSeconds &&
                   positionSeconds - m_PlaybackStartOffset >= m_RunControl.LimitSeconds) {
            // Puts the position exactly on the limit, as block advances seldom land on it.
            wave->SeekSeconds(m_PlaybackStartOffset + m_RunControl.LimitSeconds);
        } else {
            // A block is labelled with the time of its middle: 4096 frames at 40960 Hz starting at
            // 2.00 s get 2.05 s.
            const float middle = positionSeconds + float(wave->FramesToSeconds(uint32_t(blockFrames / 2)));
            processed = AnalyseFileBlock(*wave, position, middle, triggered);
        }
    }

    const bool result = m_Run.m_BlocksAnalysed != 0;
    if (!result) m_Run.m_RunStartTimeOfDay = -1.0;
    // The wave's end, the time limit, a failed read and a failed analysis all come here and end
    // the run. The displays below are still refreshed, so they show the final position.
    if (!processed) {
        StopPlayback();
        StopPostProcessing();
    }
    UpdateToolbarFilePosition();
    if (m_pStatusbar) {
        m_pStatusbar->Refresh(1);
        m_pStatusbar->Refresh(3);
    }
    UpdateUtilityWindows();
    PostAllDdeAdvise();
    return result;
}

// Reads the block at `position` into the chain, analyses it and shows it. Energy is summed only up
// to the block's start, so the block's own frames are counted by later calls. False makes
// ProcessNextFileBlock stop the run.
bool CMainFrame::AnalyseFileBlock(TWaveFile& wave, uint32_t position, float time, bool triggered) {
    AccumulateWaveEnergy(wave, position);

    const bool stereo = wave.m_Format.NumChannels == 2;
    TSampleBlock* const blocks[2] = {m_Chain.Block(0), stereo ? m_Chain.Block(1) : nullptr};
    // While a recording plays with triggering both channels come from the block start; otherwise
    // the delayed channel comes from as many frames earlier.
    const bool fromBlockStart = m_Run.m_bPlaybackRunning && triggered;
    // Signed, because a delayed channel can start before the wave: position 0 with a delay of 200
    // frames starts at -200.
    int64_t starts[2] = {0, 0};
    for (int c = 0; c < 2; ++c) starts[c] = int64_t(position) - (fromBlockStart ? 0 : ChannelDelaySamples(c));
    bool read = true;
    if (blocks[1] && starts[0] == starts[1] && blocks[0]->m_Count == blocks[1]->m_Count) {
        // Both channels from the same frames: each frame read once.
        read = ReadWaveChannels(wave, starts[0], blocks[0]->m_Count, *blocks[0], *blocks[1]);
    } else {
        for (int c = 0; c < 2 && read; ++c)
            if (blocks[c]) read = ReadWaveChannel(wave, starts[c], blocks[c]->m_Count, c, *blocks[c]);
    }
    if (!read) {
        ShowFileReadFailure();
        return false;
    }
    // An advance of 256 with a decimation ratio of 4 moves the wave 1024 frames. Outside Post
    // Process mode the position is not moved here.
    if (m_OperatingMode == kModePostProcess) wave.Advance(GetBlockAdvance() * m_FftSettings.DecimationRatio);

    if (!m_Chain.AnalyseWaveBlocks(stereo ? 2 : 1, m_FftSettings.ChannelProcessing, time)) return false;

    // The wave's time stamp offset goes only into the labels; the chain works with the time within
    // the wave.
    const float label = wave.m_bUseTimeOffset && wave.m_bHasTimeStamp ? time + wave.m_TimeOffset : time;
    ShowAnalysedBlock(label, time, label, label);
    // Counted only once the block is analysed and shown; the block limit and the result of
    // ProcessNextFileBlock rest on this number.
    ++m_Run.m_BlocksAnalysed;
    return true;
}
