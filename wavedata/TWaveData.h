#pragma once
// The sample buffer: one or two channels of interleaved frames in any TWaveFormat, with a
// read/write position, the valid length (high-water mark of sample writes), per-channel
// calibration scales and the normalisation factors derived from them, an optional decimation
// filter, an optional recording time stamp and metadata text, and running energy sums.
//
// Ownership: the object owns its sample block (zeroed platform memory) and its filter taps and
// frees both when destroyed; it cannot be copied. Many fields are public because the owners
// (wave files, sound ports, measurement code) read and set them directly.
//
// Threads: no locking. Everything runs on the GUI thread, except that the callback driver's
// thread writes frames into a capture ring's buffer.
//
// Edges: no exception leaves this class. A failed first allocation sets m_bError and leaves the
// buffer without storage; a failed grow in Resize keeps the old storage. Reads outside the
// capacity give the zero level (raw) or 0.0 (normalised); writes outside it are refused.
// Channel numbers: 0 left (or only), 1 right; in a mono buffer channel 1 is channel 0. Block
// operations also take 2 for whole interleaved frames.
// Integer writes never wrap: a value beyond the storage type's range is clipped to it, except
// that 8-bit WriteSample refuses a value outside 0..255.
#include <cstddef>
#include <cstdint>

#include "wavedata/TWaveFormat.h"

struct CalibrationSettings;

class TWaveData {
public:
    static constexpr unsigned kMetadataSize = 2000;

    uint8_t m_bError = 0;        // an allocation failed
    uint8_t m_bModified = 1;     // set by every write; cleared by the owner (a save)
    uint8_t m_bPaused = 0;       // while set, a wave file refuses appends and raw writes
    uint8_t* m_pData = nullptr;  // the frames; null without storage
    TWaveFormat m_Format;
    uint32_t m_ByteCapacity = 0;  // frames x channels x bytes per sample
    uint32_t m_FrameCapacity = 0;
    uint32_t m_Position = 0;          // current frame
    uint32_t m_Length = 0;            // valid frames
    float m_Scale[2] = {1.0f, 1.0f};  // calibration ratio of each channel
    float m_Norm[2] = {1.0f, 1.0f};   // scale / half the full-scale range
    int32_t m_FilterLength = 0;       // decimation filter taps; 0 until designed
    float* m_pFilterTaps = nullptr;   // owned
    uint8_t m_bHasTimeStamp = 0;
    uint8_t m_bUseTimeOffset = 0;  // times shown for this data are offset by m_TimeOffset
    int64_t m_TimeStamp = 0;       // first frame, seconds since 1 January 1970
    float m_TimeOffset = 0.0f;     // first frame, seconds since midnight
    uint8_t m_bHasMetadata = 0;
    char m_Metadata[kMetadataSize] = {};  // zero-terminated within the buffer
    uint8_t m_bEnergyOn = 0;              // energy integration running
    uint32_t m_EnergyStart = 0;
    uint32_t m_EnergyPosition = 0;       // frame up to which the sums are integrated
    double m_EnergySum[2] = {0.0, 0.0};  // sums of squared normalised samples

    // No storage; 48000 Hz mono 16-bit.
    TWaveData();
    // The given format unchanged; frames > 0 allocates zero-filled storage (m_bError on failure).
    TWaveData(uint32_t frames, const TWaveFormat& format);
    // The same, with the wait cursor shown while allocating only when `showWaitCursor` is set (a
    // buffer made for a read is no long job).
    TWaveData(uint32_t frames, const TWaveFormat& format, bool showWaitCursor);
    // Virtual so that a derived wave file deleted through this type is cleaned up whole.
    virtual ~TWaveData();
    TWaveData(const TWaveData&) = delete;
    TWaveData& operator=(const TWaveData&) = delete;

    // Sets the capacity. Growing fills the new frames with silence; shrinking keeps the first
    // frames; position and length are cut to the capacity. False when a first allocation fails
    // (m_bError set) or when growing fails (the old storage and capacity stay).
    bool Resize(uint32_t frames);
    // Every byte 127 for 8-bit data, else 0. Position and length unchanged.
    void Silence();
    // Zero level into every channel of frames [start, end) through WriteSample (end limited to
    // the capacity); raises the length to the end.
    void FillZero(uint32_t start, uint32_t end);

    TWaveFormat GetFormat() const { return m_Format; }
    unsigned GetChannels() const { return m_Format.NumChannels; }
    uint32_t GetLength() const { return m_Length; }
    float GetDuration() const;
    uint32_t BytesToFrames(uint32_t bytes) const;
    double FramesToSeconds(uint32_t frames) const;
    // Adds m_TimeOffset when m_bUseTimeOffset is set, for time-of-day axes.
    double FramesToStampedSeconds(uint32_t frame) const;
    // rate x seconds in single precision, truncated; negative or NaN gives 0, beyond the
    // 32-bit range the largest frame number.
    uint32_t SecondsToFrames(float seconds) const;
    // The frames [*start, *end) that a time view's selection covers. The view's last column
    // stands for the last frame itself, so a selection that ends within half a frame of the last
    // frame's time takes that frame in; an empty selection (end not after start) stays empty.
    void SelectionToFrames(float startSeconds, float endSeconds, uint32_t* start, uint32_t* end) const;

