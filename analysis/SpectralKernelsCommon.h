#pragma once
// The scalar formulas of the spectrum kernels, shared by both sets: the baseline loops call
// them for every bin, the AVX2 set for the bins left over after its vectors and as the
// definition its vectors reproduce. The AVX2 file includes this header before it switches its
// instruction set, so these functions are compiled for the baseline everywhere.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace spectralkernels {

// Sums over bins are taken in this many interleaved partial sums, bin from + j going to sum
// j mod kSumLanes, and combined pairwise: ((s0 + s1) + (s2 + s3)) + … in a tree. Independent
// sums keep the additions from waiting on each other.
constexpr size_t kSumLanes = 16;

inline double CombineLanes(const double (&lanes)[kSumLanes]) {
    double level[kSumLanes];
    for (size_t i = 0; i < kSumLanes; ++i) level[i] = lanes[i];
    for (size_t width = kSumLanes; width > 1; width /= 2)
        for (size_t i = 0; i < width / 2; ++i) level[i] = level[2 * i] + level[2 * i + 1];
    return level[0];
}

inline float PowerOf(float re, float im, bool magnitudes) {
    const float p = re * re + im * im;
    return magnitudes ? std::sqrt(p) : p;
}

// sum + fix holds the running total without the rounding error of each addition (Knuth's
// two-sum): subtracting a block that once was loud leaves no trace of it in a quiet average.
inline void AddExactly(double& sum, double& fix, double x) {
    const double total = sum + x;
    const double virtualX = total - sum;
    fix += (sum - (total - virtualX)) + (x - virtualX);
    sum = total;
}

// The running sums of the ring kept per bin: for each group of kSumGroup bins, the sum of their
// powers and its rounding compensation, then the sums of their real and imaginary parts and
// their compensations, each a run of kSumGroup doubles, so that a group's six values lie
// together in memory and its powers' two (all that a powers-only average uses) in one place.
enum RingSumPart { kSumPower, kFixPower, kSumRe, kSumIm, kFixRe, kFixIm, kRingSumParts };
constexpr size_t kSumGroup = 4;

// Doubles the sums of `bins` bins take, and where part `part` of bin k is.
constexpr size_t RingSumDoubles(size_t bins) { return (bins + kSumGroup - 1) / kSumGroup * kSumGroup * kRingSumParts; }
// Where the group of bin k starts.
constexpr size_t RingSumGroup(size_t k) { return (k / kSumGroup) * kSumGroup * kRingSumParts; }
constexpr size_t RingSumIndex(size_t k, RingSumPart part) {
    return RingSumGroup(k) + size_t(part) * kSumGroup + k % kSumGroup;
}

// Bin j's value lies strictly above the kPeakReach values on each side.
constexpr size_t kPeakReach = 5;
inline bool IsLocalPeak(const float* values, size_t j) {
    bool peak = true;
    for (size_t d = 1; d <= kPeakReach && peak; ++d) peak = values[j] > values[j - d] && values[j] > values[j + d];
    return peak;
}

constexpr float kSmallestNormal = 1.17549435e-38f;
constexpr float kLargestFloat = 3.40282347e38f;

// A bin's power in the total: power·psd2, the displayed weighting taken off (where its factor is
// not 0) and the total's weighting applied.
inline double WeightedPower(float power, float psd2, float stdWeighting, float totalWeighting) {
    double e = double(power) * psd2;
    if (stdWeighting != 0.0f) e /= double(stdWeighting) * stdWeighting;
    return e * (double(totalWeighting) * totalWeighting);
}

inline bool IsNormalFloat(float x) { return x >= kSmallestNormal && x <= kLargestFloat; }

// |pair|² ÷ denominator, the ratio of the coherence and the transfer magnitude. In float when the
// squared magnitude and the denominator are normal floats (or the pair is zero), which is
// within 3 units in the last place of the direct form; that form, which squares in double,
// divides by the exact product `wideDenominator` and rounds once, serves the rest (values so
// small or large that float would lose them).
inline float PowerRatio(float re, float im, float denominator, double wideDenominator) {
    const float numerator = re * re + im * im;
    if (IsNormalFloat(denominator) && (IsNormalFloat(numerator) || (re == 0.0f && im == 0.0f)))
        return numerator / denominator;
    const double r = re, i = im;
    return float((r * r + i * i) / wideDenominator);
}

inline void StoreGrowing(float& stored, float value, bool onlyGrow) {
    if (!onlyGrow || value > stored) stored = value;
}

