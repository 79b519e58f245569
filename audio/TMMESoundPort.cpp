/*
 * Finds, checks, opens and closes one sound device for either direction, leaving the device work
 * itself to the derived class through OpenDevice, CloseDevice and HasDevice. Construction looks
 * the device number up in the system's list and reads its name and flags, but opens nothing.
 * SetFormat stores the format that Open later tests before it calls OpenDevice. A device number of
 * -1 stands for no device and makes Open fail. Two free functions give the buffer size for a rate
 * and the message for a failed open.
 */
#include "audio/TMMESoundPort.h"

#include <cerrno>

#include "analysis/SensorCalibration.h"
#include "platform/audio/PcmCapture.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/MessageBoxService.h"

namespace {

platform::PcmDirection PcmDirectionOf(SoundDirection direction) {
    return direction == kSoundInput ? platform::PcmDirection::Capture : platform::PcmDirection::Playback;
}

void ShowPlainMessage(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::None);
}

constexpr uint32_t kDaqInputRates[] = {4000, 6000, 8000, 12000, 24000, 48000, 96000, 192000};

}  // namespace

// The first row whose maxRate is not below the rate wins, so the rows must stay in ascending
// order. 48000 Hz passes the 40000 row and takes 8192 frames, about 171 ms; 4000 Hz gives 256
// frames and 4001 Hz gives 512.
uint32_t WaveAudioFramesPerBuffer(uint32_t rate, SoundDirection direction, uint32_t blockFrames) {
    if (rate > 200000) return direction == kSoundInput ? blockFrames : 8192;
    struct Row {
        uint32_t maxRate;
        uint32_t frames;
    };
    static constexpr Row kRows[] = {{500, 64},     {1000, 128},   {4000, 256},   {8000, 512},     {12000, 1024},
                                    {20000, 2048}, {40000, 4096}, {80000, 8192}, {160000, 16384}, {200000, 32768}};
    for (const Row& row : kRows)
        if (rate <= row.maxRate) return row.frames;
    return 32768;
}

std::string WaveAudioOpenFailureText(const platform::PcmOpenFailure& failure) {
    // Stays null for a failure the table does not name, such as -EACCES on opening, and then the
    // advice text is returned.
    const char* error = nullptr;
    switch (failure.step) {
    case platform::PcmOpenStep::Open:
        // Errors are compared as negative errno values.
        if (failure.error == -ENOENT || failure.error == -ENODEV) error = "MMSYSERR_BADDEVICEID";
        if (failure.error == -EBUSY) error = "MMSYSERR_ALLOCATED";
        if (failure.error == -ENOMEM) error = "MMSYSERR_NOMEM";
        break;
    // A failure in one of these steps counts as a bad format whatever its error number.
    case platform::PcmOpenStep::Format:
    case platform::PcmOpenStep::Rate:
    case platform::PcmOpenStep::Channels: error = "WAVERR_BADFORMAT"; break;
    default: break;
    }
    if (error) return std::string("Failure opening Sound Card (Error ") + error + ")";
    return "Failure opening Sound Card.  Please check to make sure that the microphone is enabled for desktop "
           "applications in the Privacy section of Window Settings.";
}

template <typename Interface>
TMMESoundPort<Interface>::TMMESoundPort(int32_t deviceId, SoundDirection direction)
    : m_Direction(direction),
      m_DeviceId(deviceId),
      m_Format(48000, 2, 2),
      m_HandOver(this, platform::PcmCapture::kMaxBuffers + 1) {
    const std::vector<platform::AudioDevice> devices = platform::SystemAudioDevices(PcmDirectionOf(direction));
    // Set before GetDeviceCaps, which returns quietly for -1; another number outside the list
    // makes an output port show a message.
    if (devices.empty()) m_DeviceId = -1;
    ResetHeaders();
    GetDeviceCaps(devices);
}

