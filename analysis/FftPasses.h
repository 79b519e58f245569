#pragma once
// The passes of the in-place power-of-two FFT, written once over a small set of vector
// operations and compiled for each instruction set by its own kernel file
// (FftKernelsBaseline.cpp, FftKernelsAvx2.cpp). Only those files include this header; every
// function here is a template on the operation set, so the copies of different instruction
// sets never meet at link time.
//
// Data are interleaved complex floats; a vector V of the operation set holds Ops::kPoints
// complex points. A transform of m = 2^b points (b ≥ 6) runs:
//   - radix-4 decimation-in-frequency passes over the spans m, m/4, … down to 16 (b even) or
//     32 (b odd), their butterflies vectorised along the points, depth first once a sub-block
//     fits the cache;
//   - one pass over 8×8 tiles that does the remaining butterflies (span 8, radix 2, for odd b;
//     span 4, radix 4) and the bit reversal of the point order together: a tile is the 64
//     points [A | M | C] for one middle index M (A the top 3 bits, C the low 3), and its points
//     belong at [rev C | rev M | rev A], in the tile of rev M.
// Twiddle tables come from RealFft.cpp (layouts there).
#include <cstddef>
#include <cstdint>

namespace fftpasses {

// Bit reversal of 3 and of 8 bits.
constexpr unsigned kReverse3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static constexpr uint8_t ReverseByte(unsigned v) {
    unsigned r = 0;
    for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1u) << (7 - i);
    return uint8_t(r);
}

struct ReverseTable {
    uint8_t bits[256];
    constexpr ReverseTable() : bits{} {
        for (unsigned v = 0; v < 256; ++v) bits[v] = ReverseByte(v);
    }
};
constexpr ReverseTable kReverse8{};

// The lowest `count` bits of v reversed (count ≤ 16).
static constexpr size_t ReverseBits(size_t v, unsigned count) {
    const unsigned r = (unsigned(kReverse8.bits[v & 0xFF]) << 8) | kReverse8.bits[(v >> 8) & 0xFF];
    return count == 0 ? 0 : r >> (16 - count);
}

// Points of a sub-transform that the breadth-first passes work through together (16 KiB).
constexpr size_t kCachePoints = 2048;

// Floats of one block of four k values in a radix-4 table: W^k, W^2k, W^3k, each as a vector
// of real parts and one of imaginary parts, every value twice (for both floats of a point).
constexpr size_t kRadix4BlockFloats = 48;

// x·w, or x·conj(w) for the inverse, with w given as its duplicated real and imaginary parts.
template <class Ops, bool Forward>
inline typename Ops::V Twiddle(typename Ops::V x, typename Ops::V wr, typename Ops::V wi) {
    if constexpr (Forward)
        return Ops::CMul(x, wr, wi);
    else
        return Ops::CMulConj(x, wr, wi);
}

// x·(−i) forward, x·(+i) inverse: the twiddle of a quarter turn.
template <class Ops, bool Forward>
inline typename Ops::V QuarterTurn(typename Ops::V x) {
    if constexpr (Forward)
        return Ops::NegateOdd(Ops::Swap(x));
    else
        return Ops::NegateEven(Ops::Swap(x));
}

// The value at `p` of the data, times the window's value at the same place when there is one.
// The product is rounded on its own (Ops::Apart keeps it out of a fused multiply-add), so a
// windowed pass reads exactly what multiplying by the window first would leave.
template <class Ops, bool Windowed>
inline typename Ops::V LoadWindowed(const float* p, const float* window, size_t offset) {
    // Without a window there is no window pointer to offset.
    if constexpr (Windowed)
        return Ops::Apart(Ops::Mul(Ops::Load(p + offset), Ops::Load(window + offset)));
    else
        return Ops::Load(p + offset);
}

