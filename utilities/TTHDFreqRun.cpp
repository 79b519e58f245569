// The THD-versus-frequency window's run: the start sequence on the frame's sound ports (the
// signal out, the recording in, watched by timer 1500), the end of a run with its analysis, the
// abort, and the progress bar.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "devicelink/client/DaqInputSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/UserInputBlock.h"
#include "utilities/TTHDFreq.h"
#include "wavedata/NewWaveSave.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kInputFailure = "Failure opening sound card for input";
constexpr const char* kOutputFailure = "Failure opening Sound Card for output.";
constexpr const char* kSourceFailure = "Failure Playing signal through Sound Card";
constexpr int32_t kInputBufferFrames = 8192;
constexpr int32_t kMeterFrames = 2048;

void Report(const char* text) { platform::ShowErrorMessage(text); }

}  // namespace

// ---- the steps

bool TTHDFreq::PrepareSignal() {
    const TWaveFormat& analyzer = m_Frame.m_FftSettings.Format;
    return m_Data.PrepareSignal(Settings(), analyzer.SamplingRate, analyzer.BytesPerSample);
}

void TTHDFreq::FindSyncTone() { m_Data.FindSyncTone(Settings()); }
void TTHDFreq::ComputeDistortion() { m_Data.ComputeDistortion(Settings()); }

void TTHDFreq::ReleaseUserInput() { m_pInputBlock.reset(); }

void TTHDFreq::ReleasePorts() {
    if (!m_bPortsInUse) return;
    m_bPortsInUse = 0;
    m_Frame.m_SoundPorts.ReleaseOutput();
    m_Frame.m_SoundPorts.ReleaseInput();
}

void TTHDFreq::StartRecording() {
    if (!m_Data.m_pSignal || m_Data.m_bCancel) return;
    if (!m_Data.AllocateRecording()) {
        Report(ThdFreqMeasurement::kMemoryText);
        m_Data.m_bCancel = 1;
        return;
    }
    TSoundInput* input = &m_Frame.m_SoundPorts.AcquireInput();
    input->Close();
    if (!input->Open(m_Data.m_Format)) {
        Report(kInputFailure);
        m_Data.m_bCancel = 1;
        return;
    }
    m_bPortsInUse = 1;
    // A port that cannot take its buffers has said why.
    if (!input->PrepareBuffers(m_Data.m_pRecording, kInputBufferFrames)) m_Data.m_bCancel = 1;
}

void TTHDFreq::StartPlayback() {
    if (!m_Data.m_pSignal || m_Data.m_bCancel) return;
    TSoundOutput* output = m_Frame.m_SoundPorts.AcquireOutput(m_Data.m_pSignal->m_Format);
    if (!output) {
        Report(kOutputFailure);
        m_Data.m_bCancel = 1;
        return;
    }
    m_bPortsInUse = 1;
    if (!output->SetSource(m_Data.m_pSignal, false, 0, -1)) {
        Report(kSourceFailure);
        m_Data.m_bCancel = 1;
    }
}

// ---- the run

