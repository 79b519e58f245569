// The AVX2 set of spectrum kernels. Each loop but the dB conversion does in vectors exactly the
// operations of the baseline formulas (SpectralKernelsCommon.h), in the same order and without
// fused multiply-adds (the file is compiled without contraction), and leaves the bins that do
// not fill a vector to those formulas, so both sets give the same bits. The dB conversion has a
// form of its own built on fused multiply-adds (below).
#include <immintrin.h>

#include "analysis/SpectralKernels.h"
#include "analysis/SpectralKernelsCommon.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

using namespace spectralkernels;

// ---------------------------------------------------------------- vector helpers

__m256i Int(int v) { return _mm256_set1_epi32(v); }
__m256 Float(float v) { return _mm256_set1_ps(v); }

// Values of eight bins taken from four pairs in a and four in b by a shuffle or a horizontal
// add, which gives them in the order 0 1 4 5 2 3 6 7: back in bin order.
__m256 InBinOrder(__m256 v) {
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
}

// |pair|² of four pairs in a and four in b, in pair order: re·re + im·im as the scalar does.
__m256 PairPowers(__m256 a, __m256 b, bool magnitudes) {
    const __m256 ordered = InBinOrder(_mm256_hadd_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b)));
    return magnitudes ? _mm256_sqrt_ps(ordered) : ordered;
}

// x·conj(y) of four pairs: (xr·yr, xi·yr) + (xi·yi, −xr·yi), the scalar's products and sums.
__m256 CrossPairs(__m256 x, __m256 y) {
    const __m256 negateOdd = _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    const __m256 direct = _mm256_mul_ps(x, _mm256_moveldup_ps(y));
    const __m256 crossed = _mm256_mul_ps(_mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1)), _mm256_movehdup_ps(y));
    return _mm256_add_ps(direct, _mm256_xor_ps(crossed, negateOdd));
}

// Lanes holding normal floats (not zero, subnormal, infinite or NaN; the sign must be +).
__m256 NormalLanes(__m256 x) {
    return _mm256_and_ps(_mm256_cmp_ps(x, Float(kSmallestNormal), _CMP_GE_OQ),
                         _mm256_cmp_ps(x, Float(kLargestFloat), _CMP_LE_OQ));
}

// Each of four factors twice, for the two floats of a pair.
__m256 DuplicateLow(__m256 f) { return _mm256_permutevar8x32_ps(f, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)); }
__m256 DuplicateHigh(__m256 f) { return _mm256_permutevar8x32_ps(f, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7)); }

// 10·log10 x for positive normal x, with x = 2^k·z, z in [0.699, 1.398): one of eight table
// entries c near z, so that r = z/c − 1 is within ±0.058, gives
//   dB = k·10·log10 2 + 10·log10 c + 10/ln 10 · (r + r²·q(r)),
// q from the series of ln(1 + r) up to r^6 (the rest is below 2^−27 of it). r = z·(1/c) − 1 is
// formed exactly by a fused multiply-add; the entry containing 1 is c = 1, and the other 1/c are
// picked so that 10·log10 c is a float to within 2^−12 of its last place. Next to 1 the table
// value and the series nearly cancel, so the leading product 10/ln 10 · r is kept with its
// exact rounding error. Measured over every positive normal float: within 2 units in the last
// place of the correctly rounded dB value.
constexpr uint32_t kTableOffset = 0x3f330000;  // z from 0.69921875
alignas(32) constexpr float kInverseCentre[8] = {0x1.5e8604p+0f, 0x1.42d9cap+0f, 0x1.2b39f0p+0f, 0x1.16ecc4p+0f,
                                                 0x1.000000p+0f, 0x1.d778a8p-1f, 0x1.a6c230p-1f, 0x1.7f2bcep-1f};
alignas(32) constexpr float kCentreDb[8] = {  // −10·log10 of the entries above
    -0x1.5d61aep+0f, -0x1.01f344p+0f, -0x1.5aee28p-1f, -0x1.7d697ap-2f, 0.0f,
    0x1.6ebe0ep-2f,  0x1.a9de80p-1f,  0x1.423ee2p+0f};
constexpr float kLnToDb = 0x1.15f2cep+2f;       // 10/ln 10
constexpr float kLnToDbRest = 0x1.a709e6p-23f;  // its rounding error
// 10/ln 10 times the coefficients −1/2, 1/3, −1/4, 1/5, −1/6 of q.
constexpr float kQ0 = -0x1.15f2cep+1f, kQ1 = 0x1.729914p+0f, kQ2 = -0x1.15f2cep+0f, kQ3 = 0x1.bcb7b2p-1f,
                kQ4 = -0x1.729914p-1f;

