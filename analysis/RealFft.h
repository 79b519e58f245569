#pragma once
// In-place radix-2 FFT of 32-bit float data, the transform behind every spectrum.
//
// A complex array of m points is 2m floats (real, imaginary). The real transform of n points
// works in the signal's own n floats and leaves this packed spectrum, where X[k] is the DFT with
// the negative exponent in the forward direction:
//   float 0        2·X[0]       (DC, real)
//   float 1        2·X[n/2]     (half the sampling rate, real)
//   floats 2k, 2k+1  2·Re X[k], 2·Im X[k]   for k = 1 … n/2 − 1
// The forward result is twice the DFT; the inverse takes this layout back to the n samples.
//
// Sizes are powers of two: up to 2^20 complex points, 2^21 real ones. Any other size leaves the
// data untouched. The transform runs radix-4 passes in float with twiddles taken from tables
// (sines and cosines computed in double, one table per size, built on its first use and kept),
// on AVX2 with FMA where the processor has them, else on the x86-64 baseline; the results agree
// with a double-precision transform to a relative RMS error below 10^-6. Apart from building a
// size's tables on its first use the functions allocate nothing, and they may be called from
// any thread on separate buffers.

// In-place transform of m complex points. Direction 1 is forward (exponent −i); any other value
// uses exponent +i, and −1 first scales every value by 1/m.
void ComplexFft(float* data, int m, int direction);

// The split step between the m = n/2 point complex transform of the interleaved even and odd
// samples and the packed real spectrum: direction 1 forward, any other direction back.
void RealFftSplit(float* data, int n, int direction);

// The whole real transform of n points. Direction 1: forward, giving the packed spectrum above.
// Any other direction (callers pass −1): the inverse, so that forward then inverse returns the
// input up to rounding.
void RealFft(float* data, int n, int direction);

// The forward real transform of data[i]·window[i] (n window values; null for none), with pair k
// of the packed result then multiplied by pairFactors[k] (n/2 values, both floats of the pair;
// pair 0, DC and half the rate, by pairFactors[0]; null for none): the very values that the
// multiplication by the window, RealFft(data, n, 1) and the multiplication of the pairs give,
// in fewer passes over the data.
void RealFftWindowedScaled(float* data, int n, const float* window, const float* pairFactors);
