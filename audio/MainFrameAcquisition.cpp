// The frame's timers and the acquisition they drive: the poll of timer 101 with its adaptive
// interval and time budget, one acquisition step, the checks after a step, the recorder
// playback's step, the two roll-overs of a recording, and timer 105 after a device change.
//
// Run times are measured on the monotonic clock from the moment the run time begins, so a run
// across midnight keeps its limits and times; the time of day is only a time stamp.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/MessageBoxService.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int kPlaybackCursorTimer = 103;
constexpr int kPlaybackEndTimer = 104;
constexpr int kDeviceChangeTimer = 105;

constexpr unsigned kStepIntervalMs = 10;   // the interval while every step finds a block
constexpr uint32_t kStepBudgetMs = 100;    // the work one tick may do
constexpr uint32_t kPlaybackBudgetMs = 1;  // ... while a recording is played back
constexpr unsigned kPostProcessMinMs = 10;
constexpr unsigned kPostProcessMaxMs = 10000;

// The time limit is reached this much after LimitSeconds: the block in progress is counted.
constexpr float kTimeLimitSlack = 0.15f;

// The disk recording's name from the local time: "<wave folder>/recording_YYYY_MM_DD_hhmmss.wav".
std::string RecordingName(const std::string& folder) {
    const platform::LocalTime t = platform::LocalTimeNow();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d_%02d_%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return folder + "/recording_" + stamp + ".wav";
}

}  // namespace

// ---------------------------------------------------------------- timers

void CMainFrame::OnTimer(unsigned id) {
    switch (id) {
    case kAcquisitionTimer: OnAcquisitionTimer(); break;
    case kPlaybackCursorTimer: OnPlaybackCursorTimer(); break;
    case kPlaybackEndTimer: OnPlaybackEndTimer(); break;
    case kDeviceChangeTimer: OnDeviceChangeTimer(); break;
    default: break;
    }
}

void CMainFrame::OnAcquisitionTimer() {
    KillTimer(kAcquisitionTimer);
    unsigned interval = kStepIntervalMs;
    uint32_t budget = kStepBudgetMs;
    const uint32_t start = platform::TickCountMs();
    // The recording holds every frame the ring does before a block is taken from the ring.
    TSoundInput* input = m_SoundPorts.Input();
    if (input) input->ServiceBuffers();
    // An input whose device failed or whose server went away delivers nothing more: the run
    // stops (the port has said why) instead of polling on.
    if (m_Run.m_bRunning && (m_OperatingMode == kModeRealTime || m_OperatingMode == kModeRecorder) && input &&
        input->HasInputEnded()) {
        StopInput();
        return;
    }
    bool timedOut = false;
    do {
        if (m_OperatingMode == kModeRealTime || m_OperatingMode == kModeRecorder) {
            if (m_Run.m_bPlaybackRunning) {
                if (!RecorderPlaybackStep()) return;
                budget = kPlaybackBudgetMs;
            } else {
                const bool found = ProcessInputTick();
                if (m_Run.m_bRunning && !AfterInputStep()) return;
                interval = found ? std::max(kStepIntervalMs, interval - kStepIntervalMs) : interval + kStepIntervalMs;
            }
        } else {
            ProcessNextFileBlock();
            unsigned t = kPostProcessMinMs;
            if (m_RunControl.bUpdateIntervalFlag == 1)
                t = unsigned(std::clamp<int32_t>(m_RunControl.UpdateIntervalMilliseconds, int32_t(kPostProcessMinMs),
                                                 int32_t(kPostProcessMaxMs)));
            // A step that ended the run leaves the timer off.
            if (m_Run.m_bRunning) SetTimer(kAcquisitionTimer, t);
            return;
        }
        timedOut = platform::TickCountMs() - start > budget;
    } while (interval == kStepIntervalMs && !timedOut);
    if (m_Run.m_bRunning) SetTimer(kAcquisitionTimer, interval);
}

void CMainFrame::OnDeviceChangeTimer() {
    KillTimer(kDeviceChangeTimer);
    if (m_Run.m_bRunning) return;
    if (m_SoundPorts.Input()) {
        platform::DebugOutput("--------- calling delete m_PSoundIn  ---------\n");
        m_SoundPorts.DeleteInput();
    }
    if (m_SoundPorts.Output()) {
        platform::DebugOutput("--------- calling delete m_PSoundOut  ---------\n");
        m_SoundPorts.DeleteOutput();
    }
    if (m_pDaqDevice) m_pDaqDevice->ForgetCachedInputSettings();
}

