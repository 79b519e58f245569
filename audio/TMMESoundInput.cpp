/*
 * Records from a wave-audio device through a fixed set of buffers that circulate between the
 * capture object and the GUI thread. SetupBuffers sizes the buffers and the ring, QueueBuffer
 * lends each buffer out, and StartCapture lets data flow. A filled buffer comes back through
 * OnHandOver to OnWimData, which processes it in place, stores it twice and lends it out again.
 * The capture object holds plain pointers into the buffers, so they may be replaced only after it
 * has given them back.
 */
#include "audio/TMMESoundInput.h"

#include <algorithm>

#include "platform/core/DebugOutput.h"
#include "platform/core/MessageBoxService.h"

namespace {

// The device buffer holds this many of our buffers (at least two), so that the capture thread
// can fall a buffer behind without the device losing frames.
constexpr uint32_t kDeviceBuffersPerBuffer = 4;

// Frames per buffer assumed when the device opens above 200000 Hz, before the analysis block
// is known.
constexpr uint32_t kFramesBeforeSetup = 8192;

}  // namespace

// Computed in 64 bits and capped at the 32-bit maximum. At 48000 Hz with 4096-frame buffers,
// 480000 / 4096 gives 117 buffers, or 479232 frames. A block of 32768 frames needs 20 times that,
// 655360, and wins; the result is then not rounded to whole buffers. A buffer length of 0 skips
// the division.
uint32_t WaveAudioRingFrames(uint32_t rate, uint32_t framesPerBuffer, uint32_t blockFrames) {
    if (framesPerBuffer == 0) return 20 * blockFrames;
    const uint64_t buffers = std::max<uint64_t>(2, (uint64_t(rate) * 10) / framesPerBuffer);
    const uint64_t frames = uint64_t(framesPerBuffer) * buffers;
    const uint64_t blocks = 20 * uint64_t(blockFrames);
    return static_cast<uint32_t>(std::min<uint64_t>(frames < blocks ? blocks : frames, UINT32_MAX));
}

DcBlockState& WaveAudioDcBlockState() {
    static DcBlockState state;
    return state;
}

TMMESoundInput::TMMESoundInput(int32_t deviceId) : TMMESoundPort(deviceId, kSoundInput) {}

// Close has to run here, while this class's overrides and members still exist; virtual calls made
// from the base destructor would no longer reach CloseDevice.
TMMESoundInput::~TMMESoundInput() { Close(); }

bool TMMESoundInput::OpenDevice(const std::string& pcmName, platform::PcmOpenFailure* failure) {
    const platform::PcmFormat format{int(m_Format.SamplingRate), int(m_Format.NumChannels),
                                     int(m_Format.BytesPerSample)};
    // Above 200000 Hz the length already set by SetupBuffers counts when it exceeds 8192, so a
    // reopening from there asks for enough room. At lower rates the length comes from the rate,
    // with a block of 0.
    const uint32_t frames = m_Format.SamplingRate > 200000
                                ? std::max(kFramesBeforeSetup, m_FramesPerBuffer)
                                : WaveAudioFramesPerBuffer(m_Format.SamplingRate, kSoundInput, 0);
    std::unique_ptr<platform::PcmStream> stream = platform::OpenPcmStream(
        pcmName, platform::PcmDirection::Capture, format, kDeviceBuffersPerBuffer * frames, failure);
    if (!stream) return false;
    m_Capture = std::make_unique<platform::PcmCapture>(std::move(stream), FrameBytes(), &m_HandOver);
    m_PcmName = pcmName;
    m_ReportedDrops = 0;
    return true;
}

void TMMESoundInput::CloseDevice() {
    m_bInputStarted = false;
    m_Capture.reset();  // ends the capture thread
}

bool TMMESoundInput::SetupBuffers(uint32_t blockFrames) {
    if (m_bInputStarted) return false;  // the device is filling the buffers
    m_FramesPerBuffer = WaveAudioFramesPerBuffer(m_Format.SamplingRate, kSoundInput, blockFrames);
    platform::DebugPrintf("m_NumInputDataBufferSamples = %d\n", int(m_FramesPerBuffer));
    if (m_Capture) {
        m_Capture->TakeBuffersBack();  // queued by a start that failed: freed below
        // A buffer beyond what the device was opened for: it is opened again to hold two.
        if (m_Capture->DeviceBufferFrames() < 2 * m_FramesPerBuffer) {
            // The old stream is ended before the device is opened again, so the two are never open
            // together. For example, above 200000 Hz a first opening asks for 4 x 8192 = 32768
            // frames, which hold two buffers of up to 16384; buffers of 20000 frames need 40000,
            // and the reopening asks for 80000.
            m_Capture.reset();
            platform::PcmOpenFailure failure;
            if (!OpenDevice(m_PcmName, &failure)) {
                // The buffers and the ring are still made and the result is still true; the
                // missing device shows later, when QueueBuffer or StartCapture finds no capture
                // object.
                m_bOpen = false;
                platform::ShowMessageBox(WaveAudioOpenFailureText(failure), platform::kProductTitle,
                                         platform::MessageBoxIcon::None);
            }
        }
    }
    ResetHeaders();
    for (auto& buffer : m_Buffers) {
        buffer = std::make_unique<TWaveData>(m_FramesPerBuffer, m_Format);
        buffer->Silence();
    }
    m_Ring.Allocate(WaveAudioRingFrames(m_Format.SamplingRate, m_FramesPerBuffer, blockFrames), m_Format,
                    m_FramesPerBuffer);
    return true;
}

