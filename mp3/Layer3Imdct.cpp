#include "mp3/Layer3Imdct.h"

#include <cmath>

namespace {

struct Complex {
    float re;
    float im;
};

inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// The twiddles of the two DCT-IVs (N = 18 and 6): before the FFT e^(−iπ(m + ¼)/N), after it
// e^(−iπp/N); and e^(−2πij/9) for the 9-point FFT. Computed once when the library is loaded.
struct Twiddles {
    Complex before18[9], after18[9], before6[3], after6[3], nine[5];
    Twiddles() {
        const double pi = 3.14159265358979323846;
        auto turn = [](double angle) { return Complex{float(std::cos(angle)), float(std::sin(angle))}; };
        for (int m = 0; m < 9; ++m) {
            before18[m] = turn(-pi * (m + 0.25) / 18.0);
            after18[m] = turn(-pi * m / 18.0);
        }
        for (int m = 0; m < 3; ++m) {
            before6[m] = turn(-pi * (m + 0.25) / 6.0);
            after6[m] = turn(-pi * m / 6.0);
        }
        for (int j = 0; j < 5; ++j) nine[j] = turn(-2.0 * pi * j / 9.0);
    }
};
const Twiddles kTwiddles;

// The 3-point DFT (exponent −i) of a, b, c, in place.
inline void Dft3(Complex& a, Complex& b, Complex& c) {
    constexpr float kHalfRoot3 = 0.866025403784438647f;
    const Complex sum = b + c, diff = b - c;
    const Complex middle = {a.re - 0.5f * sum.re, a.im - 0.5f * sum.im};
    a = a + sum;
    b = {middle.re + kHalfRoot3 * diff.im, middle.im - kHalfRoot3 * diff.re};  // middle − i·(√3/2)·diff
    c = {middle.re - kHalfRoot3 * diff.im, middle.im + kHalfRoot3 * diff.re};  // middle + i·(√3/2)·diff
}

// y[n] = Σ_k x[k]·cos(π/N·(n + ½)(k + ½)) for N = 2M: the M complex values (x[2m], x[N−1−2m]),
// turned, through an M-point DFT, turned again, give (y[2p], −y[N−1−2p]).
template <int N>
void DctIv(const float* x, float* y, const Complex* before, const Complex* after) {
    constexpr int M = N / 2;
    Complex v[M];
    for (int m = 0; m < M; ++m) v[m] = Complex{x[2 * m], x[N - 1 - 2 * m]} * before[m];
    if constexpr (M == 3) {
        Dft3(v[0], v[1], v[2]);
    } else {
        // 9 points as 3 × 3: point 3·m1 + m2 into output n1 + 3·n2. The first DFTs run down the
        // columns m2 and leave output n1 of column m2 in v[m2 + 3·n1]; after the twiddles
        // W9^(m2·n1) the second DFTs run along the rows.
        static_assert(M == 9);
        for (int m2 = 0; m2 < 3; ++m2) Dft3(v[m2], v[m2 + 3], v[m2 + 6]);
        const Complex* w = kTwiddles.nine;
        v[4] = v[4] * w[1];
        v[7] = v[7] * w[2];
        v[5] = v[5] * w[2];
        v[8] = v[8] * w[4];
        Complex out[9];
        for (int n1 = 0; n1 < 3; ++n1) {
            Complex a = v[3 * n1], b = v[3 * n1 + 1], c = v[3 * n1 + 2];
            Dft3(a, b, c);
            out[n1] = a;
            out[n1 + 3] = b;
            out[n1 + 6] = c;
        }
        for (int p = 0; p < 9; ++p) v[p] = out[p];
    }
    for (int p = 0; p < M; ++p) {
        const Complex u = v[p] * after[p];
        y[2 * p] = u.re;
        y[N - 1 - 2 * p] = -u.im;
    }
}

// The IMDCT of 2N outputs from the DCT-IV y of N: out[i] = c(i + N/2) with c(n) = y[n],
// c(n) = −y[2N − 1 − n] from N on and c(n) = −y[n − 2N] from 2N on.
template <int N>
void Unfold(const float* y, float* out) {
    constexpr int H = N / 2;
    for (int i = 0; i < N - H; ++i) out[i] = y[i + H];
    for (int i = N - H; i < 2 * N - H; ++i) out[i] = -y[2 * N - 1 - H - i];
    for (int i = 2 * N - H; i < 2 * N; ++i) out[i] = -y[i - (2 * N - H)];
}

}  // namespace

void Layer3ImdctLong(const float in[18], float out[36]) {
    float y[18];
    DctIv<18>(in, y, kTwiddles.before18, kTwiddles.after18);
    Unfold<18>(y, out);
}

void Layer3ImdctShort(const float in[6], float out[12]) {
    float y[6];
    DctIv<6>(in, y, kTwiddles.before6, kTwiddles.after6);
    Unfold<6>(y, out);
}