// ---------------------------------------------------------------- one acquisition step

double CMainFrame::GetRunElapsedSeconds() const {
    if (m_Run.m_RunStartTimeOfDay < 0.0 || m_RunStartMs == 0) return 0.0;
    return double(platform::MonotonicMs() - m_RunStartMs) / 1000.0;
}

bool CMainFrame::ProcessInputTick() {
    if (!m_Run.m_bRunning) return false;
    const float now = GetTimeOfDaySeconds();

    if (m_RunControl.Mode == kRunForFftBlocks && m_Run.m_BlocksAnalysed >= m_RunControl.LimitFFT) {
        StopInput();
        return false;
    }

    // The run time begins at the first step after a start.
    if (m_Run.m_RunStartTimeOfDay < 0.0) {
        m_Run.m_RunStartTimeOfDay = now;
        m_RunStartMs = platform::MonotonicMs();
    }
    double elapsed = GetRunElapsedSeconds();

    if (m_RunControl.bEnableRunDelay == 1) {
        if (elapsed < m_RunControl.RunDelaySeconds) {
            if (m_pStatusbar) m_pStatusbar->Refresh(1);
            return false;
        }
        elapsed -= m_RunControl.RunDelaySeconds;
        if (m_pWaveFile) m_pWaveFile->m_bPaused = 0;  // the recording begins
    } else if (m_Trigger.Enable != 0 && m_Run.m_TriggerCount == 0) {
        // The run time counts from the first accepted trigger.
        elapsed = 0.0;
        m_Run.m_RunStartTimeOfDay = -1.0;
    }
    const float runTime = float(std::max(elapsed, 0.0));

    if (m_RunControl.Mode == kRunForSeconds && runTime >= m_RunControl.LimitSeconds + kTimeLimitSlack &&
        m_Run.m_BlocksAnalysed > 0) {
        StopInput();
        return false;
    }

    bool triggered = m_Trigger.Enable != 0;
    if (triggered) {
        if (m_Run.m_TriggerCount > 0 && m_Trigger.Mode == kTriggerModeContinue) {
            triggered = false;  // free-running from the first accepted trigger on
        } else {
            if (!CheckTrigger()) return false;
            if (m_Utilities.m_pSigGen && m_Trigger.StartSigGenOnTrigger && m_Device.SoundCardDriverMode == kDriverWaveAudio &&
                !IsSignalGeneratorRunning())
                StartSignalGenerator();
        }
    }

    bool processed = false;
    if (const std::optional<InputFrames> frames = ReadInputFrames(triggered)) {
        processed = m_Chain.AnalyseFrames(frames->left, frames->right, frames->count, frames->delays,
                                          m_FftSettings.ChannelProcessing, now);
        if (processed) {
            const float label = m_FileIo.IncludeTimeStampData && m_FileIo.ApplyTimeStampToPlots ? now : runTime;
            ShowAnalysedBlock(now, runTime, label, now);
        }
    }

    if (m_OperatingMode == kModeRecorder) UpdateToolbarFilePosition();
    if (processed) ++m_Run.m_BlocksAnalysed;
    if (m_pStatusbar) {
        m_pStatusbar->Refresh(1);
        m_pStatusbar->Refresh(3);
    }
    UpdateUtilityWindows();
    PostAllDdeAdvise();
    return processed && m_Run.m_BlocksAnalysed != 0;
}

void CMainFrame::ShowAnalysedBlock(float redrawTime, float historyTime, float historyLabel, float logTime) {
    const AnalysedBlockTimes times{redrawTime, historyTime, historyLabel};
    for (TPlotBase* view : OpenPlotViews(kBothChannelViews)) view->ShowAnalysedBlock(times);
    for (int channel = 0; channel < 2; ++channel) {
        for (TPlotBase* view : OpenPlotViews(channel)) view->ShowAnalysedBlock(times);
        CheckAlerts(channel);
        LogDataRow(channel, logTime);
    }
}

