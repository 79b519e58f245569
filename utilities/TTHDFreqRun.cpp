// The THD-versus-frequency window's run: the start sequence on the frame's sound ports (the
// signal out, the recording in, watched by timer 1500), the end of a run with its analysis, the
// abort, and the progress bar.
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "analysis/FftSettings.h"
#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/TimerService.h"
#include "utilities/TTHDFreq.h"
#include "utilities/ThdFreqSettings.h"
#include "utilities/UtilityWindowActions.h"
#include "wavedata/NewWaveSave.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

// ---- the steps

bool TTHDFreq::PrepareSignal() {
    // The analyzer's settings supply only the rate and sample width; the channel count comes from
    // the window's own settings.
    const TWaveFormat& analyzer = m_Fft.Format;
    return m_Data.PrepareSignal(Settings(), analyzer.SamplingRate, analyzer.BytesPerSample);
}

void TTHDFreq::FindSyncTone() { m_Data.FindSyncTone(Settings()); }
void TTHDFreq::ComputeDistortion() { m_Data.ComputeDistortion(Settings()); }

void TTHDFreq::StartRecording() {
    if (!m_Data.m_pSignal || m_Data.m_bCancel) return;
    // The recording is sized from the signal, so the signal has to exist before this call.
    if (!m_Data.AllocateRecording()) {
        platform::ShowErrorMessage(ThdFreqMeasurement::kMemoryText);
        m_Data.m_bCancel = 1;
        return;
    }
    if (!RecordThroughInput(m_Data.m_Format, m_Data.m_pRecording, true)) m_Data.m_bCancel = 1;
}

void TTHDFreq::StartPlayback() {
    if (!m_Data.m_pSignal || m_Data.m_bCancel) return;
    if (!PlayThroughOutput(m_Data.m_pSignal)) m_Data.m_bCancel = 1;
}

// ---- the run

void TTHDFreq::OnStart() {
    if (m_bMeasuring) return;
    TakeOverPorts();
    // Unsaved results are settled before anything is reset, so a refusal here leaves them and the
    // window untouched.
    if (m_bDataChanged && !QueryClose()) return;

    m_FileName.clear();
    if (m_pProgress) {
        m_pProgress->setValue(0);
        m_pProgress->show();
    }
    SetProgress(0, "");
    m_bMeasuring = 1;
    m_Data.m_bOverload = 0;
    m_Data.m_bTooLow = 0;
    // A cancel flag left from an earlier run would make PrepareSignal refuse at once, so it is
    // cleared first.
    m_Data.m_bCancel = 0;
    RefreshPlot();
    UpdateWindow();

    // Escape pressed while the tones are being built still returns true, with the cancel flag set.
    // The steps below then skip themselves and the last line of this method aborts the run.
    if (!PrepareSignal()) {
        // Refused or out of memory: the previous results stay.
        HideProgress();
        m_bMeasuring = 0;
        RefreshPlot();
        return;
    }
    StartRecording();
    StartPlayback();

    // A write that fails leaves the module as it was; the run goes on.
    if (!m_Data.m_bCancel) m_Actions.ConfigureModuleInput();
    if (!m_Data.m_bCancel && !StartPorts()) m_Data.m_bCancel = 1;

    m_Actions.SetMeasurementRunning(true);
    m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
    Activate(true);
    BlockUserInput();
    // The level counts as too low until ComputeDistortion meets a block that is loud enough and
    // clears the flag.
    m_Data.m_bTooLow = 1;
    if (m_pStartBtn) m_pStartBtn->setEnabled(false);
    // Failures in the steps above only set the flag. They are handled here, once the timer is set
    // and user input is blocked, because AbortMeasurement undoes both.
    if (m_Data.m_bCancel) AbortMeasurement();
}

