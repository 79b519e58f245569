/*
 * Fills one static set of decoder constants, worked out in double precision and stored as float.
 * The getter is the way in: its first call runs the build, and calls made meanwhile from other
 * threads wait until it has finished.
 */
#include "mp3/Layer3ComputedTables.h"

#include <cmath>
#include <mutex>

#include "mp3/Layer3Tables.h"

namespace {

Layer3ComputedTables g_Tables;
std::once_flag g_Built;

void Build() {
    Layer3ComputedTables& t = g_Tables;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 512; ++i) t.pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int j = 0; j < 64; ++j) t.pow2Half[j] = static_cast<float>(std::pow(2.0, -j / 2.0));
    for (int i = 0; i < 6; ++i) t.intensityRatio[i] = static_cast<float>(std::tan(i * pi / 12.0));
    // The loop stops at 5 because tan(π/2) is infinite; with a large finite r, r/(1 + r) still
    // rounds to 1, where infinity would give NaN.
    t.intensityRatio[6] = 1.0e11f;
    for (int i = 0; i < 32; ++i) {
        t.lsfIntensity[0][i] = static_cast<float>(std::pow(0.840896415256, i));
        t.lsfIntensity[1][i] = static_cast<float>(std::pow(0.707106781188, i));
    }
    // Each pair satisfies cs² + ca² = 1, so a butterfly made of them is a rotation and keeps the
    // energy.
    for (int i = 0; i < 8; ++i) {
        const double ci = kLayer3AntialiasCi[i];
        const double root = std::sqrt(1.0 + ci * ci);
        t.cs[i] = static_cast<float>(1.0 / root);
        t.ca[i] = static_cast<float>(ci / root);
    }
    // Normal, start, short and stop windows.
    for (int i = 0; i < 36; ++i) t.window[0][i] = static_cast<float>(std::sin(pi / 36.0 * (i + 0.5)));
    // The stop window mirrors the start window, stop[i] = start[35 - i]: start[29] and stop[6] are
    // both sin(π/24), about 0.13.
    for (int i = 0; i < 36; ++i) {
        double start;
        double stop;
        if (i < 18)
            start = std::sin(pi / 36.0 * (i + 0.5));
        else if (i < 24)
            start = 1.0;
        else if (i < 30)
            start = std::sin(pi / 12.0 * (i - 18 + 0.5));
        else
            start = 0.0;
        if (i < 6)
            stop = 0.0;
        else if (i < 12)
            stop = std::sin(pi / 12.0 * (i - 6 + 0.5));
        else if (i < 18)
            stop = 1.0;
        else
            stop = std::sin(pi / 36.0 * (i + 0.5));
        t.window[1][i] = static_cast<float>(start);
        t.window[3][i] = static_cast<float>(stop);
        t.window[2][i] = i < 12 ? static_cast<float>(std::sin(pi / 12.0 * (i + 0.5))) : 0.0f;
    }
}

}  // namespace

const Layer3ComputedTables& GetLayer3ComputedTables() {
    std::call_once(g_Built, Build);
    return g_Tables;
}
