// Playback of the current wave through the output port: the recorder's playback of its
// recording, analysed as it is heard by timer 101, and the playback of a time segment with its
// cursor (timer 103) and its end (timer 104).
#include <algorithm>
#include <cstdint>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/CToolBtn.h"
#include "audio/CEnterPlaybackRateDlg.h"
#include "audio/TSoundOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/FrameWindow.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr int kPlaybackCursorTimer = 103;
constexpr int kPlaybackEndTimer = 104;
constexpr unsigned kCursorIntervalMs = 100;
constexpr unsigned kRecorderPlaybackIntervalMs = 100;
// The end timer fires this long after the segment's last frame should have been heard.
constexpr uint64_t kEndTimerSlackMs = 100;
// The cursor starts this far into the segment: the output's first buffers are still filling.
constexpr double kCursorLead = 0.25;
constexpr double kCursorStep = 0.1;

constexpr const char* kPortFailure = "Failure opening sound card for playback.";
constexpr const char* kRecorderRateRefused =
    "The current Sampling Rate is not supported by your sound card.  Please check the processing settings and the "
    "output device selection.";
constexpr const char* kSegmentRateRefused =
    "The current Sampling Rate is not supported by your sound card.  Please check the device options.";
constexpr const char* kNoSegment = "You must first select a time segment.";

}  // namespace

TSoundOutput* CMainFrame::OpenPlaybackPort(const TWaveFormat& format, const char* rateRefused) {
    TSoundOutput* port = &m_SoundPorts.ReplaceOutput();
    const char* failure = nullptr;
    if (!port->Open(format))
        failure = kPortFailure;
    else if (!port->CheckFormat(format))
        failure = rateRefused;
    if (!failure) return port;
    platform::ShowErrorMessage(failure);
    port->Close();
    return nullptr;
}

void CMainFrame::PlayRecording() {
    // Not while a run captures: the playback would go on top of the recording.
    if (m_OperatingMode != kModeRecorder || !m_pWaveFile || m_Run.m_bPlaybackRunning || m_Run.m_bRunning) return;
    StopAlarms();
    TWaveFile& recording = *m_pWaveFile;
    TSoundOutput* port = OpenPlaybackPort(recording.m_Format, kRecorderRateRefused);
    if (!port) return;

    if (m_Views.m_pSeriesPlot) {
        m_SeriesOpts.SourceKind = 1;
        m_Views.m_pSeriesPlot->RememberWaveSpan();
        m_Views.m_pSeriesPlot->RefreshPlot();
    }
    for (TSpectraPlot* spectrum : m_Views.m_pSpectraPlot)
        if (spectrum && spectrum->IsQuefrencyMode()) spectrum->SetQuefrencyMode(false);
    ResetAveragesAndPeakHold();
    UpdateToolbarFilePosition();

    m_Run.m_BlocksAnalysed = 0;
    m_Run.m_OverloadCount[0] = m_Run.m_OverloadCount[1] = 0;
    m_PlaybackStartOffset = recording.GetPositionSeconds();
    m_FileTriggerSearchPosition = recording.GetPosition();
    m_Run.m_bTriggerDetected = 0;
    m_Run.m_TriggerCount = 0;
    recording.m_bEnergyOn = 1;
    if (m_CselSettings.bResetOnStart) recording.m_EnergySum[0] = recording.m_EnergySum[1] = 0.0;
    if (m_Utilities.m_pLeqView) RefreshLeqView();

    m_Run.m_bPlaybackRunning = 1;
    m_bRecorderPlayback = 1;
    m_Run.m_bRunning = 1;
    UpdateTransportButtons();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    HideViewLogos();

    TWaveData* source = &recording;
    if (recording.m_Mode == TWaveFile::kFileMode && m_Device.SoundCardDriverMode == kDriverCallback) {
        // The driver's side reads a second reader on the working file, so the analysis moves
        // the recording's position alone. Every appended block keeps the working file's data
        // size current, so it opens as it stands.
        delete m_pPlaybackWave;
        m_pPlaybackWave = new TWaveFile(recording.m_WorkFileName, TWaveFile::kFileMode, false, recording.m_TempFolder);
        if (m_pPlaybackWave->m_bError) {
            delete m_pPlaybackWave;
            m_pPlaybackWave = nullptr;
        } else {
            m_pPlaybackWave->SeekSeconds(m_PlaybackStartOffset);
            source = m_pPlaybackWave;
        }
    }
    if (!port->SetSource(source, false, -1, -1) || !port->Start()) {
        StopPlayback();
        return;
    }
    m_PlaybackStartTime = platform::TickCountMs();
    SetTimer(kAcquisitionTimer, kRecorderPlaybackIntervalMs);
}