__attribute__((target("avx2,fma"), always_inline)) inline __m256 NormalDb(__m256 x) {
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i tmp = _mm256_sub_epi32(bits, Int(int(kTableOffset)));
    const __m256i k = _mm256_srai_epi32(tmp, 23);
    const __m256i entry = _mm256_and_si256(_mm256_srli_epi32(tmp, 20), Int(7));
    const __m256 z = _mm256_castsi256_ps(_mm256_sub_epi32(bits, _mm256_and_si256(tmp, Int(int(0xff800000u)))));
    const __m256 inverse = _mm256_permutevar8x32_ps(_mm256_load_ps(kInverseCentre), entry);
    const __m256 centreDb = _mm256_permutevar8x32_ps(_mm256_load_ps(kCentreDb), entry);
    const __m256 r = _mm256_fmsub_ps(z, inverse, Float(1.0f));
    __m256 q = _mm256_fmadd_ps(Float(kQ4), r, Float(kQ3));
    q = _mm256_fmadd_ps(q, r, Float(kQ2));
    q = _mm256_fmadd_ps(q, r, Float(kQ1));
    q = _mm256_fmadd_ps(q, r, Float(kQ0));
    const __m256 lead = _mm256_mul_ps(Float(kLnToDb), r);
    const __m256 leadError = _mm256_fmsub_ps(Float(kLnToDb), r, lead);
    const __m256 y = _mm256_cvtepi32_ps(k);
    __m256 small = _mm256_fmadd_ps(y, Float(kLog2DbLow), leadError);
    small = _mm256_fmadd_ps(Float(kLnToDbRest), r, small);
    small = _mm256_fmadd_ps(q, _mm256_mul_ps(r, r), small);
    const __m256 large = _mm256_add_ps(centreDb, lead);
    return _mm256_fmadd_ps(y, Float(kLog2DbHigh), _mm256_add_ps(large, small));
}

// Lanes of eight powers that are not positive normal numbers: below the smallest normal
// number (zero, negative, subnormal), not a number, or infinite.
inline __m256 UnusualLanes(__m256 x) {
    return _mm256_or_ps(_mm256_cmp_ps(x, Float(kSmallestNormal), _CMP_NGE_UQ),
                        _mm256_cmp_ps(x, Float(kLargestFloat), _CMP_GT_OQ));
}

// The dB of eight powers of which some are unusual: −999 for those not above 0, the scalar
// formula for the rare subnormal and infinite ones.
__attribute__((target("avx2,fma"), noinline)) __m256 UnusualDb(__m256 x, __m256 db, __m256 unusual) {
    const __m256 positive = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ);
    db = _mm256_blendv_ps(db, Float(kNoPowerDb), _mm256_andnot_ps(positive, unusual));
    const int odd = _mm256_movemask_ps(_mm256_and_ps(positive, unusual));
    if (odd == 0) return db;
    alignas(32) float in[8], out[8];
    _mm256_store_ps(in, x);
    _mm256_store_ps(out, db);
    for (int j = 0; j < 8; ++j)
        if (odd & (1 << j)) out[j] = DbOfPower(in[j]);
    return _mm256_load_ps(out);
}

__attribute__((target("avx2,fma"), always_inline)) inline __m256 Db(__m256 x) {
    const __m256 unusual = UnusualLanes(x);
    const __m256 db = NormalDb(x);
    if (_mm256_movemask_ps(unusual) == 0) return db;
    return UnusualDb(x, db, unusual);
}

// Four bins' real and imaginary parts from their pairs, as doubles.
void SplitPairs(const float* pairs, __m256d& re, __m256d& im) {
    const __m128 a = _mm_loadu_ps(pairs), b = _mm_loadu_ps(pairs + 4);
    re = _mm256_cvtps_pd(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    im = _mm256_cvtps_pd(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

void AddExactly(__m256d& sum, __m256d& fix, __m256d x) {
    const __m256d total = _mm256_add_pd(sum, x);
    const __m256d virtualX = _mm256_sub_pd(total, sum);
    fix = _mm256_add_pd(fix,
                        _mm256_add_pd(_mm256_sub_pd(sum, _mm256_sub_pd(total, virtualX)), _mm256_sub_pd(x, virtualX)));
    sum = total;
}

// ---------------------------------------------------------------- kernels

__attribute__((target("avx2,fma"))) void PowersToDb(const float* power, float* db, size_t count) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8) _mm256_storeu_ps(db + k, Db(_mm256_loadu_ps(power + k)));
    if (k < count) {
        // The last bins through the same vector form, so every bin gets the same conversion.
        alignas(32) float in[8] = {1, 1, 1, 1, 1, 1, 1, 1}, out[8];
        for (size_t j = 0; k + j < count; ++j) in[j] = power[k + j];
        _mm256_store_ps(out, Db(_mm256_load_ps(in)));
        for (size_t j = 0; k + j < count; ++j) db[k + j] = out[j];
    }
}

void Multiply(float* data, const float* factor, size_t count) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps(data + k, _mm256_mul_ps(_mm256_loadu_ps(data + k), _mm256_loadu_ps(factor + k)));
    for (; k < count; ++k) data[k] *= factor[k];
}

