/*
 * Turns one block of samples into the real and imaginary sums of eight bins, and those into
 * powers. Setup fills a table with the window times each bin's cosine and negated sine, laid out
 * in the order in which a kernel reads it, and picks the kernel. A kernel then leaves eight
 * partial sums a row, SumsUsing adds them up in double, and Powers squares and scales the pairs.
 * Setup has to succeed before any sum is asked for; after that the sums only read the members.
 */
#include "utilities/TDtmfToneLevels.h"

#include <immintrin.h>
#include <cmath>
#include <new>

namespace {

// Row 2t holds the cosine of bin t and row 2t + 1 its negated sine, the same order as the output
// pairs.
constexpr int kRows = 2 * TDtmfToneLevels::kTones;  // cosine and sine of each bin
constexpr int kLanes = 8;

// Lane j of row r sums samples 8i + j, each by one fused multiply-add, chunk after chunk.
void BaselineLanes(const float* block, const float* table, uint32_t n, float* lanes) {
    for (int i = 0; i < kRows * kLanes; ++i) lanes[i] = 0.0f;
    for (uint32_t at = 0; at < n; at += kLanes) {
        // A chunk of 8 samples owns 8 · 16 = 128 coefficients, so the chunk at sample 8 begins at
        // float 128.
        const float* rows = table + size_t(at) * kRows;
        // std::fma rounds once, as the vector instruction does; a separate multiply and add would
        // round twice and the kernels' bits would differ.
        for (int r = 0; r < kRows; ++r)
            for (int j = 0; j < kLanes; ++j)
                lanes[r * kLanes + j] = std::fma(block[at + j], rows[r * kLanes + j], lanes[r * kLanes + j]);
    }
}

// The same sums, the rows in two halves so that the running sums stay in registers.
__attribute__((target("avx2,fma"))) void Avx2Lanes(const float* block, const float* table, uint32_t n,
                                                   float* lanes) {
    for (int half = 0; half < 2; ++half) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
        for (uint32_t at = 0; at < n; at += kLanes) {
            // Unaligned loads, because neither the caller's block nor the vector's storage
            // promises 32-byte alignment.
            const __m256 x = _mm256_loadu_ps(block + at);
            const float* rows = table + size_t(at) * kRows + half * 8 * kLanes;
            a0 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows), a0);
            a1 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 8), a1);
            a2 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 16), a2);
            a3 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 24), a3);
            a4 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 32), a4);
            a5 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 40), a5);
            a6 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 48), a6);
            a7 = _mm256_fmadd_ps(x, _mm256_loadu_ps(rows + 56), a7);
        }
        float* out = lanes + half * 8 * kLanes;
        _mm256_storeu_ps(out, a0);
        _mm256_storeu_ps(out + 8, a1);
        _mm256_storeu_ps(out + 16, a2);
        _mm256_storeu_ps(out + 24, a3);
        _mm256_storeu_ps(out + 32, a4);
        _mm256_storeu_ps(out + 40, a5);
        _mm256_storeu_ps(out + 48, a6);
        _mm256_storeu_ps(out + 56, a7);
    }
}

bool HasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

}  // namespace

std::vector<TDtmfToneLevels::SumKernel> TDtmfToneLevels::AvailableKernels() {
    // The baseline comes first and the vector kernel last: Setup takes the last entry as the one
    // to use.
    std::vector<SumKernel> kernels = {BaselineLanes};
    if (HasAvx2()) kernels.push_back(Avx2Lanes);
    return kernels;
}

bool TDtmfToneLevels::Setup(uint32_t n, const unsigned* bins, const float* window, const double* powerScales) {
    m_N = 0;
    // The kernels step by whole chunks without a tail loop, so another size would make them read
    // past the block.
    if (n == 0 || n % kLanes != 0) return false;
    for (int t = 0; t < kTones; ++t)
        if (bins[t] >= n / 2) return false;
    try {
        m_Table.assign(size_t(n) * kRows, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double step = 2.0 * M_PI / double(n);
    for (uint32_t i = 0; i < n; ++i) {
        const double w = window ? double(window[i]) : 1.0;
        // Sample i goes to lane i % 8 of chunk i / 8: sample 19 is lane 3 of chunk 2, so its first
        // coefficient is float 2 · 128 + 3 = 259.
        float* rows = m_Table.data() + size_t(i / kLanes) * kLanes * kRows + i % kLanes;
        for (int t = 0; t < kTones; ++t) {
            // The angle reduced by whole turns first, so that it stays exact for every i.
            const double angle = step * double((uint64_t(bins[t]) * i) % n);
            rows[(2 * t) * kLanes] = float(w * std::cos(angle));
            // The minus sign is that of the forward transform, e^(−iθ).
            rows[(2 * t + 1) * kLanes] = float(-w * std::sin(angle));
        }
    }
    for (int t = 0; t < kTones; ++t) m_Scale[t] = powerScales ? powerScales[t] : 1.0;
    m_Kernel = AvailableKernels().back();
    // Set last, so that a Setup that fails leaves Size() at 0.
    m_N = n;
    return true;
}

void TDtmfToneLevels::SumsUsing(SumKernel kernel, const float* block, double* pairs) const {
    alignas(32) float lanes[kRows * kLanes];
    kernel(block, m_Table.data(), m_N, lanes);
    for (int r = 0; r < kRows; ++r) {
        double sum = 0.0;
        // Added in lane order whichever kernel ran, which keeps the total's bits equal too.
        for (int j = 0; j < kLanes; ++j) sum += double(lanes[r * kLanes + j]);
        pairs[r] = sum;
    }
}

void TDtmfToneLevels::Sums(const float* block, double* pairs) const { SumsUsing(m_Kernel, block, pairs); }

void TDtmfToneLevels::Powers(const float* block, float* powers) const {
    double pairs[kRows];
    Sums(block, pairs);
    for (int t = 0; t < kTones; ++t)
        powers[t] = float((pairs[2 * t] * pairs[2 * t] + pairs[2 * t + 1] * pairs[2 * t + 1]) * m_Scale[t]);
}
