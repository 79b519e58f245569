/*
 * Tests the spline against values worked out by hand, against a second solver written here from
 * the definition, and on tables that allow no spline. ExpectValues builds a curve from a table and
 * probes it, while ReferenceSpline solves the whole equation system in double and evaluates the
 * result. Probes also lie outside the tables, because the curve has to continue there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "wavedata/TCubicSpline.h"

namespace {

struct Probe {
    float x;
    float y;
};

// The tolerance is absolute and suits tables with values near 1, where a float resolves about
// 1e-7.
void ExpectValues(const std::vector<SplinePoint>& points, unsigned char mode, const std::vector<Probe>& probes) {
    TCubicSpline spline(points.data(), static_cast<unsigned>(points.size()), mode);
    for (const Probe& p : probes) {
        EXPECT_NEAR(spline.Evaluate(p.x), p.y, 1e-6) << "x = " << p.x;
    }
}

// At x = 0.5 the first table's chord gives 0.5 and the curvature adds (0.125 − 0.5) · (0 − 3) / 6
// = 0.1875, together 0.6875. One interval width outside the second table the cubic term is zero,
// so those probes equal the straight-line ones.
TEST(TCubicSpline, NaturalSplineGivesHandComputedValues) {
    // Through (0,0), (1,1), (2,0) the middle second derivative is −3.
    ExpectValues({{0, 0}, {1, 1}, {2, 0}}, TCubicSpline::kCubic,
                 {{1.0f, 1.0f}, {0.5f, 0.6875f}, {1.5f, 0.6875f}, {0.0f, 0.0f}, {2.0f, 0.0f}});
    // Through (0,0), (1,1), (2,0), (3,1) the inner second derivatives are −4 and 4; outside the
    // table the end intervals' cubics continue.
    ExpectValues({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, TCubicSpline::kCubic,
                 {{0.5f, 0.75f}, {1.5f, 0.5f}, {2.5f, 0.25f}, {-1.0f, -1.0f}, {4.0f, 2.0f}});
}

TEST(TCubicSpline, StraightLineModeInterpolatesAndExtendsTheEndIntervals) {
    ExpectValues({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, TCubicSpline::kStraightLines,
                 {{0.25f, 0.25f}, {1.0f, 1.0f}, {2.5f, 0.5f}, {-1.0f, -1.0f}, {4.0f, 2.0f}});
}

// The natural spline by its definition: the second derivatives M solve, for each inner point,
// h[i-1]·M[i-1] + 2(h[i-1]+h[i])·M[i] + h[i]·M[i+1] = 6(Δ[i] − Δ[i-1]), with M = 0 at both
// ends; solved here by dense Gaussian elimination in double.
double ReferenceSpline(const std::vector<SplinePoint>& p, double x) {
    // Needs at least two points with strictly increasing x, as the interval widths are divisors.
    // Column n of the matrix holds the right-hand side.
    const size_t n = p.size();
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    // The first and last rows state 1 · M = 0, the natural end condition.
    a[0][0] = 1.0;
    a[n - 1][n - 1] = 1.0;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h0 = p[i].x - p[i - 1].x;
        const double h1 = p[i + 1].x - p[i].x;
        a[i][i - 1] = h0;
        a[i][i] = 2 * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][n] = 6 * ((p[i + 1].y - p[i].y) / h1 - (p[i].y - p[i - 1].y) / h0);
    }
    // Elimination works without swapping rows: the diagonal 2(h0 + h1) is larger than its
    // neighbours h0 and h1 together, so no pivot becomes zero.
    for (size_t c = 0; c < n; ++c) {
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k <= n; ++k) {
                a[r][k] -= f * a[c][k];
            }
        }
    }
    std::vector<double> m(n);
    // Solves from the last row up; testing before decrementing lets the unsigned index reach 0
    // without wrapping.
    for (size_t r = n; r-- > 0;) {
        double s = a[r][n];
        for (size_t k = r + 1; k < n; ++k) {
            s -= a[r][k] * m[k];
        }
        m[r] = s / a[r][r];
    }
    size_t i = 0;
    // Stops at the last interval, so x before or beyond the table uses the first or last cubic,
    // with t outside 0 to 1.
    while (i + 2 < n && x >= p[i + 1].x) {
        ++i;
    }
    const double h = p[i + 1].x - p[i].x;
    const double t = (x - p[i].x) / h;
    const double u = 1 - t;
    return u * p[i].y + t * p[i + 1].y + ((u * u * u - u) * m[i] + (t * t * t - t) * m[i + 1]) * h * h / 6;
}

TEST(TCubicSpline, MatchesTheDefinitionOnUnevenTables) {
    std::mt19937 generator(42);
    // A gap of at least 0.1 keeps x strictly increasing, as both solvers require.
    std::uniform_real_distribution<float> gap(0.1f, 2.0f);
    std::uniform_real_distribution<float> level(-3.0f, 3.0f);
    for (unsigned count : {3u, 4u, 7u, 40u}) {
        SCOPED_TRACE(count);
        std::vector<SplinePoint> points;
        float x = -1.0f;
        for (unsigned i = 0; i < count; ++i) {
            points.push_back({x, level(generator)});
            x += gap(generator);
        }
        TCubicSpline spline(points.data(), count, TCubicSpline::kCubic);
        // Half a unit beyond each end also compares the continuation outside the table.
        const float first = points.front().x - 0.5f;
        const float last = points.back().x + 0.5f;
        for (int s = 0; s <= 200; ++s) {
            const float probe = first + (last - first) * s / 200.0f;
            EXPECT_NEAR(spline.Evaluate(probe), ReferenceSpline(points, probe), 2e-4) << probe;
        }
    }
}

TEST(TCubicSpline, FewerThanThreePointsEvaluateToZero) {
    const std::vector<SplinePoint> two = {{0, 1}, {1, 3}};
    // Two points give zero even in straight-line mode, where a line could be drawn.
    for (unsigned char mode : {TCubicSpline::kCubic, TCubicSpline::kStraightLines}) {
        TCubicSpline spline(two.data(), 2, mode);
        EXPECT_EQ(spline.Evaluate(0.5f), 0.0f);
    }
    // A null table must win over the count of 5, or the constructor would read through it.
    TCubicSpline none(nullptr, 5, TCubicSpline::kCubic);
    EXPECT_EQ(none.Evaluate(0.5f), 0.0f);
}

TEST(TCubicSpline, TableThatDoesNotIncreaseGivesStraightLines) {
    // The repeated x leaves no valid spline: the curve falls back to the straight lines and
    // stays finite.
    const std::vector<SplinePoint> points = {{0, 0}, {1, 2}, {1, 4}, {3, 0}};
    TCubicSpline spline(points.data(), 4, TCubicSpline::kCubic);
    EXPECT_FLOAT_EQ(spline.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(spline.Evaluate(2.0f), 2.0f);
    // Both 2 and 4 belong to x = 1, so only a finite result is required there.
    EXPECT_TRUE(std::isfinite(spline.Evaluate(1.0f)));
}

}  // namespace
