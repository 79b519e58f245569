// Starting and stopping an acquisition: the input port, the recording of Recorder mode, the
// real-time buffer of Real Time mode, the run state, and handing the data over at the end.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "audio/RealTimeBufferUnroll.h"
#include "audio/RecordingFrames.h"
#include "audio/SoundPortFactory.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/audio/JackDriverHost.h"
#include "platform/core/UserHooks.h"
#include "plots/TSeriesPlot.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kNoSoundCards = "No Sound Cards were detected on your system.  Please check the device options.";
// The message of a run that finds no input device, and what was looked for on this machine.
std::string NoInputDeviceMessage(int driverKind) {
    std::string text = kNoSoundCards;
    if (driverKind == kWaveAudioPort)
        text += "\r\rLooked for: the ALSA capture devices.";
    else if (driverKind == kAsioPort)
        text += "\r\rLooked for: the JACK server \"" + platform::DefaultJackServerName() +
                "\" (named by JACK_DEFAULT_SERVER, \"default\" when unset).";
    return text;
}
constexpr const char* kCannotOpenInput =
    "Unable to open the input device or the device is not currently connected to the PC.";
constexpr const char* kRateNotSupported =
    "The current Sampling Rate is not supported by your sound card.  Please check the processing settings and the "
    "input device selection.";
constexpr const char* kDigitalTriggerNeedsModule =
    "You cannot trigger using the Tormelin-200 digital input line unless the Tormelin-200 is the selected input "
    "device.  Please check the trigger settings and the input device selection.";
constexpr const char* kModuleConfigFailed =
    "Failure setting the Tormelin-200 input gain and IEPE.  Make sure only 1 copy of KV is running on this PC";
constexpr const char* kModuleCalibrationNotice =
    "The Calibration is setup to use the special features of the Tormelin hardware but it is not the selected "
    "device.\n\nPlease check the device and calibration settings.";
constexpr const char* kRamRecordingFailed =
    "Failure creating temporary wave file iin memory - please reduce the maximum recording time in the <File><File "
    "I/O Options> menu.";
constexpr const char* kDiskRecordingFailed =
    "Failure creating temporary wave file.  Please check that the wave file path is valid and is not write protected";

constexpr const char* kModuleDeviceName = "Tormelin-200";
constexpr unsigned kAcquisitionIntervalMs = 10;

}  // namespace

int32_t CMainFrame::ChannelDelaySamples(int channel) const {
    if (m_FftSettings.Format.NumChannels != 2 || m_FftSettings.DelayChannel != channel) return 0;
    // A delay read from a hand-edited file may be negative: the channels are then read aligned.
    return std::max(m_FftSettings.DelaySamples, 0);
}

uint32_t CMainFrame::LiveBlockAdvanceFrames() const {
    return GetBlockAdvance() * std::max<uint32_t>(m_FftSettings.DecimationRatio, 1);
}

int32_t CMainFrame::InputBlockReadFrames() const {
    const FftSettings& fft = m_FftSettings;
    int64_t frames = TProcessingChain::BlockFrames(fft);
    // A block that decimates through its filter holds the filter's look-ahead beyond the
    // analysis block; those samples are read too, or the filter's last outputs would see none.
    if (const TSampleBlock* left = m_Chain.Block(0)) frames = std::max<int64_t>(frames, left->m_Count);
    frames += int64_t(ChannelDelaySamples(0)) + ChannelDelaySamples(1);
    return static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
}

void CMainFrame::BindRecordingCalibration(TWaveFile& file, bool withCalibration, bool storeRecords) {
    if (!withCalibration) {
        file.SetChannelScales(1.0f, 1.0f);
        return;
    }
    file.SetChannelScales(CalibratedChannelScale(m_Calibration[0]), CalibratedChannelScale(m_Calibration[1]));
    if (storeRecords) file.SetChannelCalibrations(m_Calibration[0], m_Calibration[1]);
}

// The real-time buffer of a Real Time run: in memory, bound to the wave folder. None when it
// cannot be made; the run then goes on without it.
static TWaveFile* MakeRealTimeBuffer(CMainFrame& f, const FrameRecords& r) {
    const TWaveFormat format = r.m_FftSettings.Format;
    const std::optional<uint32_t> frames =
        RealTimeBufferFrames(HeldRealTimeBufferSecs(r.m_FileIo.RealTimeWaveBufferLengthSecs), format);
    if (!frames) return nullptr;
    auto buffer = std::make_unique<TWaveFile>(*frames, format, GetFolder(r.m_DataPaths, kWaveFolder));
    if (buffer->m_bError) return nullptr;
    buffer->m_bEnergyOn = 1;
    buffer->m_bUseTimeOffset = r.m_FileIo.ApplyTimeStampToPlots;
    const bool calibrated = r.m_Calibration[0].IsEnabled && r.m_FileIo.IncludeCalibrationData;
    f.BindRecordingCalibration(*buffer, calibrated, true);
    return buffer.release();
}

