#pragma once
// The capture path's DC-blocking filter, written out for tests that check captured frames
// against what was played: y = x - x1 + 0.9999 y1 from a given state (zero in a fresh process),
// each output stored truncated and clipped to 16 bits.
#include <algorithm>
#include <cmath>

namespace testing_support {

class DcBlockReference {
public:
    explicit DcBlockReference(double x1 = 0.0, double y1 = 0.0) : m_X1(x1), m_Y1(y1) {}
    double operator()(double x) {
        const double y = x - m_X1 + 0.9999 * m_Y1;
        m_X1 = x;
        m_Y1 = y;
        return std::clamp(std::trunc(y), -32768.0, 32767.0);
    }

private:
    double m_X1;
    double m_Y1;
};

}  // namespace testing_support
