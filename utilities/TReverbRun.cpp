// The reverberation-time window's measurements: the live run on the frame's sound ports (the
// stimulus out, the recording in, polled by timer 1400), its abort and its analysis, the segment
// measurement of a wave, and the progress bar of both.
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "analysis/FftSettings.h"
#include "audio/PinkNoiseRecording.h"
#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/TimerService.h"
#include "utilities/ReverbSettings.h"
#include "utilities/TReverb.h"
#include "utilities/UtilityWindowActions.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kRateRefused =
    "The Input Sampling rate must be between 20,000 Hz and 100,000 Hz.  Please check the Input Device settings.";
constexpr const char* kModuleConfigFailed =
    "Failure setting the Tormelin-200 input gain and IEPE.  Make sure only 1 copy of KV is running on this PC";
constexpr uint32_t kLeastRate = 20000;
constexpr uint32_t kMostRate = 100000;
constexpr uint32_t kFullMargin = 1024;  // the recording counts as full this close to its end

void Report(const char* text) { platform::ShowErrorMessage(text); }

}  // namespace

// ---- the steps of the measurement

void TReverb::ComputeTiming() { m_Data.ComputeTiming(); }
void TReverb::AllocateSlices() { m_Data.AllocateSlices(); }
// The settings are read anew at each call, so a changed offset or method takes effect the next
// time a step runs.
void TReverb::FindSyncTone() { m_Data.FindSyncTone(Settings()); }
void TReverb::EvaluateLevels() { m_Data.EvaluateLevels(Settings()); }
void TReverb::ComputeDecays() { m_Data.ComputeDecays(Settings()); }
void TReverb::NormalizeDecays() { m_Data.NormalizeDecays(Settings()); }
void TReverb::SmoothDecays() { m_Data.SmoothDecays(Settings()); }
void TReverb::ComputeReverbTimes() { m_Data.ComputeReverbTimes(Settings()); }

// A cancelled run answers true: nothing failed, and OnStart would otherwise report a lack of
// memory. False means that there is no stimulus.
bool TReverb::BuildStimulus() {
    if (m_Data.m_bCancel) return true;
    // Loaded when first needed and held during the run; AbortMeasurement and AnalyzeRecording let
    // it go.
    if (!m_pPinkNoise) m_pPinkNoise = PinkNoiseRecording::Load();
    if (!m_pPinkNoise) return false;
    const uint32_t header = PinkNoiseRecording::kHeaderBytes;
    const uint32_t size = m_pPinkNoise->Size();
    // The samples follow the header. For a recording no longer than its header the pointer stops
    // at its end and the length is 0, as the unsigned subtraction would wrap round.
    return m_Data.BuildStimulus(m_pPinkNoise->Bytes() + std::min(header, size), size > header ? size - header : 0);
}

void TReverb::StartPlayback() {
    if (m_Data.m_bCancel || !m_Data.m_pStimulus) return;
    // A failed output becomes a cancel, which OnStart tests before it starts the ports.
    if (!PlayThroughOutput(m_Data.m_pStimulus)) m_Data.m_bCancel = 1;
}

// ---- the live run

void TReverb::OnStart() {
    // A run in progress keeps its buffers: the ports are writing them.
    if (m_bMeasuring) return;
    m_Data.m_bSegmentSource = 0;
    m_Data.m_bDecayStartHint = 0;
    TakeOverPorts();
    if (m_bDataChanged && !QueryClose()) return;

    m_FileName.clear();
    m_Data.m_bFromFile = 0;
    const TWaveFormat& analyzer = m_Fft.Format;
    m_Data.m_InputFormat.Set(analyzer.SamplingRate, 1, analyzer.BitsPerSample / 8, false);
    m_Data.m_OutputFormat.Set(analyzer.SamplingRate, 1, analyzer.BytesPerSample, false);
    const uint32_t rate = analyzer.SamplingRate;
    // Both limits pass: 20,000 Hz is accepted and 19,999 Hz is not. The test comes before the
    // progress bar and the measuring flag, so a plain return leaves nothing to undo.
    if (rate < kLeastRate || rate > kMostRate) {
        Report(kRateRefused);
        return;
    }

    platform::WaitCursor wait;
    ShowProgress();
    // Set before the refresh, which then drops the offset label and, in view 0, shows the progress
    // message.
    m_bMeasuring = 1;
    m_Data.m_bCancel = 0;
    RefreshPlot();

    ReverbSettings& s = Settings();
    m_Data.m_FftSize = ReverbMeasurement::kLiveFftSize;
    m_Data.m_Overlap = ReverbMeasurement::kLiveOverlapPercent;
    m_Data.m_DecayLead = ReverbMeasurement::kLiveDecayLead;
    m_Data.m_SyncTime = 0.0f;
    if (s.AutoResetStartOffsetFlag) s.StartTimeOffsetMsec = 0;
    // Taken from the settings for each run, since LoadFile replaces it with the length of the
    // file.
    m_Data.m_MaxDecayTime = s.MaxDecayTime;
    ComputeTiming();
    AllocateSlices();
    // Without a stimulus the run would record silence and blame the level: it ends here.
    if (!BuildStimulus()) {
        Report(kMemoryText);
        m_Data.m_bCancel = 1;
    }

    // The cancel flag carries a failure through the rest of the setup: the first one makes the
    // later steps do nothing, and the test below cleans up once for all of them.
    if (!m_Data.m_bCancel) {
        if (!m_Data.AllocateRecording()) {
            Report(kMemoryText);
            m_Data.m_bCancel = 1;
        } else if (!RecordThroughInput(m_Data.m_InputFormat, m_Data.m_pRecording, false)) {
            m_Data.m_bCancel = 1;
        }
    }
    StartPlayback();

    // A module that cannot be configured is reported but does not end the run.
    if (!m_Data.m_bCancel && !m_Actions.ConfigureModuleInput()) Report(kModuleConfigFailed);
    if (!m_Data.m_bCancel && !StartPorts()) m_Data.m_bCancel = 1;

    if (m_Data.m_bCancel) {
        AbortMeasurement();
        return;
    }
    SetFrameRunning(true, 2);
    if (m_pStartBtn) m_pStartBtn->setEnabled(false);
    m_pTimers->SetTimer(kPollTimer, kPollIntervalMs);
    Activate(true);
    BlockUserInput();
}