bool CMainFrame::RecorderPlaybackStep() {
    TWaveFile* wave = m_pWaveFile;
    if (!m_SoundPorts.Output() || !wave) return true;
    const float elapsed = float(platform::TickCountMs() - m_PlaybackStartTime) / 1000.0f;
    const float rate = float(wave->m_Format.SamplingRate);
    uint32_t frame = uint32_t(rate * m_PlaybackStartOffset) + uint32_t(rate * elapsed);
    if (frame % 2 != 0) ++frame;
    // Once no whole block is left to analyse, the port still plays the recording's last frames:
    // the playback ends when they have been heard, with a segment's slack, not a block early,
    // and not before the port's own clock has played them (a JACK server behind the wall clock).
    const int64_t blockFrames = TProcessingChain::BlockFrames(m_FftSettings);
    const int64_t length = wave->GetLength();
    if (int64_t(frame) + blockFrames >= length) {
        if (int64_t(frame) < length + int64_t(rate * kEndTimerSlackMs / 1000)) return true;
        if (!m_SoundPorts.Output()->HasPlayedToEnd()) return true;
        wave->Seek(wave->m_FrameCapacity);
        ProcessNextFileBlock();  // ends the run as at the end of a file
        if (m_Run.m_bPlaybackRunning) StopPlayback();
        return false;
    }
    if (frame <= wave->m_FrameCapacity) wave->Seek(frame);
    ProcessNextFileBlock();
    return m_Run.m_bPlaybackRunning != 0;
}

bool CMainFrame::PlaySegment(float startSeconds, float endSeconds) {
    if (m_Run.m_bRunning) OnStop();
    if (!m_pWaveFile) return false;
    if (m_Run.m_bPlaybackRunning) {
        StopPlayback();
        return false;
    }
    if (startSeconds >= endSeconds) {
        platform::ShowErrorMessage(kNoSegment);
        return false;
    }
    startSeconds = std::max(startSeconds, 0.0f);
    endSeconds = std::max(endSeconds, 0.0f);
    if (endSeconds - startSeconds <= 0.0f) return false;
    const float rate = float(m_pWaveFile->m_Format.SamplingRate);
    const auto startFrame = uint32_t(rate * startSeconds);
    const auto endFrame = uint32_t(rate * endSeconds);
    if (m_PlaybackRate == 0) m_PlaybackRate = m_pWaveFile->m_Format.SamplingRate;
    return StartSegmentPlayback(startFrame, endFrame);
}

bool CMainFrame::StartSegmentPlayback(uint32_t startFrame, uint32_t endFrame) {
    TWaveFile* wave = m_pWaveFile;
    if (!wave) return false;
    if (m_PlaybackRate == 0) m_PlaybackRate = wave->m_Format.SamplingRate;
    TWaveFormat format = wave->m_Format;
    format.Set(m_PlaybackRate, format.NumChannels, format.BytesPerSample, format.IsFloat);
    TSoundOutput* port = OpenPlaybackPort(format, kSegmentRateRefused);
    if (!port) return false;
    if (!port->SetSource(wave, m_bPlaybackLoop != 0, int32_t(startFrame), int32_t(endFrame)) || !port->Start()) {
        StopPlayback();
        return false;
    }

    m_SegmentStart = wave->FramesToSeconds(startFrame);
    m_PlaybackCursor = m_SegmentStart + kCursorLead;
    m_SegmentEnd = wave->FramesToSeconds(endFrame);
    SetTimer(kPlaybackCursorTimer, kCursorIntervalMs);
    if (!m_bPlaybackLoop) {
        // In 64 bits: 32 bits overflowed beyond 89 s at 48 kHz and cut the segment short.
        const uint64_t frames = endFrame > startFrame ? endFrame - startFrame : 0;
        SetTimer(kPlaybackEndTimer, unsigned(frames * 1000 / m_PlaybackRate + kEndTimerSlackMs));
    }
    m_Run.m_bPlaybackRunning = 1;
    if (m_pStatusbar) m_pStatusbar->Refresh(1);
    return true;
}

