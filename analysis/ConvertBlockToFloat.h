#pragma once
// The step from an analysis block's stored samples to the numbers a spectrum transforms: each
// sample less the block's zero level, as a float. The acquisition step, the Post Process run and
// the measurement and automation code use it before the per-block computation. Pure code, on
// the caller's objects; no lock.
class TSampleBlock;
class TSpectralData;

// Writes the spectrum's input buffer (its FFT size of floats): sample i of the block less the
// zero level while i is below the block's sample count, 0.0 beyond. 1- and 2-byte samples are
// read little-endian into a zeroed word and taken as a signed 16-bit value (8-bit samples read
// 0 … 255), 3-byte samples are sign-extended from bit 23, 4-byte samples are floats or signed
// 32-bit integers by the format's float flag. Nothing when either object or its buffer is missing.
void ConvertBlockToFloat(TSpectralData* spectrum, const TSampleBlock* block);

// The largest magnitude of (sample − zero level) over the block's output samples (1- and 2-byte
// samples: the difference as a signed 16-bit value); 0 for a block without samples.
float BlockPeakMagnitude(const TSampleBlock& block);