// A header's done flag is false while its buffer is lent out and goes back to true when lending
// fails. Failure also closes the port, so a caller must not count on m_Capture afterwards.
bool TMMESoundInput::QueueBuffer(int index) {
    if (index < 0 || index >= kWaveAudioBufferCount) return false;
    WaveBufferHeader& header = m_Headers[index];
    const TWaveData* buffer = m_Buffers[index].get();
    header.data = buffer ? buffer->m_pData : nullptr;
    header.bufferLength = buffer ? buffer->m_ByteCapacity : 0;
    header.bytesRecorded = 0;
    header.done = false;
    if (!header.data || !m_Capture) {
        header.done = true;
        platform::ShowErrorMessage("SoundIO - Failure on waveInPrepareHeader");
        Close();
        return false;
    }
    if (!m_Capture->AddBuffer(uint32_t(index), header.data, m_FramesPerBuffer)) {
        header.done = true;
        platform::ShowErrorMessage("SoundIO - Failure on waveInAddBuffer");
        Close();
        return false;
    }
    return true;
}

bool TMMESoundInput::StartCapture() {
    if (!m_Capture || !m_Capture->Start()) return false;
    // Set only once the capture runs, since OnWimData ignores buffers while this is false and
    // SetupBuffers refuses to work while it is true.
    m_bInputStarted = true;
    return true;
}

void TMMESoundInput::OnHandOver(uint32_t index) {
    if (!m_Capture) return;
    // Done before the failure branch, because Close ends the capture object and its drop counter
    // with it.
    ReportDroppedFrames();
    if (index == platform::PcmCapture::kFailureNotice) {
        // Every buffer it filled has been handled: the device takes no more buffers.
        platform::DebugOutput("SoundIO - the input device failed; capture has ended");
        platform::ShowErrorMessage("SoundIO - Failure on waveInAddBuffer");
        Close();
        return;
    }
    if (index >= uint32_t(kWaveAudioBufferCount)) return;
    WaveBufferHeader& header = m_Headers[index];
    // OnWimData divides by the same frame size: with 6-byte frames, 1000 frames become 6000 bytes
    // here and 1000 frames again there.
    header.bytesRecorded = m_Capture->FramesRecorded(index) * FrameBytes();
    header.done = true;
    OnWimData(&header);
}

void TMMESoundInput::ReportDroppedFrames() {
    // The counter is a running total, so only its growth is news: with 100 reported and 250 now,
    // the line shows 150 new and 250 in all.
    const uint64_t dropped = m_Capture->DroppedFrames();
    if (dropped == m_ReportedDrops) return;
    platform::DebugPrintf("SoundIO - the input device dropped %llu frames (%llu since the input started)",
                          static_cast<unsigned long long>(dropped - m_ReportedDrops),
                          static_cast<unsigned long long>(dropped));
    m_ReportedDrops = dropped;
}

void TMMESoundInput::OnWimData(WaveBufferHeader* header) {
    if (!header || !m_bInputStarted) return;
    if (header->user >= uint32_t(kWaveAudioBufferCount) || !header->data) return;
    const int index = int(header->user);
    // Only this port's own buffers are touched.
    if (!m_Buffers[index] || header->data != m_Buffers[index]->m_pData) return;
    const uint32_t frames = header->bytesRecorded / FrameBytes();
    // An empty or overfull buffer is not used, but it stays in the rotation.
    if (frames == 0 || frames > m_FramesPerBuffer) {
        QueueBuffer(index);
        return;
    }
    // Both steps change the samples in place, so the recording and the ring receive identical
    // data. The filter carries its state from buffer to buffer, so each buffer must pass through
    // it once, in capture order.
    if (m_bDaq) SubtractModuleOffsets(header->data, frames, m_Format, m_OffsetLeft, m_OffsetRight);
    ApplyDcBlockFilter(WaveAudioDcBlockState(), header->data, frames, m_Format);
    m_Target.Append(header->data, frames * FrameBytes());
    m_Ring.Append(header->data, frames);  // also stamps LastCaptureTime
    // Must stay last: from here on the capture thread may overwrite the samples, and a refused
    // buffer closes the port.
    QueueBuffer(index);
}
