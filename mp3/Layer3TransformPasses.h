#pragma once
// The transforms of Layer III synthesis, written once over a lane type V and compiled for a
// single value (Lane1, the plain float arithmetic of one subband or one slot) and for each
// instruction set's vectors by its kernel file (Mp3KernelsBaseline.cpp, Mp3KernelsAvx2.cpp),
// where a lane is one subband or one slot of several done side by side. Every lane goes
// through the same operations in the same order as the single value, so all of them give the
// same bits. Every function here is a template on V, and each kernel file's V is a type of its
// own, so copies compiled for different instruction sets never meet at link time.
//
// V offers +, −, * and unary −, and V::Splat(float) for a constant in every lane.
//
// The transforms:
//   - the IMDCTs of hybrid synthesis (Layer3Imdct.h): a DCT-IV of half the length by a complex
//     FFT of a quarter of it between two twiddle steps, then unfolded;
//   - the 32-point DCT of the synthesis filterbank's matrixing (TSynthesisFilter.h), by
//     even/odd splits down to one point.
#include <cmath>
#include <cstdint>

namespace layer3passes {

// One float as a lane type.
struct Lane1 {
    float v;
    static Lane1 Splat(float f) { return {f}; }
    friend Lane1 operator+(Lane1 a, Lane1 b) { return {a.v + b.v}; }
    friend Lane1 operator-(Lane1 a, Lane1 b) { return {a.v - b.v}; }
    friend Lane1 operator*(Lane1 a, Lane1 b) { return {a.v * b.v}; }
    friend Lane1 operator-(Lane1 a) { return {-a.v}; }
};

template <typename V>
struct Complex {
    V re;
    V im;
};

// Everything here is inlined into the kernel that uses it, so that the values stay in registers.
#define LAYER3_INLINE [[gnu::always_inline]] inline

template <typename V>
LAYER3_INLINE Complex<V> operator+(Complex<V> a, Complex<V> b) {
    return {a.re + b.re, a.im + b.im};
}
template <typename V>
LAYER3_INLINE Complex<V> operator-(Complex<V> a, Complex<V> b) {
    return {a.re - b.re, a.im - b.im};
}
// a times the constant re + i·im.
template <typename V>
LAYER3_INLINE Complex<V> Turn(Complex<V> a, const float (&by)[2]) {
    const V re = V::Splat(by[0]), im = V::Splat(by[1]);
    return {a.re * re - a.im * im, a.re * im + a.im * re};
}

// The twiddles of the two DCT-IVs (N = 18 and 6), as {re, im}: before the FFT e^(−iπ(m + ¼)/N),
// after it e^(−iπp/N); and e^(−2πij/9) for the 9-point FFT.
struct ImdctTwiddles {
    float before18[9][2], after18[9][2], before6[3][2], after6[3][2], nine[5][2];
};
// Computed once when the library is loaded (Layer3Imdct.cpp).
const ImdctTwiddles& GetImdctTwiddles();

// The 3-point DFT (exponent −i) of a, b, c, in place.
template <typename V>
LAYER3_INLINE void Dft3(Complex<V>& a, Complex<V>& b, Complex<V>& c) {
    const V halfRoot3 = V::Splat(0.866025403784438647f), half = V::Splat(0.5f);
    const Complex<V> sum = b + c, diff = b - c;
    const Complex<V> middle = {a.re - half * sum.re, a.im - half * sum.im};
    a = a + sum;
    b = {middle.re + halfRoot3 * diff.im, middle.im - halfRoot3 * diff.re};  // middle − i·(√3/2)·diff
    c = {middle.re - halfRoot3 * diff.im, middle.im + halfRoot3 * diff.re};  // middle + i·(√3/2)·diff
}

// y[n] = Σ_k x[k]·cos(π/N·(n + ½)(k + ½)) for N = 2M: the M complex values (x[2m], x[N−1−2m]),
// turned, through an M-point DFT, turned again, give (y[2p], −y[N−1−2p]).
template <int N, typename V>
LAYER3_INLINE void DctIv(const V* x, V* y, const float (*before)[2], const float (*after)[2]) {
    constexpr int M = N / 2;
    Complex<V> v[M];
    for (int m = 0; m < M; ++m) v[m] = Turn(Complex<V>{x[2 * m], x[N - 1 - 2 * m]}, before[m]);
    if constexpr (M == 3) {
        Dft3(v[0], v[1], v[2]);
    } else {
        // 9 points as 3 × 3: point 3·m1 + m2 into output n1 + 3·n2. The first DFTs run down the
        // columns m2 and leave output n1 of column m2 in v[m2 + 3·n1]; after the twiddles
        // W9^(m2·n1) the second DFTs run along the rows.
        static_assert(M == 9);
        for (int m2 = 0; m2 < 3; ++m2) Dft3(v[m2], v[m2 + 3], v[m2 + 6]);
        const auto& w = GetImdctTwiddles().nine;
        v[4] = Turn(v[4], w[1]);
        v[7] = Turn(v[7], w[2]);
        v[5] = Turn(v[5], w[2]);
        v[8] = Turn(v[8], w[4]);
        Complex<V> out[9];
        for (int n1 = 0; n1 < 3; ++n1) {
            Complex<V> a = v[3 * n1], b = v[3 * n1 + 1], c = v[3 * n1 + 2];
            Dft3(a, b, c);
            out[n1] = a;
            out[n1 + 3] = b;
            out[n1 + 6] = c;
        }
        for (int p = 0; p < 9; ++p) v[p] = out[p];
    }
    for (int p = 0; p < M; ++p) {
        const Complex<V> u = Turn(v[p], after[p]);
        y[2 * p] = u.re;
        y[N - 1 - 2 * p] = -u.im;
    }
}

// The IMDCT of 2N outputs from the DCT-IV y of N: out[i] = c(i + N/2) with c(n) = y[n],
// c(n) = −y[2N − 1 − n] from N on and c(n) = −y[n − 2N] from 2N on.
template <int N, typename V>
LAYER3_INLINE void Unfold(const V* y, V* out) {
    constexpr int H = N / 2;
    for (int i = 0; i < N - H; ++i) out[i] = y[i + H];
    for (int i = N - H; i < 2 * N - H; ++i) out[i] = -y[2 * N - 1 - H - i];
    for (int i = 2 * N - H; i < 2 * N; ++i) out[i] = -y[i - (2 * N - H)];
}

// The long-block IMDCT: 18 values in, 36 out (unwindowed).
template <typename V>
LAYER3_INLINE void ImdctLong(const V* in, V* out) {
    const ImdctTwiddles& t = GetImdctTwiddles();
    V y[18];
    DctIv<18>(in, y, t.before18, t.after18);
    Unfold<18>(y, out);
}

// The short-block IMDCT: 6 values in, 12 out (unwindowed).
template <typename V>
LAYER3_INLINE void ImdctShort(const V* in, V* out) {
    const ImdctTwiddles& t = GetImdctTwiddles();
    V y[6];
    DctIv<6>(in, y, t.before6, t.after6);
    Unfold<6>(y, out);
}

// X[m] = sum over k of cos(m (2k + 1) pi / 2N) in[k], by the even/odd split: the even outputs
// are the half-size transform of in[k] + in[N-1-k], the odd outputs sums of neighbours of the
// half-size transform of (in[k] - in[N-1-k]) / (2 cos((2k + 1) pi / 2N)). `factors` holds those
// factors of the stages N = 32, 16, 8, 4, 2, the stage of size N from entry 32 − N on
// (TSynthesisFilter.cpp). Fully inlined.
template <int N, typename V>
LAYER3_INLINE void Dct(const V* in, V* out, const float* factors) {
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int H = N / 2;
        const float* factor = factors + (32 - N);
        V even[H], odd[H], evenOut[H], oddOut[H];
        for (int k = 0; k < H; ++k) {
            even[k] = in[k] + in[N - 1 - k];
            odd[k] = (in[k] - in[N - 1 - k]) * V::Splat(factor[k]);
        }
        Dct<H>(even, evenOut, factors);
        Dct<H>(odd, oddOut, factors);
        for (int m = 0; m < H; ++m) out[2 * m] = evenOut[m];
        for (int m = 0; m < H - 1; ++m) out[2 * m + 1] = oddOut[m] + oddOut[m + 1];
        out[N - 1] = oddOut[H - 1];
    }
}

}  // namespace layer3passes

