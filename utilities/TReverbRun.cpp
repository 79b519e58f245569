// The reverberation-time window's measurements: the live run on the frame's sound ports (the
// stimulus out, the recording in, polled by timer 1400), its abort and its analysis, the segment
// measurement of a wave, and the progress bar of both.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "audio/PinkNoiseRecording.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "devicelink/client/DaqInputSettings.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/UserInputBlock.h"
#include "utilities/TReverb.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kRateRefused =
    "The Input Sampling rate must be between 20,000 Hz and 100,000 Hz.  Please check the Input Device settings.";
constexpr const char* kInputFailure = "Failure opening sound card for input";
constexpr const char* kOutputFailure = "Failure opening Sound Card for output.";
constexpr const char* kSourceFailure = "Failure Playing signal through Sound Card";
constexpr const char* kModuleConfigFailed =
    "Failure setting the Tormelin-200 input gain and IEPE.  Make sure only 1 copy of KV is running on this PC";
constexpr uint32_t kLeastRate = 20000;
constexpr uint32_t kMostRate = 100000;
constexpr int32_t kInputBufferFrames = 8192;
constexpr int32_t kMeterFrames = 2048;
constexpr uint32_t kFullMargin = 1024;  // the recording counts as full this close to its end

void Report(const char* text) { platform::ShowErrorMessage(text); }

}  // namespace

// ---- the steps of the measurement

void TReverb::ComputeTiming() { m_Data.ComputeTiming(); }
void TReverb::AllocateSlices() { m_Data.AllocateSlices(); }
void TReverb::FindSyncTone() { m_Data.FindSyncTone(Settings()); }
void TReverb::EvaluateLevels() { m_Data.EvaluateLevels(Settings()); }
void TReverb::ComputeDecays() { m_Data.ComputeDecays(Settings()); }
void TReverb::NormalizeDecays() { m_Data.NormalizeDecays(Settings()); }
void TReverb::SmoothDecays() { m_Data.SmoothDecays(Settings()); }
void TReverb::ComputeReverbTimes() { m_Data.ComputeReverbTimes(Settings()); }

bool TReverb::BuildStimulus() {
    if (m_Data.m_bCancel) return true;
    if (!m_pPinkNoise) m_pPinkNoise = PinkNoiseRecording::Load();
    if (!m_pPinkNoise) return false;
    const uint32_t header = PinkNoiseRecording::kHeaderBytes;
    const uint32_t size = m_pPinkNoise->Size();
    return m_Data.BuildStimulus(m_pPinkNoise->Bytes() + std::min(header, size), size > header ? size - header : 0);
}

// ---- the user's input and the ports

void TReverb::BlockUserInput() {
    if (m_pInputBlock) return;
    platform::PlotWindow* window = Window();
    m_pInputBlock = std::make_unique<platform::UserInputBlock>(window ? window->OuterWindow() : nullptr);
}

void TReverb::ReleaseUserInput() { m_pInputBlock.reset(); }

void TReverb::ReleasePorts() {
    if (!m_bPortsInUse) return;
    m_bPortsInUse = 0;
    m_Frame.m_SoundPorts.ReleaseInput();
    m_Frame.m_SoundPorts.ReleaseOutput();
}

bool TReverb::OpenInputPort() {
    TSoundInput* input = &m_Frame.m_SoundPorts.AcquireInput();
    if (!input->Open(m_Data.m_InputFormat)) {
        Report(kInputFailure);
        return false;
    }
    m_bPortsInUse = 1;
    // A port that cannot take its buffers has said why.
    return input->PrepareBuffers(m_Data.m_pRecording, kInputBufferFrames);
}

void TReverb::StartPlayback() {
    if (m_Data.m_bCancel || !m_Data.m_pStimulus) return;
    TSoundOutput* output = m_Frame.m_SoundPorts.AcquireOutput(m_Data.m_pStimulus->m_Format);
    if (!output) {
        Report(kOutputFailure);
        m_Data.m_bCancel = 1;
        return;
    }
    m_bPortsInUse = 1;
    if (!output->SetSource(m_Data.m_pStimulus, false, 0, -1)) {
        Report(kSourceFailure);
        m_Data.m_bCancel = 1;
    }
}

// ---- the live run

