#include "analysis/RealFft.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

#include "analysis/FftKernels.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Sizes the vectorised kernels take: 64 … 2^20 complex points; smaller ones (and the case of a
// table that could not be allocated) use the plain radix-2 form below.
constexpr unsigned kSmallestKernelBits = 6;
constexpr unsigned kLargestBits = 20;

// ---------------------------------------------------------------- plain radix-2 form

void SwapPoints(float* data, long i, long j) {
    const float re = data[2 * i];
    const float im = data[2 * i + 1];
    data[2 * i] = data[2 * j];
    data[2 * i + 1] = data[2 * j + 1];
    data[2 * j] = re;
    data[2 * j + 1] = im;
}

// Decimation in frequency with the twiddles from a rotation recurrence in double, then the bit
// reversal; the data scaled by `scale` first.
void PlainComplexFft(float* data, long m, bool forward, float scale) {
    if (scale != 1.0f)
        for (long i = 0; i < 2 * m; ++i) data[i] *= scale;
    const double theta = kTwoPi / double(m);
    double c = std::cos(theta);
    double d = std::sin(theta);
    for (long span = m; span >= 2; span /= 2) {
        const long half = span / 2;
        for (long g = 0; g < m; g += span) {
            float* a = data + 2 * g;
            float* b = data + 2 * (g + half);
            const float ar = a[0], ai = a[1], br = b[0], bi = b[1];
            a[0] = ar + br;
            a[1] = ai + bi;
            b[0] = ar - br;
            b[1] = ai - bi;
        }
        double wr = c;
        double wi = d;
        for (long k = 1; k < half; ++k) {
            const double ws = forward ? -wi : wi;
            for (long p = k; p < m; p += span) {
                float* a = data + 2 * p;
                float* b = data + 2 * (p + half);
                const double tr = double(a[0]) - b[0];
                const double ti = double(a[1]) - b[1];
                a[0] = a[0] + b[0];
                a[1] = a[1] + b[1];
                b[0] = float(tr * wr - ti * ws);
                b[1] = float(tr * ws + ti * wr);
            }
            const double nr = wr * c - wi * d;
            wi = wi * c + wr * d;
            wr = nr;
        }
        const double oldC = c;
        c = 1.0 - 2.0 * d * d;
        d = 2.0 * oldC * d;
    }
    long j = 0;
    for (long i = 0; i < m - 1; ++i) {
        if (i < j) SwapPoints(data, i, j);
        long h = m / 2;
        while (h > 0 && h <= j) {
            j -= h;
            h /= 2;
        }
        j += h;
    }
}

void PlainSplit(float* data, long n, int direction) {
    const double s = std::sin(kTwoPi / double(n));
    const double c = std::sqrt(1.0 - s * s);
    const double k = direction == 1 ? 2.0 : 1.0;
    const double a = data[0];
    const double b = data[1];
    data[0] = float((a + b) * k);
    data[1] = float((a - b) * k);
    double wr = 1.0;
    double wi = 0.0;
    for (long i = 2; i <= n / 2; i += 2) {
        const long j = n - i;  // the mirror bin; at i = n/2 the same element
        const double nr = c * wr - s * wi;
        wi = s * wr + c * wi;
        wr = nr;
        const double sumR = double(data[i]) + data[j];
        const double diffR = double(data[i]) - data[j];
        const double sumI = double(data[i + 1]) + data[j + 1];
        const double diffI = double(data[i + 1]) - data[j + 1];
        double t;
        double u;
        if (direction >= 0) {
            t = -sumI * wi - diffR * wr;
            u = sumI * wr - diffR * wi;
        } else {
            t = diffR * wr - sumI * wi;
            u = -sumI * wr - diffR * wi;
        }
        data[i] = float(sumR + u);
        data[j] = float(sumR - u);
        data[i + 1] = float(t + diffI);
        data[j + 1] = float(t - diffI);
    }
}

// ---------------------------------------------------------------- twiddle tables
// Built once per size on first use, from sines and cosines in double rounded to float, and kept
// for the life of the process. A table that cannot be allocated stays null and the plain form
// does the transform.

// Tables start on a cache line, so that no vector the passes load from them straddles two.
constexpr std::align_val_t kTableAlignment{64};

float* NewTable(size_t count) { return new (kTableAlignment, std::nothrow) float[count]; }

struct DeleteTable {
    void operator()(float* table) const { ::operator delete[](table, kTableAlignment); }
};

template <class Build>
class LazyTables {
public:
    const float* Get(unsigned bits) {
        std::call_once(m_Once[bits], [this, bits] { m_Table[bits].reset(Build{}(bits)); });
        return m_Table[bits].get();
    }

private:
    std::once_flag m_Once[kLargestBits + 2];
    std::unique_ptr<float[], DeleteTable> m_Table[kLargestBits + 2];
};

// Radix-4 table of span L = 2^bits (bits ≥ 4): for each block of four quarter indices k, the
// vectors Re W^k, Im W^k, Re W^2k, Im W^2k, Re W^3k, Im W^3k of W = e^(−2πi/L), each value twice.
struct BuildRadix4 {
    float* operator()(unsigned bits) const {
        const size_t span = size_t(1) << bits;
        const size_t quarter = span / 4;
        float* table = NewTable((quarter / 4) * 48);
        if (!table) return nullptr;
        for (size_t k = 0; k < quarter; ++k) {
            float* block = table + (k / 4) * 48 + (k % 4) * 2;
            for (size_t j = 1; j <= 3; ++j) {
                const double angle = -kTwoPi * double((j * k) % span) / double(span);
                const float re = float(std::cos(angle)), im = float(std::sin(angle));
                float* re2 = block + (j - 1) * 16;
                re2[0] = re2[1] = re;
                re2[8] = re2[9] = im;
            }
        }
        return table;
    }
};