// One radix-4 pass of span L over `points` points (a whole number of spans). For each quarter
// index k the four points a, b, c, d at k, k + L/4, k + L/2, k + 3L/4 become
//   a + b + c + d,  (a + c − b − d)·W^2k,  (a − c − i(b − d))·W^k,  (a − c + i(b − d))·W^3k
// (forward signs), the order two radix-2 stages would leave them in. Windowed: every value is
// first multiplied by window[i], the window laid out like the data.
template <class Ops, bool Forward, bool Windowed = false>
void Radix4Pass(float* data, size_t points, size_t span, const float* table, const float* window = nullptr) {
    using V = typename Ops::V;
    const size_t quarter = span / 4;
    for (size_t group = 0; group < points; group += span) {
        float* a = data + 2 * group;
        float* b = a + 2 * quarter;
        float* c = b + 2 * quarter;
        float* d = c + 2 * quarter;
        const float* wa = Windowed ? window + 2 * group : nullptr;
        const float* wb = Windowed ? wa + 2 * quarter : nullptr;
        const float* wc = Windowed ? wb + 2 * quarter : nullptr;
        const float* wd = Windowed ? wc + 2 * quarter : nullptr;
        for (size_t k = 0; k < quarter; k += Ops::kPoints) {
            const float* w = table + (k / 4) * kRadix4BlockFloats + (k % 4) * 2;
            const V va = LoadWindowed<Ops, Windowed>(a, wa, 2 * k);
            const V vb = LoadWindowed<Ops, Windowed>(b, wb, 2 * k);
            const V vc = LoadWindowed<Ops, Windowed>(c, wc, 2 * k);
            const V vd = LoadWindowed<Ops, Windowed>(d, wd, 2 * k);
            const V t0 = Ops::Add(va, vc), t1 = Ops::Sub(va, vc);
            const V t2 = Ops::Add(vb, vd), t3 = QuarterTurn<Ops, Forward>(Ops::Sub(vb, vd));
            Ops::Store(a + 2 * k, Ops::Add(t0, t2));
            Ops::Store(b + 2 * k, Twiddle<Ops, Forward>(Ops::Sub(t0, t2), Ops::Load(w + 16), Ops::Load(w + 24)));
            Ops::Store(c + 2 * k, Twiddle<Ops, Forward>(Ops::Add(t1, t3), Ops::Load(w), Ops::Load(w + 8)));
            Ops::Store(d + 2 * k, Twiddle<Ops, Forward>(Ops::Sub(t1, t3), Ops::Load(w + 32), Ops::Load(w + 40)));
        }
    }
}

// The first pass of a transform, with the window when there is one.
template <class Ops, bool Forward>
void FirstRadix4Pass(float* data, size_t points, size_t span, const float* table, const float* window) {
    if (window)
        Radix4Pass<Ops, Forward, true>(data, points, span, table, window);
    else
        Radix4Pass<Ops, Forward>(data, points, span, table);
}

// The radix-4 passes of spans `span` … lastSpan over one sub-transform: breadth first once it
// fits kCachePoints, else one pass and then each quarter in turn. tables[s] is the table of
// span 2^s. A window (null for none) multiplies the data in the first pass.
template <class Ops, bool Forward>
void Radix4Passes(float* data, size_t span, unsigned log2Span, unsigned log2Last, const float* const* tables,
                  const float* window = nullptr) {
    if (span <= kCachePoints) {
        FirstRadix4Pass<Ops, Forward>(data, span, span, tables[log2Span], window);
        for (int s = int(log2Span) - 2; s >= int(log2Last); s -= 2)
            Radix4Pass<Ops, Forward>(data, span, size_t(1) << s, tables[s]);
        return;
    }
    FirstRadix4Pass<Ops, Forward>(data, span, span, tables[log2Span], window);
    if (log2Span < log2Last + 2) return;
    const size_t quarter = span / 4;
    for (int j = 0; j < 4; ++j)
        Radix4Passes<Ops, Forward>(data + 2 * j * quarter, quarter, log2Span - 2, log2Last, tables);
}

// A tile as column vectors: col[C][h] holds point C of the tile's eight rows, rows
// 0…kPoints−1 in vector 0 and so on, the rows taken in bit-reversed order (lane l from row
// rev l), which is the order they take at their destination.
template <class Ops>
struct Tile {
    typename Ops::V col[8][8 / Ops::kPoints];
};

// The span-4 radix-4 butterfly on four points, in place; every twiddle is 1.
template <class Ops, bool Forward>
inline __attribute__((always_inline)) void Radix4Points(typename Ops::V& a, typename Ops::V& b, typename Ops::V& c,
                                                        typename Ops::V& d) {
    using V = typename Ops::V;
    const V t0 = Ops::Add(a, c), t1 = Ops::Sub(a, c);
    const V t2 = Ops::Add(b, d), t3 = QuarterTurn<Ops, Forward>(Ops::Sub(b, d));
    a = Ops::Add(t0, t2);
    b = Ops::Sub(t0, t2);
    c = Ops::Add(t1, t3);
    d = Ops::Sub(t1, t3);
}

// Loads the tile whose rows start at `rows` (stride in floats) and does its butterflies. Written
// out point by point (no loop over the points, no branch on them), so that the eight points of
// a column stay in registers.
template <class Ops, bool Forward, bool OddBits, bool Scaled>
inline __attribute__((always_inline)) void LoadTile(const float* rows, size_t stride, float scale, Tile<Ops>& tile) {
    using V = typename Ops::V;
    constexpr int kVectors = 8 / Ops::kPoints;
    V in[8][kVectors];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
        const float* row = rows + kReverse3[r] * stride;
#pragma GCC unroll 4
        for (int h = 0; h < kVectors; ++h) in[r][h] = Ops::Load(row + 2 * Ops::kPoints * h);
    }
    Ops::Transpose8(in, tile.col);