void ScalePairs(float* pairs, const float* factor, size_t count) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 f = _mm256_loadu_ps(factor + k);
        _mm256_storeu_ps(pairs + 2 * k, _mm256_mul_ps(_mm256_loadu_ps(pairs + 2 * k), DuplicateLow(f)));
        _mm256_storeu_ps(pairs + 2 * k + 8, _mm256_mul_ps(_mm256_loadu_ps(pairs + 2 * k + 8), DuplicateHigh(f)));
    }
    for (; k < count; ++k) {
        pairs[2 * k] *= factor[k];
        pairs[2 * k + 1] *= factor[k];
    }
}

void CrossSpectrum(const float* a, const float* b, float* out, size_t count) {
    size_t k = 0;
    for (; k + 4 <= count; k += 4)
        _mm256_storeu_ps(out + 2 * k, CrossPairs(_mm256_loadu_ps(a + 2 * k), _mm256_loadu_ps(b + 2 * k)));
    if (k < count) BaselineSpectralKernels().crossSpectrum(a + 2 * k, b + 2 * k, out + 2 * k, count - k);
}

void BlockPowers(const float* pairs, float* power, size_t count, bool magnitudes) {
    size_t k = 0;
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps(power + k,
                         PairPowers(_mm256_loadu_ps(pairs + 2 * k), _mm256_loadu_ps(pairs + 2 * k + 8), magnitudes));
    for (; k < count; ++k) power[k] = PowerOf(pairs[2 * k], pairs[2 * k + 1], magnitudes);
}

// The running rule for eight bins whose new pairs are x0 (bins 0 to 3) and x1 (4 to 7), with
// c − 1 and 1/c in every lane of previous and reciprocal.
inline __attribute__((always_inline)) void AverageEight(float* avgPairs, float* avgPower, __m256 x0, __m256 x1,
                                                        __m256 previous, __m256 reciprocal, bool vectorRule,
                                                        bool magnitudes) {
    const __m256 a0 = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(avgPairs), previous), x0), reciprocal);
    const __m256 a1 =
        _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(avgPairs + 8), previous), x1), reciprocal);
    _mm256_storeu_ps(avgPairs, a0);
    _mm256_storeu_ps(avgPairs + 8, a1);
    __m256 p;
    if (vectorRule) {
        p = PairPowers(a0, a1, magnitudes);
    } else {
        const __m256 old = _mm256_loadu_ps(avgPower);
        p = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(old, previous), PairPowers(x0, x1, magnitudes)), reciprocal);
    }
    _mm256_storeu_ps(avgPower, p);
}

void RunningAverage(float* avgPairs, float* avgPower, const float* pairs, size_t count, float c, bool vectorRule,
                    bool magnitudes) {
    const __m256 vp = Float(c - 1.0f), vr = Float(1.0f / c);
    size_t k = 0;
    if (avgPairs) {
        for (; k + 8 <= count; k += 8)
            AverageEight(avgPairs + 2 * k, avgPower + k, _mm256_loadu_ps(pairs + 2 * k),
                         _mm256_loadu_ps(pairs + 2 * k + 8), vp, vr, vectorRule, magnitudes);
    } else {
        for (; k + 8 <= count; k += 8) {
            const __m256 power =
                PairPowers(_mm256_loadu_ps(pairs + 2 * k), _mm256_loadu_ps(pairs + 2 * k + 8), magnitudes);
            const __m256 old = _mm256_loadu_ps(avgPower + k);
            _mm256_storeu_ps(avgPower + k, _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(old, vp), power), vr));
        }
    }
    if (k < count)
        BaselineSpectralKernels().runningAverage(avgPairs ? avgPairs + 2 * k : nullptr, avgPower + k, pairs + 2 * k,
                                                 count - k, c, vectorRule, magnitudes);
}

// The running rule on the powers of eight bins given as split parts (in a shuffle's lane order),
// re·re + im·im as PairPowers forms them, into avgPower (in bin order).
inline __attribute__((always_inline)) void ChannelPowerAverage(float* avgPower, __m256 re, __m256 im, __m256 previous,
                                                               __m256 reciprocal, bool magnitudes) {
    __m256 power = InBinOrder(_mm256_add_ps(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im)));
    if (magnitudes) power = _mm256_sqrt_ps(power);
    _mm256_storeu_ps(
        avgPower, _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(avgPower), previous), power), reciprocal));
}

