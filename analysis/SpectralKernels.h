#pragma once
// The per-bin loops of a spectrum object's block (window, scaling, cross spectrum, averaging,
// peak searches, dB conversion, total power, coherence, transfer magnitude and peak hold), in two sets: the
// portable x86-64 baseline and AVX2 with FMA. Apart from the dB conversion both give the same
// bits for the same input (no fused multiply-adds, sums taken in the same order); the dB
// conversions of both sets lie within 2 units in the last place of the correctly rounded value,
// far below any digit a user reads. SpectralKernels() is the set this processor runs, chosen
// once.
//
// Arrays of "pairs" hold one bin as (real, imaginary) floats; "powers" one float per bin.
// "Magnitudes" selects |X| instead of |X|² as a bin's power (cross spectra).
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a cross spectrum goes and is averaged by the running rule with c blocks.
struct CrossAverageTarget {
    float* cross;
    float* avgPairs;
    float* avgPower;
    float c;
    bool vectorRule;
};

// Where the powers of a channel's block go and are averaged by the running rule with c blocks,
// powers alone (runningAverage without pairs).
struct PowerAverageTarget {
    float* avgPower;
    float c;
    bool magnitudes;
};

struct SpectralKernelSet {
    const char* name;

    // db[k] = 10·log10(power[k]), −999 for a power that is not positive (NaN included), +∞ for
    // +∞; within 2 units in the last place of the correctly rounded value.
    void (*powersToDb)(const float* power, float* db, size_t count);

    // data[k] *= factor[k].
    void (*multiply)(float* data, const float* factor, size_t count);

    // pairs[k] *= factor[k], both floats of the pair.
    void (*scalePairs)(float* pairs, const float* factor, size_t count);

    // out[k] = a[k]·conj(b[k]).
    void (*crossSpectrum)(const float* a, const float* b, float* out, size_t count);

    // power[k] = |pair k|², or |pair k|.
    void (*blockPowers)(const float* pairs, float* power, size_t count, bool magnitudes);

    // The running rule with c blocks, by the reciprocal r = 1/c: A = (A·(c−1) + X)·r and, unless
    // vectorRule, P = (P·(c−1) + power(X))·r; with vectorRule P = power(A). avgPairs null: P
    // alone (not with vectorRule).
    void (*runningAverage)(float* avgPairs, float* avgPower, const float* pairs, size_t count, float c, bool vectorRule,
                           bool magnitudes);

    // The running rule on the cross spectrum of two blocks, in one pass: X = a[k]·conj(b[k]) (as
    // crossSpectrum) goes to each target's cross array and is averaged into it as
    // runningAverage does with magnitudes (a cross spectrum averages its magnitudes); one or
    // two targets, each with its own block count and rule. With channels set (two entries), the
    // powers of a and of b are averaged into channels[0] and channels[1] in the same pass, as
    // runningAverage without pairs averages them.
    void (*runningCrossAverage)(const float* a, const float* b, size_t count, const CrossAverageTarget* targets,
                                size_t targetCount, const PowerAverageTarget* channels);

    // The ring step of linear averaging: block `pairs` goes into ring slot (slotPairs,
    // slotPower) and into the running double sums, the slot's previous block comes out, and the
    // averages become sum·reciprocal. sums holds RingSumDoubles(count) doubles in the layout of
    // SpectralKernelsCommon.h: the sums of the real parts, of the imaginary parts and of the
    // powers, and their rounding compensations. Every addition
    // keeps its rounding error, so a sum that once held a loud block is exact again once the
    // block has left. With freshSlot the slot is known to hold zeros, so there is nothing to
    // take out. avgPairs null: the powers alone (the sums of the real and imaginary parts are
    // left as they are). slotPower null (with freshSlot): the block goes into the sums and is
    // kept nowhere, for a ring that never lets a block go.
    void (*ringAverage)(const float* pairs, float* slotPairs, float* slotPower, double* sums, float* avgPairs,
                        float* avgPower, size_t count, double reciprocal, bool freshSlot, bool magnitudes);

    // The first index in [from, to) of the largest value above 0; `none` when no value is.
    size_t (*peakIndex)(const float* values, size_t from, size_t to, size_t none);

    // The bins j of [from, to) whose value lies strictly above the five values on each side
    // (values[from − 5] to values[to + 4] must exist), in increasing order, into peaks; gives
    // their count. A NaN is above nothing and nothing is above it.
    size_t (*localPeaks)(const float* values, size_t from, size_t to, uint32_t* peaks);

    // Σ over [from, to) of power[k]·psd2, divided by stdWeighting[k]² where that is non-zero and
    // multiplied by totalWeighting[k]² (either table may be null), in double.
    double (*sumPowers)(const float* power, size_t from, size_t to, float psd2, const float* stdWeighting,
                        const float* totalWeighting);

    // stored[k] = |avgPairs k|² ÷ (powerA[k]·powerB[k]); a bin where the product is 0 repeats the
    // previous bin's value (0 before bin 0); with onlyGrow a value replaces the stored one only
    // when larger. The ratio is formed in float where its numerator and denominator are normal
    // floats (within 3 units in the last place of the direct form), else by the direct form:
    // squares and product in double, rounded once. With db set, db[k] = the dB value of
    // stored[k], as powersToDb gives it.
    void (*coherence)(const float* avgPairs, const float* powerA, const float* powerB, float* stored, float* db,
                      size_t count, bool onlyGrow);

    // stored[k] = |avgPairs k ÷ refPower[k]|² where refPower[k] > 0, else the previous bin's
    // value (0 before bin 0); the float form, onlyGrow and db as above.
    void (*transferMagnitude)(const float* avgPairs, const float* refPower, float* stored, float* db, size_t count,
                              bool onlyGrow);

    // The peak hold of dB bins: HoldPeak (SpectralKernelsCommon.h) of every bin with
    // m = LargerDisplayValue(live[k] + offset, averaged[k] + offset), one pass over the bins.
    // held and expiry overlap neither each other nor the inputs (live may be averaged).
    void (*peakHold)(const float* live, const float* averaged, float offset, float* held, uint64_t* expiry,
                     size_t count, uint64_t now, uint64_t renewedExpiry, float decay);
};

const SpectralKernelSet& BaselineSpectralKernels();
// Null when the build has no AVX2 set.
const SpectralKernelSet* Avx2SpectralKernels();
// The sets this processor can run; the last one is the one SpectralKernels() gives.
std::vector<const SpectralKernelSet*> AvailableSpectralKernels();
const SpectralKernelSet& SpectralKernels();

// The scalar dB conversion both sets are built on: 10·log10(power), −999 for no power.
float PowerToDb(float power);