void TTHDFreq::OnStart() {
    if (m_bMeasuring) return;
    CMainFrame& f = m_Frame;
    if (f.m_bRunning) f.OnStop();
    if (f.m_pSigGen) f.StopSignalGenerator();
    // The ports are about to be remade: none may still play or record the last run's buffers.
    ReleasePorts();
    f.DeleteSoundPorts();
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
    m_Data.m_bCancel = 0;
    RefreshPlot();
    UpdateWindow();

    if (!PrepareSignal()) {
        // Refused or out of memory: the previous results stay.
        HideProgress();
        m_bMeasuring = 0;
        RefreshPlot();
        return;
    }
    StartRecording();
    StartPlayback();

    TSoundInput* input = f.m_SoundPorts.Input();
    TSoundOutput* output = f.m_SoundPorts.Output();
    if (!m_Data.m_bCancel && input && input->IsDaqDevice() && f.m_pDaqDevice) {
        const DaqInputSettings& daq = f.m_Device.DaqInput;
        const DaqInputConfig config{
            devicelink::PackDaqInputSettings({daq.DAQ_InputGain, daq.DAQ_IEPE_Left, daq.DAQ_IEPE_Right}),
            f.m_Device.DAQ_PowerDownFlag};
        f.m_pDaqDevice->WriteInputConfig(config, f.m_Device.InputDeviceIndex, f.m_Device.OutputDeviceIndex,
                                         f.m_Device.SoundCardDriverMode);
    }
    if (!m_Data.m_bCancel && input) {
        // One callback driver runs both directions: starting the input starts the output too.
        bool started = input->Start();
        if (started && output && f.m_Device.SoundCardDriverMode != kDriverCallback) started = output->Start();
        if (!started) m_Data.m_bCancel = 1;
    }

    f.m_bRunning = 1;
    m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
    if (platform::PlotWindow* window = Window()) {
        if (QMdiSubWindow* sub = window->SubWindow(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        window->setFocus();
    }
    if (!m_pInputBlock) {
        platform::PlotWindow* window = Window();
        m_pInputBlock = std::make_unique<platform::UserInputBlock>(window ? window->OuterWindow() : nullptr);
    }
    m_Data.m_bTooLow = 1;
    if (m_pStartBtn) m_pStartBtn->setEnabled(false);
    if (m_Data.m_bCancel) AbortMeasurement();
}

void TTHDFreq::OnTimer(int id) {
    if (id != kPollTimer) return;
    m_pTimers->KillTimer(kPollTimer);
    TSoundInput* input = m_Frame.m_SoundPorts.Input();
    TWaveData* recording = m_Data.m_pRecording;
    if (m_Data.m_bCancel || !input || !recording) return;
    m_Level[0] = m_Level[1] = ThdFreqMeasurement::kNoLevel;
    const uint32_t length = recording->m_FrameCapacity;
    const uint32_t written = recording->GetPosition();
    if (written + kFullMargin < length) {
        std::vector<float> left(kMeterFrames), right(kMeterFrames);
        const bool stereo = m_Data.m_Format.NumChannels == 2;
        if (input->GetLatestSamples(kMeterFrames, left.data(), stereo ? right.data() : nullptr)) {
            TWaveFormat one = m_Data.m_Format;
            one.Set(one.SamplingRate, 1, one.BytesPerSample, one.IsFloat != 0);
            for (int c = 0; c < (stereo ? 2 : 1); ++c) {
                TSampleBlock block(kMeterFrames, one, 1, false);
                if (!block.m_pSamples) continue;
                const std::vector<float>& samples = c == 0 ? left : right;
                for (int32_t i = 0; i < kMeterFrames; ++i)
                    EncodeSampleClipped(block.m_pSamples + size_t(i) * one.BytesPerSample, one, samples[size_t(i)]);
                m_Level[c] = block.PeakAbsolute();
            }
        }
        if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(3);
        SetProgress(int(uint64_t(written) * 100 / length), "Acquiring Data...");
        if (!m_Data.m_bCancel) {
            m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
            return;
        }
    }
    input->Stop();
    input->Close();
    m_Level[0] = m_Level[1] = ThdFreqMeasurement::kNoLevel;
    m_Frame.m_bRunning = 0;
    if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(3);
    if (m_Data.m_bCancel)
        AbortMeasurement();
    else
        FinishMeasurement();
}

void TTHDFreq::OnChar(int key) {
    if (key != 27 || !m_bMeasuring || m_Data.m_bCancel) return;
    m_Data.m_bCancel = 1;
    AbortMeasurement();
}

void TTHDFreq::FinishMeasurement() {
    if (m_Data.m_bCancel) return;
    m_Frame.m_bRunning = 0;
    if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(2);
    const std::string ini = m_Frame.m_ProgramIniPath;
    if (m_Data.m_pRecording && platform::IniFile(ini).ReadInt("THDFreqOpts", "DebugFlag", 0) != 0) {
        // The recording as a wave file, for looking at what the device answered.
        const std::string folder = GetFolder(m_Frame.m_DataPaths, kTempFolder);
        const TWaveData& recording = *m_Data.m_pRecording;
        TWaveFile copy(recording.m_Format, false, folder);
        if (!copy.m_bError && copy.AppendNext(recording.m_pData, recording.m_Length * recording.m_Format.NumChannels *
                                                                     recording.m_Format.BytesPerSample)) {
            copy.SetFileName(folder + "/THD_debug.wav");
            SaveNewWave(copy);
        }
    }
    FindSyncTone();
    ComputeDistortion();
    RefreshPlot();
    if (m_Data.m_bCancel) {
        AbortMeasurement();
        return;
    }
    HideProgress();
    m_bDataChanged = (m_Data.m_bOverload || m_Data.m_bTooLow) ? 0 : 1;
    m_bMeasuring = 0;
    m_Data.m_bCancel = 0;
    ReleaseUserInput();
    RefreshPlot();
}

void TTHDFreq::AbortMeasurement() {
    m_pTimers->KillTimer(kPollTimer);
    m_Frame.m_bRunning = 0;
    if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(2);
    m_bPortsInUse = 1;  // stopped and closed whoever set them up; they stay in the frame
    ReleasePorts();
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
    if (caption != m_ProgressCaption) {
        m_ProgressCaption = caption;
        WindowCanvas dc(*this);
        if (dc) DrawProgressCaption(*dc);
    }
    if (platform::CancelRequested(platform::CancelKind::EscapeOnly)) m_Data.m_bCancel = 1;
}

void TTHDFreq::HideProgress() {
    if (m_pProgress) {
        m_pProgress->setValue(0);
        m_pProgress->hide();
    }
    SetProgress(0, "");
}
