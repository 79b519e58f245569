#pragma once
// The generator's pink-noise recording: the image of a RIFF/WAVE file (44-byte header) holding
// 60 s of 16-bit mono pink noise at 44100 Hz, which the pink-noise waveforms play from. It is
// not shipped: our own code makes it on first use from a fixed seed, with integer arithmetic
// only, so its bytes are the same on every machine. The noise is white noise from a fixed 64-bit
// sequence through a sum of first-order low-passes whose slope is -3 dB per octave within a
// small fraction of a dB above 10 Hz; its rms is about -16 dB of full scale and it never clips.
//
// Sharing: one recording is made and shared while anyone holds it; it never changes, so any
// thread may read it.
#include <cstdint>
#include <memory>

class PinkNoiseRecording {
public:
    static constexpr uint32_t kSamplingRate = 44100;
    static constexpr uint32_t kSampleCount = 60 * kSamplingRate;
    static constexpr uint32_t kHeaderBytes = 44;

    // The shared recording, made when nobody holds one; nullptr when memory for it is short.
    static std::shared_ptr<const PinkNoiseRecording> Load();

    ~PinkNoiseRecording();
    PinkNoiseRecording(const PinkNoiseRecording&) = delete;
    PinkNoiseRecording& operator=(const PinkNoiseRecording&) = delete;

    const uint8_t* Bytes() const { return m_Bytes; }
    uint32_t Size() const { return m_Size; }

private:
    PinkNoiseRecording(uint8_t* bytes, uint32_t size) : m_Bytes(bytes), m_Size(size) {}

    uint8_t* m_Bytes;  // owned, zeroed platform memory
    uint32_t m_Size;
};