bool CMainFrame::AfterInputStep() {
    if (m_Trigger.Enable != 0 && m_Run.m_TriggerCount > 0 && m_Trigger.Mode == kTriggerModeRunOnce) {
        OnStop();
        return false;
    }
    // The real-time buffer has wrapped already where the port appended to it.
    TWaveFile* wave = m_pWaveFile;
    if (m_OperatingMode == kModeRecorder && wave && m_FileIo.WaveFileMode == kWaveFileOnDisk) {
        const uint32_t bytes =
            uint32_t(wave->m_Format.NumChannels) * wave->m_Format.BytesPerSample * wave->GetPosition();
        if (bytes > uint32_t(m_FileIo.MaxDiskRecordingSizeBytes)) RollOverDiskRecording();
    }
    return true;
}

void CMainFrame::ArmRealTimeBufferWrap() {
    TSoundInput* input = m_SoundPorts.Input();
    if (!input) return;
    if (m_OperatingMode != kModeRealTime || !m_pWaveFile) {
        input->SetRecordingWrap(0, nullptr);  // a recording is never circular
        return;
    }
    // The length that sized the buffer, not the ini's raw number: a length below the shortest
    // would wrap after every capture buffer and keep only the last one.
    const float frames = float(HeldRealTimeBufferSecs(m_FileIo.RealTimeWaveBufferLengthSecs)) *
                         float(m_pWaveFile->m_Format.SamplingRate);
    // At least 1, so that the target counts as circular; the capacity then decides.
    input->SetRecordingWrap(std::max(1u, unsigned(frames)), &m_RealTimeWrapFrames);
}

// ---------------------------------------------------------------- playback and roll-over

void CMainFrame::RollOverDiskRecording() {
    OnStop();
    TWaveFile* wave = m_pWaveFile;
    if (!wave) return;
    TSoundInput* input = m_SoundPorts.Input();
    const bool hadTarget = input && input->GetRecordingTarget().GetFile() != nullptr;
    wave->GetEnergySum(0, &m_CselSettings.SumLeft);
    wave->GetEnergySum(1, &m_CselSettings.SumRight);
    const std::string waveFolder = GetFolder(m_DataPaths, kWaveFolder);
    if (wave->m_bUnnamed) wave->SetFileName(RecordingName(waveFolder));
    if ((m_Calibration[0].IsEnabled || m_Calibration[1].IsEnabled) && m_FileIo.IncludeCalibrationData)
        BindRecordingCalibration(*wave, true, true);
    const std::string intended = wave->m_FileName;
    if (!wave->SaveAndClose()) {
        // The working file, which holds the recording, stays where it is: the user learns where.
        std::string text = "The recording could not be saved as \"" + intended + "\".  It is kept in \"" +
                           wave->m_WorkFileName + "\".";
        if (!wave->SaveFailure().empty()) text += "\n\n" + wave->SaveFailure();
        platform::ShowErrorMessage(text);
    }
    if (input && input->GetRecordingTarget().GetFile() == wave) input->SetRecordingFile(nullptr);
    if (m_Views.m_pSeriesPlot && m_Views.m_pSeriesPlot->Binding().wave == wave) BindTimeSeriesView(nullptr);
    delete wave;
    m_pWaveFile = nullptr;

    // The new file is the recorder's, made as a run makes it; one that cannot be made ends the
    // run here (its message shown), as it would record nothing.
    if (!CreateRecorderFile()) return;
    TWaveFile* next = m_pWaveFile;
    if (m_FileIo.IncludeTimeStampData) {
        next->m_TimeStamp = platform::CalendarSeconds();
        next->m_TimeOffset = GetTimeOfDaySeconds();
        next->m_bHasTimeStamp = 1;
        next->m_bUseTimeOffset = m_FileIo.ApplyTimeStampToPlots;
    }
    BindTimeSeriesView(next);
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->RefreshPlot();
    if (hadTarget) input->SetRecordingFile(next);
    if (next->m_bEnergyOn) {
        next->m_EnergySum[0] = m_CselSettings.SumLeft;
        next->m_EnergySum[1] = m_CselSettings.SumRight;
    }
    // Recording goes on in the new file, and logging in the files it wrote.
    ResumeRun();
}