void CMainFrame::StartInput() {
    if (m_OperatingMode == kModePostProcess || m_Run.m_bRunning) return;
    if (m_Utilities.m_pSigGen) StopSignalGenerator();

    UpdateDelaySamples();
    m_Run.m_BlocksAnalysed = 0;

    const std::string temp = GetFolder(m_DataPaths, kTempFolder);
    if (!FolderExists(temp.c_str(), true)) return;

    m_Run.m_OverloadCount[0] = m_Run.m_OverloadCount[1] = 0;
    if (m_OperatingMode == kModeRecorder && m_pWaveFile) m_FftSettings.Format = m_pWaveFile->GetFormat();
    const TWaveFormat& format = m_FftSettings.Format;

    if (!m_SoundPorts.Input()) {
        TSoundInput& made = m_SoundPorts.AcquireInput();
        made.SetFormat(format);
        if (made.IsDaqDevice()) {
            if (m_pDaqDevice) m_pDaqDevice->Reopen();
            ApplyModuleInputOffsets();
        }
    }
    TSoundInput* input = m_SoundPorts.Input();
    // Asked of the selected kind of device: a machine with only the callback driver's server
    // has no wave-audio capture device and still runs.
    if (!AnyInputDevice(m_Device.SoundCardDriverMode)) {
        platform::ShowErrorMessage(NoInputDeviceMessage(m_Device.SoundCardDriverMode));
        return;
    }
    if (!input->Open(format)) {
        platform::ShowErrorMessage(kCannotOpenInput);
        return;
    }
    if (!input->CheckFormat(format)) {
        platform::ShowErrorMessage(kRateNotSupported);
        return;
    }
    const bool isModule = input->IsDaqDevice();
    if (m_Trigger.Enable && m_Trigger.Channel == kTriggerChannelDaqDigitalInput && !isModule) {
        platform::ShowErrorMessage(kDigitalTriggerNeedsModule);
        return;
    }

    ResetTriggerState();
    if (m_OperatingMode == kModeRecorder && !CreateRecorderFile()) return;

    if (TSeriesPlot* view = m_Views.m_pSeriesPlot) {
        m_SeriesOpts.SourceKind = 1;
        view->SetCselTrace(false);
        view->RememberWaveSpan();  // shown again when the run ends without a wave
        view->RefreshPlot();
    }
    SetupProcessingChain();
    ResetAndRefreshViews();
    UpdateToolbarFilePosition();
    if (m_Utilities.m_pLeqView) RefreshLeqView();

    m_Run.m_BlocksAnalysed = 0;
    m_Run.m_RunStartTimeOfDay = -1.0;
    m_Run.m_OverloadCount[0] = m_Run.m_OverloadCount[1] = 0;
    m_RealTimeWrapFrames = 0;

    if (m_OperatingMode == kModeRealTime) {
        DestroyCurrentWave();
        if (m_FileIo.RealTimeWaveBufferEnableFlag == 1) m_pWaveFile = MakeRealTimeBuffer(*this, Records());
    }
    if (TWaveFile* wave = m_pWaveFile) {
        wave->m_bEnergyOn = 1;
        const bool reset = m_CselSettings.bResetOnStart != 0;
        wave->m_EnergySum[0] = reset ? 0.0 : m_CselSettings.SumLeft;
        wave->m_EnergySum[1] = reset ? 0.0 : m_CselSettings.SumRight;
        // Nothing is recorded until the start delay has passed. A recording that a run left
        // waiting for its delay records again from a start without one.
        wave->m_bPaused = m_RunControl.bEnableRunDelay ? 1 : 0;
    }

    if (!ConfigureModuleInput()) platform::ShowErrorMessage(kModuleConfigFailed);
    if (m_Calibration[0].IsEnabled && m_Calibration[0].CalCreateMode != 0 && !isModule) {
        const WaveAudioInput* wave = input->GetWaveAudioInput();
        const bool namedModule = wave && wave->GetDeviceName().find(kModuleDeviceName) != std::string::npos;
        if (!namedModule)
            platform::ShowMessageBox(kModuleCalibrationNotice, platform::kProductTitle,
                                     platform::MessageBoxIcon::Information);
    }

    if (m_FileIo.IncludeTimeStampData) {
        int64_t calendar = platform::CalendarSeconds();
        float timeOfDay = GetTimeOfDaySeconds();
        if (m_RunControl.bEnableRunDelay) {
            calendar += static_cast<int64_t>(m_RunControl.RunDelaySeconds);
            timeOfDay += m_RunControl.RunDelaySeconds;
        }
        if (m_pWaveFile && m_pWaveFile->GetLength() == 0) {
            m_pWaveFile->m_TimeStamp = calendar;
            m_pWaveFile->m_TimeOffset = timeOfDay;
            m_pWaveFile->m_bHasTimeStamp = m_FileIo.IncludeTimeStampData;
            m_pWaveFile->m_bUseTimeOffset = m_FileIo.ApplyTimeStampToPlots;
        }
    }

    // The module's inputs to the driver's outputs, unless the generator has the outputs.
    if (isModule && !m_Utilities.m_pSigGen && m_Device.EnableInputMonitor && input->GetAsioPort())
        input->GetAsioPort()->SetInputMonitor(true, 1.0f);

    const int32_t blockFrames = int32_t(std::min<uint32_t>(TProcessingChain::BlockFrames(m_FftSettings), INT32_MAX));
    ArmRealTimeBufferWrap();
    // A port whose buffers or ring could not be prepared would run without its recording.
    if (!input->PrepareBuffers(m_pWaveFile, blockFrames, &m_Trigger)) return;

    const bool generatorWaitsForTrigger =
        m_Trigger.Enable && m_Trigger.StartSigGenOnTrigger && m_Device.SoundCardDriverMode == kDriverWaveAudio;
    if (m_Utilities.m_pSigGen && !generatorWaitsForTrigger) StartSignalGenerator();

    if (!input->Start()) return;
    platform::DebugPrintf("StartInput() at Time = %d\n", static_cast<int>(platform::TickCountMs()));
    m_Run.m_bRunning = 1;
    if (m_DataLogSettings.Enable != 0) {
        StartDataLogging();
        RefreshSecondaryToolbar();
    }
    SetTimer(kAcquisitionTimer, kAcquisitionIntervalMs);
    UpdateTransportButtons();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    HideViewLogos();
}