// The peak hold of one bin: m is the display value to hold. A held value at or below m becomes
// m and its hold is renewed; a larger one, once its hold has expired, falls by `decay` but not
// below m. Written with selects instead of branches, so that a loop of it runs in vectors; a
// NaN held value or m takes the same way as the branching form (a NaN m renews nothing).
inline void HoldPeak(float m, float& held, uint64_t& expiry, uint64_t now, uint64_t renewedExpiry, float decay) {
    const float h = held;
    const bool renew = h <= m;
    const bool expired = now > expiry;
    const float fallen = h - decay;
    const float decayed = m > fallen ? m : fallen;
    held = renew ? m : (expired ? decayed : h);
    expiry = renew ? renewedExpiry : expiry;
}

// The larger of a bin's live and averaged display values (the averaged one when they are equal
// or either is NaN).
inline float LargerDisplayValue(float live, float averaged) { return live > averaged ? live : averaged; }

// The peak hold of dB bins, the loop of both sets. The AVX2 set inlines it into its own
// instruction set, where the compiler puts it in vectors of eight bins: the selects of HoldPeak
// become blends, the expiries take two vectors of four. At -O2 the compiler vectorises only a
// loop whose pointers cannot overlap (the callers' parameters are __restrict too: restrict is
// lost through inlining otherwise) and whose count is a multiple of its vector length, hence
// the whole groups of 16 bins first and the rest after them.
inline __attribute__((always_inline)) void HoldPeaks(const float* __restrict live, const float* __restrict averaged,
                                                     float offset, float* __restrict held, uint64_t* __restrict expiry,
                                                     size_t count, uint64_t now, uint64_t renewedExpiry, float decay) {
    const size_t whole = count & ~size_t(15);
    for (size_t k = 0; k < whole; ++k)
        HoldPeak(LargerDisplayValue(live[k] + offset, averaged[k] + offset), held[k], expiry[k], now, renewedExpiry,
                 decay);
    for (size_t k = whole; k < count; ++k)
        HoldPeak(LargerDisplayValue(live[k] + offset, averaged[k] + offset), held[k], expiry[k], now, renewedExpiry,
                 decay);
}

inline uint32_t BitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline float FloatOf(uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Constants of the dB logarithm. x = 2^k·(1 + f) with 1 + f in [√½, √2); ln(1 + f) =
// f − f²/2 + s·(f²/2 + R(s²)) with s = f/(2 + f) and R the series 2z/3 + 2z²/5 + 2z³/7 + 2z⁴/9
// (its first omitted term is below 2^−28 of the result). The factors 10/ln 10 and 10·log10 2
// are split into a 12-bit high part, whose products with the 12-bit high part of ln(1 + f) and
// with k are exact, and a low part.
constexpr uint32_t kSqrtHalfBits = 0x3f3504f3;  // √½
constexpr uint32_t kExponentShift = 0x3f800000 - kSqrtHalfBits;
constexpr float kSubnormalScale = 33554432.0f;  // 2^25
constexpr int kSubnormalBits = 25;
constexpr float kR1 = 2.0f / 3.0f, kR2 = 2.0f / 5.0f, kR3 = 2.0f / 7.0f, kR4 = 2.0f / 9.0f;
constexpr float kLnToDbHigh = 4.341796875f;    // 10/ln 10, high part
constexpr float kLnToDbLow = 0x1.2ced38p-10f;  // and the rest
constexpr float kLog2DbHigh = 3.009765625f;    // 10·log10 2, high part
constexpr float kLog2DbLow = 0x1.1824c8p-11f;  // and the rest
constexpr float kNoPowerDb = -999.0f;

inline float DbOfPower(float x) {
    if (!(x > 0.0f)) return kNoPowerDb;
    if (std::isinf(x)) return x;
    int k = 0;
    if (x < kSmallestNormal) {
        x *= kSubnormalScale;
        k = -kSubnormalBits;
    }
    const uint32_t shifted = BitsOf(x) + kExponentShift;
    k += int(shifted >> 23) - 127;
    const float f = FloatOf((shifted & 0x007fffffu) + kSqrtHalfBits) - 1.0f;
    const float s = f / (2.0f + f);
    const float z = s * s, w = z * z;
    const float r = z * (kR1 + w * kR3) + w * (kR2 + w * kR4);
    const float hfsq = 0.5f * f * f;
    const float hi = FloatOf(BitsOf(f - hfsq) & 0xfffff000u);
    const float lo = ((f - hi) - hfsq) + s * (hfsq + r);
    const float y = float(k);
    return y * kLog2DbLow + (lo + hi) * kLnToDbLow + lo * kLnToDbHigh + hi * kLnToDbHigh + y * kLog2DbHigh;
}

}  // namespace spectralkernels
