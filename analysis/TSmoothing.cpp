/*
 * Builds, scales and applies the table of coefficients that shapes a block before its transform.
 * Construction and a change of parameters take the same path: a zeroed table is allocated, filled
 * by the formula of the type, measured for its noise bandwidth and then multiplied in place by one
 * factor. Normalise scales whatever the table holds, so it belongs after a fresh fill and not on a
 * table already scaled. A failure does not stop the path: it sets m_bError, and the later steps
 * return when there is no table. Uniform is carried by its type alone, its zero table being
 * skipped at each step.
 */
#include "analysis/TSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/SpectralKernels.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/ZeroedMemory.h"

namespace {

constexpr unsigned short kWindowTypeCount = 12;

// Indexed by the type code, so the order must follow TSmoothingWindowType. A new type also needs
// kWindowTypeCount raised, a case in ComputeCoefficients and its factors.
const char* const kWindowNames[kWindowTypeCount] = {
    "Bartlett", "Blackman",   "Flattop", "Hamming",  "Hanning",     "Kaiser",
    "Parzen",   "Triangular", "Uniform", "Gaussian", "Exponential", "Force",
};

constexpr double kPi = 3.1415927;

// x = 2i/(N−1) − 1, running from −1 to +1 over the window.
inline double WindowPosition(unsigned i, unsigned n) { return n > 1 ? 2.0 * i / (n - 1) - 1.0 : 0.0; }

// Modified Bessel function I0 by its power series, y being (z/2)².
double BesselI0Series(double y) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1;; ++k) {
        // Dividing by k twice turns the previous term into y^k ÷ (k!)² without forming a
        // factorial. For y = 1 the terms are 1, 1, 0.25, 0.0278 and so on, with a sum near 2.2796.
        term = term * (y / k) / k;
        sum += term;
        // Written as a negation so that a NaN ratio, as from an infinite term over an infinite
        // sum, also ends the loop.
        if (!(term / sum > 1e-6)) {
            break;
        }
    }
    return sum;
}

// The fixed factors of the windows whose shape has no parameter: {energy, amplitude}.
struct FixedFactors {
    double energy;
    double amplitude;
};

// These approximate 1 ÷ RMS and 1 ÷ mean of the raw shapes, so a changed formula needs new
// factors. Hanning has mean 0.5 and mean square 0.375, which gives 2 and about 1.633, or 10^0.213.
FixedFactors FixedFactorsOf(unsigned short type) {
    switch (type) {
    case kWindowBartlett: return {std::pow(10.0, 0.24), 2.0};
    case kWindowBlackman: return {std::pow(10.0, 0.2585), 1.0 / 0.42};
    case kWindowFlattop: return {std::pow(10.0, -0.2675), 1.0};
    case kWindowHamming: return {std::pow(10.0, 0.2005), 1.0 / 0.54};
    case kWindowHanning: return {std::pow(10.0, 0.213), 2.0};
    case kWindowTriangular: return {std::pow(10.0, 0.239), 2.0};
    case kWindowGaussian: return {std::pow(10.0, 0.375), std::pow(10.0, 0.6)};
    default: return {1.0, 1.0};  // Exponential: its decay is the point, it is not corrected
    }
}

// Kaiser, Force and Parzen are measured: 1 ÷ mean (amplitude) or 1 ÷ RMS (energy).
bool HasMeasuredFactors(unsigned short type) {
    return type == kWindowKaiser || type == kWindowForce || type == kWindowParzen;
}

struct CoefficientSums {
    double sum = 0.0;
    double sumSquares = 0.0;
};

CoefficientSums SumCoefficients(const float* w, unsigned n) {
    CoefficientSums sums;
    for (unsigned i = 0; i < n; ++i) {
        sums.sum += w[i];
        sums.sumSquares += static_cast<double>(w[i]) * w[i];
    }
    return sums;
}

}  // namespace

TSmoothing::TSmoothing(unsigned length, unsigned short type, unsigned short normMode)
    : m_Length(length), m_Type(type), m_NormMode(normMode) {
    ValidateType();
    AllocateCoefficients();
    ComputeCoefficients();
}

TSmoothing::TSmoothing(unsigned length, unsigned short type, unsigned short normMode, Uncomputed)
    : m_Length(length), m_Type(type), m_NormMode(normMode) {}

TSmoothing::~TSmoothing() { FreeCoefficients(); }

void TSmoothing::SetParameters(float kaiserAlpha, float forceWidth, float expTimeConstant) {
    // The constructor has already filled the table with the default parameters, so passing those
    // same values costs nothing.
    if (kaiserAlpha == m_KaiserAlpha && forceWidth == m_ForceWidth && expTimeConstant == m_ExpTimeConstant) return;
    m_KaiserAlpha = kaiserAlpha;
    m_ForceWidth = forceWidth;
    m_ExpTimeConstant = expTimeConstant;
    // A fresh zeroed table: some shapes leave entries of it unset.
    AllocateCoefficients();
    ComputeCoefficients();
}