bool CMainFrame::CreateRecorderFile() {
    if (m_OperatingMode != kModeRecorder) return false;
    const int32_t maxSecs = HeldRamRecordingSecs(m_FileIo.MaxRamRecordingTimeSecs);
    const bool inMemory = m_FileIo.WaveFileMode == kWaveFileInRam;

    if (TWaveFile* recording = m_pWaveFile) {
        if (!recording->m_bError) m_FftSettings.Format = recording->GetFormat();
        const uint32_t rate = recording->GetFormat().SamplingRate;
        const bool heldInMemory = inMemory && recording->m_Mode == TWaveFile::kMemoryMode;
        if (heldInMemory && rate > 0 && recording->m_FrameCapacity / rate < uint32_t(maxSecs)) {
            // The recording keeps what it holds; a size it cannot grow to is refused before
            // anything is recorded into it.
            const std::optional<uint32_t> frames = RecordingFrames(maxSecs, recording->GetFormat());
            if (!frames || !recording->Resize(*frames)) {
                platform::ShowErrorMessage(kRamRecordingFailed);
                return false;
            }
        }
        UpdateTitle();
        return true;
    }

    const TWaveFormat format = m_FftSettings.Format;
    const std::string folder = GetFolder(m_DataPaths, kWaveFolder);
    std::unique_ptr<TWaveFile> recording;
    if (inMemory) {
        if (const std::optional<uint32_t> frames = RecordingFrames(maxSecs, format))
            recording = std::make_unique<TWaveFile>(*frames, format, folder);
    } else {
        recording = std::make_unique<TWaveFile>(format, m_FileIo.MakeBackup != 0, folder);
    }
    if (!recording || recording->m_bError) {
        platform::ShowErrorMessage(inMemory ? kRamRecordingFailed : kDiskRecordingFailed);
        recording.reset();
        m_pWaveFile = nullptr;
        SetFixedText(m_OpenFileName, "");
        UpdateTitle();
        return false;
    }
    recording->m_bUseTimeOffset = m_FileIo.ApplyTimeStampToPlots;
    if (m_FileIo.IncludeCalibrationData) BindRecordingCalibration(*recording, m_Calibration[0].IsEnabled != 0, true);
    m_pWaveFile = recording.release();
    if (m_SoundPorts.InputIsDaqDevice()) ApplyModuleInputOffsets();
    UpdateTitle();
    return true;
}

