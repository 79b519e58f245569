// The portable set of spectrum kernels: plain loops, which also define the exact results that
// the AVX2 set reproduces.
#include <cmath>
#include <cstring>

#include "analysis/SpectralKernels.h"
#include "analysis/SpectralKernelsCommon.h"

namespace {

using namespace spectralkernels;

// A power that is zero, negative or NaN becomes -999 dB instead of minus infinity or NaN, and an
// infinite one stays infinite.
void PowersToDb(const float* power, float* db, size_t count) {
    for (size_t k = 0; k < count; ++k) db[k] = DbOfPower(power[k]);
}

void Multiply(float* data, const float* factor, size_t count) {
    for (size_t k = 0; k < count; ++k) data[k] *= factor[k];
}

// One factor per bin scales both its real and imaginary part, so `pairs` holds 2·count floats and
// the phase is kept when the factor is positive.
void ScalePairs(float* pairs, const float* factor, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        pairs[2 * k] *= factor[k];
        pairs[2 * k + 1] *= factor[k];
    }
}

// Multiplies a by the conjugate of b, so the phase of the result is a's minus b's. For a = (1, 2)
// and b = (3, 4) it gives (3 + 8, 6 − 4) = (11, 2).
void CrossSpectrum(const float* a, const float* b, float* out, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        out[2 * k] = ar * br + ai * bi;
        out[2 * k + 1] = ai * br - ar * bi;
    }
}

void BlockPowers(const float* pairs, float* power, size_t count, bool magnitudes) {
    for (size_t k = 0; k < count; ++k) power[k] = PowerOf(pairs[2 * k], pairs[2 * k + 1], magnitudes);
}

// Each average moves to (old·(c − 1) + new) / c: with c = 4, an old value of 8 and a new one of 4
// give (24 + 4) / 4 = 7. c must not be 0. Without avgPairs only the powers are averaged and
// vectorRule has no effect.
void RunningAverage(float* avgPairs, float* avgPower, const float* pairs, size_t count, float c, bool vectorRule,
                    bool magnitudes) {
    const float previous = c - 1.0f, r = 1.0f / c;
    for (size_t k = 0; k < count; ++k) {
        const float re = pairs[2 * k], im = pairs[2 * k + 1];
        if (!avgPairs) {
            avgPower[k] = (avgPower[k] * previous + PowerOf(re, im, magnitudes)) * r;
            continue;
        }
        const float avgRe = (avgPairs[2 * k] * previous + re) * r;
        const float avgIm = (avgPairs[2 * k + 1] * previous + im) * r;
        avgPairs[2 * k] = avgRe;
        avgPairs[2 * k + 1] = avgIm;
        // The vector rule takes the power of the averaged pair, so changing phases cancel: (1, 0)
        // then (−1, 0) with c = 2 gives 0, where averaging the powers gives 1.
        avgPower[k] =
            vectorRule ? PowerOf(avgRe, avgIm, magnitudes) : (avgPower[k] * previous + PowerOf(re, im, magnitudes)) * r;
    }
}

void RunningCrossAverage(const float* a, const float* b, size_t count, const CrossAverageTarget* targets,
                         size_t targetCount, const PowerAverageTarget* channels) {
    // `channels` is null or points to two entries, the first for a and the second for b.
    if (channels) {
        RunningAverage(nullptr, channels[0].avgPower, a, count, channels[0].c, false, channels[0].magnitudes);
        RunningAverage(nullptr, channels[1].avgPower, b, count, channels[1].c, false, channels[1].magnitudes);
    }
    for (size_t t = 0; t < targetCount; ++t) {
        const CrossAverageTarget& target = targets[t];
        const float previous = target.c - 1.0f, r = 1.0f / target.c;
        for (size_t k = 0; k < count; ++k) {
            const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            const float re = ar * br + ai * bi, im = ai * br - ar * bi;
            target.cross[2 * k] = re;
            target.cross[2 * k + 1] = im;
            const float avgRe = (target.avgPairs[2 * k] * previous + re) * r;
            const float avgIm = (target.avgPairs[2 * k + 1] * previous + im) * r;
            target.avgPairs[2 * k] = avgRe;
            target.avgPairs[2 * k + 1] = avgIm;
            // The magnitude is used, not its square: a product of two spectra is already in units
            // of power.
            target.avgPower[k] = target.vectorRule ? PowerOf(avgRe, avgIm, true)
                                                   : (target.avgPower[k] * previous + PowerOf(re, im, true)) * r;
        }
    }
}

// Replaces one block in a running sum: the new value is added, the slot's old one subtracted. A
// sum of 10 with 5 coming in and 3 going out is 12, and a reciprocal of 0.25 makes the average 3.
// The slot arrays may be null only when freshSlot is true, since otherwise they are read.
void RingAverage(const float* pairs, float* slotPairs, float* slotPower, double* sums, float* avgPairs, float* avgPower,
                 size_t count, double reciprocal, bool freshSlot, bool magnitudes) {
    const bool withPairs = avgPairs != nullptr;
    const bool keep = slotPower != nullptr;
    for (size_t k = 0; k < count; ++k) {
        double& sumPower = sums[RingSumIndex(k, kSumPower)];
        double& fixPower = sums[RingSumIndex(k, kFixPower)];
        const float re = pairs[2 * k], im = pairs[2 * k + 1];
        const float p = PowerOf(re, im, magnitudes);
        AddExactly(sumPower, fixPower, p);
        // Must come before the slot is overwritten, as it takes out the value stored there
        // earlier.
        if (!freshSlot) AddExactly(sumPower, fixPower, -double(slotPower[k]));
        if (keep) slotPower[k] = p;
        avgPower[k] = float((sumPower + fixPower) * reciprocal);
        if (!withPairs) continue;
        double& sumRe = sums[RingSumIndex(k, kSumRe)];
        double& sumIm = sums[RingSumIndex(k, kSumIm)];
        double& fixRe = sums[RingSumIndex(k, kFixRe)];
        double& fixIm = sums[RingSumIndex(k, kFixIm)];
        AddExactly(sumRe, fixRe, re);
        AddExactly(sumIm, fixIm, im);
        if (!freshSlot) {
            AddExactly(sumRe, fixRe, -double(slotPairs[2 * k]));
            AddExactly(sumIm, fixIm, -double(slotPairs[2 * k + 1]));
        }
        if (keep) {
            slotPairs[2 * k] = re;
            slotPairs[2 * k + 1] = im;
        }
        avgPairs[2 * k] = float((sumRe + fixRe) * reciprocal);
        avgPairs[2 * k + 1] = float((sumIm + fixIm) * reciprocal);
    }
}

