#pragma once
// Interpolation of a curve given as (x, y) points: a natural cubic spline (second derivative 0
// at both ends) or straight lines between the points. Overlay curves, spectrum views,
// microphone compensation, filter responses and the THD sweep read their curves through it.
//
// The caller's table is not copied: it must outlive the spline and keep its values. The spline
// owns its table of second derivatives (zeroed memory from platform/core), computed once at
// construction. One thread at a time. A spline over fewer than three points, or whose table
// could not be allocated, evaluates to 0. A table whose x do not increase strictly is
// interpolated by straight lines in both modes.

struct SplinePoint {
    float x;
    float y;
};

class TCubicSpline {
public:
    static constexpr unsigned char kCubic = 0;
    static constexpr unsigned char kStraightLines = 1;

    TCubicSpline(const SplinePoint* points, unsigned count, unsigned char mode);
    ~TCubicSpline();
    TCubicSpline(const TCubicSpline&) = delete;
    TCubicSpline& operator=(const TCubicSpline&) = delete;

    // Fills the table of second derivatives of the natural spline.
    void ComputeSecondDerivatives();
    // The same in the caller's scratch table of at least count - 1 floats, allocating nothing:
    // for curves refilled while data arrive.
    void ComputeSecondDerivatives(float* scratch);
    // The interpolated y at x; an x outside the table extends the first or the last interval.
    float Evaluate(float x) const;

    unsigned m_Count = 0;
    const SplinePoint* m_pPoints = nullptr;
    float* m_pSecondDerivatives = nullptr;
    unsigned char m_Mode = kCubic;
};