// The cross-spectrum averaging into `Targets` targets (one or two), eight bins at a time: the
// products on split real and imaginary parts (in the lane order of a shuffle, 0 1 4 5 2 3 6 7),
// which the interleaving puts back in bin order, and each target's running rule on them.
// With Channels, the powers of a and b go into the channels' running averages too, from the
// same split parts: re·re + im·im, as PairPowers forms them.
template <int Targets, bool Channels>
void CrossAverageInto(const float* a, const float* b, size_t count, const CrossAverageTarget* targets,
                      const PowerAverageTarget* channels) {
    __m256 previous[Targets], reciprocal[Targets];
    for (int t = 0; t < Targets; ++t) {
        previous[t] = Float(targets[t].c - 1.0f);
        reciprocal[t] = Float(1.0f / targets[t].c);
    }
    // The targets copied in and their loop unrolled: read through the caller's array, every
    // store could change them, and each bin group would load them again.
    CrossAverageTarget local[Targets];
    for (int t = 0; t < Targets; ++t) local[t] = targets[t];
    // The channels likewise, by name.
    float* channelPowerA = nullptr;
    float* channelPowerB = nullptr;
    __m256 previousA = Float(0.0f), reciprocalA = previousA, previousB = previousA, reciprocalB = previousA;
    bool magnitudesA = false, magnitudesB = false;
    if constexpr (Channels) {
        channelPowerA = channels[0].avgPower;
        channelPowerB = channels[1].avgPower;
        previousA = Float(channels[0].c - 1.0f);
        reciprocalA = Float(1.0f / channels[0].c);
        previousB = Float(channels[1].c - 1.0f);
        reciprocalB = Float(1.0f / channels[1].c);
        magnitudesA = channels[0].magnitudes;
        magnitudesB = channels[1].magnitudes;
    }
    // A group's cross spectrum in split parts and its magnitudes; the channels' powers are
    // averaged on the way, being complete once the group is read.
    struct CrossGroup {
        __m256 re, im, magnitude;
    };
    auto groupAt = [&](size_t k) {
        const __m256 a0 = _mm256_loadu_ps(a + 2 * k), a1 = _mm256_loadu_ps(a + 2 * k + 8);
        const __m256 b0 = _mm256_loadu_ps(b + 2 * k), b1 = _mm256_loadu_ps(b + 2 * k + 8);
        const __m256 ar = _mm256_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)),
                     ai = _mm256_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 br = _mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)),
                     bi = _mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1));
        CrossGroup group;
        group.re = _mm256_add_ps(_mm256_mul_ps(ar, br), _mm256_mul_ps(ai, bi));
        group.im = _mm256_sub_ps(_mm256_mul_ps(ai, br), _mm256_mul_ps(ar, bi));
        if constexpr (Channels) {
            ChannelPowerAverage(channelPowerA + k, ar, ai, previousA, reciprocalA, magnitudesA);
            ChannelPowerAverage(channelPowerB + k, br, bi, previousB, reciprocalB, magnitudesB);
        }
        group.magnitude = InBinOrder(
            _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(group.re, group.re), _mm256_mul_ps(group.im, group.im))));
        return group;
    };
    size_t k = 0;
    CrossGroup next{};
    if (count >= 8) next = groupAt(0);
    for (; k + 8 <= count; k += 8) {
        // The next group's square roots are started a group early, so that the targets' steps
        // do not wait for them.
        const CrossGroup group = next;
        if (k + 16 <= count) next = groupAt(k + 8);
        const __m256 x0 = _mm256_unpacklo_ps(group.re, group.im), x1 = _mm256_unpackhi_ps(group.re, group.im);
        const __m256 magnitude = group.magnitude;
#pragma GCC unroll 2
        for (int t = 0; t < Targets; ++t) {
            const CrossAverageTarget& target = local[t];
            _mm256_storeu_ps(target.cross + 2 * k, x0);
            _mm256_storeu_ps(target.cross + 2 * k + 8, x1);
            float* avgPairs = target.avgPairs + 2 * k;
            const __m256 avg0 =
                _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(avgPairs), previous[t]), x0), reciprocal[t]);
            const __m256 avg1 = _mm256_mul_ps(
                _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(avgPairs + 8), previous[t]), x1), reciprocal[t]);
            _mm256_storeu_ps(avgPairs, avg0);
            _mm256_storeu_ps(avgPairs + 8, avg1);
            const __m256 p =
                target.vectorRule
                    ? PairPowers(avg0, avg1, true)
                    : _mm256_mul_ps(
                          _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(target.avgPower + k), previous[t]), magnitude),
                          reciprocal[t]);
            _mm256_storeu_ps(target.avgPower + k, p);
        }
    }
    if (k < count) {
        CrossAverageTarget rest[Targets];
        for (int t = 0; t < Targets; ++t)
            rest[t] = {targets[t].cross + 2 * k, targets[t].avgPairs + 2 * k, targets[t].avgPower + k, targets[t].c,
                       targets[t].vectorRule};
        PowerAverageTarget restChannels[2];
        if constexpr (Channels)
            for (int j = 0; j < 2; ++j)
                restChannels[j] = {channels[j].avgPower + k, channels[j].c, channels[j].magnitudes};
        BaselineSpectralKernels().runningCrossAverage(a + 2 * k, b + 2 * k, count - k, rest, Targets,
                                                      Channels ? restChannels : nullptr);
    }
}

