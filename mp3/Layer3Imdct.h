#pragma once
// The inverse modified cosine transforms of Layer III hybrid synthesis, as fast transforms:
//   long blocks:  out[i] = Σ_{k<18} in[k]·cos(π/72·(2i + 1 + 18)(2k + 1)),  i = 0 … 35
//   short blocks: out[i] = Σ_{k<6}  in[k]·cos(π/24·(2i + 1 + 6)(2k + 1)),   i = 0 … 11
// (unwindowed). Each is a DCT-IV of half its length, whose outputs the IMDCT repeats with signs
// and in reverse; the DCT-IV is done by a complex FFT of a quarter of the length (9 points as
// two stages of 3, or 3 points) between two twiddle steps. About a fifth of the arithmetic of
// the sums as written. Pure functions: any thread, nothing allocated.

void Layer3ImdctLong(const float in[18], float out[36]);
void Layer3ImdctShort(const float in[6], float out[12]);
