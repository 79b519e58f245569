/*
 * Directs capture to either a wave-audio object or a callback driver, chosen by the port type, and
 * reads the captured frames from that object's ring. PrepareBuffers must come before Start, and a
 * wave-audio device must already be open by then. m_Target is this port's own copy of the
 * recording target and is handed to the implementation when it changes. ReadNextBlock keeps its
 * place in m_NextBlockFrame, which PrepareBuffers and Start both reset.
 */
#include "audio/TSoundInput.h"

#include <algorithm>

#include "audio/InputRingBuffer.h"
#include "audio/SoundPortFactory.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TWaveFile.h"

// A port type that is neither kind gets no implementation here; GetRing then returns null and the
// reads fail.
TSoundInput::TSoundInput(int32_t deviceIndex, int32_t portType) : TSoundPort(kSoundInput, deviceIndex, portType) {
    if (IsAsio()) {
        AttachAsio();
    } else if (IsWaveAudio()) {
        SetWaveAudio(GetSoundPortFactory().MakeWaveAudioInput(deviceIndex), m_pWaveInput);
    }
}

TSoundInput::~TSoundInput() { DeleteWaveAudio(m_pWaveInput); }

void TSoundInput::RecreateDevice() {
    if (!IsWaveAudio()) return;
    // The old object goes before the new one is made, so two objects never hold the same device.
    DeleteWaveAudio(m_pWaveInput);
    SetWaveAudio(GetSoundPortFactory().MakeWaveAudioInput(m_DeviceIndex), m_pWaveInput);
}

bool TSoundInput::PrepareBuffers(TWaveData* target, int32_t blockFrames, const TriggerSettings* trigger) {
    // Reset even when the call is refused below, so the next free-running read starts at the
    // newest frames.
    m_NextBlockFrame = kNoBlockRead;
    // A negative count becomes 0; cast directly, -1 would ask for 4294967295 frames.
    const uint32_t block = static_cast<uint32_t>(std::max(blockFrames, 0));
    if (IsWaveAudio()) {
        // Tested before SetTarget, so that a refused call leaves a running recording its target.
        if (!m_pWaveInput || m_pWaveInput->IsInputStarted()) return false;
        SetTarget(target, trigger);
        m_pWaveInput->SetRecordingTarget(m_Target);
        if (!m_pWaveInput->IsOpen()) {
            platform::ShowErrorMessage("SoundIO - Failure opening device for input");
            return false;
        }
        return m_pWaveInput->SetupBuffers(block);
    }
    if (!IsAsio() || !m_pAsio || !m_pAsio->IsDriverLoaded()) return false;
    // The driver thread writes the ring while the input runs: it is never replaced under it.
    if (m_pAsio->IsInputStarted()) return false;
    SetTarget(target, trigger);
    m_pAsio->SetRecordingTarget(m_Target);
    m_pAsio->ActivateInput();
    m_pAsio->OpenInput(block);
    return true;
}

bool TSoundInput::Start() {
    m_NextBlockFrame = kNoBlockRead;
    if (IsWaveAudio()) {
        if (!m_pWaveInput || !m_pWaveInput->IsOpen()) return false;
        // Checked before queueing: the buffers of a running device are the device's.
        if (m_pWaveInput->IsInputStarted()) return false;
        // All buffers are queued before capture starts, so the device has room for its first
        // frames.
        for (int i = 0; i < kWaveAudioBufferCount; ++i)
            if (!m_pWaveInput->QueueBuffer(i)) return false;
        if (!m_pWaveInput->StartCapture()) {
            platform::ShowErrorMessage("SoundIO - Failure starting input");
            m_pWaveInput->Close();
            return false;
        }
        // Remembers that this port started its input; HasInputEnded compares it with the device's
        // own state.
        m_bStarted = true;
        return true;
    }
    return StartAsio();
}

bool TSoundInput::HasInputEnded() const {
    // An input that was never started has not ended. After a start, a device that no longer
    // reports itself as started, or an implementation that is gone, counts as ended.
    if (!m_bStarted) return false;
    if (IsWaveAudio()) return !m_pWaveInput || !m_pWaveInput->IsInputStarted();
    return IsAsio() && (!m_pAsio || !m_pAsio->IsInputStarted());
}

// A change to m_Target alone does not reach the implementation; it has to be passed on here or by
// PrepareBuffers.
void TSoundInput::PassRecordingTarget() {
    if (IsWaveAudio() && m_pWaveInput) m_pWaveInput->SetRecordingTarget(m_Target);
    if (IsAsio() && m_pAsio) m_pAsio->SetRecordingTarget(m_Target);
}

void TSoundInput::SetRecordingFile(TWaveFile* file) {
    m_Target.SetFile(file);
    PassRecordingTarget();
}