void RunningCrossAverage(const float* a, const float* b, size_t count, const CrossAverageTarget* targets,
                         size_t targetCount, const PowerAverageTarget* channels) {
    if (targetCount == 2 && channels)
        CrossAverageInto<2, true>(a, b, count, targets, channels);
    else if (targetCount == 2)
        CrossAverageInto<2, false>(a, b, count, targets, nullptr);
    else if (targetCount == 1 && channels)
        CrossAverageInto<1, true>(a, b, count, targets, channels);
    else if (targetCount == 1)
        CrossAverageInto<1, false>(a, b, count, targets, nullptr);
    else
        BaselineSpectralKernels().runningCrossAverage(a, b, count, targets, targetCount, channels);
}

// A group's four pairs (in a and b) and what the ring step adds of them: powers (or
// magnitudes) and the real and imaginary parts, in float and widened to double.
struct RingGroupInput {
    __m128 a, b, re4, im4, p4;
    __m256d power, re, im;
};

inline __attribute__((always_inline)) RingGroupInput RingGroupInputAt(const float* pairs, bool magnitudes) {
    RingGroupInput in;
    in.a = _mm_loadu_ps(pairs);
    in.b = _mm_loadu_ps(pairs + 4);
    in.re4 = _mm_shuffle_ps(in.a, in.b, _MM_SHUFFLE(2, 0, 2, 0));
    in.im4 = _mm_shuffle_ps(in.a, in.b, _MM_SHUFFLE(3, 1, 3, 1));
    in.p4 = _mm_add_ps(_mm_mul_ps(in.re4, in.re4), _mm_mul_ps(in.im4, in.im4));
    if (magnitudes) in.p4 = _mm_sqrt_ps(in.p4);
    in.power = _mm256_cvtps_pd(in.p4);
    in.re = _mm256_cvtps_pd(in.re4);
    in.im = _mm256_cvtps_pd(in.im4);
    return in;
}

