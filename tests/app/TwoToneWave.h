#pragma once
// A 10 s stereo 16-bit 48 kHz wave written by Python's wave module: left 0.5 at 750 Hz and 0.05
// at 1500 Hz, right 0.25 at 3000 Hz (bins 128, 256 and 512 at 8192 points), and the IEC 61672
// A-weighting to check weighted powers of it against. Header only.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/RunProgram.h"

namespace two_tone {

// Writes the wave at `path`; Python prints the rms of each channel from 1 s to 2 s, as the
// program normalises samples (half the 16-bit range is 32767.5), into `rmsFile`. True when
// Python succeeded.
inline bool Write(const std::string& path, const std::string& rmsFile) {
    const std::string script =
        "import wave, sys, math, struct\n"
        "rate, n = 48000, 480000\n"
        "frames = bytearray()\n"
        "sums = [0.0, 0.0]\n"
        "for i in range(n):\n"
        "    t = i / rate\n"
        "    l = round(32767 * (0.5 * math.sin(2 * math.pi * 750 * t) + 0.05 * math.sin(2 * math.pi * 1500 * t)))\n"
        "    r = round(32767 * 0.25 * math.sin(2 * math.pi * 3000 * t))\n"
        "    frames += struct.pack('<hh', l, r)\n"
        "    if rate <= i < 2 * rate:\n"
        "        sums[0] += (l / 32767.5) ** 2\n"
        "        sums[1] += (r / 32767.5) ** 2\n"
        "w = wave.open(sys.argv[1], 'wb')\n"
        "w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)\n"
        "w.writeframes(bytes(frames)); w.close()\n"
        "print(math.sqrt(sums[0] / rate), math.sqrt(sums[1] / rate))\n";
    return testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, path}, rmsFile) == 0;
}

// The IEC 61672 A-weighting of a frequency, in dB.
inline double AWeightingDb(double f) {
    const double f2 = f * f;
    const double ra = (std::pow(12194.0, 2) * f2 * f2) /
                      ((f2 + std::pow(20.6, 2)) * std::sqrt((f2 + std::pow(107.7, 2)) * (f2 + std::pow(737.9, 2))) *
                       (f2 + std::pow(12194.0, 2)));
    return 20.0 * std::log10(ra) + 2.0;
}

// The A-weighted less the flat power of tones of the given amplitudes and frequencies, in dB.
inline double WeightedPowerChange(const std::vector<std::pair<double, double>>& tones) {
    double flat = 0.0, weighted = 0.0;
    for (const auto& [amplitude, frequency] : tones) {
        flat += amplitude * amplitude;
        weighted += amplitude * amplitude * std::pow(10.0, AWeightingDb(frequency) / 10.0);
    }
    return 10.0 * std::log10(weighted / flat);
}

}  // namespace two_tone
