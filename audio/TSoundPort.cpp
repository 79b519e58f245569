/*
 * Routes sound-port operations to the wave-audio object the port owns or to the one driver port
 * that callback-type ports share. AttachAsio counts the ports that hold the shared driver, and the
 * destructor counts them down and deletes it with the last. Open leads to OpenAsio, which selects
 * the entry and loads the driver; StartAsio then marks the port as started, and Close and Stop
 * clear that mark. The count has no lock, so these calls belong on one thread.
 */
#include "audio/TSoundPort.h"

#include <cstring>

#include "audio/SoundPortFactory.h"

namespace {

// The ports that hold the shared callback-driver port.
int AsioPortRefCount = 0;

}  // namespace

int GetAsioPortRefCount() { return AsioPortRefCount; }

TSoundPort::TSoundPort(SoundDirection direction, int32_t deviceIndex, int32_t portType)
    : m_Direction(direction), m_PortType(static_cast<int16_t>(portType)), m_DeviceIndex(deviceIndex) {}

TSoundPort::~TSoundPort() {
    m_pWaveAudio.reset();
    if (!m_pAsio) return;
    // A run this port started must not outlive it: the driver thread would go on writing
    // into the ring and the recording target of a run nobody owns any more.
    if (m_bStarted) m_pAsio->Stop(m_Direction);
    m_pAsio = nullptr;
    // A port that got no driver in AttachAsio has returned above, so each decrement matches one
    // increment. With an input and an output attached the count goes from 2 to 1 to 0, and the
    // second destruction deletes the driver.
    if (--AsioPortRefCount <= 0) {
        AsioPortRefCount = 0;
        DeleteSharedCallbackDriver();
    }
}

void TSoundPort::Close() {
    m_bStarted = false;
    if (IsWaveAudio()) {
        if (m_pWaveAudio) m_pWaveAudio->Close();
    } else if (IsAsio() && m_pAsio) {
        // This closes the driver for both directions, since the other port holds the same object;
        // Stop passes only its own direction.
        m_pAsio->Close();
    }
}

void TSoundPort::RecreateDevice() {}

void TSoundPort::AttachAsio() {
    if (!IsAsio() || m_pAsio) return;  // counted once per port, or the count never returns to 0
    m_pAsio = GetSharedCallbackDriver();
    if (m_pAsio) ++AsioPortRefCount;
}

bool TSoundPort::SetFormat(const TWaveFormat& format) {
    if (IsWaveAudio())
        return m_pWaveAudio && m_pWaveAudio->SetFormat(format.NumChannels, format.SamplingRate, format.BytesPerSample);
    if (IsAsio()) return m_pAsio && m_pAsio->SetFormat(format.SamplingRate, format.NumChannels, format.BytesPerSample);
    return false;
}

bool TSoundPort::IsFormatSupported(uint32_t rate, unsigned bytesPerSample) {
    if (IsWaveAudio()) return m_pWaveAudio && m_pWaveAudio->IsFormatSupported(rate, bytesPerSample);
    if (IsAsio()) return m_pAsio && m_pAsio->IsFormatSupported(rate, bytesPerSample);
    return false;
}

bool TSoundPort::CheckFormat(const TWaveFormat& format) {
    return IsFormatSupported(format.SamplingRate, format.BytesPerSample);
}

void TSoundPort::SetInputOffsets(int32_t left, int32_t right) {
    if (IsWaveAudio() && m_pWaveAudio)
        m_pWaveAudio->SetInputOffsets(left, right);
    else if (IsAsio() && m_pAsio)
        m_pAsio->SetInputOffsets(left, right);
}

void TSoundPort::Stop() {
    if (IsWaveAudio() && m_pWaveAudio) {
        m_pWaveAudio->Close();
        m_bStarted = false;
    } else if (IsAsio() && m_pAsio) {
        m_pAsio->Stop(m_Direction);
        m_bStarted = false;
    }
}

bool TSoundPort::IsDaqDevice() {
    if (IsWaveAudio()) return m_pWaveAudio && m_pWaveAudio->IsDaqDevice();
    if (!IsAsio() || !m_pAsio || m_DeviceIndex >= kAsioDeviceListSize) return false;
    const AsioDeviceEntry* entry = m_pAsio->GetEntry(m_DeviceIndex);
    return entry && entry->isDaq;
}

bool TSoundPort::Open(const TWaveFormat& format) {
    if (IsWaveAudio()) {
        if (!m_pWaveAudio) return false;
        // The answer is not used here: Open decides, working in the format just stored.
        m_pWaveAudio->SetFormat(format.NumChannels, format.SamplingRate, format.BytesPerSample);
        return m_pWaveAudio->Open();
    }
    if (!IsAsio() || !m_pAsio || m_DeviceIndex >= kAsioDeviceListSize) return false;
    const bool opened = OpenAsio();
    // Applied even when opening failed; the value returned is still that of the opening.
    m_pAsio->SetFormat(format.SamplingRate, format.NumChannels, format.BytesPerSample);
    return opened;
}

bool TSoundPort::StartAsio() {
    if (!IsAsio() || !m_pAsio || !m_pAsio->Start()) return false;
    m_bStarted = true;
    return true;
}

bool TSoundPort::OpenAsio() {
    if (m_Direction == kSoundInput)
        m_pAsio->SetSelectedInput(m_DeviceIndex);
    else
        m_pAsio->SetSelectedOutput(m_DeviceIndex);
    const int input = m_pAsio->GetSelectedInput();
    const int output = m_pAsio->GetSelectedOutput();
    // With either index below zero there is no pair to compare, so a lone input or output skips
    // the driver test.
    if (input >= 0 && output >= 0) {
        const AsioDeviceEntry* in = m_pAsio->GetEntry(input);
        const AsioDeviceEntry* out = m_pAsio->GetEntry(output);
        // Input and output run in the same driver.
        if (in && out && std::strncmp(in->asioDriverName, out->asioDriverName, sizeof in->asioDriverName) != 0)
            return false;
    }
    m_pAsio->SetCurrentEntry(m_DeviceIndex);
    const AsioDeviceEntry* entry = m_pAsio->GetEntry(m_DeviceIndex);
    if (!entry || !entry->isValid) {
        m_pAsio->DropDriver();
        return false;
    }
    // An entry without channels in both directions is refused and deselected. One with 0 inputs
    // and 2 outputs passes, whichever direction this port has.
    if (entry->numInputChannels <= 0 && entry->numOutputChannels <= 0) {
        m_pAsio->SetCurrentEntry(-1);
        return false;
    }
    // The driver may already be loaded for the other direction; it is kept, and only the stop
    // request is cleared.
    if (m_pAsio->IsDriverLoaded()) {
        m_pAsio->ClearStopRequest();
        return true;
    }
    return m_pAsio->LoadCurrentDriver();
}