void TReverb::OnTimer(int id) {
    if (id != kPollTimer) return;
    // The timer works as a single shot. Stopping it first keeps a second poll out while this one
    // draws and looks for Esc; the acquiring branch sets it again.
    m_pTimers->KillTimer(kPollTimer);
    if (!m_bMeasuring) return;
    TSoundInput* input = m_Ports.Input();
    TWaveData* recording = m_Data.m_pRecording;
    // Nothing would fill the recording any more: the run ends instead of waiting for ever.
    if (m_Data.m_bCancel || !input || !recording) {
        AbortMeasurement();
        return;
    }
    const uint32_t capacity = recording->m_FrameCapacity;
    const uint32_t position = recording->GetPosition();
    // With a capacity of 100,000 frames the run goes on up to position 98,975 and counts as full
    // from 98,976.
    if (position + kFullMargin < capacity) {
        // The level is stored before the status bar is refreshed, because the bar reads it from
        // the window.
        ReadInputLevels(m_Data.m_InputFormat, 1, &m_LevelMeter);
        m_Actions.RefreshStatusbar(3);
        // The product is formed in 64 bits; in 32 it would overflow from 42,949,673 frames on. The
        // test above already rules out a capacity of 0.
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
    SetFrameRunning(false, 3);
    if (m_Data.m_bCancel)
        AbortMeasurement();
    else
        AnalyzeRecording();
}

// Ends a run from any stage, also one whose setup failed halfway, and puts the window back to its
// empty state.
void TReverb::AbortMeasurement() {
    m_pTimers->KillTimer(kPollTimer);
    SetFrameRunning(false, 2);
    // The ports must go before the buffers: until they are closed they may still read the stimulus
    // or write the recording.
    ReleasePorts();
    m_Data.FreeBuffers();
    m_pPinkNoise.reset();
    m_LevelMeter = ReverbMeasurement::kNoLevel;
    HideProgress();
    m_bDataChanged = 0;
    // Cleared before the refresh, so view 0 says that there is no data instead of a measurement in
    // progress.
    m_bMeasuring = 0;
    m_ViewMode = 0;
    ReleaseUserInput();
    if (m_pStartBtn) m_pStartBtn->setEnabled(true);
    RefreshPlot();
}

// The steps run inline in this order, each working on what the one before left in m_Data.
void TReverb::AnalyzeRecording() {
    if (m_Data.m_bCancel) return;
    SetFrameRunning(false, 2);
    FindSyncTone();
    EvaluateLevels();
    // The slices of an earlier measurement no longer count once the decays are computed anew.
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
    // This and the choice of view must read the cancel flag before it is cleared below. A
    // cancelled analysis leaves nothing marked as unsaved.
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
    // LimitSegment also fills in the first frame and the length. When it refuses, the progress bar
    // is not yet shown and user input not yet blocked.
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
        // The abort also hides the progress bar and releases the user input blocked above.
        AbortMeasurement();
        return;
    }
    // Unlike the live run, a segment goes through no sync tone search and no level evaluation.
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
    // The last band is the wideband one, the band that also decides the hint and the plot's top
    // below.
    s.DisplayedDecayBand = m_Data.m_BandCount - 1;
    const float largest = m_Data.LargestWidebandLevel();
    if (largest > 20.0f) m_Data.m_bDecayStartHint = 1;
    // The top is the next multiple of 10 above the largest level: 87.3 gives 90, and exactly 80
    // gives 90 too, so the peak stays below the upper edge.
    s.PlotTop = float(int(largest / 10.0f) * 10 + 10);
    RefreshPlot();
    // After a cancel view 0 stays. Otherwise the decay view comes up whatever was shown before,
    // the one view in which PaintPlot draws the hint.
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
        // repaint() draws at once. The analysis runs without returning to the event loop, so an
        // update() would not show until it ended.
        m_pProgress->repaint();
    }
    m_ProgressCaption = text ? text : "";
    {
        // The inner scope gives the window's canvas back before the poll for Esc. If there is
        // none, the stored caption is drawn at the next paint.
        WindowCanvas dc(*this);
        if (dc) DrawProgressCaption(*dc);
    }
    const bool cancelled = platform::PollForCancel(platform::CancelKind::EscapeOnly);
    // Esc sets the flag but its absence does not clear it, so an earlier cancel survives later
    // progress calls.
    if (cancelled) m_Data.m_bCancel = 1;
    return cancelled;
}

void TReverb::HideProgress() {
    if (m_pProgress) {
        m_pProgress->setValue(0);
        m_pProgress->hide();
    }
    m_ProgressCaption.clear();
    // The caption was drawn directly into the window, so the area must be painted again for it to
    // disappear.
    Invalidate(true);
}