void TSoundInput::SetRecordingWrap(uint32_t limitFrames, uint32_t* wrapPoint) {
    // Not passed on at once: SetTarget carries the wrap into the target of the next
    // PrepareBuffers.
    m_Target.SetWrap(limitFrames, wrapPoint);
}

void TSoundInput::SetTarget(TWaveData* wave, const TriggerSettings* trigger) {
    RecordingTarget target(wave, trigger);
    // The new target starts without the wrap set earlier, so it is copied over before m_Target is
    // overwritten.
    target.SetWrap(m_Target.GetWrapLimit(), m_Target.GetWrapPoint());
    m_Target = target;
}

void TSoundInput::ServiceBuffers() {
    if (IsAsio() && m_pAsio) m_pAsio->ServiceBuffers();
}

// The one place where the readers below choose between the two kinds of port. Without a ring the
// counts are 0 and the reads return false, leaving the caller's arrays untouched.
const InputRingBuffer* TSoundInput::GetRing() const {
    if (IsWaveAudio()) return m_pWaveInput ? &m_pWaveInput->GetRing() : nullptr;
    if (IsAsio()) return m_pAsio ? &m_pAsio->GetRing() : nullptr;
    return nullptr;
}

int32_t TSoundInput::GetFilledCount() const {
    const InputRingBuffer* ring = GetRing();
    return ring ? static_cast<int32_t>(ring->GetFilledCount()) : 0;
}

int32_t TSoundInput::GetRingSize() const {
    const InputRingBuffer* ring = GetRing();
    return ring ? static_cast<int32_t>(ring->GetRingSize()) : 0;
}

int32_t TSoundInput::GetWriteIndex() const {
    const InputRingBuffer* ring = GetRing();
    return ring ? static_cast<int32_t>(ring->GetWriteIndex()) : 0;
}

int32_t TSoundInput::GetFramesPerBuffer() const {
    const InputRingBuffer* ring = GetRing();
    return ring ? static_cast<int32_t>(ring->GetFramesPerBuffer()) : 0;
}

int32_t TSoundInput::GetAvailable(int32_t readIndex, int32_t count) const {
    const InputRingBuffer* ring = GetRing();
    return ring ? ring->GetAvailable(readIndex, count) : 0;
}

bool TSoundInput::GetLatestSamples(int32_t n, float* left, float* right, uint64_t* firstFrame) const {
    const InputRingBuffer* ring = GetRing();
    return ring && ring->GetLatestSamples(n, left, right, firstFrame);
}

bool TSoundInput::ReadNextBlock(int32_t n, int32_t hop, float* left, float* right, uint64_t* firstFrame) {
    const InputRingBuffer* ring = GetRing();
    if (!ring || n <= 0) return false;
    const uint64_t written = ring->GetFramesWritten();
    // Also keeps the unsigned subtraction below from wrapping round while fewer than n frames have
    // been written.
    if (written < uint64_t(n)) return false;
    const uint64_t newest = written - uint64_t(n);
    // A ring sized anew counts from 0 again; a block already overwritten cannot be read.
    const bool resume = m_NextBlockFrame == kNoBlockRead || m_NextBlockFrame > written ||
                        m_NextBlockFrame + ring->GetRingSize() < written;
    // With n 4096, hop 1024 and 10000 frames written, the first block starts at 5904 and the next
    // at 6928. If the ring holds 8192 frames and the next block is at 1000, then at 9193 frames
    // written that block's start is lost (1000 + 8192 = 9192), and reading resumes at 5097.
    const uint64_t first = resume ? newest : m_NextBlockFrame;
    // A read also fails when the block is not complete yet, and then the position must be kept.
    // The block at 6928 needs 11024 frames: at 11000 the call returns false and a later one tries
    // the same block again. The written count is fetched anew below because capture may have gone
    // on during the read.
    if (!ring->ReadFrames(first, n, left, right)) {
        // Overwritten while it was read: the next step takes the newest block.
        if (first + uint64_t(n) <= ring->GetFramesWritten()) m_NextBlockFrame = kNoBlockRead;
        return false;
    }
    // A hop of 0 or less counts as 1, since otherwise the same block would be read for ever. The
    // position moves only after a successful read, so a failed one skips nothing.
    m_NextBlockFrame = first + uint64_t(std::max(hop, 1));
    if (firstFrame) *firstFrame = first;
    return true;
}

// This read and the one below leave m_NextBlockFrame alone, so they can be mixed with
// ReadNextBlock without disturbing its sequence.
bool TSoundInput::ReadFrom(int32_t start, int32_t count, float* left, float* right, int32_t* next,
                           uint64_t* firstFrame) const {
    const InputRingBuffer* ring = GetRing();
    return ring && ring->ReadFrom(start, count, left, right, next, firstFrame);
}

bool TSoundInput::Read(int32_t start, int32_t count, float* left, float* right, uint64_t* firstFrame) const {
    const InputRingBuffer* ring = GetRing();
    return ring && ring->Read(start, count, left, right, firstFrame);
}