// Replaces a wrapped real-time buffer by the same frames in time order. A file that cannot be
// made leaves the buffer as it is, with all its data.
static void UnrollCurrentBuffer(CMainFrame& f, FrameRecords& r) {
    TWaveFile* buffer = r.m_pWaveFile;
    uint32_t copied = 0;
    std::unique_ptr<TWaveFile> linear = UnrollRealTimeBuffer(*buffer, r.m_RealTimeWrapFrames, r.m_FileIo.WaveFileMode,
                                                             GetFolder(r.m_DataPaths, kWaveFolder), &copied);
    if (!linear) return;
    f.DestroyCurrentWave();
    r.m_pWaveFile = linear.release();
    TWaveFile& wave = *r.m_pWaveFile;
    f.BindRecordingCalibration(wave, r.m_Calibration[0].IsEnabled && r.m_FileIo.IncludeCalibrationData, true);

    // The recording ended now: it began the duration of the frames it holds ago.
    const uint32_t rate = wave.GetFormat().SamplingRate;
    const double duration = rate > 0 ? double(copied) / rate : 0.0;
    wave.m_TimeStamp = platform::CalendarSeconds() - static_cast<int64_t>(duration);
    wave.m_TimeOffset = static_cast<float>(GetTimeOfDaySeconds() - duration);
    wave.m_bHasTimeStamp = r.m_FileIo.IncludeTimeStampData;
    wave.m_bUseTimeOffset = r.m_FileIo.ApplyTimeStampToPlots;
}

void CMainFrame::StopInput() {
    platform::WaitCursor wait;
    if (m_Utilities.m_pSigGen) StopSignalGenerator();
    KillTimer(kAcquisitionTimer);
    if (TSoundInput* input = m_SoundPorts.Input()) input->Stop();

    m_Run.m_bRunning = 0;
    UpdateTransportButtons();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);
    ShowViewLogos();

    if (m_pWaveFile && m_pWaveFile->m_bEnergyOn) {
        m_CselSettings.SumLeft = m_pWaveFile->m_EnergySum[0];
        m_CselSettings.SumRight = m_pWaveFile->m_EnergySum[1];
    }
    if (m_OperatingMode == kModeRealTime && m_RealTimeWrapFrames > 0 && m_pWaveFile)
        UnrollCurrentBuffer(*this, Records());
    m_RealTimeWrapFrames = 0;

    const bool acquiring = m_OperatingMode == kModeRealTime || m_OperatingMode == kModeRecorder;
    if (acquiring && m_Views.m_pSeriesPlot) {
        TSeriesPlot& view = *m_Views.m_pSeriesPlot;
        BindTimeSeriesView(m_pWaveFile);
        if (!m_pWaveFile) {
            view.ClearSelection();
            view.RestoreWaveSpan();
        } else {
            BindRecordingCalibration(*m_pWaveFile, m_Calibration[0].IsEnabled != 0, false);
            // After a run that stopped at its trigger the view keeps showing the triggered block.
            if (!(m_Trigger.Enable && m_Trigger.Mode == kTriggerModeRunOnce)) {
                m_SeriesOpts.SourceKind = 0;
                view.SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
            }
        }
        view.RefreshPlot();
        if (TWaveFile* wave = m_pWaveFile) {
            const uint32_t rate = wave->GetFormat().SamplingRate;
            const float seconds = rate > 0 ? static_cast<float>(wave->GetPosition()) / rate : 0.0f;
            wave->SeekSeconds(seconds);
            view.MoveTimeMarker(seconds);
        }
    }

    // The history times of the spectrogram and surface views move back by half a block and
    // 0.15 s, onto the time axis of the recording.
    double shift = 0.0;
    if (m_pWaveFile) {
        const uint32_t rate = m_pWaveFile->GetFormat().SamplingRate;
        const double half = rate > 0 ? double(m_FftSettings.FFTsize / 2) / rate : 0.0;
        shift = -(half + 0.15);
    }
    if (m_Views.m_pSpectrogram[0] || m_Views.m_pSpectrogram[1] || m_Views.m_pSurfacePlot[0] || m_Views.m_pSurfacePlot[1]) ShiftViewHistoryTimes(shift);

    if (m_Utilities.m_pLeqView) UpdateLeqView(true);

    // Logging ends with the run but stays enabled for the next one.
    if (m_DataLogSettings.Enable == 1) {
        m_DataLogSettings.Enable = 0;
        StopDataLogging();
        RefreshSecondaryToolbar();
        m_DataLogSettings.Enable = 1;
        RefreshSecondaryToolbar();
    }
    m_Run.m_bRemoteRunRequest = 0;
}