void CMainFrame::StopPlayback() {
    const bool endsRecorderPlayback = m_bRecorderPlayback != 0;
    m_Run.m_bPlaybackRunning = 0;
    m_bRecorderPlayback = 0;
    m_PlaybackRate = 0;
    m_bPlaybackLoop = 0;
    KillTimer(kPlaybackEndTimer);
    KillTimer(kPlaybackCursorTimer);
    if (TSoundOutput* port = m_SoundPorts.Output()) {
        port->Stop();
        m_SoundPorts.DeleteOutput();
    }
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->RefreshPlot();
    ReleasePlayButtons();
    delete m_pPlaybackWave;
    m_pPlaybackWave = nullptr;
    // Only a recorder playback set the running flag; an acquisition keeps running.
    if (endsRecorderPlayback) {
        m_Run.m_bRunning = 0;
        KillTimer(kAcquisitionTimer);
        UpdateTransportButtons();
    }
    if (m_pStatusbar) m_pStatusbar->Refresh(1);
    m_Run.m_bRemoteRunRequest = 0;
}

void CMainFrame::ReleasePlayButtons() {
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->ReleasePlayButton();
    for (int c = 0; c < 2; ++c) {
        if (TSpectrogram* view = m_Views.m_pSpectrogram[c]) {
            view->ReleasePlayButton();
            view->UpdateTimeAxisLabels();
        }
        if (TSurfacePlot* view = m_Views.m_pSurfacePlot[c]) {
            view->ReleasePlayButton();
            view->UpdateTimeAxisLabels();
        }
    }
}

void CMainFrame::ShowSegmentInTimeSeries(float start, float end) {
    if (!m_pWaveFile) return;
    start = std::max(0.0f, start);
    end = std::max(0.0f, end);
    if (start == end) {
        platform::ShowErrorMessage("You must first select a time segment.");
        return;
    }
    if (start > end) {
        ShowBlockInTimeSeries(start);
        return;
    }
    platform::WaitCursor wait;
    OpenOrActivateTimeSeries();
    if (!m_Views.m_pSeriesPlot) return;
    m_Views.m_pSeriesPlot->SetTimeSpan(start, end);
    m_Views.m_pSeriesPlot->RefreshPlot();
}

void CMainFrame::ShowBlockInTimeSeries(float seconds) {
    if (!m_pWaveFile) return;
    const float rate = float(m_pWaveFile->m_Format.SamplingRate);
    if (rate <= 0.0f) return;
    platform::WaitCursor wait;
    OpenOrActivateTimeSeries();
    if (!m_Views.m_pSeriesPlot) return;
    // One analysis block, centred on the time where the wave allows.
    const float block = float(TProcessingChain::BlockFrames(m_FftSettings)) / rate;
    const float start = std::max(0.0f, std::max(0.0f, seconds) - block / 2.0f);
    m_Views.m_pSeriesPlot->SetTimeSpan(start, start + block);
    m_Views.m_pSeriesPlot->RefreshPlot();
}

void CMainFrame::OpenOrActivateTimeSeries() {
    if (m_Views.m_pSeriesPlot)
        ActivateTimeSeriesView();
    else
        OpenTimeSeriesView();
}