// ---------------------------------------------------------------------------------------------
// The kernels of Mp3Kernels.h, over a vector lane type V that also offers V::kLanes, V::Load
// and V::Store (unaligned), V::Transpose(V (&)[kLanes]) (of the square of lanes, in place),
// IsZero() (every lane equal to zero; not a number is not), Reverse() (the lanes in reverse
// order), NegateOddLanes() and ClipToSamples(int16_t*) (see there).

namespace layer3passes {

// One requantised value: sign(value) · |value|^(4/3) · scale, the power from the table below
// 512. Static, so that each kernel file keeps its own copy, compiled for its instruction set.
static inline float Dequantize(int value, float scale, const float* pow43) {
    const int magnitude = value < 0 ? -value : value;
    const float power =
        magnitude < 512 ? pow43[magnitude] : static_cast<float>(std::pow(static_cast<double>(magnitude), 4.0 / 3.0));
    const float scaled = power * scale;
    return value < 0 ? -scaled : scaled;
}

// Column k of `rows` rows (at most V::kLanes, the others zero) that lie `stride` floats apart,
// into to[k] for k < count: lane l of it is from[stride·l + k].
template <int count, typename V>
LAYER3_INLINE void LoadColumns(const float* from, int stride, int rows, V* to) {
    constexpr int L = V::kLanes;
    rows = rows < L ? rows : L;
    constexpr int kWhole = count - count % L;  // columns in whole squares
    for (int k = 0; k < kWhole; k += L) {
        V block[L];
        for (int l = 0; l < L; ++l) block[l] = l < rows ? V::Load(from + stride * l + k) : V::Splat(0.0f);
        V::Transpose(block);
        for (int j = 0; j < L; ++j) to[k + j] = block[j];
    }
    for (int k = kWhole; k < count; ++k) {
        alignas(32) float lanes[L] = {};
        for (int l = 0; l < rows; ++l) lanes[l] = from[stride * l + k];
        to[k] = V::Load(lanes);
    }
}

// The other way: lane l of from[k] to to[stride·l + k], for the first `rows` lanes.
template <int count, typename V>
LAYER3_INLINE void StoreColumns(const V* from, float* to, int stride, int rows) {
    constexpr int L = V::kLanes;
    rows = rows < L ? rows : L;
    constexpr int kWhole = count - count % L;  // columns in whole squares
    for (int k = 0; k < kWhole; k += L) {
        V block[L];
        for (int j = 0; j < L; ++j) block[j] = from[k + j];
        V::Transpose(block);
        for (int l = 0; l < rows; ++l) V::Store(to + stride * l + k, block[l]);
    }
    for (int k = kWhole; k < count; ++k) {
        alignas(32) float lanes[L];
        V::Store(lanes, from[k]);
        for (int l = 0; l < rows; ++l) to[stride * l + k] = lanes[l];
    }
}

// Hybrid synthesis of a granule whose subbands are all long blocks with `window`, or all short
// blocks (shortBlocks; window is then the short window), V::kLanes subbands side by side.
template <typename V>
void Hybrid(const float* xr, const float* window, bool shortBlocks, float (*overlap)[18], float (*out)[32]) {
    constexpr int L = V::kLanes;
    float* overlapRows = reinterpret_cast<float*>(overlap);  // the subbands' rows of 18, one after the other
    for (int sb0 = 0; sb0 < 32; sb0 += L) {
        V x[18], kept[18];
        LoadColumns<18>(xr + 18 * sb0, 18, L, x);
        LoadColumns<18>(overlapRows + 18 * sb0, 18, L, kept);
        bool silent = true;
        for (int k = 0; k < 18; ++k) silent = silent && x[k].IsZero();
        V z[36];
        for (V& v : z) v = V::Splat(0.0f);
        if (silent) {
        } else if (!shortBlocks) {
            ImdctLong(x, z);
            for (int i = 0; i < 36; ++i) z[i] = z[i] * V::Splat(window[i]);
        } else {
            // Three windows of 6 values (interleaved by the reordering), overlapped at 6, 12, 18.
            for (int w = 0; w < 3; ++w) {
                V in[6], y[12];
                for (int k = 0; k < 6; ++k) in[k] = x[3 * k + w];
                ImdctShort(in, y);
                for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] = z[6 + 6 * w + i] + y[i] * V::Splat(window[i]);
            }
        }
        for (int i = 0; i < 18; ++i) {
            V sum = z[i] + kept[i];
            if (i & 1) sum = sum.NegateOddLanes();  // frequency inversion of the odd subbands
            V::Store(&out[i][sb0], sum);
        }
        StoreColumns<18>(z + 18, overlapRows + 18 * sb0, 18, L);
    }
}

