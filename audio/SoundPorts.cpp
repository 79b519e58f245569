/*
 * Makes, swaps and closes the input and output ports held in two owning pointers, reading the
 * device choice afresh for each port made. Create, RecreateInput and ReplaceOutput empty a pointer
 * first and then fill it through HoldInput or HoldOutput, while the Acquire methods reuse a port
 * already held. Releasing a port stops and closes it but keeps the object; deleting destroys it.
 */
#include "audio/SoundPorts.h"

#include "audio/DeviceSettings.h"
#include "audio/SoundPortType.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"

SoundPorts::SoundPorts(const DeviceSettings& device) : m_Device(device) {}

SoundPorts::~SoundPorts() { Delete(); }

bool SoundPorts::InputIsDaqDevice() const { return m_PSoundIn && m_PSoundIn->IsDaqDevice(); }

bool SoundPorts::UsesCallbackDriver() const { return m_Device.SoundCardDriverMode == kDriverCallback; }

std::unique_ptr<TSoundInput> SoundPorts::MakeInput() const {
    return std::make_unique<TSoundInput>(m_Device.InputDeviceIndex, m_Device.SoundCardDriverMode);
}

std::unique_ptr<TSoundOutput> SoundPorts::MakeOutput() const {
    return std::make_unique<TSoundOutput>(m_Device.OutputDeviceIndex, m_Device.SoundCardDriverMode);
}

void SoundPorts::MakeInputWithFormat(const TWaveFormat& format) {
    TSoundInput& input = HoldInput(MakeInput());
    input.SetFormat(format);
    // A wave-audio input only receives its format here and is left unopened.
    if (m_Device.SoundCardDriverMode == kAsioPort) input.Open(format);
}

void SoundPorts::Create(const TWaveFormat& format) {
    Delete();
    HoldOutput(MakeOutput());
    MakeInputWithFormat(format);
}

void SoundPorts::RecreateInput(const TWaveFormat& format) {
    DeleteInput();
    MakeInputWithFormat(format);
}

void SoundPorts::RecreateOutput(const TWaveFormat& format) { ReplaceOutput().SetFormat(format); }

TSoundInput& SoundPorts::AcquireInput() {
    // A port already held is returned as it is, even if the device choice has changed since it was
    // made.
    if (!m_PSoundIn) m_PSoundIn = MakeInput();
    return *m_PSoundIn;
}

TSoundOutput* SoundPorts::AcquireOutput(const TWaveFormat& format) {
    if (m_PSoundOut)
        m_PSoundOut->Stop();
    else
        m_PSoundOut = MakeOutput();
    return m_PSoundOut->Open(format) ? m_PSoundOut.get() : nullptr;
}

TSoundOutput& SoundPorts::ReplaceOutput() {
    // Without this, the move assignment in HoldOutput would destroy the old port only after
    // MakeOutput had built the new one, so both would exist for a moment.
    DeleteOutput();
    return HoldOutput(MakeOutput());
}

TSoundInput& SoundPorts::HoldInput(std::unique_ptr<TSoundInput> port) {
    // The port passed in must not be null, since it is dereferenced for the result.
    m_PSoundIn = std::move(port);
    return *m_PSoundIn;
}

TSoundOutput& SoundPorts::HoldOutput(std::unique_ptr<TSoundOutput> port) {
    m_PSoundOut = std::move(port);
    return *m_PSoundOut;
}

void SoundPorts::ReleaseInput() {
    if (!m_PSoundIn) return;
    m_PSoundIn->Stop();
    m_PSoundIn->Close();
    m_PSoundIn->SetRecordingFile(nullptr);
}

void SoundPorts::ReleaseOutput() {
    if (!m_PSoundOut) return;
    m_PSoundOut->Stop();
    m_PSoundOut->Close();
}

void SoundPorts::DeleteInput() { m_PSoundIn.reset(); }

void SoundPorts::DeleteOutput() { m_PSoundOut.reset(); }

void SoundPorts::Delete() {
    DeleteOutput();
    DeleteInput();
}