#pragma GCC unroll 4
    for (int h = 0; h < kVectors; ++h) {
        V c0 = tile.col[0][h], c1 = tile.col[1][h], c2 = tile.col[2][h], c3 = tile.col[3][h];
        V c4 = tile.col[4][h], c5 = tile.col[5][h], c6 = tile.col[6][h], c7 = tile.col[7][h];
        if constexpr (OddBits) {
            // Span 8, radix 2: points j and j + 4, the difference turned by W8^j.
            const V half = Ops::Set1(0.70710678118654752f);
            const V d0 = Ops::Sub(c0, c4), d1 = Ops::Sub(c1, c5), d2 = Ops::Sub(c2, c6), d3 = Ops::Sub(c3, c7);
            c0 = Ops::Add(c0, c4);
            c1 = Ops::Add(c1, c5);
            c2 = Ops::Add(c2, c6);
            c3 = Ops::Add(c3, c7);
            c4 = d0;
            // The products are rounded on their own, as they were when every point went through
            // memory: a fused multiply-add with the sums below would change the last bits.
            c5 = Ops::Apart(Ops::Mul(half, Ops::Add(d1, QuarterTurn<Ops, Forward>(d1))));
            c6 = QuarterTurn<Ops, Forward>(d2);
            c7 = Ops::Apart(Ops::Mul(half, Ops::Sub(QuarterTurn<Ops, Forward>(d3), d3)));
        }
        Radix4Points<Ops, Forward>(c0, c1, c2, c3);
        Radix4Points<Ops, Forward>(c4, c5, c6, c7);
        if constexpr (Scaled) {
            const V factor = Ops::Set1(scale);
            c0 = Ops::Mul(c0, factor);
            c1 = Ops::Mul(c1, factor);
            c2 = Ops::Mul(c2, factor);
            c3 = Ops::Mul(c3, factor);
            c4 = Ops::Mul(c4, factor);
            c5 = Ops::Mul(c5, factor);
            c6 = Ops::Mul(c6, factor);
            c7 = Ops::Mul(c7, factor);
        }
        tile.col[0][h] = c0;
        tile.col[1][h] = c1;
        tile.col[2][h] = c2;
        tile.col[3][h] = c3;
        tile.col[4][h] = c4;
        tile.col[5][h] = c5;
        tile.col[6][h] = c6;
        tile.col[7][h] = c7;
    }
}

// Column C of a tile is row rev C of its destination tile.
template <class Ops>
inline __attribute__((always_inline)) void StoreTile(float* rows, size_t stride, const Tile<Ops>& tile) {
    constexpr int kVectors = 8 / Ops::kPoints;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        float* row = rows + kReverse3[j] * stride;
#pragma GCC unroll 4
        for (int h = 0; h < kVectors; ++h) Ops::Store(row + 2 * Ops::kPoints * h, tile.col[j][h]);
    }
}

template <class Ops, bool Forward, bool OddBits, bool Scaled>
void TilePass(float* data, unsigned log2Points, float scale) {
    const size_t stride = size_t(2) << (log2Points - 3);  // floats from row A to row A + 1
    const unsigned middleBits = log2Points - 6;
    const size_t tiles = size_t(1) << middleBits;
    for (size_t m = 0; m < tiles; ++m) {
        const size_t r = ReverseBits(m, middleBits);
        if (r < m) continue;  // done with its partner
        float* here = data + 16 * m;
        float* there = data + 16 * r;
        Tile<Ops> first;
        LoadTile<Ops, Forward, OddBits, Scaled>(here, stride, scale, first);
        if (r == m) {
            StoreTile<Ops>(here, stride, first);
            continue;
        }
        Tile<Ops> second;
        LoadTile<Ops, Forward, OddBits, Scaled>(there, stride, scale, second);
        StoreTile<Ops>(there, stride, first);
        StoreTile<Ops>(here, stride, second);
    }
}

template <class Ops, bool Forward>
void ComplexTransform(float* data, unsigned log2Points, float scale, const float* const* tables, const float* window) {
    const bool odd = (log2Points & 1) != 0;
    Radix4Passes<Ops, Forward>(data, size_t(1) << log2Points, log2Points, odd ? 5 : 4, tables, window);
    const bool scaled = scale != 1.0f;
    if (odd) {
        if (scaled)
            TilePass<Ops, Forward, true, true>(data, log2Points, scale);
        else
            TilePass<Ops, Forward, true, false>(data, log2Points, scale);
    } else {
        if (scaled)
            TilePass<Ops, Forward, false, true>(data, log2Points, scale);
        else
            TilePass<Ops, Forward, false, false>(data, log2Points, scale);
    }
}