void CMainFrame::OnPlaybackCursorTimer() {
    const double now = GetTimeOfDaySeconds();
    double dt = now - m_LastCursorTick;
    if (dt <= 0.025 || dt >= 1.0) dt = kCursorStep;
    m_LastCursorTick = now;
    const uint32_t fileRate = m_pWaveFile ? m_pWaveFile->m_Format.SamplingRate : 0;
    if (fileRate != 0 && m_PlaybackRate != 0 && m_PlaybackRate != fileRate) dt = dt * m_PlaybackRate / fileRate;
    m_PlaybackCursor += dt;
    if (m_PlaybackCursor > m_SegmentEnd) m_PlaybackCursor = m_bPlaybackLoop ? m_SegmentStart : m_SegmentEnd;
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->MoveTimeMarker(float(m_PlaybackCursor));
}

void CMainFrame::OnPlaybackEndTimer() {
    // A port whose clock runs behind the wall clock (a loaded JACK server) has not played the
    // segment's last frames yet: the end waits for them.
    if (m_SoundPorts.Output() && !m_SoundPorts.Output()->HasPlayedToEnd()) {
        SetTimer(kPlaybackEndTimer, unsigned(kEndTimerSlackMs));
        return;
    }
    KillTimer(kPlaybackEndTimer);
    KillTimer(kPlaybackCursorTimer);
    StopPlayback();
    if (m_Views.m_pSeriesPlot) m_Views.m_pSeriesPlot->MoveTimeMarker(float(m_SegmentEnd));
    m_SegmentStart = m_PlaybackCursor = m_SegmentEnd = 0.0;
    m_LastCursorTick = 0.0;
}

// ---------------------------------------------------------------- the Play commands

void CMainFrame::PlayActiveSelection(uint32_t rate, bool loop) {
    int kind = 0;
    int channel = 0;
    if (!m_pWaveFile || !GetActivePlotKind(&kind, &channel) || channel < 0 || channel > 1) return;
    TPlotBase* view = nullptr;
    if (kind == 1) view = m_Views.m_pSeriesPlot;
    if (kind == 4) view = m_Views.m_pSpectrogram[channel];
    if (kind == 5) view = m_Views.m_pSurfacePlot[channel];
    if (!view) return;
    m_PlaybackRate = rate;
    m_bPlaybackLoop = loop ? 1 : 0;
    // The view plays its own selection, so that its Play button shows it.
    if (kind == 1)
        m_Views.m_pSeriesPlot->OnPlaySelection();
    else if (kind == 4)
        m_Views.m_pSpectrogram[channel]->OnPlaySelection();
    else
        m_Views.m_pSurfacePlot[channel]->OnPlaySelection();
}

void CMainFrame::OnPlay() {
    if (m_pWaveFile) PlayActiveSelection(m_pWaveFile->m_Format.SamplingRate, false);
}

void CMainFrame::OnPlayLoop() {
    if (m_pWaveFile) PlayActiveSelection(m_pWaveFile->m_Format.SamplingRate, true);
}

void CMainFrame::OnPlayHalfSpeed() {
    if (m_pWaveFile) PlayActiveSelection(m_pWaveFile->m_Format.SamplingRate / 2, false);
}

void CMainFrame::OnPlayDoubleSpeed() {
    if (m_pWaveFile) PlayActiveSelection(m_pWaveFile->m_Format.SamplingRate * 2, false);
}

void CMainFrame::OnPlayArbitrarySpeed() {
    int kind = 0;
    int channel = 0;
    if (!m_pWaveFile || !GetActivePlotKind(&kind, &channel)) return;
    if (m_ArbitraryPlaybackRate == 0) m_ArbitraryPlaybackRate = m_pWaveFile->m_Format.SamplingRate;
    CEnterPlaybackRateDlg dialog(&m_ArbitraryPlaybackRate, m_pFrameWindow);
    if (dialog.DoModal() != QDialog::Accepted) return;
    PlayActiveSelection(m_ArbitraryPlaybackRate, false);
}
