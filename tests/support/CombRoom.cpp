#include "support/CombRoom.h"

#include <cmath>

namespace testing_support {

CombRoom::CombRoom(double t60Seconds, double rate, double gain) : m_Gain(gain / kCombs) {
    for (int i = 0; i < kCombs; ++i) {
        m_Lines[i].assign(size_t(kDelays[i]), 0.0);
        m_Feedback[i] = std::pow(10.0, -3.0 * kDelays[i] / (rate * t60Seconds));
    }
}

double CombRoom::Process(double x) {
    double sum = 0.0;
    for (int i = 0; i < kCombs; ++i) {
        // The line holds w[n − d] … w[n − 1] of w[n] = x[n] + g·w[n − d]; y[n] = w[n − d] is then
        // x[n − d] + g·y[n − d].
        double& slot = m_Lines[i][m_Index[i]];
        const double y = slot;
        slot = x + m_Feedback[i] * y;
        if (++m_Index[i] == m_Lines[i].size()) m_Index[i] = 0;
        sum += y;
    }
    return m_Gain * sum;
}

std::vector<double> CombRoom::Apply(const std::vector<double>& x, double t60Seconds, double rate, double gain,
                                    std::size_t lead) {
    CombRoom room(t60Seconds, rate, gain);
    std::vector<double> y(lead, 0.0);
    y.reserve(lead + x.size());
    for (double v : x) y.push_back(room.Process(v));
    return y;
}

}  // namespace testing_support