// The antialias butterflies at subband boundaries 1 to `boundaries`: the 8 values below each
// boundary, read downwards, with the 8 above it, read upwards, V::kLanes of them side by side.
template <typename V>
void Antialias(float* xr, int boundaries, const float* cs, const float* ca) {
    constexpr int L = V::kLanes;
    for (int sb = 1; sb <= boundaries; ++sb) {
        float* edge = xr + 18 * sb;
        for (int h = 0; h < 8; h += L) {
            const V a = V::Load(edge - h - L).Reverse(), b = V::Load(edge + h);
            const V c = V::Load(cs + h), s = V::Load(ca + h);
            V::Store(edge - h - L, (a * c - b * s).Reverse());
            V::Store(edge + h, b * c + a * s);
        }
    }
}

// The 64 values a slot's DCT x leaves in the filterbank's history: first the column of the
// current half, V0..V15 = X16..X31, V16 = 0, V17..V31 = X31..X17 (the signs of the V symmetry
// are carried by the window), then the column of the other half, X16, X15..X1, X0, X1..X15.
template <typename V>
LAYER3_INLINE void HistoryColumns(const V* x, V* column) {
    for (int j = 0; j < 16; ++j) column[j] = x[16 + j];
    column[16] = V::Splat(0.0f);
    for (int j = 17; j < 32; ++j) column[j] = x[48 - j];
    column[32] = x[16];
    for (int j = 1; j < 16; ++j) column[32 + j] = x[16 - j];
    column[48] = x[0];
    for (int j = 17; j < 32; ++j) column[32 + j] = x[j - 16];
}