// Split table of a real transform of n = 2^bits points: entry k = 0 … n/4 is i·e^(2πik/n).
struct BuildSplit {
    float* operator()(unsigned bits) const {
        const size_t n = size_t(1) << bits;
        float* table = NewTable(2 * (n / 4 + 1));
        if (!table) return nullptr;
        for (size_t k = 0; k <= n / 4; ++k) {
            const double angle = kTwoPi * double(k) / double(n);
            table[2 * k] = float(-std::sin(angle));
            table[2 * k + 1] = float(std::cos(angle));
        }
        return table;
    }
};

LazyTables<BuildRadix4>& Radix4Tables() {
    static LazyTables<BuildRadix4> tables;
    return tables;
}

LazyTables<BuildSplit>& SplitTables() {
    static LazyTables<BuildSplit> tables;
    return tables;
}

// log2 of a power of two from 1 to 2^limit, or −1.
int PowerOfTwoBits(long v, unsigned limit) {
    if (v < 1 || (v & (v - 1)) != 0) return -1;
    int bits = 0;
    while ((1L << bits) != v) ++bits;
    return bits <= int(limit) ? bits : -1;
}

// The vectorised transform; false (data untouched) when a table is missing.
bool KernelComplexFft(const FftKernels& kernels, float* data, unsigned bits, bool forward, float scale,
                      const float* window) {
    const float* tables[kLargestBits + 1] = {};
    for (int s = int(bits); s >= 4; s -= 2) {
        tables[s] = Radix4Tables().Get(unsigned(s));
        if (!tables[s]) return false;
    }
    kernels.complexFft(data, bits, forward, scale, tables, window);
    return true;
}

// The transform of m points; a window (2m floats, null for none) multiplies the data first.
void ComplexTransform(const FftKernels& kernels, float* data, long m, bool forward, float scale,
                      const float* window = nullptr) {
    const int bits = PowerOfTwoBits(m, kLargestBits);
    if (bits < 0) return;  // not a size the transform knows: the data stay as they are
    if (unsigned(bits) >= kSmallestKernelBits &&
        KernelComplexFft(kernels, data, unsigned(bits), forward, scale, window))
        return;
    if (window)
        for (long i = 0; i < 2 * m; ++i) data[i] *= window[i];
    PlainComplexFft(data, m, forward, scale);
}

// The split step of n points; factors (null for none) then multiply the pairs.
void SplitStep(const FftKernels& kernels, float* data, int n, int direction, const float* factors) {
    const int bits = PowerOfTwoBits(n, kLargestBits + 1);
    if (!data || bits < 1) return;
    if (unsigned(bits) > kSmallestKernelBits) {
        if (const float* table = SplitTables().Get(unsigned(bits))) {
            kernels.split(data, unsigned(bits), direction, table, factors);
            return;
        }
    }
    PlainSplit(data, n, direction);
    if (factors) {
        for (int k = 0; k < n / 2; ++k) {
            data[2 * k] *= factors[k];
            data[2 * k + 1] *= factors[k];
        }
    }
}

const FftKernels& ActiveKernels() {
    static const FftKernels* const active = AvailableFftKernels().back();
    return *active;
}

}  // namespace

std::vector<const FftKernels*> AvailableFftKernels() {
    std::vector<const FftKernels*> sets = {&BaselineFftKernels()};
    __builtin_cpu_init();  // harmless when already done; needed if the first call comes early
    if (const FftKernels* avx2 = Avx2FftKernels();
        avx2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        sets.push_back(avx2);
    return sets;
}

void ComplexFftUsing(const FftKernels& kernels, float* data, int m, int direction) {
    if (!data) return;
    ComplexTransform(kernels, data, m, direction == 1, direction == -1 ? float(1.0 / m) : 1.0f);
}

void RealFftSplitUsing(const FftKernels& kernels, float* data, int n, int direction) {
    SplitStep(kernels, data, n, direction, nullptr);
}

void RealFftWindowedScaledUsing(const FftKernels& kernels, float* data, int n, const float* window,
                                const float* pairFactors) {
    if (!data || PowerOfTwoBits(n, kLargestBits + 1) < 1) return;
    ComplexTransform(kernels, data, n / 2, true, 1.0f, window);
    SplitStep(kernels, data, n, 1, pairFactors);
}

void RealFftUsing(const FftKernels& kernels, float* data, int n, int direction) {
    if (!data || PowerOfTwoBits(n, kLargestBits + 1) < 1) return;
    if (direction == 1) {
        ComplexFftUsing(kernels, data, n / 2, 1);
        RealFftSplitUsing(kernels, data, n, 1);
        return;
    }
    RealFftSplitUsing(kernels, data, n, direction);
    // The complex inverse's 1/m (for −1) and the final 0.25 are powers of two: one
    // multiplication at the end gives the same values as scaling first and last.
    const double scale = direction == -1 ? 0.25 / (n / 2) : 0.25;
    ComplexTransform(kernels, data, n / 2, false, float(scale));
}

void ComplexFft(float* data, int m, int direction) { ComplexFftUsing(ActiveKernels(), data, m, direction); }

void RealFftSplit(float* data, int n, int direction) { RealFftSplitUsing(ActiveKernels(), data, n, direction); }

void RealFft(float* data, int n, int direction) { RealFftUsing(ActiveKernels(), data, n, direction); }

void RealFftWindowedScaled(float* data, int n, const float* window, const float* pairFactors) {
    RealFftWindowedScaledUsing(ActiveKernels(), data, n, window, pairFactors);
}