// The ring step for groups of four bins; with WithPairs false the powers alone (slotPairs and
// avgPairs are null, the sums of the real and imaginary parts stay as they are); with Keep false
// the block is stored in no slot.
template <bool WithPairs, bool Keep>
void RingAverageGroups(const float* pairs, float* slotPairs, float* slotPower, double* sums, float* avgPairs,
                       float* avgPower, size_t count, double reciprocal, bool freshSlot, bool magnitudes) {
    const __m256d vr = _mm256_set1_pd(reciprocal);
    const __m256d negate = _mm256_set1_pd(-0.0);
    size_t k = 0;
    RingGroupInput next{};
    if (count >= kSumGroup) next = RingGroupInputAt(pairs, magnitudes);
    for (; k + kSumGroup <= count; k += kSumGroup) {
        // The next group's values are formed a step ahead, so that they do not wait in line
        // behind this group's long chain of dependent additions.
        const RingGroupInput in = next;
        if (k + 2 * kSumGroup <= count) next = RingGroupInputAt(pairs + 2 * (k + kSumGroup), magnitudes);
        double* group = sums + RingSumGroup(k);
        const __m128 a = in.a, b = in.b, p4 = in.p4;
        __m256d sp = _mm256_loadu_pd(group + kSumPower * kSumGroup),
                fp = _mm256_loadu_pd(group + kFixPower * kSumGroup);
        AddExactly(sp, fp, in.power);
        if (!freshSlot) AddExactly(sp, fp, _mm256_xor_pd(_mm256_cvtps_pd(_mm_loadu_ps(slotPower + k)), negate));
        _mm256_storeu_pd(group + kSumPower * kSumGroup, sp);
        _mm256_storeu_pd(group + kFixPower * kSumGroup, fp);
        // Plain stores: a slot's memory is fresh from the system (or written a ring ago), and
        // the system has just cleared it through the cache.
        if constexpr (Keep) _mm_storeu_ps(slotPower + k, p4);
        _mm_storeu_ps(avgPower + k, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(sp, fp), vr)));
        if constexpr (WithPairs) {
            __m256d sr = _mm256_loadu_pd(group + kSumRe * kSumGroup), si = _mm256_loadu_pd(group + kSumIm * kSumGroup);
            __m256d fr = _mm256_loadu_pd(group + kFixRe * kSumGroup), fi = _mm256_loadu_pd(group + kFixIm * kSumGroup);
            AddExactly(sr, fr, in.re);
            AddExactly(si, fi, in.im);
            if (!freshSlot) {
                __m256d oldRe, oldIm;
                SplitPairs(slotPairs + 2 * k, oldRe, oldIm);
                AddExactly(sr, fr, _mm256_xor_pd(oldRe, negate));
                AddExactly(si, fi, _mm256_xor_pd(oldIm, negate));
            }
            _mm256_storeu_pd(group + kSumRe * kSumGroup, sr);
            _mm256_storeu_pd(group + kSumIm * kSumGroup, si);
            _mm256_storeu_pd(group + kFixRe * kSumGroup, fr);
            _mm256_storeu_pd(group + kFixIm * kSumGroup, fi);
            if constexpr (Keep) {
                _mm_storeu_ps(slotPairs + 2 * k, a);
                _mm_storeu_ps(slotPairs + 2 * k + 4, b);
            }
            const __m128 avgRe = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(sr, fr), vr));
            const __m128 avgIm = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(si, fi), vr));
            _mm_storeu_ps(avgPairs + 2 * k, _mm_unpacklo_ps(avgRe, avgIm));
            _mm_storeu_ps(avgPairs + 2 * k + 4, _mm_unpackhi_ps(avgRe, avgIm));
        }
    }
    // The bins of the last, incomplete group through the baseline loop, which keeps the same
    // layout; it is told its first bin's group so that its indices land there.
    if (k < count) {
        BaselineSpectralKernels().ringAverage(pairs + 2 * k, WithPairs && Keep ? slotPairs + 2 * k : nullptr,
                                              Keep ? slotPower + k : nullptr, sums + RingSumGroup(k),
                                              WithPairs ? avgPairs + 2 * k : nullptr, avgPower + k, count - k,
                                              reciprocal, freshSlot, magnitudes);
    }
}

void RingAverage(const float* pairs, float* slotPairs, float* slotPower, double* sums, float* avgPairs, float* avgPower,
                 size_t count, double reciprocal, bool freshSlot, bool magnitudes) {
    if (avgPairs && slotPower)
        RingAverageGroups<true, true>(pairs, slotPairs, slotPower, sums, avgPairs, avgPower, count, reciprocal,
                                      freshSlot, magnitudes);
    else if (avgPairs)
        RingAverageGroups<true, false>(pairs, nullptr, nullptr, sums, avgPairs, avgPower, count, reciprocal, true,
                                       magnitudes);
    else if (slotPower)
        RingAverageGroups<false, true>(pairs, nullptr, slotPower, sums, nullptr, avgPower, count, reciprocal, freshSlot,
                                       magnitudes);
    else
        RingAverageGroups<false, false>(pairs, nullptr, nullptr, sums, nullptr, avgPower, count, reciprocal, true,
                                        magnitudes);
}

size_t PeakIndex(const float* values, size_t from, size_t to, size_t none) {
    // The largest value above 0 (NaN never is), in four independent maxima, then where it
    // first occurs.
    __m256 best[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    size_t k = from;
    for (; k + 32 <= to; k += 32)
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) best[j] = _mm256_max_ps(_mm256_loadu_ps(values + k + 8 * j), best[j]);
    for (; k + 8 <= to; k += 8) best[0] = _mm256_max_ps(_mm256_loadu_ps(values + k), best[0]);
    alignas(32) float lanes[32];
    for (int j = 0; j < 4; ++j) _mm256_store_ps(lanes + 8 * j, best[j]);
    float largest = 0.0f;
    for (float v : lanes) largest = v > largest ? v : largest;
    for (; k < to; ++k) largest = values[k] > largest ? values[k] : largest;
    if (!(largest > 0.0f)) return none;
    // Where it first occurs, four vectors a test: one branch for every 32 bins, as the search
    // runs on average over half of them.
    const __m256 target = Float(largest);
    for (k = from; k + 32 <= to; k += 32) {
        __m256 equal[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) equal[j] = _mm256_cmp_ps(_mm256_loadu_ps(values + k + 8 * j), target, _CMP_EQ_OQ);
        const __m256 any = _mm256_or_ps(_mm256_or_ps(equal[0], equal[1]), _mm256_or_ps(equal[2], equal[3]));
        if (_mm256_movemask_ps(any) == 0) continue;
        for (int j = 0; j < 4; ++j)
            if (const int hits = _mm256_movemask_ps(equal[j]))
                return k + 8 * size_t(j) + size_t(__builtin_ctz(unsigned(hits)));
    }
    for (; k + 8 <= to; k += 8) {
        const int hits = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(values + k), target, _CMP_EQ_OQ));
        if (hits) return k + size_t(__builtin_ctz(unsigned(hits)));
    }
    for (; k < to; ++k)
        if (values[k] == largest) return k;
    return none;
}

