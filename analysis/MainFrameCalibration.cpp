// The frame's side of calibration: recording a reference signal through a temporary input port,
// and the context the calibration functions ask about the analyzer.
#include <memory>

#include "analysis/CalibrationContext.h"
#include "app/CMainFrame.h"
#include "audio/TDaqDevice.h"
#include "audio/TSoundInput.h"
#include "devicelink/client/DaqInputSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "wavedata/TWaveData.h"

namespace {

// Frames a reference capture holds beyond its first second.
constexpr uint32_t kCaptureExtraFrames = 32768;
constexpr int32_t kCaptureBufferFrames = 8192;
// The capture looks at its frame count at least this often, and gives up on an input that has
// delivered nothing for the limit.
constexpr unsigned kCaptureCheckMs = 50;
constexpr uint64_t kNoDataLimitMs = 5000;

constexpr const char* kModuleWriteFailure =
    "Failure setting the Tormelin-200 input gain and IEPE.  Make sure that no other applications are using the "
    "device";
constexpr const char* kNoDataMessage =
    "The input device delivered no data for 5 seconds; the calibration was not measured.";

// What the calibration functions ask about the running analyzer, answered from the frame.
class FrameCalibrationContext : public CalibrationContext {
public:
    explicit FrameCalibrationContext(const FrameRecords& records) : m_Records(records) {
        m_Previous = SetCalibrationContext(this);
    }
    ~FrameCalibrationContext() override { SetCalibrationContext(m_Previous); }

    int16_t OperatingMode() const override { return m_Records.m_OperatingMode; }
    bool HasOpenWave() const override { return m_Records.m_pWaveFile != nullptr; }
    bool InputIsDaqDevice() const override {
        TSoundInput input(m_Records.m_Device.InputDeviceIndex, m_Records.m_Device.SoundCardDriverMode);
        return input.IsDaqDevice();
    }
    int DaqInputGain() const override { return m_Records.m_Device.DaqInput.DAQ_InputGain; }
    double DaqGainCodeToVoltageRange(int gainCode) const override { return ::DaqGainCodeToVoltageRange(gainCode); }
    std::string CalibrationFolder() const override { return GetFolder(m_Records.m_DataPaths, kCalibrationFolder); }

private:
    const FrameRecords& m_Records;
    const CalibrationContext* m_Previous = nullptr;
};

// While the generator plays for a capture, the frame's output device and driver kind are the
// capture's; the frame's own choice comes back when the capture ends, however it ends.
class GeneratorDeviceChoice {
public:
    GeneratorDeviceChoice(DeviceSettings& device, int outputDevice, int driverKind)
        : m_Device(device), m_Output(device.OutputDeviceIndex), m_DriverKind(device.SoundCardDriverMode) {
        device.OutputDeviceIndex = outputDevice;
        device.SoundCardDriverMode = driverKind;
    }
    ~GeneratorDeviceChoice() {
        m_Device.OutputDeviceIndex = m_Output;
        m_Device.SoundCardDriverMode = m_DriverKind;
    }
    GeneratorDeviceChoice(const GeneratorDeviceChoice&) = delete;
    GeneratorDeviceChoice& operator=(const GeneratorDeviceChoice&) = delete;

private:
    DeviceSettings& m_Device;
    int32_t m_Output;
    int32_t m_DriverKind;
};

void EmptyWave(TWaveData& wave) {
    wave.m_Position = 0;
    wave.m_Length = 0;
}

// Waits, delivering what arrives, until `target` holds `frames` frames; false when no new frame
// arrived for the limit.
bool WaitForCapture(const TWaveData& target, uint32_t frames) {
    uint32_t seen = target.GetLength();
    uint64_t lastArrival = platform::MonotonicMs();
    while (target.GetLength() < frames) {
        platform::WaitForEventsHoldingInput(kCaptureCheckMs);
        const uint64_t now = platform::MonotonicMs();
        if (target.GetLength() != seen) {
            seen = target.GetLength();
            lastArrival = now;
        } else if (now - lastArrival >= kNoDataLimitMs) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CMainFrame::InstallCalibrationContext() {
    RemoveCalibrationContext();
    m_pCalibrationContext = new FrameCalibrationContext(*this);
}

void CMainFrame::RemoveCalibrationContext() {
    delete m_pCalibrationContext;
    m_pCalibrationContext = nullptr;
}

bool CMainFrame::CaptureCalibrationSignal(TWaveFormat format, TWaveData* target, DaqInputSettings daq, bool powerDown,
                                          int inputDevice, int outputDevice, short driverKind) {
    if (!target) return false;
    std::unique_ptr<GeneratorDeviceChoice> generatorDevice;
    if (m_Utilities.m_pSigGen && (outputDevice != m_Device.OutputDeviceIndex || driverKind != m_Device.SoundCardDriverMode))
        generatorDevice = std::make_unique<GeneratorDeviceChoice>(m_Device, outputDevice, driverKind);

    // The ports deliver integer samples: the target records in their form.
    TWaveFormat recorded;
    recorded.Set(format.SamplingRate, format.NumChannels, format.BytesPerSample, false);
    const uint32_t frames = recorded.SamplingRate + kCaptureExtraFrames;
    EmptyWave(*target);
    target->m_Format = recorded;
    target->Resize(frames);

    auto input = std::make_unique<TSoundInput>(inputDevice, driverKind);
    if (target->m_bError || !input->Open(recorded) || !input->PrepareBuffers(target, kCaptureBufferFrames)) {
        input.reset();
        EmptyWave(*target);
        return false;
    }

    bool started = false;
    bool captured = false;
    {
        platform::WaitCursor wait;
        if (input->IsDaqDevice() && m_pDaqDevice) {
            // Sent to the module in any case, not left to the cache of what it was last given.
            m_pDaqDevice->ForgetCachedInputConfig();
            const uint32_t word =
                devicelink::PackDaqInputSettings({daq.DAQ_InputGain, daq.DAQ_IEPE_Left, daq.DAQ_IEPE_Right});
            if (!m_pDaqDevice->WriteInputConfig({word, uint16_t(powerDown ? 1 : 0)}, inputDevice, outputDevice,
                                                driverKind))
                platform::ShowErrorMessage(kModuleWriteFailure);
        }
        if (m_Utilities.m_pSigGen) StartSignalGenerator();
        // A start that fails has reported itself.
        started = input->Start();
        captured = started && WaitForCapture(*target, frames);
        input->Stop();
        input->Close();
        if (m_Utilities.m_pSigGen) StopSignalGenerator();
        input.reset();
    }
    if (!captured) EmptyWave(*target);
    if (started && !captured) platform::ShowErrorMessage(kNoDataMessage);
    return captured;
}