void TTHDFreq::OnTimer(int id) {
    if (id != kPollTimer) return;
    // The timer works as a one-shot: it is set again below only while the recording still has
    // room, so no tick arrives during the analysis.
    m_pTimers->KillTimer(kPollTimer);
    TSoundInput* input = m_Ports.Input();
    TWaveData* recording = m_Data.m_pRecording;
    if (m_Data.m_bCancel || !input || !recording) return;
    m_Level[0] = m_Level[1] = ThdFreqMeasurement::kNoLevel;
    const uint32_t length = recording->m_FrameCapacity;
    const uint32_t written = recording->GetPosition();
    // The recording counts as full once kFullMargin frames or fewer remain.
    if (written + kFullMargin < length) {
        ReadInputLevels(m_Data.m_Format, m_Data.m_Format.NumChannels == 2 ? 2 : 1, m_Level);
        m_Actions.RefreshStatusbar(3);
        // The product needs 64 bits: written * 100 passes the 32-bit range above 42,949,672
        // frames, about 15 minutes at 48000 Hz.
        SetProgress(int(uint64_t(written) * 100 / length), "Acquiring Data...");
        // SetProgress polls Escape. A cancel found there falls through, so the input is stopped
        // and closed before the abort.
        if (!m_Data.m_bCancel) {
            m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
            return;
        }
    }
    input->Stop();
    input->Close();
    m_Level[0] = m_Level[1] = ThdFreqMeasurement::kNoLevel;
    SetFrameRunning(false, 3);
    if (m_Data.m_bCancel)
        AbortMeasurement();
    else
        FinishMeasurement();
}

void TTHDFreq::FinishMeasurement() {
    if (m_Data.m_bCancel) return;
    SetFrameRunning(false, 2);
    const std::string ini = m_Actions.ProgramIniPath();
    if (m_Data.m_pRecording && platform::IniFile(ini).ReadInt("THDFreqOpts", "DebugFlag", 0) != 0) {
        // The recording as a wave file, for looking at what the device answered.
        const std::string folder = GetFolder(m_DataPaths, kTempFolder);
        const TWaveData& recording = *m_Data.m_pRecording;
        TWaveFile copy(recording.m_Format, false, folder);
        // The size is in bytes: frames times channels times bytes per sample. A copy that fails is
        // skipped and the analysis goes on.
        if (!copy.m_bError && copy.AppendNext(recording.m_pData, recording.m_Length * recording.m_Format.NumChannels *
                                                                     recording.m_Format.BytesPerSample)) {
            copy.SetFileName(folder + "/THD_debug.wav");
            SaveNewWave(copy);
        }
    }
    // ComputeDistortion places its first step from the sync time found here, so the order matters.
    FindSyncTone();
    ComputeDistortion();
    RefreshPlot();
    // A cancel during either analysis leaves partial results, which the abort frees.
    if (m_Data.m_bCancel) {
        AbortMeasurement();
        return;
    }
    HideProgress();
    // Overloaded or too quiet results stay on show but are not marked as changed, so the next
    // start does not ask about them.
    m_bDataChanged = (m_Data.m_bOverload || m_Data.m_bTooLow) ? 0 : 1;
    m_bMeasuring = 0;
    // HideProgress polls Escape too and may have set the flag after the results were complete.
    m_Data.m_bCancel = 0;
    ReleaseUserInput();
    RefreshPlot();
}

void TTHDFreq::AbortMeasurement() {
    m_pTimers->KillTimer(kPollTimer);
    SetFrameRunning(false, 2);
    m_bPortsInUse = 1;  // stopped and closed whoever set them up; they stay in the frame
    ReleasePorts();
    // The ports were handed the signal and the recording, so they are released before these
    // buffers are freed.
    m_Data.FreeSignal();
    m_Data.FreeRecording();
    m_Data.FreeResults();
    // Without results the window says there are none, not why the aborted run's were poor.
    m_Data.m_bOverload = 0;
    m_Data.m_bTooLow = 0;
    m_Level[0] = m_Level[1] = ThdFreqMeasurement::kNoLevel;
    HideProgress();
    m_bMeasuring = 0;
    m_bDataChanged = 0;
    ReleaseUserInput();
    RefreshPlot();
}

// ---- the progress bar

void TTHDFreq::SetProgress(int percent, const char* text) {
    if (m_pProgress) {
        m_pProgress->setValue(std::clamp(percent, 0, 100));
        m_pProgress->repaint();
    }
    const std::string caption = text ? text : "";
    // The caption is drawn only when its text changes, not at each new percentage.
    if (caption != m_ProgressCaption) {
        m_ProgressCaption = caption;
        WindowCanvas dc(*this);
        if (dc) DrawProgressCaption(*dc);
    }
    // Every progress update is also a cancel check, so callers test m_bCancel afterwards.
    if (platform::CancelRequested(platform::CancelKind::EscapeOnly)) m_Data.m_bCancel = 1;
}

void TTHDFreq::HideProgress() {
    if (m_pProgress) {
        m_pProgress->setValue(0);
        m_pProgress->hide();
    }
    SetProgress(0, "");
}