void TReverb::OnStart() {
    // A run in progress keeps its buffers: the ports are writing them.
    if (m_bMeasuring) return;
    m_Data.m_bSegmentSource = 0;
    m_Data.m_bDecayStartHint = 0;
    CMainFrame& f = m_Frame;
    if (f.m_bRunning) f.OnStop();
    if (f.m_pSigGen) f.StopSignalGenerator();
    ReleasePorts();
    f.DeleteSoundPorts();
    if (m_bDataChanged && !QueryClose()) return;

    m_FileName.clear();
    m_Data.m_bFromFile = 0;
    const TWaveFormat& analyzer = f.m_FftSettings.Format;
    m_Data.m_InputFormat.Set(analyzer.SamplingRate, 1, analyzer.BitsPerSample / 8, false);
    m_Data.m_OutputFormat.Set(analyzer.SamplingRate, 1, analyzer.BytesPerSample, false);
    const uint32_t rate = analyzer.SamplingRate;
    if (rate < kLeastRate || rate > kMostRate) {
        Report(kRateRefused);
        return;
    }

    platform::WaitCursor wait;
    ShowProgress();
    m_bMeasuring = 1;
    m_Data.m_bCancel = 0;
    RefreshPlot();

    ReverbSettings& s = Settings();
    m_Data.m_FftSize = ReverbMeasurement::kLiveFftSize;
    m_Data.m_Overlap = ReverbMeasurement::kLiveOverlapPercent;
    m_Data.m_DecayLead = ReverbMeasurement::kLiveDecayLead;
    m_Data.m_SyncTime = 0.0f;
    if (s.AutoResetStartOffsetFlag) s.StartTimeOffsetMsec = 0;
    m_Data.m_MaxDecayTime = s.MaxDecayTime;
    ComputeTiming();
    AllocateSlices();
    // Without a stimulus the run would record silence and blame the level: it ends here.
    if (!BuildStimulus()) {
        Report(kMemoryText);
        m_Data.m_bCancel = 1;
    }

    if (!m_Data.m_bCancel) {
        if (!m_Data.AllocateRecording()) {
            Report(kMemoryText);
            m_Data.m_bCancel = 1;
        } else if (!OpenInputPort()) {
            m_Data.m_bCancel = 1;
        }
    }
    StartPlayback();

    TSoundInput* input = f.m_SoundPorts.Input();
    TSoundOutput* output = f.m_SoundPorts.Output();
    if (!m_Data.m_bCancel && input && input->IsDaqDevice() && f.m_pDaqDevice) {
        const DaqInputSettings& daq = f.m_Device.DaqInput;
        const DaqInputConfig config{
            devicelink::PackDaqInputSettings({daq.DAQ_InputGain, daq.DAQ_IEPE_Left, daq.DAQ_IEPE_Right}),
            f.m_Device.DAQ_PowerDownFlag};
        if (!f.m_pDaqDevice->WriteInputConfig(config, f.m_Device.InputDeviceIndex, f.m_Device.OutputDeviceIndex,
                                              f.m_Device.SoundCardDriverMode))
            Report(kModuleConfigFailed);
    }
    if (!m_Data.m_bCancel && input && output) {
        // One callback driver runs both directions: starting the input starts the output too.
        bool started = input->Start();
        if (started && f.m_Device.SoundCardDriverMode != kDriverCallback) started = output->Start();
        if (!started) m_Data.m_bCancel = 1;
    }

    if (m_Data.m_bCancel) {
        AbortMeasurement();
        return;
    }
    f.m_bRunning = 1;
    if (f.m_pStatusbar) f.m_pStatusbar->Refresh(2);
    if (m_pStartBtn) m_pStartBtn->setEnabled(false);
    m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
    if (platform::PlotWindow* window = Window()) {
        if (QMdiSubWindow* sub = window->SubWindow(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        window->setFocus();
    }
    BlockUserInput();
}

void TReverb::OnTimer(int id) {
    if (id != kPollTimer) return;
    m_pTimers->KillTimer(kPollTimer);
    if (!m_bMeasuring) return;
    TSoundInput* input = m_Frame.m_SoundPorts.Input();
    TWaveData* recording = m_Data.m_pRecording;
    // Nothing would fill the recording any more: the run ends instead of waiting for ever.
    if (m_Data.m_bCancel || !input || !recording) {
        AbortMeasurement();
        return;
    }
    const uint32_t capacity = recording->m_FrameCapacity;
    const uint32_t position = recording->GetPosition();
    if (position + kFullMargin < capacity) {
        std::vector<float> newest(kMeterFrames);
        if (input->GetLatestSamples(kMeterFrames, newest.data(), nullptr)) {
            TSampleBlock block(kMeterFrames, m_Data.m_InputFormat, 1, false);
            if (block.m_pSamples) {
                const unsigned width = m_Data.m_InputFormat.BytesPerSample;
                for (int32_t i = 0; i < kMeterFrames; ++i)
                    EncodeSampleClipped(block.m_pSamples + size_t(i) * width, m_Data.m_InputFormat, newest[i]);
                m_LevelMeter = block.PeakAbsolute();
            }
        }
        if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(3);
        SetProgress(int(uint64_t(position) * 100 / capacity), "Acquiring Data...");
        // Esc seen by the progress poll ends the run as Esc at the window does.
        if (m_Data.m_bCancel)
            AbortMeasurement();
        else
            m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
        return;
    }

    // Full: the input stops. The output plays the stimulus to its end; the window stops and
    // closes it before the stimulus goes (a new run, an abort, the window closing).
    input->Stop();
    m_LevelMeter = ReverbMeasurement::kNoLevel;
    m_Frame.m_bRunning = 0;
    if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(3);
    if (m_Data.m_bCancel)
        AbortMeasurement();
    else
        AnalyzeRecording();
}

void TReverb::OnChar(int key) {
    if (key != 27 || !m_bMeasuring || m_Data.m_bCancel) return;
    m_Data.m_bCancel = 1;
    AbortMeasurement();
}

void TReverb::AbortMeasurement() {
    m_pTimers->KillTimer(kPollTimer);
    m_Frame.m_bRunning = 0;
    if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(2);
    ReleasePorts();
    m_Data.FreeBuffers();
    m_pPinkNoise.reset();
    m_LevelMeter = ReverbMeasurement::kNoLevel;
    HideProgress();
    m_bDataChanged = 0;
    m_bMeasuring = 0;
    m_ViewMode = 0;
    ReleaseUserInput();
    if (m_pStartBtn) m_pStartBtn->setEnabled(true);
    RefreshPlot();
}

void TReverb::AnalyzeRecording() {
    if (m_Data.m_bCancel) return;
    m_Frame.m_bRunning = 0;
    if (m_Frame.m_pStatusbar) m_Frame.m_pStatusbar->Refresh(2);
    FindSyncTone();
    EvaluateLevels();
    m_Data.m_SliceCount = 0;
    ComputeDecays();
    NormalizeDecays();
    SmoothDecays();
    ComputeReverbTimes();
    if (m_Data.m_bCancel)
        m_ViewMode = 0;
    else if (m_ViewMode == 0)
        m_ViewMode = 1;
    HideProgress();
    if (!m_Data.m_bCancel) m_bDataChanged = 1;
    m_bMeasuring = 0;
    m_Data.m_bCancel = 0;
    m_pPinkNoise.reset();
    ReleaseUserInput();
    Settings().DisplayedDecayTime = m_Data.m_MaxDecayTime;
    RefreshPlot();
}

// ---- the segment measurement

void TReverb::MeasureSegment(float startSeconds, float endSeconds, TWaveFile* wave) {
    if (!wave || m_bMeasuring) return;
    if (m_bDataChanged && !QueryClose()) return;
    // The recording is about to be replaced: a port still playing the last run lets go first.
    ReleasePorts();
    m_FileName.clear();
    m_Data.m_bFromFile = 0;
    uint32_t startFrame = 0;
    uint32_t frames = 0;
    if (!m_Data.LimitSegment(startSeconds, endSeconds, *wave, &startFrame, &frames)) {
        m_Data.m_bSegmentSource = 0;
        m_Data.m_bDecayStartHint = 0;
        m_bMeasuring = 0;
        return;
    }
    ReverbSettings& s = Settings();
    if (s.AutoResetStartOffsetFlag) s.StartTimeOffsetMsec = 0;
    platform::WaitCursor wait;
    ShowProgress();
    m_Data.m_bSegmentSource = 1;
    m_Data.m_bDecayStartHint = 0;
    m_bMeasuring = 1;
    m_Data.m_bCancel = 0;
    RefreshPlot();

    BlockUserInput();
    if (!m_Data.CopySegment(*wave, startFrame, frames)) {
        Report(kMemoryText);
        AbortMeasurement();
        return;
    }
    AllocateSlices();
    ComputeDecays();
    NormalizeDecays();
    SmoothDecays();
    ComputeReverbTimes();
    if (m_Data.m_bCancel)
        m_ViewMode = 0;
    else
        m_ViewMode = std::max(m_ViewMode, 1);
    HideProgress();
    m_bMeasuring = 0;
    if (!m_Data.m_bCancel) m_bDataChanged = 1;
    ReleaseUserInput();

    s.DisplayedDecayTime = m_Data.m_MaxDecayTime + 1.0f;
    s.DisplayedDecayBand = m_Data.m_BandCount - 1;
    const float largest = m_Data.LargestWidebandLevel();
    if (largest > 20.0f) m_Data.m_bDecayStartHint = 1;
    s.PlotTop = float(int(largest / 10.0f) * 10 + 10);
    RefreshPlot();
    if (m_ViewMode != 0) {
        m_ViewMode = 2;
        RefreshPlot();
    }
}

// ---- the progress bar

void TReverb::ShowProgress() {
    if (m_pProgress) {
        m_pProgress->setRange(0, 100);
        m_pProgress->setValue(0);
        m_pProgress->show();
    }
    m_ProgressCaption.clear();
}

bool TReverb::SetProgress(int percent, const char* text) {
    if (m_pProgress) {
        m_pProgress->setValue(std::clamp(percent, 0, 100));
        m_pProgress->repaint();
    }
    m_ProgressCaption = text ? text : "";
    {
        WindowCanvas dc(*this);
        if (dc) DrawProgressCaption(*dc);
    }
    const bool cancelled = platform::PollForCancel(platform::CancelKind::EscapeOnly);
    if (cancelled) m_Data.m_bCancel = 1;
    return cancelled;
}

void TReverb::HideProgress() {
    if (m_pProgress) {
        m_pProgress->setValue(0);
        m_pProgress->hide();
    }
    m_ProgressCaption.clear();
    Invalidate(true);
}