size_t LocalPeaks(const float* values, size_t from, size_t to, uint32_t* peaks) {
    // Eight bins a vector, each compared with its ten neighbours without a branch: in a noisy
    // spectrum about a third of the bins stand above their nearest neighbours, too many for a
    // branch to guess, and only a few above all ten.
    size_t count = 0;
    size_t j = from;
    for (; j + 8 <= to; j += 8) {
        const __m256 v = _mm256_loadu_ps(values + j);
        __m256 above = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_loadu_ps(values + j - 1), _CMP_GT_OQ),
                                     _mm256_cmp_ps(v, _mm256_loadu_ps(values + j + 1), _CMP_GT_OQ));
        for (size_t d = 2; d <= kPeakReach; ++d)
            above = _mm256_and_ps(above, _mm256_and_ps(_mm256_cmp_ps(v, _mm256_loadu_ps(values + j - d), _CMP_GT_OQ),
                                                       _mm256_cmp_ps(v, _mm256_loadu_ps(values + j + d), _CMP_GT_OQ)));
        for (unsigned hits = unsigned(_mm256_movemask_ps(above)); hits != 0; hits &= hits - 1)
            peaks[count++] = uint32_t(j + size_t(__builtin_ctz(hits)));
    }
    for (; j < to; ++j)
        if (IsLocalPeak(values, j)) peaks[count++] = uint32_t(j);
    return count;
}

double SumPowers(const float* power, size_t from, size_t to, float psd2, const float* stdWeighting,
                 const float* totalWeighting) {
    // Four vectors of four sums: bin from + j into sum j mod 16, as the baseline.
    const __m256d vpsd2 = _mm256_set1_pd(psd2);
    __m256d sum[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    size_t k = from;
    if (psd2 == 1.0f && !stdWeighting && !totalWeighting) {
        // The usual total: multiplying by 1 changes no bit, so the powers are added as they are,
        // without a test of the tables in every step.
        for (; k + 16 <= to; k += 16)
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j)
                sum[j] = _mm256_add_pd(sum[j], _mm256_cvtps_pd(_mm_loadu_ps(power + k + 4 * size_t(j))));
    }
    for (; k + 16 <= to; k += 16) {
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const size_t i = k + 4 * size_t(j);
            __m256d e = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(power + i)), vpsd2);
            if (stdWeighting) {
                const __m256d w = _mm256_cvtps_pd(_mm_loadu_ps(stdWeighting + i));
                const __m256d divided = _mm256_div_pd(e, _mm256_mul_pd(w, w));
                e = _mm256_blendv_pd(divided, e, _mm256_cmp_pd(w, _mm256_setzero_pd(), _CMP_EQ_OQ));
            }
            const __m256d t = totalWeighting ? _mm256_cvtps_pd(_mm_loadu_ps(totalWeighting + i)) : _mm256_set1_pd(1.0);
            sum[j] = _mm256_add_pd(sum[j], _mm256_mul_pd(e, _mm256_mul_pd(t, t)));
        }
    }
    double lanes[kSumLanes];
    for (int j = 0; j < 4; ++j) _mm256_storeu_pd(lanes + 4 * j, sum[j]);
    for (; k < to; ++k)
        lanes[(k - from) % kSumLanes] += WeightedPower(power[k], psd2, stdWeighting ? stdWeighting[k] : 0.0f,
                                                       totalWeighting ? totalWeighting[k] : 1.0f);
    return CombineLanes(lanes);
}

// Whether eight ratios |pair|² ÷ denominator may all take PowerRatio's float form: every
// denominator and every squared magnitude a normal float. (A zero pair takes the float form
// too, but the scalar way gives it the same value.) A normal float denominator also means that
// the bin has its denominator.
inline __attribute__((always_inline)) bool FloatFormHolds(__m256 numerator, __m256 denominator) {
    return _mm256_movemask_ps(_mm256_and_ps(NormalLanes(denominator), NormalLanes(numerator))) == 0xFF;
}