// The first of equal maxima wins, as the comparison is strict. An empty range, or one without a
// value above 0, returns `none`; NaN is never picked.
size_t PeakIndex(const float* values, size_t from, size_t to, size_t none) {
    size_t peak = none;
    float best = 0.0f;
    for (size_t k = from; k < to; ++k) {
        if (values[k] > best) {
            best = values[k];
            peak = k;
        }
    }
    return peak;
}

// Reads kPeakReach values beyond both ends of the range, so those must exist. Two peaks are at
// least 6 bins apart, which bounds the entries written to `peaks`: 12 bins yield at most 2.
size_t LocalPeaks(const float* values, size_t from, size_t to, uint32_t* peaks) {
    size_t count = 0;
    for (size_t j = from; j < to; ++j)
        if (IsLocalPeak(values, j)) peaks[count++] = uint32_t(j);
    return count;
}

double SumPowers(const float* power, size_t from, size_t to, float psd2, const float* stdWeighting,
                 const float* totalWeighting) {
    double lanes[kSumLanes] = {};
    for (size_t k = from; k < to; ++k)
        lanes[(k - from) % kSumLanes] += WeightedPower(power[k], psd2, stdWeighting ? stdWeighting[k] : 0.0f,
                                                       totalWeighting ? totalWeighting[k] : 1.0f);
    return CombineLanes(lanes);
}

void Coherence(const float* avgPairs, const float* powerA, const float* powerB, float* stored, float* db, size_t count,
               bool onlyGrow) {
    float carried = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        // In double, because two tiny powers such as 1e-30 multiply to 0 in float and the bin
        // would pass for an empty one.
        const double product = double(powerA[k]) * double(powerB[k]);
        // A bin whose product is 0 has no ratio and takes that of the bin before it, or 0 at the
        // start.
        if (product != 0.0) carried = PowerRatio(avgPairs[2 * k], avgPairs[2 * k + 1], powerA[k] * powerB[k], product);
        StoreGrowing(stored[k], carried, onlyGrow);
        if (db) db[k] = DbOfPower(stored[k]);
    }
}

// Squared cross magnitude over squared reference power: a pair (3, 4) with reference 10 gives 25 /
// 100 = 0.25, about −6 dB. Bins without a positive reference repeat the last ratio, as in
// Coherence.
void TransferMagnitude(const float* avgPairs, const float* refPower, float* stored, float* db, size_t count,
                       bool onlyGrow) {
    float carried = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        const float reference = refPower[k];
        if (reference > 0.0f)
            carried = PowerRatio(avgPairs[2 * k], avgPairs[2 * k + 1], reference * reference,
                                 double(reference) * double(reference));
        StoreGrowing(stored[k], carried, onlyGrow);
        if (db) db[k] = DbOfPower(stored[k]);
    }
}

// The arrays must not overlap. `offset` is added to both inputs before they meet the held value.
// With decay 0.5, an expired hold at −20 over an input of −30 falls to −20.5, and keeps falling on
// later calls because its expiry is left alone.
void PeakHold(const float* __restrict live, const float* __restrict averaged, float offset, float* __restrict held,
              uint64_t* __restrict expiry, size_t count, uint64_t now, uint64_t renewedExpiry, float decay) {
    HoldPeaks(live, averaged, offset, held, expiry, count, now, renewedExpiry, decay);
}

// Filled by position, so the order must match the struct's members. Multiply and ScalePairs have
// the same signature; swapping them would still compile.
const SpectralKernelSet kBaseline = {
    "baseline",     PowersToDb,          Multiply,    ScalePairs, CrossSpectrum, BlockPowers,
    RunningAverage, RunningCrossAverage, RingAverage, PeakIndex,  LocalPeaks,    SumPowers,
    Coherence,      TransferMagnitude,   PeakHold,
};

}  // namespace

const SpectralKernelSet& BaselineSpectralKernels() { return kBaseline; }

// Order matters: SpectralKernels takes the last entry, so a preferred set goes after the baseline,
// which is always present.
std::vector<const SpectralKernelSet*> AvailableSpectralKernels() {
    std::vector<const SpectralKernelSet*> sets = {&kBaseline};
    // Lets the CPU queries below work even when this runs during static initialisation.
    __builtin_cpu_init();
    if (const SpectralKernelSet* avx2 = Avx2SpectralKernels();
        avx2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        sets.push_back(avx2);
    return sets;
}

// The choice is made once, on the first call, and kept for the life of the process.
const SpectralKernelSet& SpectralKernels() {
    static const SpectralKernelSet* const active = AvailableSpectralKernels().back();
    return *active;
}

// Uses the same formula as PowersToDb, so a single value agrees with the one in a converted array.
float PowerToDb(float power) { return DbOfPower(power); }