    // Stores the position; a wave file also seeks its file.
    virtual void SetPosition(uint32_t frame);
    uint32_t Rewind();              // position and energy position to 0
    uint32_t Seek(uint32_t frame);  // accepted up to and including the capacity
    float SeekSeconds(float seconds);
    uint32_t Advance(uint32_t frames);  // limited to the capacity
    uint32_t GetPosition() const { return m_Position; }
    float GetPositionSeconds() const;

    // Raw (stored number) or normalised value. Outside the capacity or without storage: the
    // zero level raw, 0.0 normalised. Never moves the position.
    float ReadSample(uint32_t frame, int channel, bool normalise) const;
    // Stores the value in the sample form and sets m_bModified. A write to channel 0 advances
    // the position by one frame (up to the capacity) and raises the length to the position.
    // False without storage, outside the capacity, for an unknown channel, or for an 8-bit value
    // outside 0..255.
    bool WriteSample(uint32_t frame, int channel, float value);
    // Copies frames [start, start + count) out without conversion: channel 0 or 1 of stereo
    // data packed, channel 2 or mono data as whole frames. False (dst untouched) without
    // storage or when the range passes the capacity. The position does not move.
    bool ReadBlock(void* dst, uint32_t start, uint32_t count, int channel) const;
    // ReadBlock's copy from `count` frames of `format` that start at `frames`.
    static bool CopyFramesOut(void* dst, const uint8_t* frames, uint32_t count, const TWaveFormat& format,
                              int channel);
    // Both channels of `count` stereo frames at once, as CopyFramesOut gives each; false for
    // data that is not stereo.
    static bool CopyChannelsOut(void* left, void* right, const uint8_t* frames, uint32_t count,
                                const TWaveFormat& format);
    // The reverse copy; sets m_bModified, leaves position and length.
    bool WriteBlock(const void* src, uint32_t start, uint32_t count, int channel);
    // Largest and smallest raw value of one channel over [start, end); with rms, the rms of the
    // samples above and below the zero level instead (as raw values). With normalise, both
    // results are normalised. Nothing written without storage or when start >= capacity.
    void MinMax(uint32_t start, uint32_t end, float* max, float* min, int channel, bool normalise, bool rms) const;
    // Mean of squared normalised samples over [start, end); 0 for an empty range.
    double MeanSquare(uint32_t start, uint32_t end, int channel) const;
    // Sum of magnitudes of normalised samples over [start, end); 0 for an empty range.
    double SumAbs(uint32_t start, uint32_t end, int channel) const;

    // Stores the scales; m_Norm = scale / half range, a scale of 0 counting as 2.0.
    void SetChannelScales(float scaleA, float scaleB);

    // Windowed-sinc low-pass with its cut-off at the output Nyquist frequency; ratio < 2 does
    // nothing. Taps are left untouched when their allocation fails.
    void DesignDecimationFilter(int ratio);
    // Filters and decimates the whole block in place; output frame m holds the filtered input at
    // m x ratio + (taps - 1) / 2. Capacity, position and length do not change.
    void Decimate(int ratio);

    // Adds the squared normalised samples of [m_EnergyPosition, upTo) to the sums.
    void AccumulateEnergy(uint32_t upTo);
    // Adds the squared normalised values of a raw interleaved block in this buffer's format.
    void AddBlockEnergy(const void* block, uint32_t frames);
    void GetEnergySum(int channel, double* out) const;
    // dB level (in the calibration's unit) of sqrt(sum / rate); 0 when integration is off, no
    // record is given, the channel is unknown or the sum is not above 0. Defined with the level
    // conversions in the analysis library, which callers of it link.
    double GetEnergyLevel(int channel, const CalibrationSettings* calibration) const;

private:
    // The channel index in the frame for a sample operation; -1 when the channel is unknown.
    int SampleChannel(int channel) const;
    const uint8_t* SamplePointer(uint32_t frame, int index) const {
        return m_pData + (size_t(frame) * m_Format.NumChannels + index) * m_Format.BytesPerSample;
    }
    double RawAt(uint32_t frame, int index) const;
    double Normalised(double raw, int index) const { return (raw - m_Format.ZeroLevel) * m_Norm[index]; }
    void StoreClipped(uint32_t frame, int index, double value);
    // Allocates zeroed storage for frames, its size in `*bytes` and, for a block mapped from the
    // system, in `*mapped` (0 for one from the heap); null (storage untouched) on failure or
    // overflow.
    uint8_t* AllocateFrames(uint32_t frames, uint32_t* bytes, size_t* mapped) const;
    // Gives back a block of AllocateFrames.
    static void FreeFrames(uint8_t* block, size_t mapped);
    void ResetNormalisation();

    size_t m_MappedBytes = 0;  // the size of m_pData's block when mapped from the system; 0: heap
};