// The matrixing of `count` slots, V::kLanes slots side by side: their history columns.
template <typename V>
void Matrix(const float (*slots)[32], int count, const float* factors, float (*columns)[64]) {
    constexpr int L = V::kLanes;
    const float* in = reinterpret_cast<const float*>(slots);  // rows of 32, one after the other
    float* out = reinterpret_cast<float*>(columns);
    for (int s0 = 0; s0 < count; s0 += L) {
        const int n = count - s0 < L ? count - s0 : L;
        V a[32], b[32], c[64];
        LoadColumns<32>(in + 32 * s0, 32, n, a);
        Dct<32>(a, b, factors);
        HistoryColumns(b, c);
        StoreColumns<64>(c, out + 64 * s0, 64, n);
    }
}

// The windowing of one slot: output j sums, from age 0 to 15, the window's coefficient of that
// age times entry j of the column that old, then is scaled and cut to 16 bits.
template <typename V>
void Window(const float (*columns)[32], int position, const float* windowByAge, float scale, int16_t* out) {
    constexpr int L = V::kLanes;
    V sum[32 / L];
#pragma GCC unroll 8
    for (V& s : sum) s = V::Splat(0.0f);
    for (int k = 0; k < 16; ++k) {
        const float* column = columns[(position + k) & 15];
        const float* coefficients = windowByAge + 32 * k;
        // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 8
        for (int v = 0; v < 32 / L; ++v) sum[v] = sum[v] + V::Load(coefficients + L * v) * V::Load(column + L * v);
    }
#pragma GCC unroll 8
    for (int v = 0; v < 32 / L; ++v) (sum[v] * V::Splat(scale)).ClipToSamples(out + L * v);
}

}  // namespace layer3passes

#undef LAYER3_INLINE