// The loop of the coherence and the transfer magnitude over eight bins at a time. Where the
// float form holds for all eight, in vectors; elsewhere bin by bin through `scalar`, which
// stores one bin and updates the carried value. The value carried into a run of bins without
// denominator is the last value formed, taken from the vectors only when needed. The dB values
// come after, in a pass of their own over the stored values: inside this loop, short of
// registers, the conversion cost half as much again.
template <class Denominators, class Scalar>
inline __attribute__((target("avx2,fma"), always_inline)) void RatioLoop(const float* avgPairs, float* stored,
                                                                         float* db, size_t count, bool onlyGrow,
                                                                         Denominators denominators, Scalar scalar) {
    float carried = 0.0f;
    __m256 last = _mm256_setzero_ps();
    bool lastInVector = false;
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 numerator =
            PairPowers(_mm256_loadu_ps(avgPairs + 2 * k), _mm256_loadu_ps(avgPairs + 2 * k + 8), false);
        const __m256 denominator = denominators(k);
        if (FloatFormHolds(numerator, denominator)) {
            last = _mm256_div_ps(numerator, denominator);
            lastInVector = true;
            __m256 result = last;
            if (onlyGrow) {
                const __m256 old = _mm256_loadu_ps(stored + k);
                result = _mm256_blendv_ps(old, last, _mm256_cmp_ps(last, old, _CMP_GT_OQ));
            }
            _mm256_storeu_ps(stored + k, result);
        } else {
            if (lastInVector)
                carried = _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(last, 1), _MM_SHUFFLE(3, 3, 3, 3)));
            lastInVector = false;
            for (size_t j = k; j < k + 8; ++j) scalar(j, carried);
        }
    }
    if (lastInVector) carried = _mm_cvtss_f32(_mm_permute_ps(_mm256_extractf128_ps(last, 1), _MM_SHUFFLE(3, 3, 3, 3)));
    for (; k < count; ++k) scalar(k, carried);
    if (db) PowersToDb(stored, db, count);
}

__attribute__((target("avx2,fma"))) void Coherence(const float* avgPairs, const float* powerA, const float* powerB,
                                                   float* stored, float* db, size_t count, bool onlyGrow) {
    RatioLoop(
        avgPairs, stored, db, count, onlyGrow,
        [&](size_t k) { return _mm256_mul_ps(_mm256_loadu_ps(powerA + k), _mm256_loadu_ps(powerB + k)); },
        [&](size_t k, float& carried) {
            const double product = double(powerA[k]) * double(powerB[k]);
            if (product != 0.0)
                carried = PowerRatio(avgPairs[2 * k], avgPairs[2 * k + 1], powerA[k] * powerB[k], product);
            StoreGrowing(stored[k], carried, onlyGrow);
        });
}

__attribute__((target("avx2,fma"))) void TransferMagnitude(const float* avgPairs, const float* refPower, float* stored,
                                                           float* db, size_t count, bool onlyGrow) {
    RatioLoop(
        avgPairs, stored, db, count, onlyGrow,
        [&](size_t k) {
            // A reference that is not above 0 is no denominator: its square is made 0, which
            // is not normal, so those bins go the scalar way.
            const __m256 reference = _mm256_loadu_ps(refPower + k);
            const __m256 positive = _mm256_cmp_ps(reference, _mm256_setzero_ps(), _CMP_GT_OQ);
            return _mm256_and_ps(_mm256_mul_ps(reference, reference), positive);
        },
        [&](size_t k, float& carried) {
            const float reference = refPower[k];
            if (reference > 0.0f)
                carried = PowerRatio(avgPairs[2 * k], avgPairs[2 * k + 1], reference * reference,
                                     double(reference) * double(reference));
            StoreGrowing(stored[k], carried, onlyGrow);
        });
}

// The baseline's loop, in AVX2 vectors (HoldPeaks).
void PeakHold(const float* __restrict live, const float* __restrict averaged, float offset, float* __restrict held,
              uint64_t* __restrict expiry, size_t count, uint64_t now, uint64_t renewedExpiry, float decay) {
    HoldPeaks(live, averaged, offset, held, expiry, count, now, renewedExpiry, decay);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {
const SpectralKernelSet kAvx2 = {
    "AVX2+FMA",     PowersToDb,          Multiply,    ScalePairs, CrossSpectrum, BlockPowers,
    RunningAverage, RunningCrossAverage, RingAverage, PeakIndex,  LocalPeaks,    SumPowers,
    Coherence,      TransferMagnitude,   PeakHold,
};
}

const SpectralKernelSet* Avx2SpectralKernels() { return &kAvx2; }
