#pragma once
// A room for the reverberation tests, made of eight parallel feedback combs of prime delays
// (1103 … 1601 frames): comb i gives y[n] = x[n − d] + g·y[n − d] with g = 10^(−3d / (rate·T60)),
// so its echoes fall 60 dB in T60 seconds, and so do the room's in every band. The output is
// `gain` times the mean of the combs. Frames go in one at a time; Process allocates nothing and
// takes no lock, so a JACK callback may call it. Not shared between threads.
#include <array>
#include <cstddef>
#include <vector>

namespace testing_support {

class CombRoom {
public:
    static constexpr int kCombs = 8;
    static constexpr std::array<int, kCombs> kDelays{1103, 1171, 1237, 1307, 1381, 1453, 1523, 1601};

    CombRoom(double t60Seconds, double rate, double gain);

    // The room's answer to the next input frame.
    double Process(double x);
    // A whole signal through a new room, with `lead` frames of silence before it.
    static std::vector<double> Apply(const std::vector<double>& x, double t60Seconds, double rate, double gain,
                                     std::size_t lead = 0);

private:
    std::array<std::vector<double>, kCombs> m_Lines;  // each comb's last d outputs
    std::array<double, kCombs> m_Feedback{};
    std::array<std::size_t, kCombs> m_Index{};
    double m_Gain;
};

}  // namespace testing_support
