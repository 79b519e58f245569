/*
 * Plays sound through either a wave-audio object that the port owns or the shared callback driver,
 * chosen by port type in each method. The constructor obtains that object; after the port has been
 * opened, the caller gives it a source and then calls Start. The started flag set here is what the
 * base class reads on destruction to stop a driver run.
 */
#include "audio/TSoundOutput.h"

#include "audio/SoundPortFactory.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TWaveData.h"

TSoundOutput::TSoundOutput(int32_t deviceIndex, int32_t portType) : TSoundPort(kSoundOutput, deviceIndex, portType) {
    if (IsAsio()) {
        AttachAsio();
    } else if (IsWaveAudio()) {
        SetWaveAudio(GetSoundPortFactory().MakeWaveAudioOutput(deviceIndex), m_pWaveOutput);
    }
}

TSoundOutput::~TSoundOutput() { DeleteWaveAudio(m_pWaveOutput); }

void TSoundOutput::RecreateDevice() {
    if (!IsWaveAudio()) return;
    // The old object is deleted, and so closed, before its successor is made; the new one is
    // neither opened nor given a source here.
    DeleteWaveAudio(m_pWaveOutput);
    SetWaveAudio(GetSoundPortFactory().MakeWaveAudioOutput(m_DeviceIndex), m_pWaveOutput);
}

bool TSoundOutput::SetSource(TWaveData* source, bool loop, int32_t start, int32_t end) {
    if (IsWaveAudio()) return m_pWaveOutput && m_pWaveOutput->SetSource(source, loop, start, end);
    if (!IsAsio() || !m_pAsio || !source) return false;
    if (start == -1) start = static_cast<int32_t>(source->GetPosition());
    if (end == -1) end = static_cast<int32_t>(source->m_FrameCapacity);
    m_pAsio->SetSource(source, loop, start, end);
    return true;
}

bool TSoundOutput::HasPlayedToEnd() const { return !IsAsio() || !m_pAsio || m_pAsio->HasPlayedToEnd(); }

bool TSoundOutput::Start() {
    if (IsWaveAudio()) {
        if (!m_pWaveOutput || !m_pWaveOutput->IsOpen()) return false;
        if (!m_pWaveOutput->StartPlayback()) {
            platform::ShowErrorMessage("SoundIO - Failure Starting output");
            m_pWaveOutput->Close();
            return false;
        }
        m_bStarted = true;
        return true;
    }
    return StartAsio();
}