TSmoothing* TSmoothing::Duplicate() const {
    // The tagged constructor leaves the table null and skips the type check, so copying an invalid
    // window shows no second message.
    auto* copy = new TSmoothing(m_Length, m_Type, m_NormMode, Uncomputed{});
    // Copied before the allocation below, which may set the flag; the other order would erase that
    // failure.
    copy->m_bError = m_bError;
    copy->m_KaiserAlpha = m_KaiserAlpha;
    copy->m_ForceWidth = m_ForceWidth;
    copy->m_ExpTimeConstant = m_ExpTimeConstant;
    copy->m_NormFactor = m_NormFactor;
    copy->m_NoiseBandwidth = m_NoiseBandwidth;
    if (m_pCoefficients) {
        copy->AllocateCoefficients();
        if (copy->m_pCoefficients)
            std::memcpy(copy->m_pCoefficients, m_pCoefficients, size_t(m_Length) * sizeof(float));
    }
    return copy;
}

void TSmoothing::FreeCoefficients() {
    platform::FreeZeroed(m_pCoefficients);
    m_pCoefficients = nullptr;
}

void TSmoothing::ValidateType() {
    if (m_Type >= kWindowTypeCount) {
        platform::ShowErrorMessage("TSmoothing: Invalid Window Type");
        m_bError = true;
    }
}

void TSmoothing::AllocateCoefficients() {
    FreeCoefficients();
    // On a cache line: the transform multiplies every block by the window in vectors.
    m_pCoefficients =
        static_cast<float*>(platform::AllocateZeroedLineAligned(static_cast<size_t>(m_Length) * sizeof(float)));
    if (m_pCoefficients == nullptr) {
        platform::ShowErrorMessage("TSmoothing error - insufficient memory available");
        m_bError = true;
    }
}

void TSmoothing::ComputeCoefficients() {
    // Besides the missing table this keeps out a length of 0, for which the unsigned n - 1 used by
    // the shapes would wrap round.
    if (m_pCoefficients == nullptr || m_Length == 0) {
        return;
    }
    const unsigned n = m_Length;
    float* w = m_pCoefficients;

    switch (m_Type) {
    case kWindowBartlett:
        for (unsigned i = 0; i < n; ++i) {
            w[i] = static_cast<float>(1.0 - std::fabs(WindowPosition(i, n)));
        }
        break;
    case kWindowBlackman: {
        const double h = 8.0 * std::atan(1.0) / static_cast<float>(n - 1);
        for (unsigned i = 0; i < n; ++i) {
            w[i] = static_cast<float>(0.42 - 0.5 * std::cos(i * h) + 0.08 * std::cos(2.0 * i * h));
        }
        break;
    }
    case kWindowFlattop: {
        if (n < 2) {
            break;
        }
        const double twoPi = 6.283185308;
        // Filled outwards from the centre n/2, where the value is about 4.17. The mean stays near
        // 1, hence the fixed amplitude factor of 1.
        for (unsigned j = 0; j < n / 2; ++j) {
            const double v =
                0.9994484 + 2.0 * (0.955728 * std::cos(twoPi * j / n) + 0.539289 * std::cos(twoPi * 2.0 * j / n) +
                                   0.091581 * std::cos(twoPi * 3.0 * j / n));
            w[n / 2 + j] = static_cast<float>(v);
            w[n / 2 - j] = static_cast<float>(v);
        }
        // The mirrored loop stops at index 1: for n = 8 it writes 4 to 7 and 4 down to 1. Entry 0
        // therefore takes its neighbour's value.
        w[0] = w[1];
        break;
    }
    case kWindowHamming:
        for (unsigned i = 0; i < n; ++i) {
            w[i] = static_cast<float>(0.54 + 0.46 * std::cos(kPi * WindowPosition(i, n)));
        }
        break;
    case kWindowHanning:
        for (unsigned i = 0; i < n; ++i) {
            w[i] = static_cast<float>(0.5 + 0.5 * std::cos(kPi * WindowPosition(i, n)));
        }
        break;
    case kWindowKaiser: {
        const unsigned h = n / 2;
        if (h == 0) {
            w[0] = 1.0f;  // a one-point window
            break;
        }
        for (unsigned i = 0; i < n; ++i) {
            // b starts at -1 and never passes +1 (for n = 8 it ends at 0.75, for n = 9 at 1), so
            // the square root below never gets a negative argument.
            const double b = (static_cast<double>(i) - h) / h;
            const double z = m_KaiserAlpha * 3.1415926535 * std::sqrt(1.0 - b * b) * 0.5;
            w[i] = static_cast<float>(BesselI0Series(z * z));
        }
        // Kept in a variable because the loop divides w[h] as well; reading the table there would
        // leave the entries after the centre undivided.
        const float centre = w[h];
        for (unsigned i = 0; i < n; ++i) {
            w[i] /= centre;
        }
        break;
    }
    case kWindowParzen:
        // The symmetric Parzen window, in |x|: 1 at the centre, 0 at both ends.
        for (unsigned i = 0; i < n; ++i) {
            const double x = std::fabs(WindowPosition(i, n));
            const double v = x < 0.5 ? 1.0 - 6.0 * x * x + 6.0 * x * x * x : 2.0 * (1.0 - x) * (1.0 - x) * (1.0 - x);
            w[i] = static_cast<float>(v);
        }
        break;
    case kWindowTriangular: {
        const float step = n > 1 ? 2.0f / static_cast<float>(n - 1) : 0.0f;
        const unsigned rise = n > 0 ? (n - 1) / 2 : 0;
        for (unsigned i = 0; i < n; ++i) {
            const float iw = static_cast<float>(i) * step;
            w[i] = i < rise ? iw : 2.0f - iw;
        }
        break;
    }
    case kWindowUniform: break;  // the table stays zero; Apply skips the multiplication
    case kWindowGaussian: {
        const unsigned half = n / 2;
        for (unsigned a = 0; a < half; ++a) {
            // The coordinate falls from 5 at the edge to 5 ÷ half beside the middle: for n = 8 it
            // takes 5, 3.75, 2.5 and 1.25, so the innermost raw value is about 0.458, not 1.
            const float y = 5.0f * static_cast<float>(half - a) / static_cast<float>(half);
            const float v = static_cast<float>(std::exp(-0.5 * static_cast<double>(y) * y));
            w[a] = v;
            w[n - 1 - a] = v;
        }
        break;
    }
    // The parameter is the number of decay constants across the whole window, so a larger value
    // decays faster: 10 takes the last coefficient to about 0.000045.
    case kWindowExponential:
        for (unsigned i = 0; i < n; ++i) {
            const double pos = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
            w[i] = static_cast<float>(std::exp(-static_cast<double>(m_ExpTimeConstant) * pos));
        }
        break;
    case kWindowForce: {
        // The width is a percentage of the length, and a fractional edge rounds up: 30 with n = 8
        // gives 2.4, so entries 0, 1 and 2 are 1. A width of 100 or more passes the whole block.
        const double edge = static_cast<double>(m_ForceWidth) / 100.0 * n;
        for (unsigned i = 0; i < n; ++i) {
            w[i] = edge > i ? 1.0f : 0.0f;
        }
        break;
    }
    default: break;
    }

    MeasureNoiseBandwidth();
    Normalise();
}

