#include "analysis/RealFft.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Complex points a butterfly pass works through before moving to the next twiddle (32 KiB).
constexpr long kRunPoints = 4096;

// Swaps complex points i and j.
inline void SwapPoints(float* data, int i, int j)
{
    float re = data[2 * i];
    float im = data[2 * i + 1];
    data[2 * i] = data[2 * j];
    data[2 * i + 1] = data[2 * j + 1];
    data[2 * j] = re;
    data[2 * j + 1] = im;
}

}  // namespace

void ComplexFft(float* data, int m, int direction)
{
    // Stage count; the cap keeps a size that is not a power of two from looping for ever.
    int stages = 0;
    for (long b = 1; b != m && stages < 20; b *= 2) {
        ++stages;
    }

    if (direction == -1) {
        const float scale = static_cast<float>(1.0 / m);
        for (long i = 0; i < 2L * m; ++i) {
            data[i] *= scale;
        }
    }

    // Decimation in frequency: spans m, m/2, … 2; the stage angle doubles from 2π/m.
    const double theta = kTwoPi / m;
    double c = std::cos(theta);
    double d = std::sin(theta);
    const bool forward = direction == 1;
    long span = m;
    for (int stage = 0; stage < stages; ++stage, span /= 2) {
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

        if (stage != stages - 1) {
            // The twiddle of k = 1 is (c, d); later ones come from the rotation recurrence.
            // The forward direction multiplies by its conjugate. Small spans are done a cache-
            // sized run of groups at a time, the recurrence restarting for each run: the same
            // twiddles in the same order, so the result does not depend on the run length.
            const long run = span > kRunPoints ? span : kRunPoints;
            for (long start = 0; start < m; start += run) {
                const long end = start + run < m ? start + run : m;
                double wr = c;
                double wi = d;
                for (long k = 1; k < half; ++k) {
                    const double ws = forward ? -wi : wi;
                    for (long p = start + k; p < end; p += span) {
                        float* a = data + 2 * p;
                        float* b = data + 2 * (p + half);
                        const double tr = static_cast<double>(a[0]) - b[0];
                        const double ti = static_cast<double>(a[1]) - b[1];
                        a[0] = a[0] + b[0];
                        a[1] = a[1] + b[1];
                        b[0] = static_cast<float>(tr * wr - ti * ws);
                        b[1] = static_cast<float>(tr * ws + ti * wr);
                    }
                    const double nr = wr * c - wi * d;
                    wi = wi * c + wr * d;
                    wr = nr;
                }
            }
        }

        const double oldC = c;
        c = 1.0 - 2.0 * d * d;
        d = 2.0 * oldC * d;
    }

    // Bit reversal of the point order.
    long j = 0;
    for (long i = 0; i < m - 1; ++i) {
        if (i < j) {
            SwapPoints(data, static_cast<int>(i), static_cast<int>(j));
        }
        long h = m / 2;
        while (h > 0 && h <= j) {
            j -= h;
            h /= 2;
        }
        j += h;
    }
}

void RealFftSplit(float* data, int n, int direction)
{
    const double s = std::sin(kTwoPi / n);
    const double c = std::sqrt(1.0 - s * s);
    const double k = direction == 1 ? 2.0 : 1.0;

    const double a = data[0];
    const double b = data[1];
    data[0] = static_cast<float>((a + b) * k);
    data[1] = static_cast<float>((a - b) * k);

    double wr = 1.0;
    double wi = 0.0;
    for (long i = 2; i <= n / 2; i += 2) {
        const long j = n - i;  // the mirror bin; at i = n/2 the same element
        const double nr = c * wr - s * wi;
        wi = s * wr + c * wi;
        wr = nr;

        const double sumR = static_cast<double>(data[i]) + data[j];
        const double diffR = static_cast<double>(data[i]) - data[j];
        const double sumI = static_cast<double>(data[i + 1]) + data[j + 1];
        const double diffI = static_cast<double>(data[i + 1]) - data[j + 1];
        double t;
        double u;
        if (direction >= 0) {
            t = -sumI * wi - diffR * wr;
            u = sumI * wr - diffR * wi;
        } else {
            t = diffR * wr - sumI * wi;
            u = -sumI * wr - diffR * wi;
        }
        data[i] = static_cast<float>(sumR + u);
        data[j] = static_cast<float>(sumR - u);
        data[i + 1] = static_cast<float>(t + diffI);
        data[j + 1] = static_cast<float>(t - diffI);
    }
}

void RealFft(float* data, int n, int direction)
{
    if (direction == 1) {
        ComplexFft(data, n / 2, 1);
        RealFftSplit(data, n, 1);
        return;
    }
    RealFftSplit(data, n, direction);
    ComplexFft(data, n / 2, direction);
    for (int i = 0; i < n; ++i) {
        data[i] *= 0.25f;
    }
}
