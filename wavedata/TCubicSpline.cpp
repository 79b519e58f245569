/*
 * Interpolates between the caller's points, with curvature taken from a table of second
 * derivatives that is solved once and then only read. The constructor allocates that table and
 * fills it; Evaluate finds the interval around x and blends its two end points. The points are
 * read again on each evaluation, so after changing them ComputeSecondDerivatives must run before
 * the next cubic evaluation.
 */
#include "wavedata/TCubicSpline.h"

#include "platform/core/ZeroedMemory.h"

TCubicSpline::TCubicSpline(const SplinePoint* points, unsigned count, unsigned char mode)
    : m_Count(count), m_pPoints(points), m_Mode(mode) {
    // Evaluate tests for this table in both modes, so it is allocated for straight lines too.
    if (points != nullptr && count > 2) {
        m_pSecondDerivatives =
            static_cast<float*>(platform::AllocateZeroed(static_cast<size_t>(count) * sizeof(float)));
        if (m_pSecondDerivatives != nullptr) {
            ComputeSecondDerivatives();
        }
    }
}

TCubicSpline::~TCubicSpline() { platform::FreeZeroed(m_pSecondDerivatives); }

void TCubicSpline::ComputeSecondDerivatives() {
    if (m_pSecondDerivatives == nullptr || m_pPoints == nullptr || m_Count < 3) {
        return;
    }
    float* u = static_cast<float*>(platform::AllocateZeroed(static_cast<size_t>(m_Count - 1) * sizeof(float)));
    if (u == nullptr) {
        for (unsigned i = 0; i < m_Count; ++i) {
            m_pSecondDerivatives[i] = 0.0f;  // all zero: straight lines
        }
        return;
    }
    ComputeSecondDerivatives(u);
    platform::FreeZeroed(u);
}

void TCubicSpline::ComputeSecondDerivatives(float* u) {
    float* y2 = m_pSecondDerivatives;
    const SplinePoint* p = m_pPoints;
    const unsigned n = m_Count;
    if (y2 == nullptr || p == nullptr || n < 3) {
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        y2[i] = 0.0f;
    }
    u[0] = 0.0f;

    // Tridiagonal decomposition; u keeps the right-hand sides.
    for (unsigned i = 1; i + 1 < n; ++i) {
        const double left = static_cast<double>(p[i].x) - p[i - 1].x;
        const double right = static_cast<double>(p[i + 1].x) - p[i].x;
        const double across = static_cast<double>(p[i + 1].x) - p[i - 1].x;
        // Written as negated comparisons so that a NaN in x also ends here. Entries already
        // decomposed are cleared again, as they are not yet second derivatives.
        if (!(left > 0.0) || !(right > 0.0) || !(across > 0.0)) {
            // Not strictly increasing: no curvature anywhere, so the curve is straight lines.
            for (unsigned k = 0; k < n; ++k) {
                y2[k] = 0.0f;
            }
            return;
        }
        const double sigma = left / across;
        // sigma lies between 0 and 1 and the previous y2 between -1 and 0, so the pivot stays
        // clear of zero. Until the back substitution y2 holds the elimination factors. For the
        // points (0,0), (1,1), (2,0), sigma is 0.5, the pivot 2, y2[1] -0.25 and u[1] -3.
        const double pivot = sigma * y2[i - 1] + 2.0;
        y2[i] = static_cast<float>((sigma - 1.0) / pivot);
        const double slopes =
            (static_cast<double>(p[i + 1].y) - p[i].y) / right - (static_cast<double>(p[i].y) - p[i - 1].y) / left;
        u[i] = static_cast<float>((slopes * 6.0 / across - sigma * u[i - 1]) / pivot);
    }

    // Back substitution.
    y2[n - 1] = 0.0f;
    // Runs downward because each entry needs the finished one above it. In the example y2[1]
    // becomes -0.25 * 0 - 3 = -3, and y2[0] stays 0.
    for (unsigned k = n - 1; k-- > 0;) {
        y2[k] = y2[k] * y2[k + 1] + u[k];
    }
}

float TCubicSpline::Evaluate(float x) const {
    const SplinePoint* p = m_pPoints;
    if (m_pSecondDerivatives == nullptr || p == nullptr || m_Count < 2) {
        return 0.0f;
    }

    unsigned lo = 0;
    unsigned hi = m_Count - 1;
    // The end points themselves are never compared, so an x outside the table lands in the first
    // or the last interval.
    while (hi - lo > 1) {
        const unsigned mid = (lo + hi) / 2;
        if (x >= p[mid].x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }

    const double h = static_cast<double>(p[hi].x) - p[lo].x;
    // Two points with the same x would divide by zero below.
    if (h == 0.0) {
        return p[lo].y;
    }
    if (m_Mode == kStraightLines) {
        return static_cast<float>(p[lo].y + (static_cast<double>(p[hi].y) - p[lo].y) * (x - p[lo].x) / h);
    }
    // a and b are the weights of the two ends and add up to 1. In the example x = 0.5 gives 0.5
    // from the straight line and 0.1875 from the curvature, together 0.6875.
    const double a = (p[hi].x - static_cast<double>(x)) / h;
    const double b = (static_cast<double>(x) - p[lo].x) / h;
    const double curvature =
        ((a * a * a - a) * m_pSecondDerivatives[lo] + (b * b * b - b) * m_pSecondDerivatives[hi]) * h * h / 6.0;
    return static_cast<float>(a * p[lo].y + b * p[hi].y + curvature);
}