void TSmoothing::MeasureNoiseBandwidth() {
    m_NoiseBandwidth = 1.0f;
    if (m_pCoefficients == nullptr || m_Type == kWindowUniform) {
        return;
    }
    const CoefficientSums sums = SumCoefficients(m_pCoefficients, m_Length);
    if (sums.sum != 0.0) {
        // A common scale cancels between numerator and denominator. A long Hanning window gives
        // 0.375 ÷ 0.25 = 1.5 bins.
        m_NoiseBandwidth = static_cast<float>(m_Length * sums.sumSquares / (sums.sum * sums.sum));
    }
}

void TSmoothing::Normalise() {
    if (m_Type == kWindowUniform || m_pCoefficients == nullptr) {
        return;
    }
    m_NormFactor = 1.0f;
    if (m_NormMode == kNormNone) {
        return;
    }

    // Stays 1 for a mode code outside the enum, so the table is then left as computed.
    double factor = 1.0;
    if (m_NormMode == kNormEnergy || m_NormMode == kNormAmplitude) {
        if (HasMeasuredFactors(m_Type)) {
            // An empty window (a Force width of 0) has nothing to scale: factor 1.
            const CoefficientSums sums = SumCoefficients(m_pCoefficients, m_Length);
            const double measure =
                m_NormMode == kNormEnergy ? std::sqrt(sums.sumSquares / m_Length) : sums.sum / m_Length;
            if (measure > 0.0) {
                factor = 1.0 / measure;
            }
        } else {
            const FixedFactors fixed = FixedFactorsOf(m_Type);
            factor = m_NormMode == kNormEnergy ? fixed.energy : fixed.amplitude;
        }
    }
    m_NormFactor = static_cast<float>(factor);
    for (unsigned i = 0; i < m_Length; ++i) {
        m_pCoefficients[i] *= m_NormFactor;
    }
}

void TSmoothing::Apply(float* block) const {
    // Skipping Uniform is essential: multiplying by its zero table would erase the block.
    if (m_Type == kWindowUniform || m_pCoefficients == nullptr) {
        return;
    }
    // The block must hold at least m_Length floats, as no length is passed in to check against.
    SpectralKernels().multiply(block, m_pCoefficients, m_Length);
}

void GetWindowName(unsigned short type, char* out) {
    if (out == nullptr) {
        return;
    }
    if (type >= kWindowTypeCount) {
        out[0] = '\0';
        return;
    }
    // The caller's buffer needs room for 21 characters, the terminating zero included.
    const size_t length = std::min<size_t>(std::strlen(kWindowNames[type]), 20);
    std::memcpy(out, kWindowNames[type], length);
    out[length] = '\0';
}
