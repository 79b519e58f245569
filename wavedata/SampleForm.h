#pragma once
// The stored forms of samples and the block operations that the sample buffer and the
// one-channel sample block share: reading and writing one sample, the decimation low-pass and
// its in-place filtering, and the range scan. Samples of one channel lie `stride` bytes apart
// (the frame size of interleaved data, the sample size of one channel). Pure functions on the
// caller's memory; any thread, one writer per block.
#include <cstddef>
#include <cstdint>

#include "wavedata/TWaveFormat.h"

// The stored number of one little-endian sample: 8-bit 0..255, signed integers sign-extended,
// or the float.
double DecodeSample(const uint8_t* p, const TWaveFormat& format);
// The same for a 16-bit sample, in line for loops over many of them.
inline int16_t DecodeSample16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

// Stores a value in the sample form: integers truncated toward zero and clipped to the storage
// type's range (never wrapped; NaN becomes the zero level), floats as they are.
void EncodeSampleClipped(uint8_t* p, const TWaveFormat& format, double value);

// A sample's stored value less the zero level, as the spectrum's input takes it: 1- and 2-byte
// samples read little-endian into a zeroed word and taken as a signed 16-bit value (8-bit
// samples read 0 … 255), 3-byte samples sign-extended from bit 23, 4-byte samples floats (less
// the zero level in float) or signed 32-bit integers by the float flag.
float CentredSample(const uint8_t* p, const TWaveFormat& format);

// The runs of one block's samples lying next to each other, each sample exactly as the one-sample
// operation above gives it, through the vector kernels of SampleKernels.h:
// `count` values stored as EncodeSampleClipped stores each,
void EncodeSamplesClipped(uint8_t* first, const TWaveFormat& format, const float* values, uint32_t count);
void EncodeSamplesClipped(uint8_t* first, const TWaveFormat& format, const double* values, uint32_t count);
// `count` samples decoded as DecodeSample and centred as CentredSample gives each,
void DecodeSamples(const uint8_t* first, const TWaveFormat& format, double* values, uint32_t count);
void CentreSamples(const uint8_t* first, const TWaveFormat& format, float* values, uint32_t count);
// and `count` samples of silence: each the zero level as EncodeSampleClipped stores it.
void FillZeroLevel(uint8_t* first, const TWaveFormat& format, uint32_t count);

// Fills `length` taps with the decimation low-pass for `ratio`: a windowed sinc with its cut-off
// at the output Nyquist frequency (π ÷ ratio), Hann-windowed without normalisation, so that the
// taps sum to about 1. Ratios below 2 leave the taps alone.
void DesignDecimationTaps(float* taps, unsigned length, int ratio);

// Filters and decimates one channel of `count` samples in place: output m = Σ h[k]·x[m·ratio + k]
// while m·ratio < count − length − 1, summed in double and stored clipped. Nothing happens for
// a ratio below 2 or a block of no more than length + 1 samples.
void FilterAndDecimateChannel(uint8_t* first, size_t stride, uint32_t count, const TWaveFormat& format,
                              const float* taps, uint32_t length, int ratio);

// Largest and smallest raw value of samples [start, end) of one channel, starting from MinSample
// and MaxSample. With rms, *max becomes the rms of the values above the zero level plus the zero
// level and *min the zero level minus the rms of those below, each only where such values exist.
void ScanMinMax(const uint8_t* first, size_t stride, uint32_t start, uint32_t end, const TWaveFormat& format, bool rms,
                double* max, double* min);

// The largest distance of a sample of [0, count) of one channel from the zero level, in stored
// units: max |value − ZeroLevel| in double, NaN samples of float blocks passed over; 0 for no
// samples. Integer samples are scanned for their largest and smallest value, which gives the
// same number at a fraction of the cost; the level meters read it for every block they show.
double ScanLargestDeviation(const uint8_t* first, size_t stride, uint32_t count, const TWaveFormat& format);
