#pragma once
// The A, B and C frequency-weighting curves as tables of (frequency in Hz, weighting in dB)
// pairs in increasing frequency, from which spectrum objects interpolate per-bin factors.
// Immutable data: any thread may read it.

enum TWeightingCode : int { kWeightingFlat = 0, kWeightingA = 1, kWeightingB = 2, kWeightingC = 3 };

// The table of weighting `code` (1 A, 2 B, 3 C) as `*count` pairs of floats; nullptr and a count
// of 0 for Flat and for unknown codes.
const float* GetWeightingPoints(int code, unsigned* count);