// m = 2^log2Points complex points in place, natural order in and out, every output times scale;
// the input first multiplied by the window (2m floats) when there is one.
template <class Ops>
void ComplexFft(float* data, unsigned log2Points, bool forward, float scale, const float* const* tables,
                const float* window) {
    if (forward)
        ComplexTransform<Ops, true>(data, log2Points, scale, tables, window);
    else
        ComplexTransform<Ops, false>(data, log2Points, scale, tables, window);
}

// The split step between the half-size complex transform and the packed real spectrum, for
// bins k and m − k together (m = n/2). With the sums and differences of the two points and the
// twiddle W = e^(2πik/n), table entry k holding iW:
//   direction ≥ 0:  t + iu = (sumI + i·diffR)·iW
//   direction < 0:  t + iu = conj((diffR + i·sumI)·W)
//   point k ← (sumR + u, t + diffI),  point m − k ← (sumR − u, t − diffI).
// A vector takes the points k … k + P − 1 and, reversed, m − k − P + 1 … m − k. With factors,
// point k of the result is then multiplied by factors[k] (both floats; pair 0, DC and half the
// rate, by factors[0]), as a multiplication after the step would.
template <class Ops, bool Scaled>
void SplitPoints(float* data, unsigned log2n, int direction, const float* table, const float* factors) {
    using V = typename Ops::V;
    constexpr size_t P = Ops::kPoints;
    const size_t m = size_t(1) << (log2n - 1);
    const float dcFactor = direction == 1 ? 2.0f : 1.0f;
    const float a = data[0], b = data[1];
    data[0] = (a + b) * dcFactor;
    data[1] = (a - b) * dcFactor;
    if constexpr (Scaled) {
        data[0] *= factors[0];
        data[1] *= factors[0];
    }
    const bool negative = direction < 0;

    size_t k = 1;
    for (; k + P <= m / 2; k += P) {
        float* low = data + 2 * k;
        float* high = data + 2 * (m - k - P + 1);
        const V p = Ops::Load(low);
        const V q = Ops::Reverse(Ops::Load(high));
        const V sum = Ops::Add(p, q), diff = Ops::Sub(p, q);
        const V w = Ops::Load(table + 2 * k);
        V tu;
        if (!negative) {
            tu = Ops::CMul(Ops::Swap(Ops::BlendReIm(diff, sum)), Ops::DupRe(w), Ops::DupIm(w));
        } else {
            // W from iW: Re W = Im iW, Im W = −Re iW.
            const V product = Ops::CMul(Ops::BlendReIm(diff, sum), Ops::DupIm(w), Ops::NegateAll(Ops::DupRe(w)));
            tu = Ops::NegateOdd(product);
        }
        const V x = Ops::BlendReIm(sum, diff);
        const V ut = Ops::Swap(tu);
        V lowPoints = Ops::Add(x, ut);
        V highPoints = Ops::Reverse(Ops::NegateOdd(Ops::Sub(x, ut)));
        if constexpr (Scaled) {
            lowPoints = Ops::Mul(lowPoints, Ops::LoadEachTwice(factors + k));
            highPoints = Ops::Mul(highPoints, Ops::LoadEachTwice(factors + m - k - P + 1));
        }
        Ops::Store(low, lowPoints);
        Ops::Store(high, highPoints);
    }
    for (; k <= m / 2; ++k) {
        const size_t i = 2 * k, j = 2 * (m - k);
        const float wr = table[2 * k + 1], wi = -table[2 * k];
        const float sumR = data[i] + data[j], diffR = data[i] - data[j];
        const float sumI = data[i + 1] + data[j + 1], diffI = data[i + 1] - data[j + 1];
        float t, u;
        if (!negative) {
            t = -sumI * wi - diffR * wr;
            u = sumI * wr - diffR * wi;
        } else {
            t = diffR * wr - sumI * wi;
            u = -sumI * wr - diffR * wi;
        }
        data[i] = sumR + u;
        data[i + 1] = t + diffI;
        if constexpr (Scaled) {
            data[i] *= factors[k];
            data[i + 1] *= factors[k];
        }
        // For k = m/2 the same point: its value is this one.
        data[j] = sumR - u;
        data[j + 1] = t - diffI;
        if constexpr (Scaled) {
            data[j] *= factors[m - k];
            data[j + 1] *= factors[m - k];
        }
    }
}

template <class Ops>
void Split(float* data, unsigned log2n, int direction, const float* table, const float* factors) {
    if (factors)
        SplitPoints<Ops, true>(data, log2n, direction, table, factors);
    else
        SplitPoints<Ops, false>(data, log2n, direction, table, nullptr);
}

}  // namespace fftpasses