template <typename Interface>
void TMMESoundPort<Interface>::GetDeviceCaps(const std::vector<platform::AudioDevice>& devices) {
    // Cleared first, so that each early return leaves the flags false.
    m_bDaq = m_bSensorA = m_bSensorB = false;
    if (m_DeviceId == -1) return;
    if (m_DeviceId < 0 || size_t(m_DeviceId) >= devices.size()) {
        if (m_Direction == kSoundOutput) ShowPlainMessage("waveOutGetDevCaps - failure reading device info");
        return;
    }
    const platform::AudioDevice& device = devices[size_t(m_DeviceId)];
    // The sensor flags are looked up in the name as cut here, to at most 255 bytes.
    m_DeviceName = device.fullName.substr(0, 255);
    m_PcmName = device.pcmName;
    m_bDaq = device.isDaq;
    m_bSensorA = FindSensorModel(m_DeviceName, SensorKind::DigitalAccelerometer) != std::string::npos;
    m_bSensorB = FindSensorModel(m_DeviceName, SensorKind::DigitalIcp) != std::string::npos;
}

template <typename Interface>
void TMMESoundPort<Interface>::ResetHeaders() {
    for (int i = 0; i < kWaveAudioBufferCount; ++i) {
        m_Headers[i] = WaveBufferHeader{};
        // A fresh header has user 0, so the index is put back; otherwise every header would name
        // buffer 0.
        m_Headers[i].user = uint32_t(i);
    }
}

template <typename Interface>
bool TMMESoundPort<Interface>::SetFormat(unsigned channels, uint32_t rate, unsigned bytesPerSample) {
    // Channels come first in this method's arguments, but the rate comes first in Set. The format
    // is stored even when the answer is false, which is why Open tests it again.
    m_Format.Set(rate, channels, bytesPerSample, false);
    return IsFormatSupported(rate, bytesPerSample);
}

template <typename Interface>
bool TMMESoundPort<Interface>::IsFormatSupported(uint32_t rate, unsigned bytesPerSample) const {
    // The limits hold only for input from a DAQ device. There 48000 Hz with 3 bytes passes, while
    // 44100 Hz or 4 bytes is refused.
    if (!m_bDaq || m_Direction == kSoundOutput) return true;
    if (bytesPerSample != 2 && bytesPerSample != 3) return false;
    for (uint32_t allowed : kDaqInputRates)
        if (rate == allowed) return true;
    return false;
}

template <typename Interface>
void TMMESoundPort<Interface>::SetInputOffsets(int32_t left, int32_t right) {
    m_OffsetLeft = left;
    m_OffsetRight = right;
}

template <typename Interface>
bool TMMESoundPort<Interface>::Open() {
    // Read anew on each call, since devices may have come or gone since construction.
    const std::vector<platform::AudioDevice> devices = platform::SystemAudioDevices(PcmDirectionOf(m_Direction));
    if (devices.empty()) {
        m_DeviceId = -1;
        return false;
    }
    // With two devices left, number 3 becomes 1. The test for >= 0 matters because a negative
    // number cast to size_t is huge and would otherwise be moved to the last device.
    if (size_t(m_DeviceId) >= devices.size() && m_DeviceId >= 0) m_DeviceId = int32_t(devices.size()) - 1;
    if (m_DeviceId < 0) return false;
    // Done before the format test, so a refused format leaves the port closed and not running in
    // its former format.
    if (m_bOpen) Close();
    if (!IsFormatSupported(m_Format.SamplingRate, m_Format.BytesPerSample)) {
        platform::ShowErrorMessage("Sound Card not present or sampling rate not supported.");
        return false;
    }
    platform::PcmOpenFailure failure;
    if (!OpenDevice(devices[size_t(m_DeviceId)].pcmName, &failure)) {
        platform::DebugOutput("SoundIO - " + failure.text);
        ShowPlainMessage(WaveAudioOpenFailureText(failure));
        return false;
    }
    // Set only after OpenDevice has succeeded; Close does nothing without it.
    m_bOpen = true;
    return true;
}

template <typename Interface>
void TMMESoundPort<Interface>::Close() {
    // A second Close, or one on a port that never opened, ends here, so destructors and error
    // paths can call it freely.
    if (!m_bOpen || m_DeviceId == -1 || !HasDevice()) return;
    CloseDevice();
    // Only after CloseDevice is it certain that nothing more is posted. Dropped earlier, a buffer
    // finishing in between would still reach OnHandOver after its header had been reset.
    m_HandOver.Drop();
    ResetHeaders();
    m_bOpen = false;
}

// The member templates are defined in this source file, so both directions are instantiated here
// to match the extern declarations in the header. A further Interface would need its own line or
// fail to link.
template class TMMESoundPort<WaveAudioInput>;
template class TMMESoundPort<WaveAudioOutput>;
